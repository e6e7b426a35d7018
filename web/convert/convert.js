// The page's side of the converter compiled to WebAssembly (convert/lettrino-convert-web.*):
// the browser decodes a photo or a recording, the converter's own code makes the file.
//   lettrinoConvert.picture(blob), .icon(blob)   a BMP or ICO file's bytes (Uint8Array)
//   lettrinoConvert.voice(samples, rate)         a WAV file's bytes from mono Float32 samples
//   lettrinoConvert.samplesOf(bytes)             a recording file decoded: {samples, rate}
// Each rejects with the converter's one-line reason. Nothing leaves the device.
'use strict';
window.lettrinoConvert = (function () {
  let module = null;

  function ready() {
    if (!module) {
      module = new Promise((resolve, reject) => {
        const script = document.createElement('script');
        script.src = 'convert/lettrino-convert-web.js';
        script.onload = () => window.createConvert({ locateFile: (file) => 'convert/' + file }).then(resolve, reject);
        script.onerror = () => reject(new Error('the converter did not load'));
        document.head.appendChild(script);
      });
    }
    return module;
  }

  // How many stored rows of a photo go to the converter at a time: a strip, never the whole.
  const stripRows = 64;

  // An image file's type from its first bytes, for ImageDecoder (a Blob's own type may be empty).
  function typeOf(head) {
    const at = (offset, text) => [...text].every((c, i) => head[offset + i] === c.charCodeAt(0));
    if (head[0] === 0x89 && at(1, 'PNG')) return 'image/png';
    if (head[0] === 0xff && head[1] === 0xd8 && head[2] === 0xff) return 'image/jpeg';
    if (at(0, 'GIF8')) return 'image/gif';
    if (at(0, 'RIFF') && at(8, 'WEBP')) return 'image/webp';
    if (at(0, 'BM')) return 'image/bmp';
    if (at(4, 'ftypavif')) return 'image/avif';
    return '';
  }

  // The EXIF orientation (1 to 8) of a frame to be shown turned by `rotation` degrees
  // clockwise and then mirrored left to right when `flip` is set (EXIF 5 is 90 and a flip).
  function orientationOf(rotation, flip) {
    const turns = { 0: [1, 2], 90: [6, 5], 180: [3, 4], 270: [8, 7] }[((rotation % 360) + 360) % 360];
    return turns ? turns[flip ? 1 : 0] : 1;
  }

  // Feeds `strip(rows, first, count)` the image's straight RGBA a strip of stored rows at a time;
  // `begin(width, height, orientation)` comes first (it throws when the converter refuses). WebCodecs' ImageDecoder hands over the
  // decoded pixels as they are (not premultiplied, no colour conversion, as libvips reads them);
  // a canvas keeps its pixels premultiplied, which changes the colour of semi-transparent ones,
  // so it is the way only where ImageDecoder cannot help (a browser without it, a JPEG decoded
  // to YUV). False when ImageDecoder did not give RGB pixels.
  async function decoded(blob, begin, strip) {
    const bytes = new Uint8Array(await blob.arrayBuffer());
    const type = typeOf(bytes.subarray(0, 16));
    if (!window.ImageDecoder || !type || !(await ImageDecoder.isTypeSupported(type))) return false;
    const decoder = new ImageDecoder({ type: type, data: bytes, premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    let frame = null;
    try {
      frame = (await decoder.decode({ frameIndex: 0 })).image;
      const swap = frame.format === 'BGRA' || frame.format === 'BGRX';
      const opaque = frame.format === 'RGBX' || frame.format === 'BGRX';
      if (!['RGBA', 'RGBX', 'BGRA', 'BGRX'].includes(frame.format)) return false;
      const { x, y, width, height } = frame.visibleRect;
      begin(width, height, orientationOf(frame.rotation || 0, frame.flip || false));
      const rows = new Uint8Array(width * stripRows * 4);
      for (let top = 0; top < height; top += stripRows) {
        const count = Math.min(stripRows, height - top);
        const part = rows.subarray(0, width * count * 4);
        await frame.copyTo(part, { rect: { x: x, y: y + top, width: width, height: count },
          layout: [{ offset: 0, stride: width * 4 }] });
        for (let p = 0; p < part.length; p += 4) {
          if (swap) { const b = part[p]; part[p] = part[p + 2]; part[p + 2] = b; }
          if (opaque) part[p + 3] = 255;
        }
        strip(part, top, count);
      }
      return true;
    } finally {
      if (frame) frame.close();
      decoder.close();
    }
  }

  // The same through a canvas, a strip at a time; createImageBitmap has turned it upright.
  async function drawn(blob, begin, strip) {
    const bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    try {
      const { width, height } = bitmap;
      begin(width, height, 1);
      const canvas = new OffscreenCanvas(width, Math.min(stripRows, height));
      const context = canvas.getContext('2d', { colorSpace: 'srgb', willReadFrequently: true });
      for (let top = 0; top < height; top += stripRows) {
        const count = Math.min(stripRows, height - top);
        context.clearRect(0, 0, width, canvas.height);
        context.drawImage(bitmap, 0, -top);
        strip(context.getImageData(0, 0, width, count).data, top, count);
      }
    } finally {
      bitmap.close();
    }
  }

  // A picture (icon false) or an icon of `blob`, made by the converter from its decoded pixels.
  async function image(icon, blob) {
    const m = await ready();
    let at = 0;
    const begin = (width, height, orientation) => {
      if (!m._convert_image_begin(icon ? 1 : 0, width, height, orientation)) {
        throw new Error(m.UTF8ToString(m._convert_error()));
      }
      at = m._malloc(width * stripRows * 4);
    };
    const strip = (rows, first, count) => {
      m.HEAPU8.set(rows, at);
      m._convert_image_rows(at, first, count);
    };
    try {
      if (!(await decoded(blob, begin, strip))) await drawn(blob, begin, strip);
      return made(m, m._convert_image_end);
    } finally {
      if (at) m._free(at);
    }
  }

  // The bytes the converter made, copied out of its memory, or its reason.
  function made(m, make) {
    const sizeAt = m._malloc(4);
    try {
      const out = make(sizeAt);
      if (!out) throw new Error(m.UTF8ToString(m._convert_error()));
      const bytes = m.HEAPU8.slice(out, out + m.HEAP32[sizeAt >> 2]);
      m._convert_free(out);
      return bytes;
    } finally {
      m._free(sizeAt);
    }
  }

  // Calls `name` with the input copied into the converter's memory; the bytes it made.
  function call(m, name, input, args) {
    const at = m._malloc(input.byteLength);
    try {
      m.HEAPU8.set(new Uint8Array(input.buffer, input.byteOffset, input.byteLength), at);
      return made(m, (sizeAt) => m['_' + name](at, ...args, sizeAt));
    } finally {
      m._free(at);
    }
  }

  return {
    picture: (blob) => image(false, blob),
    icon: (blob) => image(true, blob),
    async voice(samples, rate) {
      const m = await ready();
      return call(m, 'convert_voice', samples, [samples.length, rate]);
    },
    // The file's channels mixed as the desktop converter mixes them. 8- and 16-bit PCM WAV
    // are read here as libsndfile reads them ((n - 128) / 128, n / 32768): Chromium's decoder
    // scales them otherwise (positive 16-bit samples by 1 / 32767), which would change the
    // levelled file. Anything else is decoded by the
    // browser at the file's own rate, so that it is not resampled there: the converter
    // resamples it with libsamplerate, as the desktop's does.
    async samplesOf(bytes) {
      const pcm = wavPcm(bytes);
      if (pcm) return pcm;
      const { rate, bits } = formatOf(bytes);
      const buffer = await new OfflineAudioContext(1, 1, rate || 48000).decodeAudioData(bytes.slice().buffer);
      const channels = [];
      for (let c = 0; c < buffer.numberOfChannels; ++c) channels.push(buffer.getChannelData(c));
      // 16-bit samples of a FLAC file, back on libsndfile's scale of n / 32768 from the
      // decoder's n / 32767 for positive ones.
      if (bits === 16) channels.forEach((data) => data.forEach((x, i) => { if (x > 0) data[i] = Math.round(x * 32767) / 32768; }));
      return { samples: mixed(buffer.length, channels.length, (f, c) => channels[c][f]), rate: buffer.sampleRate };
    },
  };

  function mixed(frames, count, sample) {
    const mono = new Float32Array(frames);
    for (let f = 0; f < frames; ++f) {
      let sum = 0;
      for (let c = 0; c < count; ++c) sum = Math.fround(sum + sample(f, c));
      mono[f] = Math.fround(sum / count);
    }
    return mono;
  }

  // The rate a recording's decoder gives its samples at, from its header: WAV, FLAC, Ogg
  // Vorbis, Opus (always decoded at 48 kHz) and MP3, 0 when it is none of these or
  // lies outside what an OfflineAudioContext takes; and the bits of a FLAC file's samples,
  // else 0.
  function formatOf(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    const has = (at, text) => at + text.length <= bytes.length && [...text].every((c, i) => bytes[at + i] === c.charCodeAt(0));
    const u32 = (at) => (at + 4 <= bytes.length ? view.getUint32(at, true) : 0);
    // FLAC's STREAMINFO from its sample rate on: 20 bits of rate, 3 of channels, 5 of bits - 1.
    const streamInfo = (at) => {
      if (at + 4 > bytes.length) return;
      rate = (bytes[at] << 12) | (bytes[at + 1] << 4) | (bytes[at + 2] >> 4);
      bits = (((bytes[at + 2] & 1) << 4) | (bytes[at + 3] >> 4)) + 1;
    };
    let rate = 0, bits = 0;
    if (has(0, 'RIFF') && has(8, 'WAVE')) {
      for (let at = 12; at + 8 <= bytes.length; at += 8 + u32(at + 4) + (u32(at + 4) & 1)) {
        if (has(at, 'fmt ')) { rate = u32(at + 12); break; }
      }
    } else if (has(0, 'fLaC')) {
      streamInfo(18);
    } else if (has(0, 'OggS') && bytes.length > 27) {
      const packet = 27 + bytes[26];
      if (has(packet, '\x01vorbis')) rate = u32(packet + 12);
      else if (has(packet, 'OpusHead')) rate = 48000;
    } else {
      // MP3: past an ID3v2 tag, the first frame header's version and rate index.
      let at = has(0, 'ID3') && bytes.length > 10
        ? 10 + ((bytes[6] & 0x7f) << 21 | (bytes[7] & 0x7f) << 14 | (bytes[8] & 0x7f) << 7 | (bytes[9] & 0x7f)) : 0;
      for (const end = Math.min(bytes.length - 3, at + 65536); at < end; ++at) {
        if (bytes[at] !== 0xff || (bytes[at + 1] & 0xe0) !== 0xe0) continue;
        const version = (bytes[at + 1] >> 3) & 3, layer = (bytes[at + 1] >> 1) & 3, index = (bytes[at + 2] >> 2) & 3;
        if (version === 1 || layer === 0 || index === 3) continue;
        rate = [44100, 48000, 32000][index] / (version === 3 ? 1 : version === 2 ? 2 : 4);
        break;
      }
    }
    return { rate: rate >= 3000 && rate <= 768000 ? rate : 0, bits: bits };
  }

  // An 8- or 16-bit PCM WAV file's samples and rate, or null for any other file.
  function wavPcm(bytes) {
    const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
    if (bytes.byteLength < 12 || view.getUint32(0) !== 0x52494646 || view.getUint32(8) !== 0x57415645) return null;
    let format = null;
    for (let at = 12; at + 8 <= bytes.byteLength;) {
      const id = view.getUint32(at);
      const size = view.getUint32(at + 4, true);
      const body = at + 8;
      if (id === 0x666d7420 && body + 16 <= bytes.byteLength) {
        format = { tag: view.getUint16(body, true), channels: view.getUint16(body + 2, true),
          rate: view.getUint32(body + 4, true), bits: view.getUint16(body + 14, true) };
      } else if (id === 0x64617461 && format) {
        if (format.tag !== 1 || (format.bits !== 16 && format.bits !== 8) || format.channels < 1) return null;
        const count = format.channels;
        const width = format.bits / 8;
        const frames = Math.floor(Math.min(size, bytes.byteLength - body) / (width * count));
        const samples = width === 2
          ? mixed(frames, count, (f, c) => view.getInt16(body + 2 * (f * count + c), true) / 32768)
          : mixed(frames, count, (f, c) => (bytes[body + f * count + c] - 128) / 128);
        return { samples: samples, rate: format.rate };
      }
      at = body + size + (size & 1);
    }
    return null;
  }
})();
