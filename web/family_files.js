// The bar beside the parents' corner program (outside the picture) with what the desktop
// does with a folder and the browser cannot: all of the family's letters exported as one
// file, lettrino-letters.tar, and such a file imported, as on another device. An import
// also writes the files into the running corner's folder and tells the corner, which shows
// them at once. The keyboard reaches the bar without taking any of the corner's keys: Tab
// and Shift+Tab go from the picture to the bar's buttons and on back to the picture, Enter
// or Space press the focused one, Esc goes back to the picture.
'use strict';
window.lettrinoFamilyFiles = (function () {
  const $ = (id) => document.getElementById(id);
  let folder = null;   // the running corner's file system, or null
  let changed = null;  // tells the running corner its family's folder changed

  function status(text) {
    $('files-status').textContent = text;
  }

  // The corner's keys are read from the whole window; the picture holds the focus between.
  function backToPicture() {
    $('screen').focus({ preventScroll: true });
  }

  async function exportAll() {
    const blob = await window.lettrinoFamily.exportAll();
    if (!blob) {
      status('There is nothing to export yet: no letter has files of your own.');
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(blob);
    link.download = 'lettrino-letters.tar';
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
    status('Saved lettrino-letters.tar');
  }

  async function importAll(input) {
    const file = input.files && input.files[0];
    input.value = '';
    if (!file) return;
    try {
      const names = await window.lettrinoFamily.importAll(new Uint8Array(await file.arrayBuffer()));
      if (folder) {
        const family = await window.lettrinoFamily.all();
        for (const name of names) folder().writeFile('/family/' + name, family[name]);
        changed();
      }
      status('Imported ' + names.length + (names.length === 1 ? ' file' : ' files'));
    } catch (e) {
      status('That did not work: ' + e.message);
    }
  }

  $('files-export').addEventListener('click', () => {
    backToPicture();
    exportAll().catch((e) => status('That did not work: ' + e.message));
  });
  $('files-import').addEventListener('click', () => {
    backToPicture();
    $('files-import-file').click();
  });
  $('files-import-file').addEventListener('change', (event) => importAll(event.target));

  return {
    // The corner started (`fs` gives its file system, `onChange` tells it of an import) or
    // ended (null).
    attach(fs, onChange) {
      folder = fs;
      changed = onChange || null;
      status('');
    },
    // A key while the corner runs: true when it is the bar's (the browser then does what a
    // focused button does with it), false when it is the corner's.
    key(event) {
      const controls = [$('files-export'), $('files-import')];
      const at = controls.indexOf(document.activeElement);
      if (event.code === 'Tab' && !event.ctrlKey && !event.altKey) {
        event.preventDefault();
        const next = at < 0 ? (event.shiftKey ? controls.length - 1 : 0) : at + (event.shiftKey ? -1 : 1);
        if (next < 0 || next >= controls.length) backToPicture();
        else controls[next].focus();
        return true;
      }
      if (at < 0) return false;
      if (event.code === 'Escape') {
        event.preventDefault();
        backToPicture();
        return true;
      }
      return event.code === 'Enter' || event.code === 'NumpadEnter' || event.code === 'Space';
    },
  };
})();
