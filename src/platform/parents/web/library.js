// The imports of the corner's web backend (page_jobs.h). They reach the page through
// Module.page.corner, which web/corner_program.js gives the corner's run.
mergeInto(LibraryManager.library, {
  web_corner_choose: function () {
    Module.page.corner.choose();
  },

  web_corner_convert_image: function (icon, source, name) {
    Module.page.corner.convertImage(icon !== 0, UTF8ToString(source), UTF8ToString(name));
  },

  web_corner_convert_voice: function (samples, count, rate, to) {
    // A copy: the program's memory may grow, and the samples change, before the job ends.
    var copy = HEAPF32.slice(samples >> 2, (samples >> 2) + count);
    Module.page.corner.convertVoice(copy, rate, UTF8ToString(to));
  },

  web_corner_keep: function (from, name) {
    Module.page.corner.keep(UTF8ToString(from), UTF8ToString(name));
  },

  web_corner_remove: function (name) {
    Module.page.corner.remove(UTF8ToString(name));
  },

  web_corner_microphone_open: function (rate) {
    Module.page.corner.microphoneOpen(rate);
  },

  web_corner_microphone_close: function () {
    Module.page.corner.microphoneClose();
  },

  web_corner_samples: function (out, most) {
    return Module.page.corner.samples(HEAPF32, out >> 2, most);
  },

  web_corner_take_drop: function (out, size) {
    var path = Module.page.corner.takeDrop();
    if (!path) return 0;
    stringToUTF8(path, out, size);
    return 1;
  },

  web_corner_take_change: function () {
    return Module.page.corner.takeChange() ? 1 : 0;
  },

  web_corner_job: function () {
    return Module.page.corner.jobState();
  },

  web_corner_job_text: function (out, size) {
    stringToUTF8(Module.page.corner.jobText(), out, size);
  },
});
