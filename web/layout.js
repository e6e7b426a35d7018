// Where the picture and the page's own controls go: the 640 x 480 picture as large as the
// window allows with its aspect kept, and nothing of the page ever over it. The full-screen
// control sits in a margin beside, below or above the picture, and is hidden when the
// picture fills the window. On a device whose main input is touch, one short line (what to
// tap) has a strip of its own outside the picture, and a portrait window gets a second
// line that says to turn the device. While the parents' corner runs, its bar of the family's
// files (export and import) takes that strip, or the side margin, on any device.
'use strict';
window.lettrinoLayout = (function () {
  const canvas = document.getElementById('screen');
  const button = document.getElementById('fullscreen');
  const hint = document.getElementById('hint');
  const turn = document.getElementById('turn');
  const files = document.getElementById('family-files');
  const touchFirst = window.matchMedia('(pointer: coarse)');
  const canFullscreen = !!(document.documentElement.requestFullscreen || document.documentElement.webkitRequestFullscreen);
  let hintText = '';
  let running = false;
  let filesShown = false;

  function fit(left, top, width, height) {
    const scale = Math.max(0, Math.min(width / 640, height / 480));
    const w = Math.floor(640 * scale);
    const h = Math.floor(480 * scale);
    return { left: left + Math.floor((width - w) / 2), top: top + Math.floor((height - h) / 2), width: w, height: h };
  }

  function put(element, box) {
    element.style.left = box.left + 'px';
    element.style.top = box.top + 'px';
    element.style.width = box.width + 'px';
    element.style.height = box.height + 'px';
  }

  function place() {
    const width = document.documentElement.clientWidth || window.innerWidth;
    const height = document.documentElement.clientHeight || window.innerHeight;
    const touch = touchFirst.matches;
    const line = Math.max(28, Math.round(Math.min(width, height) * 0.07));
    const bar = filesShown ? Math.max(line, 44) : line;  // the files' bar holds buttons
    const side = filesShown ? 160 : 120;  // the narrowest side margin that takes the line, wrapped
    const portrait = touch && height > width;
    const top = portrait ? line : 0;
    let picture = fit(0, top, width, height - top);
    const showHint = touch && running && hintText !== '' && !filesShown;
    let hintBox = null;
    if (touch || filesShown) {
      const right = width - picture.left - picture.width;
      const below = height - picture.top - picture.height;
      if (right >= side && right > below) {
        hintBox = { left: picture.left + picture.width, top: picture.top, width: right, height: picture.height };
      } else {
        // The line's strip is kept on a touch device all the time, so the picture does not
        // move between the parade, the title and the board.
        if (below < bar) picture = fit(0, top, width, height - top - bar);
        const under = picture.top + picture.height;
        hintBox = { left: 0, top: under, width: width, height: height - under };
      }
    }
    put(canvas, picture);

    hint.hidden = !showHint;
    files.hidden = !filesShown;
    if (hintBox) {
      put(filesShown ? files : hint, hintBox);
      hint.textContent = hintText;
    }
    turn.hidden = !(portrait && running);
    if (portrait) put(turn, { left: 0, top: 0, width: width, height: Math.max(top, picture.top) });

    // The full-screen control in the largest margin, clear of the hint; none if none fits.
    const size = Math.max(32, Math.min(48, Math.round(Math.min(width, height) * 0.07)));
    const gap = 6;
    const margins = [
      { room: width - picture.left - picture.width, left: width - size - gap, top: gap },
      { room: picture.left, left: gap, top: gap },
      { room: picture.top, left: width - size - gap, top: gap },
      { room: height - picture.top - picture.height, left: width - size - gap, top: height - size - gap },
    ];
    let spot = null;
    for (const margin of margins) {
      if (margin.room < size + 2 * gap) continue;
      const box = { left: margin.left, top: margin.top, width: size, height: size };
      if (overlaps(box, picture)) continue;
      if (filesShown && overlaps(box, hintBox)) continue;
      if (showHint && hintBox && overlaps(box, hintBox) && hintBox.width - 2 * (size + 2 * gap) < 80) continue;
      spot = box;
      break;
    }
    button.hidden = !canFullscreen || !spot;
    if (spot) {
      put(button, spot);
      if (showHint && hintBox && overlaps(spot, hintBox)) {
        // The hint leaves the control's corner free.
        hint.style.paddingLeft = hint.style.paddingRight = size + 2 * gap + 'px';
      } else {
        hint.style.paddingLeft = hint.style.paddingRight = '';
      }
    }
  }

  function overlaps(a, b) {
    return a.left < b.left + b.width && b.left < a.left + a.width && a.top < b.top + b.height && b.top < a.top + a.height;
  }

  window.addEventListener('resize', place);
  if (touchFirst.addEventListener) touchFirst.addEventListener('change', place);
  place();

  return {
    place: place,
    // What the touch line says ('' for nothing) and whether the program's picture is showing.
    hint(text) {
      if (text === hintText) return;
      hintText = text;
      place();
    },
    running(on) {
      running = on;
      place();
    },
    // Whether the corner's bar of the family's files is showing beside the picture.
    files(on) {
      filesShown = on;
      place();
    },
    touch() { return touchFirst.matches; },
  };
})();
