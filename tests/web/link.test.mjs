// The page's links, in node, with no browser: the arithmetic coder, the
// pen's fewest points, and every form of link made and read again to the
// same pixels, the shortest chosen.
//   node [--test-name-pattern=CASE] link.test.mjs
import assert from 'node:assert/strict';
import {describe, test} from 'node:test';

import {decode, encode} from '../../web/bmp.js';
import * as coder from '../../web/coder.js';
import * as link from '../../web/link.js';
import {fewestPoints, redrawn} from '../../web/pen.js';

globalThis.location = new URL('https://balltoy.example.org/play/');

// A seeded generator of whole numbers below n (a linear congruential one).
function random(seed) {
  return (n) => {
    seed = (seed * 1103515245 + 12345) % 2 ** 31;
    return Math.floor((seed / 2 ** 31) * n);
  };
}

// A picture of `width` x `height` whose pixel (x, y) is `colour(x, y)` (RGB).
function picture(width, height, colour) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) data.set([...colour(x, y), 255], (y * width + x) * 4);
  return {width, height, data};
}
const own = (() => {
  const p = picture(480, 480, (x, y) => (x < 8 || y < 8 ? [0, 0, 0] : [100 + (x % 150), 200 - (y % 90), 77]));
  return {picture: p, bytes: encode(p)};
})();

// A hand's strokes: random walks on the picture, each step up to `step`
// pixels either way, with every pen, some erasing.
function strokes(count, length, step, next, width = 480, height = 480) {
  return Array.from({length: count}, (_, k) => {
    let [x, y] = [next(width), next(height)];
    const points = [[x, y]];
    for (let i = 1; i < length; i++) {
      x = Math.min(width - 1, Math.max(0, x + next(2 * step + 1) - step));
      y = Math.min(height - 1, Math.max(0, y + next(2 * step + 1) - step));
      points.push([x, y]);
    }
    return {pen: k % 3, erasing: k % 4 === 3, points};
  });
}

const bytesOf = (url) => Uint8Array.from(atob(url.slice(url.indexOf('#frame=') + 7).replaceAll('-', '+').replaceAll('_', '/')),
                                        (c) => c.charCodeAt(0));

describe('coder', () => {
  test('bits come back as they went, whatever their odds', () => {
    const next = random(1);
    for (const [odds, length] of [[0.5, 20000], [0.02, 20000], [0.999, 5000], [0, 100], [1, 100], [0.3, 1]]) {
      const bits = Array.from({length}, () => (next(1000) < odds * 1000 ? 1 : 0));
      const e = new coder.Encoder(), contexts = coder.contexts(3);
      bits.forEach((b, i) => e.bit(contexts, i % 3, b));
      const coded = e.finish(), d = new coder.Decoder(coded), back = coder.contexts(3);
      assert.deepEqual(bits.map((_, i) => d.bit(back, i % 3)), bits, `odds ${odds}, ${length} bits`);
      assert.equal(d.cutShort(), false);
      const entropy = odds > 0 && odds < 1 ? -(odds * Math.log2(odds) + (1 - odds) * Math.log2(1 - odds)) : 0;
      // Odds that learn a sixteenth of the way at each bit cost some over the entropy.
      assert.ok(coded.length <= (entropy * length) / 8 * 1.25 + 16, `${coded.length} bytes for odds ${odds}`);
    }
  });

  test('numbers from 0 to 2^31 - 2, signed too', () => {
    const values = [0, 1, 2, 3, 4, 7, 8, 479, 480, 65535, 2 ** 30, 2 ** 31 - 2];
    const e = new coder.Encoder(), n = coder.numberContexts(), s = coder.signedContexts();
    for (const v of values) coder.encodeNumber(e, n, v);
    for (const v of values) coder.encodeSigned(e, s, -v);
    const d = new coder.Decoder(e.finish()), n2 = coder.numberContexts(), s2 = coder.signedContexts();
    assert.deepEqual(values.map(() => coder.decodeNumber(d, n2)), values);
    assert.deepEqual(values.map(() => coder.decodeSigned(d, s2)), values.map((v) => -v || 0));
  });

  test('data cut short is told', () => {
    const bits = Uint8Array.from({length: 200 * 200}, (_, i) => ((i * 7919) % 13 < 3 ? 1 : 0));
    const e = new coder.Encoder();
    coder.encodeBits(e, bits, 200, 200);
    const coded = e.finish();
    assert.deepEqual(coder.decodeBits(new coder.Decoder(coded), 200, 200), bits);
    assert.equal(coder.decodeBits(new coder.Decoder(coded.subarray(0, coded.length >> 1)), 200, 200), null);
  });
});

