// The imports of the web backend (page.h). They reach the page through Module.page, the
// object that web/lettrino.js hands to each run: its canvas, its event queue, its sounds.
mergeInto(LibraryManager.library, {
  web_open: function () {
    return Module.page.openCanvas() ? 1 : 0;
  },

  web_show: function (pixels, x, y, width, height) {
    Module.page.show(HEAPU8.buffer, pixels, x, y, width, height);
  },

  // Fills a web_event (page.h): seven ints, then 32 bytes of key code.
  web_next_event: function (out) {
    var e = Module.page.nextEvent();
    if (!e) return 0;
    var i = out >> 2;
    HEAP32[i] = e.type;
    HEAP32[i + 1] = e.modifiers || 0;
    HEAP32[i + 2] = e.x || 0;
    HEAP32[i + 3] = e.y || 0;
    HEAP32[i + 4] = e.button || 0;
    HEAP32[i + 5] = e.down ? 1 : 0;
    HEAP32[i + 6] = e.touch ? 1 : 0;
    stringToUTF8(e.code || '', out + 28, 32);
    return 1;
  },

  web_wait: function (timeout_ms) {
    return Asyncify.handleSleep(function (wakeUp) {
      Module.page.sleep(timeout_ms, wakeUp);
    });
  },

  web_cue_start: function (file) {
    return Module.page.startCue(UTF8ToString(file)) ? 1 : 0;
  },

  web_cue_done: function () {
    return Module.page.cueDone() ? 1 : 0;
  },

  web_cue_stop: function () {
    Module.page.stopCue();
  },

  web_report: function (kind, detail) {
    Module.page.report(UTF8ToString(kind), UTF8ToString(detail));
  },

  web_text_screen: function () {
    Module.page.textScreen();
  },

  web_ended: function (status) {
    Module.page.ended(status);
  },
});
