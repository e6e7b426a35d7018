// What the parents' corner program (lettrino-parents-web, the desktop corner's own screens)
// asks of the page, as jobs that finish later (src/platform/parents/web/page_jobs.h): the
// picture input, the converter in WebAssembly (convert/convert.js), the family's store on
// this device (family.js) and the microphone. Each job keeps the family's folder in the
// program's memory the same as the store. Nothing leaves the device.
'use strict';
window.lettrinoCornerProgram = (function () {
  const noMicrophone = 'No microphone was found. Plug one in and try again.';

  // The jobs of one run of the corner: `page` is its Module.page, `fs()` its file system.
  function jobs(page, fs) {
    let state = 1;    // 0 running, 1 succeeded, 2 failed
    let text = '';    // the finished job's path or reason
    let chosen = 0;   // files chosen in this run, for their names
    let microphone = null;  // {stream, context, source, node, queue}
    const drops = [];       // paths of dropped files the program has not taken yet
    let changed = false;    // the family's folder changed from outside (an import) since last asked

    function finish(ok, value) {
      state = ok ? 1 : 2;
      text = String(value || '');
      page.news = true;
      page.resume();
    }
    // Starts `work` at once; the program sees the job running until it settles.
    function start(work) {
      state = 0;
      text = '';
      work().then((value) => finish(true, value),
        (e) => finish(false, e && e.message ? e.message : e));
    }
    function keepInFolder(name, bytes) {
      fs().writeFile('/family/' + name, bytes);
    }

    return {
      jobState: () => state,
      takeDrop: () => drops.shift() || '',
      // A file dropped onto the canvas: its bytes in the corner's files, for the program's
      // next pass (it says what it did with it, as on the desktop).
      async dropped(file) {
        const path = '/tmp/dropped-' + (++chosen);
        fs().writeFile(path, new Uint8Array(await file.arrayBuffer()));
        drops.push(path);
        page.news = true;
        page.resume();
      },
      jobText: () => text,
      // The bar's import wrote into the family's folder: the program looks at it again and
      // shows its screen anew at its next pass.
      folderChanged() {
        changed = true;
        page.news = true;
        page.resume();
      },
      takeChange() {
        const was = changed;
        changed = false;
        return was;
      },

      choose() {
        const input = document.getElementById('corner-photo');
        state = 0;
        text = '';
        input.value = '';
        input.onchange = async () => {
          const file = input.files && input.files[0];
          if (!file) { finish(false, ''); return; }
          try {
            const path = '/tmp/chosen-' + (++chosen);
            fs().writeFile(path, new Uint8Array(await file.arrayBuffer()));
            finish(true, path);
          } catch (e) {
            finish(false, String(e));
          }
        };
        input.oncancel = () => finish(false, '');
        input.click();
      },

      convertImage(icon, source, name) {
        start(async () => {
          const blob = new Blob([fs().readFile(source)]);
          let bytes;
          try {
            bytes = icon ? await window.lettrinoConvert.icon(blob) : await window.lettrinoConvert.picture(blob);
          } catch (e) {
            // The browser could not decode it: the desktop converter's reason for such a file,
            // so the corner says the same to the parent.
            if (e instanceof DOMException) throw new Error('not an image this browser can read');
            throw e;
          }
          await window.lettrinoFamily.put(name, bytes);
          keepInFolder(name, bytes);
          return '';
        });
      },

      convertVoice(samples, rate, to) {
        start(async () => {
          fs().writeFile(to, await window.lettrinoConvert.voice(samples, rate));
          return '';
        });
      },

      keep(from, name) {
        start(async () => {
          const bytes = fs().readFile(from);
          await window.lettrinoFamily.put(name, bytes);
          keepInFolder(name, bytes);
          return '';
        });
      },

      remove(name) {
        start(async () => {
          await window.lettrinoFamily.remove(name);
          try { fs().unlink('/family/' + name); } catch (e) { /* the family had no such file */ }
          return '';
        });
      },

      // The raw microphone at `rate`, mono: no echo cancelling, noise suppression or gain,
      // so the converter levels what was said as on the desktop.
      microphoneOpen(rate) {
        start(async () => {
          let stream;
          try {
            stream = await navigator.mediaDevices.getUserMedia(
              { audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
          } catch (e) {
            throw new Error(noMicrophone);
          }
          let context;
          try {
            context = new (window.AudioContext || window.webkitAudioContext)({ sampleRate: rate });
          } catch (e) {
            for (const track of stream.getTracks()) track.stop();  // the microphone is not left on
            throw e;
          }
          const source = context.createMediaStreamSource(stream);
          const node = context.createScriptProcessor(4096, 1, 1);
          const queue = [];
          node.onaudioprocess = (event) => {
            queue.push(new Float32Array(event.inputBuffer.getChannelData(0)));
            page.news = true;
            page.resume();
          };
          source.connect(node);
          node.connect(context.destination);  // a processor that is connected nowhere is not run
          microphone = { stream, context, source, node, queue };
          return '';
        });
      },

      microphoneClose() {
        const m = microphone;
        microphone = null;
        if (!m) return;
        m.node.onaudioprocess = null;
        m.source.disconnect();
        m.node.disconnect();
        for (const track of m.stream.getTracks()) track.stop();
        m.context.close().catch(() => {});
      },

      // Moves up to `most` samples into heap[at...]; the count moved.
      samples(heap, at, most) {
        if (!microphone) return 0;
        let moved = 0;
        const queue = microphone.queue;
        while (queue.length && moved < most) {
          const chunk = queue[0];
          const n = Math.min(chunk.length, most - moved);
          heap.set(chunk.subarray(0, n), at + moved);
          moved += n;
          if (n === chunk.length) queue.shift();
          else queue[0] = chunk.subarray(n);
        }
        return moved;
      },
    };
  }

  // The chosen set's manifest as the corner reads it, from the site's listing.
  function manifest(set, names) {
    const lines = ['set\t' + set.name + '\t' + (set.language || set.name)];
    const inLetters = new Set();
    for (const [letter, icon, letterSound, picture, wordSound, word] of set.letters) {
      lines.push(['letter', letter, icon, letterSound, '', picture, wordSound, word].join('\t'));
      for (const file of [icon, letterSound, picture, wordSound]) inLetters.add(file);
    }
    for (const name of names) if (!inLetters.has(name)) lines.push('parade\t' + name + '\t');
    return lines.join('\n') + '\n';
  }

  return { jobs: jobs, manifest: manifest };
})();
