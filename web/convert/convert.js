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

  // Straight (not premultiplied) RGBA of an image, as the browser decodes it, at its own size.
  async function pixels(blob) {
    const bitmap = await createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });
    const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
    const context = canvas.getContext('2d', { colorSpace: 'srgb' });
    context.drawImage(bitmap, 0, 0);
    const data = context.getImageData(0, 0, bitmap.width, bitmap.height).data;
    return { width: bitmap.width, height: bitmap.height, data: data };
  }

  // Calls `name` with the input copied into the converter's memory; the bytes it made.
  function call(m, name, input, args) {
    const at = m._malloc(input.byteLength);
    const sizeAt = m._malloc(4);
    try {
      m.HEAPU8.set(new Uint8Array(input.buffer, input.byteOffset, input.byteLength), at);
      const out = m['_' + name](at, ...args, sizeAt);
      if (!out) throw new Error(m.UTF8ToString(m._convert_error()));
      const bytes = m.HEAPU8.slice(out, out + m.HEAP32[sizeAt >> 2]);
      m._convert_free(out);
      return bytes;
    } finally {
      m._free(at);
      m._free(sizeAt);
    }
  }

  async function image(name, blob) {
    const [m, image] = await Promise.all([ready(), pixels(blob)]);
    return call(m, name, image.data, [image.width, image.height]);
  }

  return {
    picture: (blob) => image('convert_picture', blob),
    icon: (blob) => image('convert_icon', blob),
    async voice(samples, rate) {
      const m = await ready();
      return call(m, 'convert_voice', samples, [samples.length, rate]);
    },
    // The file's channels mixed as the desktop converter mixes them. 16-bit PCM WAV is read
    // here as libsndfile reads it (n / 32768): Chromium's decoder scales positive samples
    // by 1 / 32767, which would change the levelled file. Anything else is decoded by the
    // browser at 48 kHz.
    async samplesOf(bytes) {
      const pcm = wavPcm16(bytes);
      if (pcm) return pcm;
      const buffer = await new OfflineAudioContext(1, 1, 48000).decodeAudioData(bytes.slice().buffer);
      const channels = [];
      for (let c = 0; c < buffer.numberOfChannels; ++c) channels.push(buffer.getChannelData(c));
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

  // A 16-bit PCM WAV file's samples and rate, or null for any other file.
  function wavPcm16(bytes) {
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
        if (format.tag !== 1 || format.bits !== 16 || format.channels < 1) return null;
        const count = format.channels;
        const frames = Math.floor(Math.min(size, bytes.byteLength - body) / (2 * count));
        const samples = mixed(frames, count, (f, c) => view.getInt16(body + 2 * (f * count + c), true) / 32768);
        return { samples: samples, rate: format.rate };
      }
      at = body + size + (size & 1);
    }
    return null;
  }
})();
