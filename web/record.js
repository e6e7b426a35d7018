// What the page and the web backend report, kept for the browser tests and the benchmarks
// (tests/web, bench/web_bench.py): the page's state, the cues in order, the waits, the
// moments the picture was shown and the presses that came in. Bounded, so a long session
// keeps only the latest entries.
'use strict';
window.lettrinoRecord = (function () {
  const keep = 2000;
  const record = {
    state: 'loading',  // loading, start, running, text, ended, failed
    status: null,      // the program's exit status once a run ended
    runs: 0,           // runs started
    message: '',       // what the page shows on its text and end screens
    cues: [],          // {name, start, end, how} per cue, times in ms (performance.now)
    waits: [],         // {what, at}: where the program waits for input
    trace: [],         // the backend's trace lines
    shows: [],         // {at, run}: the picture put on the canvas
    presses: [],       // {at, x, y, touch}: pointer presses on the canvas
    tapAt: null,       // the tap that started the latest run
    errors: [],        // what went wrong in the page or the program
    programMemory: 0,  // bytes of the program's memory (WebAssembly), as last seen
    set: null,         // the letter set chosen
    setLoaded: null,   // the set whose every file has come
    startShownAt: null,  // when the start screen showed, ms since the page's navigation
    onWait: null,      // the page's hook for the program's waits
    cornerSounds: [],  // {at, seconds, name}: sounds the parents' corner played
  };
  function push(list, item) {
    list.push(item);
    if (list.length > keep) list.splice(0, list.length - keep);
  }
  record.push = push;
  record.note = function (kind, detail) {
    const at = performance.now();
    if (kind === 'cue') push(record.cues, { name: detail, start: at, end: null, how: null, run: record.runs });
    else if (kind === 'cue-end') {
      const cue = record.cues[record.cues.length - 1];
      if (cue) { cue.end = at; cue.how = detail; }
    } else if (kind === 'wait') {
      push(record.waits, { what: detail, at: at, run: record.runs });
      if (record.onWait) record.onWait(detail);
    }
    else if (kind === 'trace') push(record.trace, detail);
  };
  return record;
})();
