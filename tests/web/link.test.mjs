// The page's links, in node, with no browser: the arithmetic coder, the
// pen's fewest points, every form of link made and read again to the same
// pixels, the shortest chosen, and the reader fuzzed with links of every
// form, damaged and crafted.
//   node [--test-name-pattern=CASE] link.test.mjs
//   BALLTOY_LINK_FUZZ_CASES=N [BALLTOY_LINK_FUZZ_SEED=S] node --test-name-pattern=fuzzed link.test.mjs
import assert from 'node:assert/strict';
import fs from 'node:fs';
import {describe, test} from 'node:test';
import zlib from 'node:zlib';

import {decode, encode} from '../../web/page/bmp.js';
import * as coder from '../../web/page/coder.js';
import * as link from '../../web/page/link.js';
import {fewestPoints, redrawn} from '../../web/page/pen.js';

// The page's words for a link's refusals, by their reason.
const words = JSON.parse(fs.readFileSync(new URL('../../web/page/words/en.json', import.meta.url)));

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

const samePixels = (a, b) => a.width === b.width && a.height === b.height && Buffer.from(a.data).equals(Buffer.from(b.data));

describe('links', () => {
  const twoColour = picture(300, 200, (x, y) => ((x - 150) ** 2 + (y - 100) ** 2 < 900 || y === 7 ? [0, 0, 0] : [200, 180, 120]));
  const colours = picture(40, 30, (x, y) => [x * 6, y * 8, 90]);
  const next = random(3);
  const lines = [{pen: 2, erasing: false, points: [[10, 10], [290, 190]]}, {pen: 0, erasing: true, points: [[150, 60], [150, 140]]}];
  const dots = Array.from({length: 4097}, () => ({pen: 0, erasing: false, points: [[20, 20]]}));
  // a wall, and the eraser over all of it again
  const undone = [{pen: 0, erasing: false, points: [[100, 100], [200, 150]]}, {pen: 2, erasing: true, points: [[100, 100], [200, 150]]}];
  const asChosen = {picture: own.picture};  // the toy's own frame, chosen as a picture
  const cases = [
    // what the frame is made of, the form its link must take, and what
    // it reads back as, if it keeps the strokes (the form of the picture
    // drawn may be shorter); the longest it may be, the address included
    {what: 'the toy untouched', base: {own}, drawn: [], thrown: null, form: 1, most: 100},
    {what: "a throw in the toy's own frame", base: {own}, drawn: [], thrown: {x: 479, y: 479}, form: 1, most: 100},
    {what: "the toy's own frame chosen as a picture, thrown", base: asChosen, drawn: [], thrown: {x: 12, y: 400}, form: 1,
     most: 100},
    {what: "walls drawn on the toy's own frame and erased again", base: {own}, drawn: undone, thrown: null, form: 1, most: 100},
    {what: "walls over the toy's own frame, thrown", base: {own}, drawn: strokes(8, 30, 6, next), thrown: {x: 420, y: 215},
     form: 1, keeps: {own: true}},
    {what: "walls over the toy's own frame", base: {own}, drawn: strokes(3, 10, 3, next), thrown: null, form: 1,
     keeps: {own: true}},
    {what: "walls over the toy's own frame chosen as a picture", base: asChosen, drawn: strokes(3, 10, 3, next), thrown: null,
     form: 1, keeps: {own: true}},
    {what: 'straight walls over a frame of black and one colour', base: {picture: twoColour}, drawn: lines, thrown: null,
     form: 2, keeps: {picture: twoColour}},
    {what: 'scribbles over a frame of black and one colour', base: {picture: twoColour},
     drawn: strokes(4, 20, 4, next, 300, 200), thrown: null, form: 2},
    {what: 'black and white of a single pixel', base: {picture: picture(1, 1, () => [0, 0, 0])}, drawn: [], thrown: {x: 0, y: 0},
     form: 2},
    {what: 'a picture of many colours', base: {picture: colours}, drawn: [], thrown: null, form: 'zlib'},
    {what: 'a picture of many colours, thrown', base: {picture: colours}, drawn: [], thrown: {x: 479, y: 3}, form: 3},
    {what: 'more strokes than a link holds', base: {picture: twoColour}, drawn: dots, thrown: null, form: 2},
  ];
  for (const {what, base, drawn, thrown, form, keeps, most} of cases) {
    test(what, async () => {
      const start = base.own?.picture ?? base.picture;
      const shown = drawn.length ? redrawn(start, drawn) : start;
      const url = await link.frameLink({plain: {picture: shown, bytes: encode(shown)}, base, own, strokes: drawn, thrown});
      assert.ok(url.startsWith('https://balltoy.example.org/play/#frame='), url.slice(0, 60));
      if (most) assert.ok(url.length <= most, `${url.length} characters: ${url}`);
      const first = bytesOf(url)[0];
      assert.equal(form === 'zlib' ? (first & 0x0f) === 8 : first === form, true, `first byte ${first}`);
      const got = await link.linkedFrame(new URL(url).hash, own);
      const read = got.picture ?? decode(got.bytes);
      assert.deepEqual(read, shown);
      assert.deepEqual(got.thrown, thrown);
      // Never the toy's own frame as pixels: a page has it already.
      if (got.bytes || got.base?.picture) assert.ok(!samePixels(got.base?.picture ?? read, own.picture), "the toy's own frame as pixels");
      if (keeps) {
        assert.equal(got.strokes.length, drawn.length, 'the strokes not kept');
        assert.deepEqual(got.base, keeps);
      }
    });
  }
});

