// A frame picture in a link, with the walls drawn on it and the throw made
// in it: the page's address with "#frame=" and the base64url form (RFC
// 4648, section 5, no padding) of one of these, told apart by their first
// byte:
// - a zlib stream (RFC 1950, whose first byte's low four bits are 8) of
//   the picture in the page's form of BMP (web/page/bmp.js): any picture;
// - 1: strokes drawn over the toy's own frame, which the CRC-32 of that
//   frame in the page's form names, and the throw, if any;
// - 2: a two-colour picture, black and one other colour, its pixels coded
//   as JBIG codes line art, then the strokes drawn over it and the throw;
// - 3: the throw, then a zlib stream as above: any picture, thrown in.
// Forms 1 and 2 are coded with the arithmetic coder of coder.js, and each
// of the three ends with the CRC-32 of all before it, so that a damaged
// link is caught; a zlib stream ends with an Adler-32 of its own.
import {plainSize, sides} from './bmp.js';
import * as coder from './coder.js';
import {black, fewestPoints, penWidths, redrawn, stepsOf} from './pen.js';
import {windowSide} from './picture.js';

const key = '#frame=';
// Longer than a messenger keeps (a photo's noise gives such links): the
// page offers "Save picture" instead, and takes no longer link.
export const longestLink = 65536;
// No picture the program takes is larger: 4096 x 4096 pixels in all, a
// side up to 16384; in the page's form, with 3 bytes of padding a row.
const largestPixels = 4096 * 4096, largestSide = 16384;
const largestPicture = plainSize(4096, 4096) + 3 * largestSide;
// The most a link's strokes hold: a drawing larger than this is linked as
// its picture. The points, and the steps of the pen between them, bound
// the time it takes to draw them again.
const most = {strokes: 4096, points: 1 << 16, steps: 1 << 20};
const zlibFirst = (byte) => (byte & 0x0f) === 8;

// Why a link cannot be used: the only error the link reader throws,
// whatever a link holds. Its reason names the words that say it
// ("link." and the reason in the page's words), with the values they
// need.
export class LinkError extends Error {
  constructor(reason, values = {}) {
    super(reason);
    this.reason = reason;
    this.values = values;
  }
}
const form = {own: 1, twoColour: 2, thrown: 3};

const crcTable = Uint32Array.from({length: 256}, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c;
});

