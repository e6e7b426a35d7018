// The bar beside the parents' corner program (outside the picture) with what the desktop
// does with a folder and the browser cannot: all of the family's letters exported as one
// file, lettrino-letters.tar, and such a file imported, as on another device. An import
// also writes the files into the running corner's folder and tells the corner, which shows
// them at once.
'use strict';
window.lettrinoFamilyFiles = (function () {
  const $ = (id) => document.getElementById(id);
  let folder = null;   // the running corner's file system, or null
  let changed = null;  // tells the running corner its family's folder changed

  function status(text) {
    $('files-status').textContent = text;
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
      status('Imported ' + names.length + ' files');
    } catch (e) {
      status('That did not work: ' + e.message);
    }
  }

  // A control of the bar lets go of the focus once used, so the keys that follow are the
  // corner's again (a press on the picture does not take the focus).
  $('files-export').addEventListener('click', (event) => {
    event.currentTarget.blur();
    exportAll().catch((e) => status('That did not work: ' + e.message));
  });
  $('files-import').addEventListener('change', (event) => {
    event.target.blur();
    importAll(event.target);
  });

  return {
    // The corner started (`fs` gives its file system, `onChange` tells it of an import) or
    // ended (null).
    attach(fs, onChange) {
      folder = fs;
      changed = onChange || null;
      status('');
    },
  };
})();
