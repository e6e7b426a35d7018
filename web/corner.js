// The parents' corner of the web page, behind the parents' gate: a long press (2 s) on the
// small "Grown-ups" control in the corner of the start screen, then a sum to answer, which a
// young child neither finds nor passes by chance. There a parent makes a letter the
// family's own: a picture or icon from a file or the camera, the word's or the letter's
// sound recorded from the microphone (a live level bar; it stops on silence, at the limit or
// on Stop, as the desktop converter's recording does), each played back; back to the shipped files; and all of the family's letters
// exported as one file and imported on another device. The converter's own code
// (convert/convert.js) makes every file; lettrinoFamily keeps them on this device.
'use strict';
window.lettrinoCorner = (function () {
  const $ = (id) => document.getElementById(id);
  const pressMs = 2000;
  let hooks = null;  // from lettrino.js: the chosen set's letters, and a reload when done
  let expected = 0;
  let recorder = null;

  function status(text) {
    $('corner-status').textContent = text;
  }

  // ---- the gate ----

  function openGate() {
    const a = 3 + Math.floor(Math.random() * 7);
    const b = 3 + Math.floor(Math.random() * 7);
    expected = a + b;
    $('gate-question').textContent = a + ' + ' + b;
    $('gate-answer').value = '';
    hooks.show('gate');
    $('gate-answer').focus();
  }

  function answer() {
    if (Number($('gate-answer').value) === expected) {
      if (hooks.program) hooks.program();  // the corner program's own screens
      else openCorner();
    } else {
      hooks.show('start');
    }
  }

  let pressTimer = 0;
  function gateControl() {
    const control = $('grown-ups');
    const cancel = () => { clearTimeout(pressTimer); control.classList.remove('pressing'); };
    control.addEventListener('pointerdown', (event) => {
      event.preventDefault();
      event.stopPropagation();
      control.classList.add('pressing');
      pressTimer = setTimeout(() => { cancel(); openGate(); }, pressMs);
    });
    for (const type of ['pointerup', 'pointerleave', 'pointercancel']) control.addEventListener(type, cancel);
    control.addEventListener('click', (event) => event.stopPropagation());
    control.addEventListener('contextmenu', (event) => event.preventDefault());
  }

  // ---- the corner ----

  function letterRow() {
    const set = hooks.set();
    return set.letters.find((row) => row[0] === $('corner-letter').value) || set.letters[0];
  }

  function openCorner() {
    const select = $('corner-letter');
    const set = hooks.set();
    select.textContent = '';
    for (const [letter, , , , , word] of set.letters) {
      const option = document.createElement('option');
      option.value = letter;
      option.textContent = letter.toUpperCase() + ' (' + word + ')';
      select.appendChild(option);
    }
    status('');
    hooks.show('corner');
    showLetter();
  }

  async function showLetter() {
    const [, icon, , picture] = letterRow();
    const family = await window.lettrinoFamily.all();
    for (const [id, file] of [['corner-icon', icon], ['corner-picture', picture]]) {
      const bytes = family[file] || hooks.file(file);
      const image = $(id);
      if (image.src) URL.revokeObjectURL(image.src);
      image.src = bytes ? URL.createObjectURL(new Blob([bytes], { type: 'image/bmp' })) : '';
    }
    const own = letterRow().slice(1, 5).filter((file) => family[file]);
    $('corner-own').textContent = own.length ? 'Your own: ' + own.join(', ') : 'All shipped files';
  }

  async function make(kind, input) {
    const file = input.files && input.files[0];
    input.value = '';
    if (!file) return;
    const [, icon, , picture] = letterRow();
    try {
      status('Making the ' + kind + '…');
      const bytes = kind === 'icon' ? await window.lettrinoConvert.icon(file) : await window.lettrinoConvert.picture(file);
      await window.lettrinoFamily.put(kind === 'icon' ? icon : picture, bytes);
      status('The ' + kind + ' is now yours: ' + (kind === 'icon' ? icon : picture));
      showLetter();
    } catch (e) {
      status('That did not work: ' + e.message);
    }
  }

  // Records from the microphone until Stop, 1 s of quiet after the voice, or the limit.
  async function record(which) {
    if (recorder) { recorder.stop(); return; }
    const [, , letterSound, , wordSound] = letterRow();
    const target = which === 'word' ? wordSound : letterSound;
    const button = $(which === 'word' ? 'record-word' : 'record-letter');
    let stream;
    try {
      stream = await navigator.mediaDevices.getUserMedia(
        { audio: { echoCancellation: false, noiseSuppression: false, autoGainControl: false } });
    } catch (e) {
      status('No microphone: ' + e.message);
      return;
    }
    const context = new (window.AudioContext || window.webkitAudioContext)();
    const source = context.createMediaStreamSource(stream);
    const node = context.createScriptProcessor(4096, 1, 1);
    const chunks = [];
    // The desktop converter's stop rule (record.cpp): 50 ms blocks against the quietest so
    // far; a voice is 15 dB over it (and over -60 dBFS), quiet again is under 8 dB over it;
    // 1 s of quiet after the voice ends it, and so does the 20 s limit.
    const rate = context.sampleRate;
    const block = Math.round(rate * 0.05);
    const limit = 20 * rate;
    let length = 0, measured = 0, floor = 0, voice = false, quietRun = 0, done = null;
    const finished = new Promise((resolve) => { done = resolve; });
    const all = () => {
      const samples = new Float32Array(length);
      let at = 0;
      for (const chunk of chunks) { samples.set(chunk, at); at += chunk.length; }
      return samples;
    };
    let pending = new Float32Array(0);
    node.onaudioprocess = (event) => {
      if (length >= limit) return;
      const data = new Float32Array(event.inputBuffer.getChannelData(0)).subarray(0, limit - length);
      chunks.push(data);
      length += data.length;
      const joined = new Float32Array(pending.length + data.length);
      joined.set(pending);
      joined.set(data, pending.length);
      let at = 0;
      for (; at + block <= joined.length; at += block, measured += block) {
        let sum = 0;
        for (let i = at; i < at + block; ++i) sum += joined[i] * joined[i];
        const level = sum > 0 ? 10 * Math.log10(sum / block) : -200;
        floor = measured === 0 ? level : Math.min(floor, level);
        $('level').value = Math.max(0, Math.min(1, (level + 60) / 60));
        if (level > -60 && level > floor + 15) {
          voice = true;
          quietRun = 0;
        } else if (voice && level < floor + 8) {
          ++quietRun;
        }
      }
      pending = joined.slice(at);
      if ((voice && quietRun >= 20) || length >= limit) done();
    };
    source.connect(node);
    node.connect(context.destination);
    recorder = { stop: done };
    button.textContent = 'Stop';
    status('Recording… speak now');
    await finished;
    recorder = null;
    button.textContent = 'Record';
    node.onaudioprocess = null;
    source.disconnect();
    node.disconnect();
    for (const track of stream.getTracks()) track.stop();
    context.close();
    $('level').value = 0;
    const samples = all();
    try {
      const bytes = await window.lettrinoConvert.voice(samples, rate);
      await window.lettrinoFamily.put(target, bytes);
      status('The sound is now yours: ' + target);
      showLetter();
    } catch (e) {
      status('That did not work: ' + e.message);
    }
  }

  async function play(which) {
    const [, , letterSound, , wordSound] = letterRow();
    const file = which === 'word' ? wordSound : letterSound;
    const family = await window.lettrinoFamily.all();
    const bytes = family[file];
    if (bytes) {
      hooks.play(bytes);
    } else {
      hooks.playShipped(file);
    }
  }

  async function shipped() {
    for (const file of letterRow().slice(1, 5)) await window.lettrinoFamily.remove(file);
    status('The shipped files are back for ' + letterRow()[0].toUpperCase());
    showLetter();
  }

  async function exportAll() {
    const blob = await window.lettrinoFamily.exportAll();
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'lettrino-letters.tar';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    status('Saved lettrino-letters.tar: keep it to bring your letters to another device');
  }

  async function importAll(input) {
    const file = input.files && input.files[0];
    input.value = '';
    if (!file) return;
    try {
      const names = await window.lettrinoFamily.importAll(new Uint8Array(await file.arrayBuffer()));
      status('Imported ' + names.length + ' files');
      showLetter();
    } catch (e) {
      status('That did not work: ' + e.message);
    }
  }

  return {
    start(given) {
      hooks = given;
      gateControl();
      $('gate-ok').addEventListener('click', answer);
      $('gate-answer').addEventListener('keydown', (event) => {
        event.stopPropagation();  // not also the key that starts a run
        if (event.key === 'Enter') { event.preventDefault(); answer(); }
      });
      $('gate-cancel').addEventListener('click', () => hooks.show('start'));
      $('corner-letter').addEventListener('change', showLetter);
      $('picture-file').addEventListener('change', (e) => make('picture', e.target));
      $('picture-camera').addEventListener('change', (e) => make('picture', e.target));
      $('icon-file').addEventListener('change', (e) => make('icon', e.target));
      $('record-word').addEventListener('click', () => record('word'));
      $('record-letter').addEventListener('click', () => record('letter'));
      $('play-word').addEventListener('click', () => play('word'));
      $('play-letter').addEventListener('click', () => play('letter'));
      $('shipped').addEventListener('click', shipped);
      $('export').addEventListener('click', exportAll);
      $('import').addEventListener('change', (e) => importAll(e.target));
      $('corner-done').addEventListener('click', () => hooks.done());
    },
  };
})();
