// A family's own letters in the browser: the icons, pictures and sounds made in the parents'
// corner, kept in the site's own storage on this device (IndexedDB) and never uploaded. A
// file here wins over the chosen set's file of the same name, as the desktop's letters
// folder does. All of them export as one file (a plain tar archive, which any archiver
// opens) and import on another device.
'use strict';
window.lettrinoFamily = (function () {
  const database = 'lettrino-family';
  const store = 'files';
  const name = /^[a-z0-9_-]{1,40}\.(bmp|ico|wav)$/;
  const largest = 4 << 20;  // no file the program reads is near this; a bigger one is refused

  function open() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open(database, 1);
      request.onupgradeneeded = () => request.result.createObjectStore(store);
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async function transaction(mode, work) {
    const db = await open();
    try {
      return await new Promise((resolve, reject) => {
        const t = db.transaction(store, mode);
        const result = work(t.objectStore(store));
        t.oncomplete = () => resolve(result && 'result' in result ? result.result : undefined);
        t.onerror = () => reject(t.error);
        t.onabort = () => reject(t.error || new Error('storage refused'));
      });
    } finally {
      db.close();
    }
  }

  // Every file, {name: Uint8Array}.
  async function all() {
    const files = {};
    const db = await open();
    try {
      await new Promise((resolve, reject) => {
        const t = db.transaction(store, 'readonly');
        const cursor = t.objectStore(store).openCursor();
        cursor.onsuccess = () => {
          const at = cursor.result;
          if (!at) return;
          files[at.key] = new Uint8Array(at.value);
          at.continue();
        };
        t.oncomplete = resolve;
        t.onerror = () => reject(t.error);
      });
    } finally {
      db.close();
    }
    return files;
  }

  function check(file, bytes) {
    if (!name.test(file)) throw new Error('not a letter file: ' + file);
    if (!bytes || bytes.byteLength === 0 || bytes.byteLength > largest) throw new Error(file + ': empty or too large');
  }

  // Asked once something is there to keep; the browser may say no, and the files stay
  // until the site's storage is cleared.
  async function keep() {
    if (navigator.storage && navigator.storage.persist) {
      try { await navigator.storage.persist(); } catch (e) { /* kept as best effort */ }
    }
  }

  async function put(file, bytes) {
    check(file, bytes);
    await transaction('readwrite', (s) => s.put(bytes.slice().buffer, file));
    await keep();
  }

  const remove = (file) => transaction('readwrite', (s) => s.delete(file));

  // ---- one file for all of them: ustar, 512-byte headers, the data padded to 512 ----

  function header(file, size) {
    const block = new Uint8Array(512);
    const text = (at, value, length) => { for (let i = 0; i < value.length && i < length; ++i) block[at + i] = value.charCodeAt(i); };
    const octal = (at, value, length) => text(at, value.toString(8).padStart(length - 1, '0'), length - 1);
    text(0, file, 100);
    octal(100, 0o644, 8);
    octal(108, 0, 8);
    octal(116, 0, 8);
    octal(124, size, 12);
    octal(136, 0, 12);
    text(148, '        ', 8);
    block[156] = 0x30;  // a regular file
    text(257, 'ustar', 6);
    text(263, '00', 2);
    let sum = 0;
    for (const b of block) sum += b;
    text(148, sum.toString(8).padStart(6, '0') + '\0 ', 8);
    return block;
  }

  // The tar of every file; null when there is none (no empty archive is offered).
  async function exportAll() {
    const files = await all();
    if (!Object.keys(files).length) return null;
    const parts = [];
    for (const file of Object.keys(files).sort()) {
      parts.push(header(file, files[file].length), files[file], new Uint8Array((512 - (files[file].length % 512)) % 512));
    }
    parts.push(new Uint8Array(1024));
    return new Blob(parts, { type: 'application/x-tar' });
  }

  // Reads an exported file; only the program's own file names are taken, each checked, and
  // a name met twice is its last copy, as tar takes it. All of them are stored in one go or
  // none is. Resolves with the names imported.
  async function importAll(bytes) {
    const found = new Map();
    for (let at = 0; at + 512 <= bytes.length;) {
      const block = bytes.subarray(at, at + 512);
      if (block.every((b) => b === 0)) break;
      let sum = 0;
      for (let i = 0; i < 512; ++i) sum += i >= 148 && i < 156 ? 32 : block[i];
      const field = (from, length) => String.fromCharCode(...block.subarray(from, from + length)).replace(/\0.*$/s, '').trim();
      if (parseInt(field(148, 8), 8) !== sum) throw new Error('not a Lettrino export (its headers are damaged)');
      const size = parseInt(field(124, 12), 8);
      if (!(size >= 0) || at + 512 + size > bytes.length) throw new Error('the export is cut short');
      const type = block[156];
      const file = field(0, 100);
      if ((type === 0x30 || type === 0) && name.test(file)) found.set(file, bytes.slice(at + 512, at + 512 + size));
      at += 512 + Math.ceil(size / 512) * 512;
    }
    if (!found.size) throw new Error('no letters in this file');
    for (const [file, data] of found) check(file, data);
    await transaction('readwrite', (s) => { for (const [file, data] of found) s.put(data.slice().buffer, file); });
    await keep();
    return [...found.keys()];
  }

  return { all: all, put: put, remove: remove, exportAll: exportAll, importAll: importAll };
})();
