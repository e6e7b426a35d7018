// The parents' gate: a long press (2 s) on the small "Grown-ups" control in the corner of the
// start screen, then a sum to answer, which a young child neither finds nor passes by chance.
// The right answer opens the parents' corner (the corner program, lettrino.js); anything
// else goes back to the start screen. Neither the control nor the gate starts a run.
'use strict';
window.lettrinoGate = (function () {
  const $ = (id) => document.getElementById(id);
  const pressMs = 2000;
  let hooks = null;  // from lettrino.js: show a screen, open the corner
  let expected = 0;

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
    $('gate-answer').blur();  // the corner's keys are not the answer field's
    if (Number($('gate-answer').value) === expected) hooks.open();
    else hooks.show('start');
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
    },
  };
})();
