// The page around the program: loads the letter set with a progress bar, waits for the tap
// that lets the browser play sound, runs the program (lettrino-web.js, one fresh instance a
// run), feeds it the canvas's pointer events and the keys, plays its cues through Web Audio
// and shows the play-again screen when it ends.
'use strict';
(function () {
  const record = window.lettrinoRecord;
  const canvas = document.getElementById('screen');
  const context = canvas.getContext('2d', { alpha: false });
  const screens = {
    loading: document.getElementById('loading'),
    start: document.getElementById('start'),
    text: document.getElementById('text'),
    ended: document.getElementById('again'),
  };

  const files = {};   // the set's icons and pictures by name, for the program's files
  const sounds = {};  // the set's sounds by name, decoded
  let audio = null;   // the one AudioContext, unlocked by the first tap
  let wasm = null;    // the compiled program, instantiated afresh for every run
  let run = null;     // the run in progress (its Module.page), or null
  let audioRest = 0;  // the timer that suspends the idle AudioContext

  // A running AudioContext renders silence without end, about 1% of a core in the page and
  // as much again in the browser's audio service; between cues it rests. The first tap's
  // activation lasts for the page, so resuming needs no new gesture.
  const audioRestAfterMs = 1500;
  function audioBusy() {
    clearTimeout(audioRest);
    if (audio && audio.state === 'suspended') audio.resume().catch(() => {});
  }
  function audioIdle() {
    clearTimeout(audioRest);
    audioRest = setTimeout(() => { if (audio && audio.state === 'running') audio.suspend().catch(() => {}); },
      audioRestAfterMs);
  }

  function showScreen(name) {
    for (const key of Object.keys(screens)) screens[key].hidden = key !== name;
    record.state = name || 'running';
  }

  function fail(message) {
    record.errors.push(String(message));
    record.message = String(message);
    document.getElementById('load-text').textContent = 'Lettrino cannot start: ' + message;
    showScreen('loading');
    record.state = 'failed';
  }

  // ---- loading ----

  async function fetchWithProgress(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status);
    if (!response.body || !response.body.getReader) {
      const bytes = new Uint8Array(await response.arrayBuffer());
      onBytes(bytes.length);
      return bytes;
    }
    const reader = response.body.getReader();
    const parts = [];
    let length = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      parts.push(value);
      length += value.length;
      onBytes(value.length);
    }
    const bytes = new Uint8Array(length);
    let at = 0;
    for (const part of parts) { bytes.set(part, at); at += part.length; }
    return bytes;
  }

  async function load() {
    const list = await (await fetch('files.json')).json();
    const bar = document.getElementById('bar');
    const fill = document.getElementById('bar-fill');
    let received = 0;
    const progress = (n) => {
      received += n;
      const percent = Math.min(100, Math.round((100 * received) / list.total));
      fill.style.width = percent + '%';
      bar.setAttribute('aria-valuenow', String(percent));
    };
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (Context) audio = new Context();
    } catch (e) {
      record.errors.push('no sound: ' + e);
    }
    const decoding = [];
    const jobs = list.files.map(async (name) => {
      const bytes = await fetchWithProgress(list.letters + name, progress);
      if (/\.wav$/i.test(name)) {
        if (!audio) return;
        decoding.push(audio.decodeAudioData(bytes.buffer).then(
          (buffer) => { sounds[name] = buffer; },
          (e) => { record.errors.push(name + ': ' + e); }));
      } else {
        files[name] = bytes;
      }
    });
    const program = fetchWithProgress(list.wasm, progress).then((bytes) => WebAssembly.compile(bytes));
    await Promise.all(jobs);
    wasm = await program;
    await Promise.all(decoding);
    showScreen('start');
  }

  // ---- one run of the program ----

  function pictureCell(event) {
    const box = canvas.getBoundingClientRect();
    const x = Math.floor(((event.clientX - box.left) * 640) / box.width);
    const y = Math.floor(((event.clientY - box.top) * 480) / box.height);
    if (x < 0 || y < 0 || x >= 640 || y >= 480) return null;
    return { x: x, y: y };
  }

  function newPage() {
    const page = {
      events: [],
      wake: null,
      timer: 0,
      cue: null,
      cueEnded: false,
      over: false,
      consoleText: '',
      buttons: 0,  // the canvas's buttons as last queued, DOM bits (1 left, 2 right, 4 middle)

      openCanvas() { return context !== null; },
      picture: null,  // the program's 640 x 480 image, as image data over its memory
      show(memory, address, x, y, width, height) {
        // The view is made again when the program's memory has grown (a new buffer).
        if (!page.picture || page.picture.data.buffer !== memory) {
          page.picture = new ImageData(new Uint8ClampedArray(memory, address, 640 * 480 * 4), 640, 480);
        }
        context.putImageData(page.picture, 0, 0, x, y, width, height);
        record.push(record.shows, { at: performance.now(), run: record.runs });
        record.programMemory = memory.byteLength;  // the program's whole memory
      },
      nextEvent() { return page.events.shift(); },
      push(event) {
        if (page.over) return;
        page.events.push(event);
        page.resume();
      },
      // The program sleeps until an event, the cue's end or the timeout (negative: none).
      sleep(ms, wakeUp) {
        if (page.events.length || page.cueEnded) { wakeUp(); return; }
        page.wake = wakeUp;
        if (ms >= 0) page.timer = setTimeout(page.resume, ms);
      },
      resume() {
        const wakeUp = page.wake;
        if (!wakeUp) return;
        page.wake = null;
        clearTimeout(page.timer);
        try {
          wakeUp();
        } catch (e) {
          // The program ends by exit(), which unwinds through here.
          if (!(e && e.name === 'ExitStatus')) { record.errors.push(String(e)); throw e; }
        }
      },
      startCue(name) {
        const buffer = sounds[name];
        if (!buffer || !audio) return false;
        audioBusy();
        const source = audio.createBufferSource();
        source.buffer = buffer;
        source.connect(audio.destination);
        page.cue = source;
        page.cueEnded = false;
        source.onended = () => {
          if (page.cue !== source) return;
          page.cueEnded = true;
          page.resume();
        };
        source.start();
        return true;
      },
      // True once, when the playing cue has ended.
      cueDone() {
        if (!page.cueEnded) return false;
        page.cueEnded = false;
        page.cue = null;
        audioIdle();
        return true;
      },
      stopCue() {
        const source = page.cue;
        page.cue = null;
        page.cueEnded = false;
        if (!source) return;
        source.onended = null;
        try { source.stop(); } catch (e) { /* already stopped */ }
        audioIdle();
      },
      report(kind, detail) { record.note(kind, detail); },
      textScreen() {
        record.message = page.consoleText.trim();
        document.getElementById('console').textContent = record.message;
        showScreen('text');
      },
      ended(status) {
        page.over = true;
        page.stopCue();
        run = null;
        record.status = status;
        const words = document.getElementById('last-words');
        words.textContent = screens.text.hidden ? '' : record.message;
        showScreen('ended');
      },
    };
    return page;
  }

  function startRun() {
    if (run || !wasm) return;
    const page = newPage();
    run = page;
    record.runs += 1;
    record.status = null;
    showScreen(null);
    createLettrino({
      page: page,
      print: (line) => { page.consoleText += line + '\n'; },
      printErr: (line) => { record.errors.push(line); },
      instantiateWasm: (imports, receive) => {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
        return {};
      },
      preRun: [(module) => {
        for (const name of Object.keys(files)) module.FS.writeFile(name, files[name]);
      }],
    }).catch((e) => fail(e));
  }

  // The tap that starts a run also lets the page play sound.
  async function tapToStart(event) {
    if (run || !wasm || (record.state !== 'start' && record.state !== 'ended')) return;
    if (event) event.preventDefault();
    record.tapAt = performance.now();
    if (audio && audio.state !== 'running') {
      const resumed = audio.resume().catch(() => {});
      await Promise.race([resumed, new Promise((r) => setTimeout(r, 500))]);
    }
    startRun();
  }

  // ---- input ----

  function toggleFullscreen() {
    const request = document.documentElement.requestFullscreen || document.documentElement.webkitRequestFullscreen;
    if (document.fullscreenElement || document.webkitFullscreenElement) {
      (document.exitFullscreen || document.webkitExitFullscreen).call(document);
    } else if (request) {
      const result = request.call(document.documentElement);
      if (result && result.catch) result.catch(() => {});
    }
  }

  // A pointer event as driver input: the position, then each button that changed.
  function pointerInput(event) {
    if (!run || !record.state.startsWith('running')) return;
    if (!event.isPrimary) return;  // a second finger is no second pointer
    const touch = event.pointerType !== 'mouse';
    const cell = pictureCell(event);
    const buttons = event.type === 'pointercancel' ? 0 : event.buttons & 7;
    if (cell) run.push({ type: 2, x: cell.x, y: cell.y, touch: touch });
    const last = cell || { x: 0, y: 0 };
    const changed = buttons ^ run.buttons;
    run.buttons = buttons;
    for (let bit = 0; bit < 3; ++bit) {
      if (!(changed & (1 << bit))) continue;
      const down = (buttons & (1 << bit)) !== 0;
      if (down) record.push(record.presses, { at: event.timeStamp, x: last.x, y: last.y, touch: touch });
      run.push({ type: 3, x: last.x, y: last.y, button: bit, down: down, touch: touch });
    }
  }

  for (const type of ['pointerdown', 'pointermove', 'pointerup', 'pointercancel']) {
    canvas.addEventListener(type, (event) => {
      if (type === 'pointerdown') {
        event.preventDefault();
        try { canvas.setPointerCapture(event.pointerId); } catch (e) { /* not capturable */ }
      }
      pointerInput(event);
    });
  }
  canvas.addEventListener('contextmenu', (event) => event.preventDefault());

  function modifiers(event) {
    let bits = 0;
    if (event.shiftKey) bits |= 1;
    if (event.ctrlKey) bits |= 2;
    if (event.altKey || event.getModifierState('AltGraph')) bits |= 4;
    if (event.getModifierState('CapsLock')) bits |= 8;
    if (event.getModifierState('NumLock')) bits |= 16;
    return bits;
  }

  // Keys the browser keeps: reload, full screen, developer tools.
  const browserKeys = new Set(['F5', 'F11', 'F12']);

  window.addEventListener('keydown', (event) => {
    if (event.code === 'Enter' && event.altKey) {
      event.preventDefault();
      if (!event.repeat) toggleFullscreen();
      return;
    }
    if (browserKeys.has(event.code) || event.metaKey) return;
    if (record.state === 'start' || record.state === 'ended') {
      if (event.code === 'Enter' || event.code === 'Space') tapToStart(event);
      return;
    }
    if (!run) return;
    event.preventDefault();
    run.push({ type: 1, code: event.code, modifiers: modifiers(event) });
  });

  screens.start.addEventListener('pointerdown', tapToStart);
  screens.ended.addEventListener('pointerdown', tapToStart);
  // On the text screen a tap is the key the program waits for.
  screens.text.addEventListener('pointerdown', (event) => {
    event.preventDefault();
    if (run) run.push({ type: 1, code: 'Enter', modifiers: 0 });
  });
  document.getElementById('fullscreen').addEventListener('click', toggleFullscreen);

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.register('sw.js').catch((e) => record.errors.push('offline copy: ' + e));
  }
  load().catch(fail);
})();
