// An adaptive binary arithmetic coder, the kind fax and JBIG coders drive
// with a context model: each bit is coded with the odds that its context
// has learnt from the bits before it, so that what is likely costs a small
// fraction of a bit. The range coder is LZMA's (a 32-bit range, carries
// held back in a cache); odds are 12-bit and move a sixteenth of the way
// toward each bit seen. On it: whole numbers, and two-colour pictures
// coded pixel by pixel from their neighbours, as JBIG does.

const oddsBits = 12, certain = 1 << oddsBits, adapt = 4;
const top = 2 ** 24, byte = 256, flushBytes = 5;

// The odds of `size` contexts, each at even odds to begin with.
export const contexts = (size) => new Uint16Array(size).fill(certain / 2);

export class Encoder {
  constructor() {
    this.low = 0;  // up to 33 bits: a Number, never a 32-bit int
    this.range = 0xffffffff;
    this.cache = 0;
    this.pending = 0;  // bytes held back after the cache, each 0xff until a carry
    this.out = [];
  }

  // Bit `b` in context `i` of `odds` (contexts()).
  bit(odds, i, b) {
    const p = odds[i], bound = (this.range >>> oddsBits) * p;
    if (b) {
      this.low += bound;
      this.range -= bound;
      odds[i] = p - (p >> adapt);
    } else {
      this.range = bound;
      odds[i] = p + ((certain - p) >> adapt);
    }
    while (this.range < top) {
      this.range *= byte;
      this.shiftLow();
    }
  }

  shiftLow() {
    if (this.low < 0xff000000 || this.low >= 2 ** 32) {
      const carry = this.low >= 2 ** 32 ? 1 : 0;
      this.out.push((this.cache + carry) & 0xff);
      for (; this.pending > 0; this.pending--) this.out.push((0xff + carry) & 0xff);
      this.cache = Math.floor(this.low / top) & 0xff;
    } else {
      this.pending++;
    }
    this.low = (this.low % top) * byte;
  }

  // The coded bytes. The first byte a range coder of this kind writes is
  // always 0, and the decoder reads zeros past the end: neither is kept,
  // nor the zeros that end the last bytes, which only flush the range.
  finish() {
    for (let i = 0; i < flushBytes; i++) this.shiftLow();
    let end = this.out.length;
    while (end > this.out.length - flushBytes && this.out[end - 1] === 0) end--;
    return Uint8Array.from(this.out.slice(1, end));
  }
}

export class Decoder {
  constructor(bytes) {
    this.bytes = bytes;
    this.at = 0;
    this.range = 0xffffffff;
    this.code = 0;
    for (let i = 0; i < 4; i++) this.code = this.code * byte + this.next();
  }

  next() {
    return this.at++ < this.bytes.length ? this.bytes[this.at - 1] : 0;
  }

  // Whether the bits decoded needed more bytes than were given and the
  // flush the encoder left out: the data was cut.
  cutShort() {
    return this.at > this.bytes.length + flushBytes;
  }

  bit(odds, i) {
    const p = odds[i], bound = (this.range >>> oddsBits) * p;
    let b;
    if (this.code < bound) {
      this.range = bound;
      odds[i] = p + ((certain - p) >> adapt);
      b = 0;
    } else {
      this.code -= bound;
      this.range -= bound;
      odds[i] = p - (p >> adapt);
      b = 1;
    }
    while (this.range < top) {
      this.range *= byte;
      this.code = (this.code % 2 ** 32) * byte + this.next();  // damaged data cannot grow it without end
    }
    return b;
  }
}

// Whole numbers from 0 up to 2^longest - 1, as the number of bits of v + 1
// in unary, then those bits below the top one, each with odds of its own.
const longest = 31;
export const numberContexts = () => contexts(longest + 1 + longest * longest);

export function encodeNumber(coder, odds, v) {
  let n = 0;
  while (2 ** (n + 1) <= v + 1) n++;
  for (let i = 0; i < n; i++) coder.bit(odds, i, 1);
  coder.bit(odds, n, 0);
  for (let i = n - 1; i >= 0; i--) coder.bit(odds, longest + 1 + n * longest + i, Math.floor((v + 1) / 2 ** i) & 1);
}

// Null past the longest number: the data is not what the coder made.
export function decodeNumber(coder, odds) {
  let n = 0;
  while (coder.bit(odds, n)) if (++n === longest) return null;
  let v = 1;
  for (let i = n - 1; i >= 0; i--) v = v * 2 + coder.bit(odds, longest + 1 + n * longest + i);
  return v - 1;
}

// Signed whole numbers: the size, then the sign of any but 0.
export const signedContexts = () => ({size: numberContexts(), sign: contexts(1)});

export function encodeSigned(coder, odds, v) {
  encodeNumber(coder, odds.size, Math.abs(v));
  if (v) coder.bit(odds.sign, 0, v < 0 ? 1 : 0);
}

export function decodeSigned(coder, odds) {
  const size = decodeNumber(coder, odds.size);
  return size && coder.bit(odds.sign, 0) ? -size : size;
}

// A two-colour picture's pixels (1 for a wall), `width` x `height`, row by
// row from the top: each coded in the context of the ten coded before it
// nearest to it, two rows up and to its left, as JBIG's three-line
// template takes them (outside the picture: 0). `code(odds, context, i)`
// codes the pixel at i and gives it; `more()`, before each row, whether to
// go on.
//    . X X X .
//    X X X X X
//    X X ?
function eachPixel(width, height, code, more = () => true) {
  const stride = width + 4, sheet = new Uint8Array(stride * (height + 2)), odds = contexts(1 << 10);
  for (let y = 0, i = 0; y < height; y++) {
    if (!more()) return false;
    for (let x = 0, at = (y + 2) * stride + 2; x < width; x++, at++, i++) {
      const a = at - 2 * stride, b = at - stride;
      const context = (sheet[a - 1] << 9) | (sheet[a] << 8) | (sheet[a + 1] << 7) | (sheet[b - 2] << 6) |
                      (sheet[b - 1] << 5) | (sheet[b] << 4) | (sheet[b + 1] << 3) | (sheet[b + 2] << 2) |
                      (sheet[at - 2] << 1) | sheet[at - 1];
      sheet[at] = code(odds, context, i);
    }
  }
  return true;
}

export function encodeBits(coder, bits, width, height) {
  eachPixel(width, height, (odds, context, i) => {
    coder.bit(odds, context, bits[i]);
    return bits[i];
  });
}

// Null if the data runs out first.
export function decodeBits(coder, width, height) {
  const bits = new Uint8Array(width * height);
  const whole = eachPixel(width, height, (odds, context, i) => (bits[i] = coder.bit(odds, context)), () => !coder.cutShort());
  return whole ? bits : null;
}
