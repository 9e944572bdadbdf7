// The page's one form of BMP: 24 bits a pixel, a 40-byte header, rows
// bottom-up. It writes every frame picture it makes in it (the program reads
// every form; the desktop program too), and reads back only this form.

const header = 14 + 40;
const stride = (width) => Math.ceil((width * 3) / 4) * 4;

// The file's size for a picture of these sides.
export const plainSize = (width, height) => header + stride(width) * height;

// {width, height, data}: RGBA bytes row by row from the top, as ImageData
// holds them; alpha is not written.
export function encode({width, height, data}) {
  const bytes = new Uint8Array(plainSize(width, height));
  const v = new DataView(bytes.buffer);
  bytes.set([0x42, 0x4d]);  // "BM"
  v.setUint32(2, bytes.length, true);
  v.setUint32(10, header, true);
  v.setUint32(14, 40, true);
  v.setInt32(18, width, true);
  v.setInt32(22, height, true);
  v.setUint16(26, 1, true);
  v.setUint16(28, 24, true);
  v.setUint32(34, stride(width) * height, true);
  for (let y = 0; y < height; y++) {
    let to = header + (height - 1 - y) * stride(width);
    for (let x = 0, from = y * width * 4; x < width; x++, from += 4, to += 3) {
      bytes[to] = data[from + 2];
      bytes[to + 1] = data[from + 1];
      bytes[to + 2] = data[from];
    }
  }
  return bytes;
}

// The sides this form declares, or null if the bytes' start is not this form.
export function sides(bytes) {
  if (bytes.length < header || bytes[0] !== 0x42 || bytes[1] !== 0x4d) return null;
  const v = new DataView(bytes.buffer, bytes.byteOffset, header);
  const width = v.getInt32(18, true), height = v.getInt32(22, true);
  const plain = v.getUint32(10, true) === header && v.getUint32(14, true) === 40 && v.getUint16(28, true) === 24 &&
                v.getUint32(30, true) === 0;
  return plain && width > 0 && height > 0 ? {width, height} : null;
}

// A file of this form as {width, height, data} (opaque RGBA), or null.
export function decode(bytes) {
  const s = sides(bytes);
  if (!s || bytes.length < plainSize(s.width, s.height)) return null;
  const {width, height} = s, data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    let from = header + (height - 1 - y) * stride(width);
    for (let x = 0, to = y * width * 4; x < width; x++, from += 3, to += 4) {
      data[to] = bytes[from + 2];
      data[to + 1] = bytes[from + 1];
      data[to + 2] = bytes[from];
      data[to + 3] = 255;
    }
  }
  return {width, height, data};
}