describe('pen', () => {
  // Left out, the points change no pixel: slow strokes (a pixel a step),
  // quick ones, and every pen and the eraser, over a picture with walls.
  test('the fewest points draw the same pixels', () => {
    const next = random(2);
    for (const step of [1, 2, 5, 20]) {
      const drawn = strokes(12, 60, step, next);
      const fewest = drawn.map((s) => ({...s, points: fewestPoints(s.points)}));
      const [all, few] = [redrawn(own.picture, drawn), redrawn(own.picture, fewest)];
      assert.deepEqual(few.data, all.data, `strokes of steps up to ${step}`);
      const [n, m] = [drawn, fewest].map((list) => list.reduce((sum, s) => sum + s.points.length, 0));
      assert.ok(m <= n, `${m} points of ${n}`);
    }
  });
});

describe('links', () => {
  const twoColour = picture(300, 200, (x, y) => ((x - 150) ** 2 + (y - 100) ** 2 < 900 || y === 7 ? [0, 0, 0] : [200, 180, 120]));
  const colours = picture(40, 30, (x, y) => [x * 6, y * 8, 90]);
  const next = random(3);
  const lines = [{pen: 2, erasing: false, points: [[10, 10], [290, 190]]}, {pen: 0, erasing: true, points: [[150, 60], [150, 140]]}];
  const dots = Array.from({length: 4097}, () => ({pen: 0, erasing: false, points: [[20, 20]]}));
  const cases = [
    // what the frame is made of, the form its link must take, and whether
    // it keeps the strokes (the form of the picture drawn may be shorter)
    {what: "walls over the toy's own frame, thrown", base: {own}, drawn: strokes(8, 30, 6, next), thrown: {x: 420, y: 215},
     form: 1, keeps: true},
    {what: "walls over the toy's own frame", base: {own}, drawn: strokes(3, 10, 3, next), thrown: null, form: 1, keeps: true},
    {what: 'straight walls over a frame of black and one colour', base: {picture: twoColour}, drawn: lines, thrown: null,
     form: 2, keeps: true},
    {what: 'scribbles over a frame of black and one colour', base: {picture: twoColour},
     drawn: strokes(4, 20, 4, next, 300, 200), thrown: null, form: 2},
    {what: 'black and white of a single pixel', base: {picture: picture(1, 1, () => [0, 0, 0])}, drawn: [], thrown: {x: 0, y: 0},
     form: 2},
    {what: 'a picture of many colours', base: {picture: colours}, drawn: [], thrown: null, form: 'zlib'},
    {what: 'a picture of many colours, thrown', base: {picture: colours}, drawn: [], thrown: {x: 479, y: 3}, form: 3},
    {what: 'more strokes than a link holds', base: {picture: twoColour}, drawn: dots, thrown: null, form: 2},
  ];
  for (const {what, base, drawn, thrown, form, keeps = false} of cases) {
    test(what, async () => {
      const shown = drawn.length ? redrawn(base.own?.picture ?? base.picture, drawn) : (base.own?.picture ?? base.picture);
      const url = await link.frameLink({plain: {picture: shown, bytes: encode(shown)}, base, strokes: drawn, thrown});
      assert.ok(url.startsWith('https://balltoy.example.org/play/#frame='), url.slice(0, 60));
      const first = bytesOf(url)[0];
      assert.equal(form === 'zlib' ? (first & 0x0f) === 8 : first === form, true, `first byte ${first}`);
      const got = await link.linkedFrame(new URL(url).hash, own);
      assert.deepEqual(got.picture ?? decode(got.bytes), shown);
      assert.deepEqual(got.thrown, thrown);
      if (keeps) {
        assert.equal(got.strokes.length, drawn.length, 'the strokes not kept');
        assert.deepEqual(got.base, base.own ? {own: true} : base);
      }
    });
  }
});
