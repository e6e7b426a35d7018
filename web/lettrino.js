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
    gate: document.getElementById('gate'),
  };

  const layout = window.lettrinoLayout;
  const setKey = 'lettrino-letters';  // the device's chosen set, in localStorage

  let list = null;       // the site's listing: the version, the program, the sets and their files
  let letters = null;    // the chosen set as loaded: {name, files, sounds, coming, restDone}
  let audio = null;      // the one AudioContext, unlocked by the first tap
  let wasm = null;       // the compiled program, instantiated afresh for every run
  let program = null;    // its compilation, under way or done
  let run = null;        // the run in progress (its Module.page), or null
  let audioRest = 0;     // the timer that suspends the idle AudioContext
  let workerAsked = false;
  // Emscripten's loader comes with the page, loaded without holding up the page's own script.
  const glue = new Promise((resolve, reject) => {
    if (window.createLettrino) { resolve(); return; }
    const script = document.getElementById('glue');
    script.addEventListener('load', resolve);
    script.addEventListener('error', () => reject(new Error('lettrino-web.js did not load')));
  });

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
    layout.running(!name);
    if (name) {
      layout.hint('');
      layout.files(false);  // the corner's bar goes with the corner
    }
  }

  // On a touch device the line outside the picture says what to tap, where the program's
  // own words speak of keys and mouse buttons.
  const touchHints = { key: 'Tap the picture to go on', mouse: 'Tap a letter' };
  record.onWait = (what) => {
    if (run && record.state === 'running') layout.hint(touchHints[what] || '');
  };

  function fail(message) {
    record.errors.push(String(message));
    record.message = String(message);
    document.getElementById('load-text').textContent = 'Lettrino cannot start: ' + message;
    showScreen('loading');
    record.state = 'failed';
  }

  // ---- loading ----

  // On a first visit no service worker answers yet: what the page fetches goes into the
  // offline copy from here, so the worker need not fetch it again.
  function keep(url, bytes, type) {
    if (!list || !window.caches || (navigator.serviceWorker && navigator.serviceWorker.controller)) return;
    const response = new Response(bytes, { headers: { 'Content-Type': type } });
    caches.open('lettrino-' + list.version).then((cache) => cache.put(url, response))
      .catch((e) => record.errors.push('offline copy: ' + e));
  }

  async function fetchBytes(url, onBytes) {
    const response = await fetch(url);
    if (!response.ok) throw new Error(url + ': ' + response.status);
    const type = response.headers.get('Content-Type') || 'application/octet-stream';
    let bytes;
    if (!response.body || !response.body.getReader) {
      bytes = new Uint8Array(await response.arrayBuffer());
      onBytes(bytes.length);
    } else {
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
      bytes = new Uint8Array(length);
      let at = 0;
      for (const part of parts) { bytes.set(part, at); at += part.length; }
    }
    keep(url, bytes, type);
    return bytes;
  }

  // The packs and the program come gzipped; a browser that cannot unpack them gets the plain files.
  const canGunzip = typeof DecompressionStream === 'function';
  function fileUrl(url) {
    return canGunzip || !url.endsWith('.gz') ? url : url.slice(0, -3);
  }
  async function unpacked(url, bytes) {
    if (!url.endsWith('.gz')) return bytes;
    const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
    return new Uint8Array(await new Response(stream).arrayBuffer());
  }

  // One pack of a set, its files one after another: a sound is decoded for Web Audio, any
  // other file is for the program.
  async function fetchPack(set, pack, progress) {
    const url = set.folder + fileUrl(pack.url);
    const bytes = await unpacked(url, await fetchBytes(url, progress));
    const mine = letters;
    const decoding = [];
    let at = 0;
    for (const [name, length] of pack.files) {
      const data = bytes.slice(at, at + length);
      at += length;
      if (mine.name !== set.name) return;  // another set was chosen meanwhile
      mine.shipped[name] = data;           // as shipped, for the parents' corner
      if (mine.family[name]) continue;     // the family's own file wins
      if (/\.wav$/i.test(name)) {
        if (!audio) continue;
        decoding.push(audio.decodeAudioData(data.buffer).then(
          (buffer) => { mine.sounds[name] = buffer; },
          (e) => { record.errors.push(name + ': ' + e); }));
      } else {
        mine.files[name] = data;
        if (run && run.module) run.module.FS.writeFile(name, data);
      }
    }
    await Promise.all(decoding);
  }

  function progressBar(total) {
    const bar = document.getElementById('bar');
    const fill = document.getElementById('bar-fill');
    let received = 0;
    fill.style.width = '0';
    return (n) => {
      received += n;
      const percent = Math.min(100, Math.round((100 * received) / Math.max(1, total)));
      fill.style.width = percent + '%';
      bar.setAttribute('aria-valuenow', String(percent));
    };
  }

  // Loads a set: what the parade and the first screens need before the start screen, the
  // rest (pictures, word sounds) in the background; a lesson's sound that is still on its
  // way plays when it comes, and presses wait until the pictures are there.
  async function loadSet(name) {
    const set = list.sets.find((s) => s.name === name);
    letters = { name: name, files: {}, sounds: {}, coming: {}, restDone: false, family: {}, shipped: {} };
    const mine = letters;
    try {
      mine.family = window.lettrinoFamily ? await window.lettrinoFamily.all() : {};
    } catch (e) {
      record.errors.push('the family\'s letters: ' + e);
    }
    for (const [file, bytes] of Object.entries(mine.family)) {
      if (!/\.wav$/i.test(file)) mine.files[file] = bytes;
      else if (audio) {
        try { mine.sounds[file] = await audio.decodeAudioData(bytes.slice().buffer); } catch (e) {
          record.errors.push(file + ': ' + e);
        }
      }
    }
    record.set = name;
    record.setLoaded = null;
    showScreen('loading');
    document.getElementById('load-text').textContent = 'Loading the letters…';
    const progressOf = progressBar(set.first.bytes + (program ? 0 : list.program[2]));
    if (!program) {
      const url = fileUrl(list.program[1]);
      program = fetchBytes(url, progressOf).then((bytes) => unpacked(url, bytes))
        .then((bytes) => WebAssembly.compile(bytes));
    }
    await Promise.all([program, fetchPack(set, set.first, progressOf), glue]);
    wasm = await program;
    if (letters.name !== name) return;
    showScreen('start');
    record.startShownAt = performance.now();
    const rest = fetchPack(set, set.rest, () => {});
    for (const [file] of set.rest.files) mine.coming[file] = rest;
    rest.then(() => {
      if (letters !== mine) return;
      mine.restDone = true;
      record.setLoaded = name;
      if (run) run.release();
      askForWorker();
    }).catch((e) => record.errors.push('the letters: ' + e));
  }

  // The service worker is registered once the page has fetched everything, so that it finds
  // every file already in its cache.
  function askForWorker() {
    if (workerAsked || !('serviceWorker' in navigator)) return;
    workerAsked = true;
    navigator.serviceWorker.register('sw.js').catch((e) => record.errors.push('offline copy: ' + e));
  }

  function chosenSet() {
    const names = list.sets.map((s) => s.name);
    let stored = null;
    try { stored = localStorage.getItem(setKey); } catch (e) { /* storage refused */ }
    if (stored && names.includes(stored)) return stored;
    return window.lettrinoChooseSet(navigator.languages || [navigator.language], names, list.default);
  }

  function showChooser(current) {
    const chooser = document.getElementById('chooser');
    const select = document.getElementById('set');
    select.textContent = '';
    for (const set of list.sets) {
      const option = document.createElement('option');
      option.value = set.name;
      option.textContent = set.language || set.name;
      select.appendChild(option);
    }
    select.value = current;
    chooser.hidden = list.sets.length < 2;
  }

  function chooseAnother(name) {
    if (!list.sets.some((s) => s.name === name) || name === letters.name) return;
    try { localStorage.setItem(setKey, name); } catch (e) { /* remembered for this visit only */ }
    loadSet(name).catch(fail);
  }

  async function load() {
    list = window.lettrinoFiles;
    try {
      const Context = window.AudioContext || window.webkitAudioContext;
      if (Context) audio = new Context();
    } catch (e) {
      record.errors.push('no sound: ' + e);
    }
    const name = chosenSet();
    showChooser(name);
    return loadSet(name);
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
      held: [],  // presses, and what came after them, until the set's pictures are there
      module: null,
      push(event) {
        if (page.over) return;
        if (page.held.length || (event.type !== 2 && !letters.restDone)) {
          page.held.push(event);
          return;
        }
        page.events.push(event);
        page.resume();
      },
      release() {
        const held = page.held;
        page.held = [];
        for (const event of held) page.push(event);
      },
      news: false,  // the corner's job or microphone has something for the program
      // The program sleeps until an event, the cue's end, news or the timeout (negative: none).
      sleep(ms, wakeUp) {
        if (page.events.length || page.cueEnded || page.news) { page.news = false; wakeUp(); return; }
        page.wake = wakeUp;
        if (ms >= 0) page.timer = setTimeout(page.resume, ms);
      },
      resume() {
        const wakeUp = page.wake;
        if (!wakeUp) return;
        page.wake = null;
        page.news = false;
        clearTimeout(page.timer);
        try {
          wakeUp();
        } catch (e) {
          // The program ends by exit(), which unwinds through here.
          if (!(e && e.name === 'ExitStatus')) { record.errors.push(String(e)); throw e; }
        }
      },
      startCue(name) {
        if (!audio) return false;
        const cue = record.cues[record.cues.length - 1];
        if (cue && cue.name === name) cue.family = !!letters.family[name];  // for the tests
        const buffer = letters.sounds[name];
        if (buffer) {
          page.play(buffer);
          return true;
        }
        const coming = letters.coming[name];
        if (!coming) return false;
        // Still on its way: the cue begins when it has come (or ends at once if it failed).
        const waiting = { stop() {} };
        page.cue = waiting;
        page.cueEnded = false;
        const mine = letters;
        coming.then(() => {
          if (page.cue !== waiting) return;
          if (mine.sounds[name]) {
            page.play(mine.sounds[name]);
          } else {
            page.cueEnded = true;
            page.resume();
          }
        });
        return true;
      },
      play(buffer) {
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
        page.module = module;
        for (const name of Object.keys(letters.files)) module.FS.writeFile(name, letters.files[name]);
      }],
    }).catch((e) => fail(e));
  }

  // ---- the parents' corner program: the desktop corner's screens on the same canvas ----

  let cornerGlue = null;
  function loadCornerGlue() {
    if (!cornerGlue) {
      cornerGlue = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'lettrino-parents-web.js';
        script.onload = resolve;
        script.onerror = () => reject(new Error('lettrino-parents-web.js did not load'));
        document.head.appendChild(script);
      });
    }
    return cornerGlue;
  }

  async function startCorner() {
    if (run) return;
    const mine = letters;
    const set = list.sets.find((s) => s.name === mine.name);
    document.getElementById('load-text').textContent = 'Loading the parents\' corner…';
    showScreen('loading');
    // The corner shows every picture: the whole set must be there.
    await Promise.all([loadCornerGlue(), ...Object.values(mine.coming)]);
    if (run || letters !== mine) return;
    const page = newPage();
    run = page;
    record.status = null;
    showScreen(null);
    record.state = 'running corner';
    page.corner = window.lettrinoCornerProgram.jobs(page, () => page.module.FS);
    window.lettrinoFamilyFiles.attach(() => page.module.FS, () => page.corner.folderChanged());
    layout.files(true);
    // A cue plays the file the corner's folder holds under that name: shipped, the
    // family's or a recording waiting to be kept.
    page.startCue = (name) => {
      if (!audio) return false;
      let bytes;
      try { bytes = page.module.FS.readFile(name); } catch (e) { return false; }
      const waiting = { stop() {} };
      page.cue = waiting;
      page.cueEnded = false;
      audio.decodeAudioData(bytes.slice().buffer).then((buffer) => {
        if (page.cue !== waiting) return;
        record.push(record.cornerSounds, { at: performance.now(), seconds: buffer.duration, name: name });
        page.play(buffer);
      }, (e) => {
        record.errors.push(name + ': ' + e);
        if (page.cue !== waiting) return;
        page.cueEnded = true;
        page.resume();
      });
      return true;
    };
    page.ended = (status) => {
      page.over = true;
      page.stopCue();
      page.corner.microphoneClose();
      window.lettrinoFamilyFiles.attach(null);
      run = null;
      record.status = status;
      // Esc on the letter bar ends it with 0; any other end is the corner's own message.
      if (status !== 0) record.errors.push('the parents\' corner ended with ' + status + ': ' + page.consoleText.trim());
      loadSet(letters.name).catch(fail);  // the family's files as the corner left them
    };
    const folder = '/set/' + set.name;
    createLettrinoParents({
      page: page,
      print: (line) => { page.consoleText += line + '\n'; },
      printErr: (line) => { record.errors.push(line); },
      preRun: [(module) => {
        page.module = module;
        module.FS.mkdirTree(folder);
        module.FS.mkdir('/family');
        for (const [name, bytes] of Object.entries(mine.shipped)) module.FS.writeFile(folder + '/' + name, bytes);
        module.FS.writeFile(folder + '/manifest.tsv',
          window.lettrinoCornerProgram.manifest(set, Object.keys(mine.shipped)));
        for (const [name, bytes] of Object.entries(mine.family)) module.FS.writeFile('/family/' + name, bytes);
        module.ENV.LETTRINO_SET_DIR = folder;
        module.ENV.LETTRINO_LETTERS = '/family';
        module.ENV.TMPDIR = '/tmp';
      }],
    }).catch((e) => fail(e));
  }

  // The tap that starts a run also lets the page play sound.
  async function tapToStart(event) {
    if (run || !wasm || (record.state !== 'start' && record.state !== 'ended')) return;
    if (event && event.target && event.target.closest && event.target.closest('#chooser, #grown-ups')) return;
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
  // A file dropped onto the picture goes to the corner program, as onto the desktop's window.
  canvas.addEventListener('dragover', (event) => {
    if (run && run.corner) event.preventDefault();
  });
  canvas.addEventListener('drop', (event) => {
    if (!run || !run.corner) return;
    event.preventDefault();
    const file = event.dataTransfer && event.dataTransfer.files[0];
    if (file) run.corner.dropped(file).catch((e) => record.errors.push('the dropped file: ' + e));
  });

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
    if (record.state === 'gate') return;  // the gate's own field
    if (record.state === 'start' || record.state === 'ended') {
      if (document.activeElement && document.activeElement.id === 'set') return;
      if (event.code === 'Enter' || event.code === 'Space') tapToStart(event);
      return;
    }
    if (!run) return;
    if (run.corner && window.lettrinoFamilyFiles.key(event)) return;  // the bar's Tab, Enter, Space, Esc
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

  document.getElementById('set').addEventListener('change', (event) => chooseAnother(event.target.value));
  window.lettrinoGate.start({
    show: showScreen,
    open() { audioBusy(); startCorner().catch(fail); },
  });
  // A page that the service worker already answers keeps it up to date at once.
  if ('serviceWorker' in navigator && navigator.serviceWorker.controller) askForWorker();
  load().catch(fail);
})();