// A link the reader takes from anyone: made from each form's seeds, then
// damaged or crafted as a hand would, its check made right again most of
// the time, as a crafted link carries one. Each must give a frame within
// the page's limits or the page's own refusal (a LinkError whose reason
// the page's words say), nothing else. Every case is the same for a seed: a failure names it.
describe('the reader, fuzzed', () => {
  const count = Number(process.env.BALLTOY_LINK_FUZZ_CASES ?? 3000), seed = Number(process.env.BALLTOY_LINK_FUZZ_SEED ?? 38);
  const next = random(seed);
  const pick = (list) => list[next(list.length)];
  const maze = {width: 60, height: 40, bits: Uint8Array.from({length: 2400}, (_, i) => (i % 60 < 2 || i % 7 === 0 ? 1 : 0)),
                other: [255, 255, 255]};
  const mazeStrokes = strokes(3, 12, 4, next, 60, 40);
  const small = encode(picture(7, 5, (x, y) => [x * 30, y * 40, 9])), zlibOf = (bytes) => new Uint8Array(zlib.deflateSync(bytes));
  const joined = (...parts) => new Uint8Array(Buffer.concat(parts.map((p) => Buffer.from(p))));
  const thrown = (zlibbed, x, y) => link.checked(joined([3, x >> 8, x & 255, y >> 8, y & 255], zlibbed));
  // Pictures in the page's form of BMP, crafted: each an int of its header set to an odd value.
  const crafted = () => {
    const bytes = Uint8Array.from(small), at = pick([2, 10, 14, 18, 22, 26, 28, 30, 34]);
    new DataView(bytes.buffer).setInt32(at, pick([0, -1, 1, 7, 54, 4097, 16385, 0x7fffffff, -0x80000000, next(1 << 16)]), true);
    return bytes;
  };
  const seeds = [
    () => link.ownForm(own.bytes, strokes(2, 8, 5, next), {x: next(480), y: next(480)}),
    () => link.ownForm(own.bytes, [], next(2) ? {x: next(480), y: next(480)} : null),
    () => link.twoColourForm(maze, mazeStrokes, {x: next(60), y: next(40)}),
    () => link.twoColourForm({...maze, other: [next(256), next(256), next(256)]}, [], null),
    () => zlibOf(small),
    () => zlibOf(crafted()),
    () => zlibOf(joined(small.subarray(0, 54), new Uint8Array(1 << 16))),  // more than its picture
    () => thrown(zlibOf(small), next(600), next(600)),
    () => thrown(zlibOf(crafted()), next(480), next(480)),
  ];
  const damaged = (from) => {
    let b = Uint8Array.from(from);
    for (let n = 1 + next(4); n > 0; n--) {
      const at = next(b.length + 1), op = next(7);
      if (op === 0 && b.length) b[Math.min(at, b.length - 1)] ^= 1 << next(8);
      else if (op === 1 && b.length) b[Math.min(at, b.length - 1)] = next(256);
      else if (op === 2) b = joined(b.subarray(0, at), Array.from({length: 1 + next(12)}, () => next(256)), b.subarray(at));
      else if (op === 3) b = joined(b.subarray(0, at), b.subarray(at + 1 + next(12)));
      else if (op === 4) b = b.subarray(0, at);
      else if (op === 5) b = joined(b.subarray(0, at), b.subarray(Math.max(0, at - 8), at), b.subarray(at));
      else b = joined(b.subarray(0, at), pick(seeds)().subarray(next(16)));
    }
    // the check made right again, as a crafted link's is
    if (b.length >= 5 && b[0] >= 1 && b[0] <= 3 && next(10)) b = link.checked(b.subarray(0, b.length - 4));
    return b;
  };
  const asText = (bytes) => {
    const text = Buffer.from(bytes).toString('base64url');
    const op = next(20), at = next(text.length + 1);
    if (op === 0) return text.slice(0, at) + pick(['=', '+', '/', '.', ' ', '%', '\u00e9']) + text.slice(at);
    if (op === 1) return text + 'A'.repeat(1 + next(3));
    return text;
  };

  test(`${count} links damaged and crafted: each a frame or the page's refusal (seed ${seed})`, {timeout: 3600000}, async () => {
    let frames = 0, highest = 0;
    const refusals = new Map();
    for (let n = 0; n < count; n++) {
      const text = asText(damaged(pick(seeds)())), hash = '#frame=' + text;
      let got;
      try {
        got = await link.linkedFrame(hash, own);
      } catch (e) {
        assert.ok(e instanceof link.LinkError && `link.${e.reason}` in words,
                  `case ${n}, ${hash.slice(0, 120)}: ${e.constructor.name}: ${e.message}`);
        refusals.set(e.reason, (refusals.get(e.reason) ?? 0) + 1);
        continue;
      }
      frames++;
      // A picture drawn by the page, or a file's bytes for the program's own reader to judge.
      const where = `case ${n}, ${hash.slice(0, 120)}`;
      if (got.picture) {
        const {width, height, data} = got.picture;
        assert.ok(width * height <= 4096 * 4096 && data.length === width * height * 4, `${where}: ${width} x ${height}`);
      } else {
        assert.ok(got.bytes instanceof Uint8Array && got.bytes.length <= (4096 * 4096 + 16384) * 3 + 54,
                  `${where}: ${got.bytes?.length} bytes`);
      }
      assert.ok(got.thrown === null || (Number.isInteger(got.thrown.x) && Number.isInteger(got.thrown.y)), `${where}: its throw`);
      highest = Math.max(highest, process.memoryUsage().rss);
    }
    console.log(`# ${frames} frames, refused: ${[...refusals].map(([why, k]) => `${k} ${why}`).join('; ')}; ` +
                `at most ${Math.round(highest / 2 ** 20)} MB resident`);
    assert.ok(frames > 0 && refusals.size >= 6, 'the cases reach too little of the reader');
    assert.ok(highest < 2 ** 31, `${Math.round(highest / 2 ** 20)} MB resident`);
  });
});