export function crc32(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// `body` with its CRC-32 after it, and back.
export function checked(body) {
  const out = new Uint8Array(body.length + 4);
  out.set(body);
  new DataView(out.buffer).setUint32(body.length, crc32(body));
  return out;
}
function unchecked(bytes) {
  if (bytes.length < 5) throw new LinkError('cutShort');
  const body = bytes.subarray(0, bytes.length - 4);
  if (new DataView(bytes.buffer, bytes.byteOffset + body.length, 4).getUint32(0) !== crc32(body)) {
    throw new LinkError('damagedOrCutShort');
  }
  return body;
}

async function bytesThrough(stream, bytes) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

// A picture's pixels as walls (1) and the colour of the rest, if it has
// black and at most one other colour: {width, height, bits, other}.
function twoColour({width, height, data}) {
  const bits = new Uint8Array(width * height);
  let other = null;
  for (let i = 0, j = 0; i < bits.length; i++, j += 4) {
    if (!data[j] && !data[j + 1] && !data[j + 2]) {
      bits[i] = 1;
    } else if (!other) {
      other = [data[j], data[j + 1], data[j + 2]];
    } else if (data[j] !== other[0] || data[j + 1] !== other[1] || data[j + 2] !== other[2]) {
      return null;
    }
  }
  return {width, height, bits, other: other ?? [255, 255, 255]};
}

function pixelsOf({width, height, bits, other}) {
  const data = new Uint8ClampedArray(width * height * 4), words = new Uint32Array(data.buffer);
  const open = new Uint32Array(Uint8ClampedArray.of(...other, 255).buffer)[0];
  for (let i = 0; i < bits.length; i++) words[i] = bits[i] ? black : open;
  return {width, height, data};
}

const samePixels = (a, b) => Boolean(a && b) && a.width === b.width && a.height === b.height &&
                             a.data.every((v, i) => v === b.data[i]);

// The odds each field of forms 1 and 2 learns, the coder at either end.
function fields() {
  const steps = () => [0, 1, 2].map(coder.signedContexts);
  return {number: coder.numberContexts(), step: [steps(), steps()], flag: coder.contexts(1)};
}
const even = () => coder.contexts(1);  // a bit that learns nothing: one bit's worth

function encodeWord(c, word, bits) {
  for (let i = bits - 1; i >= 0; i--) c.bit(even(), 0, Math.floor(word / 2 ** i) & 1);
}
function decodeWord(c, bits) {
  let word = 0;
  for (let i = 0; i < bits; i++) word = word * 2 + c.bit(even(), 0);
  return word;
}

// Which way the stroke went along an axis before point i: a hand keeps on
// the way it goes.
const trend = (points, i, axis) => (i < 2 ? 1 : Math.sign(points[i - 1][axis] - points[i - 2][axis]) + 1);

function encodeStrokes(c, odds, strokes) {
  coder.encodeNumber(c, odds.number, strokes.length);
  for (const {pen, erasing, points} of strokes) {
    coder.encodeNumber(c, odds.number, pen);
    c.bit(odds.flag, 0, erasing ? 1 : 0);
    coder.encodeNumber(c, odds.number, points.length - 1);
    coder.encodeNumber(c, odds.number, points[0][0]);
    coder.encodeNumber(c, odds.number, points[0][1]);
    for (let i = 1; i < points.length; i++) {
      for (const axis of [0, 1]) {
        coder.encodeSigned(c, odds.step[axis][trend(points, i, axis)], points[i][axis] - points[i - 1][axis]);
      }
    }
  }
}

// The strokes, each point on the picture, no more than a link holds.
function decodeStrokes(c, odds, width, height) {
  const read = () => {
    const n = coder.decodeNumber(c, odds.number);
    if (n === null) throw new LinkError('damaged');
    return n;
  };
  const count = read(), strokes = [];
  if (count > most.strokes) throw new LinkError('tooManyStrokes');
  let points = 0, steps = 0;
  const onPicture = ([x, y]) => {
    if (x < 0 || y < 0 || x >= width || y >= height) throw new LinkError('strokesOff');
  };
  for (let s = 0; s < count; s++) {
    const pen = read(), erasing = c.bit(odds.flag, 0) === 1, length = read() + 1;
    if (pen >= penWidths.length) throw new LinkError('unknownPen');
    if ((points += length) > most.points) throw new LinkError('tooManyPoints');
    const stroke = {pen, erasing, points: [[read(), read()]]};
    onPicture(stroke.points[0]);
    for (let i = 1; i < length; i++) {
      const [x, y] = stroke.points[i - 1];
      const next = [x + coder.decodeSigned(c, odds.step[0][trend(stroke.points, i, 0)]),
                    y + coder.decodeSigned(c, odds.step[1][trend(stroke.points, i, 1)])];
      onPicture(next);
      if ((steps += stepsOf(stroke.points[i - 1], next)) > most.steps) throw new LinkError('tooManySteps');
      stroke.points.push(next);
    }
    strokes.push(stroke);
  }
  return strokes;
}

function encodeThrow(c, odds, thrown) {
  c.bit(odds.flag, 0, thrown ? 1 : 0);
  if (thrown) for (const v of [thrown.x, thrown.y]) coder.encodeNumber(c, odds.number, v);
}
function decodeThrow(c, odds) {
  if (!c.bit(odds.flag, 0)) return null;
  const [x, y] = [coder.decodeNumber(c, odds.number), coder.decodeNumber(c, odds.number)];
  if (x === null || y === null) throw new LinkError('damaged');
  return {x, y};
}

// Form 1 or 2: the form's first byte, then `code(coder, odds)`'s bits.
function coded(first, code) {
  const c = new coder.Encoder();
  code(c, fields());
  const bits = c.finish(), out = new Uint8Array(1 + bits.length);
  out[0] = first;
  out.set(bits, 1);
  return checked(out);
}

// The forms' writers, given what they hold as it is: the page's tests
// write damaged links with them too.
export const ownForm = (own, strokes, thrown) => coded(form.own, (c, odds) => {
  encodeWord(c, crc32(own), 32);
  encodeStrokes(c, odds, strokes);
  encodeThrow(c, odds, thrown);
});

export const twoColourForm = (picture, strokes, thrown) => coded(form.twoColour, (c, odds) => {
  coder.encodeNumber(c, odds.number, picture.width);
  coder.encodeNumber(c, odds.number, picture.height);
  const white = picture.other.every((v) => v === 255);
  c.bit(odds.flag, 0, white ? 1 : 0);
  if (!white) encodeWord(c, (picture.other[0] << 16) | (picture.other[1] << 8) | picture.other[2], 24);
  coder.encodeBits(c, picture.bits, picture.width, picture.height);
  encodeStrokes(c, odds, strokes);
  encodeThrow(c, odds, thrown);
});

async function pictureForm(plain, thrown) {
  const zlib = await bytesThrough(new CompressionStream('deflate'), plain);
  if (!thrown) return zlib;
  const out = new Uint8Array(5 + zlib.length), v = new DataView(out.buffer);
  out[0] = form.thrown;
  v.setUint16(1, thrown.x);
  v.setUint16(3, thrown.y);
  out.set(zlib, 5);
  return checked(out);
}

const withinLinks = (strokes) => strokes.length <= most.strokes &&
  strokes.reduce((n, s) => n + s.points.length, 0) <= most.points &&
  strokes.reduce((n, s) => n + s.points.slice(1).reduce((m, p, i) => m + stepsOf(s.points[i], p), 0), 0) <= most.steps;

// The link to this page with the frame picture as it stands, `plain`
// ({picture, bytes}: its {width, height, data}, and its bytes in the
// page's form), made of `base` by `strokes`; `base` is {own} (the toy's own
// frame: {picture, bytes}) or {picture}. With `thrown` ({x, y}), the throw
// too. The shortest of the forms that hold it. The toy's own frame (`own`)
// goes by its name and never as its pixels, however it came to be shown:
// as it is, or drawn on.
export async function frameLink({plain, base, strokes: drawn, thrown, own = base.own}) {
  const here = new URL(location.href);
  here.hash = '';
  const link = (bytes) => here.href + key + base64url(bytes);
  if (own && samePixels(own.picture, plain.picture)) return link(ownForm(own.bytes, [], thrown));
  const onOwn = own && (base.own || samePixels(own.picture, base.picture));
  const strokes = drawn.map((s) => ({...s, points: fewestPoints(s.points)}));
  const drawnLinks = strokes.length > 0 && withinLinks(strokes) &&
                     samePixels(redrawn(onOwn ? own.picture : base.picture, strokes), plain.picture);
  const forms = [];
  if (onOwn && drawnLinks) forms.push(ownForm(own.bytes, strokes, thrown));
  const baseTwo = !onOwn && drawnLinks && twoColour(base.picture);
  if (baseTwo) forms.push(twoColourForm(baseTwo, strokes, thrown));
  const two = twoColour(plain.picture);
  if (two) forms.push(twoColourForm(two, [], thrown));
  if (!forms.length) forms.push(await pictureForm(plain.bytes, thrown));
  return link(forms.reduce((a, b) => (b.length < a.length ? b : a)));
}

export const hasFrame = (hash) => hash.startsWith(key);

// Inflates at most what the picture the data begins with can need, so that
// data that inflates without end is stopped early.
async function inflated(deflated) {
  const reader = new Blob([deflated]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  const chunks = [];
  let got = 0, due = null;
  // Whatever the inflater finds wrong (its errors differ from browser to
  // browser, and from node's), the link is damaged.
  const read = () => reader.read().catch(() => {
    throw new LinkError('damagedOrCutShort');
  });
  try {
    for (;;) {
      const {done, value} = await read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      if (got >= 54 && due === null) {
        const s = sides(new Uint8Array(await new Blob(chunks).arrayBuffer()));
        if (!s) throw new LinkError('noPicture');
        due = Math.min(plainSize(s.width, s.height), largestPicture);
      }
      if (got > (due ?? largestPicture)) throw new LinkError('morePicture');
    }
  } catch (e) {
    reader.cancel().catch(() => {});
    throw e;
  }
  const bytes = new Uint8Array(await new Blob(chunks).arrayBuffer());
  if (due === null) throw new LinkError('noPicture');
  if (bytes.length < due) throw new LinkError('cutShort');
  return bytes;
}

// The coded part of form 1 or 2 read by `read(coder, odds)`.
function decoded(body, read) {
  const c = new coder.Decoder(body.subarray(1)), got = read(c, fields());
  if (c.cutShort()) throw new LinkError('cutShort');
  return got;
}

function readOwn(body, own) {
  return decoded(body, (c, odds) => {
    if (decodeWord(c, 32) !== (own && crc32(own.bytes))) throw new LinkError('otherFrame');
    const strokes = decodeStrokes(c, odds, own.picture.width, own.picture.height);
    return {base: {own: true}, strokes, picture: redrawn(own.picture, strokes), thrown: decodeThrow(c, odds)};
  });
}

function readTwoColour(body) {
  return decoded(body, (c, odds) => {
    const [width, height] = [coder.decodeNumber(c, odds.number), coder.decodeNumber(c, odds.number)];
    if (width === null || height === null || !width || !height) throw new LinkError('damaged');
    if (width > largestSide || height > largestSide || width * height > largestPixels) {
      throw new LinkError('tooLarge', {width, height});
    }
    const white = c.bit(odds.flag, 0);
    const word = white ? 0xffffff : decodeWord(c, 24), bits = coder.decodeBits(c, width, height);
    if (!bits) throw new LinkError('cutShort');
    const base = pixelsOf({width, height, bits, other: [word >> 16, (word >> 8) & 0xff, word & 0xff]});
    const strokes = decodeStrokes(c, odds, width, height);
    return {base: {picture: base}, strokes, picture: strokes.length ? redrawn(base, strokes) : base,
            thrown: decodeThrow(c, odds)};
  });
}

async function readThrown(body) {
  if (body.length < 5) throw new LinkError('cutShort');
  const v = new DataView(body.buffer, body.byteOffset, 5);
  return {base: null, strokes: [], bytes: await inflated(body.subarray(5)),
          thrown: {x: v.getUint16(1), y: v.getUint16(3)}};
}

// What the address's fragment `hash` ("#frame=...") holds: {base, strokes,
// picture or bytes, thrown}: the frame picture ({width, height, data}, or
// its bytes in the page's form), the base it was drawn on by the strokes
// ({own: true}, {picture}, or null if the link does not say), and the
// throw ({x, y}, or null). `own` is the toy's own frame: {bytes, picture},
// in the page's form. Throws a LinkError saying why if the link cannot be
// used.
export async function linkedFrame(hash, own) {
  const text = hash.slice(key.length);
  if (!text) throw new LinkError('noPicture');
  if (hash.length > longestLink) throw new LinkError('tooLong');
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new LinkError('notFrameLink');
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  const bytes = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  if (zlibFirst(bytes[0])) return {base: null, strokes: [], bytes: await inflated(bytes), thrown: null};
  if (![form.own, form.twoColour, form.thrown].includes(bytes[0])) throw new LinkError('notFrameLink');
  const body = unchecked(bytes);
  if (body[0] === form.own) return readOwn(body, own);
  if (body[0] === form.twoColour) return readTwoColour(body);
  return readThrown(body);
}

// Whether a throw lands in the window.
export const inWindow = ({x, y}) => x >= 0 && y >= 0 && x < windowSide && y < windowSide;
