// The page as every browser engine people use shows it: Chromium, Firefox,
// and WebKit, Safari's engine on every iPhone and iPad (engines.mjs starts
// and drives each). One table of cases, run whole in each: the page loads
// and runs with no error, its frames exact against the native program's
// as it aims and flies, a link of every form opens its frame exactly and a
// throw's link plays, damaged links are refused with their words, a phone
// photo with "Dark lines are walls" makes the frame of what was drawn,
// the page plays offline after one visit, a window smaller than the toy's
// fits it, and Esc ends the toy with main's 0.
//   BALLTOY_ENGINE=firefox node [--test-name-pattern=CASE] engines.test.mjs
// The environment names what toy_cases.mjs says, and the engine.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, describe, test} from 'node:test';
import zlib from 'node:zlib';

import {decode, encode} from '../../web/page/bmp.js';
import * as link from '../../web/page/link.js';
import {redrawn} from '../../web/page/pen.js';
import {choosePicture, pageState, placeCanvas, pointTo, restarted, stopAll, until} from './harness.mjs';
import {benchScene, photograph} from './paper_photo.mjs';
import {cachedBuilds, click, data, endsWithEsc, env, fits, fliesAlong, framed, photoFrameHolds, running, shows,
        tellPointer, thrownFrom, toldPointer, withToy} from './toy_cases.mjs';

const engine = env('BALLTOY_ENGINE');
const inEngine = (run) => () => withToy(run, undefined, undefined, engine);
// Narrower than the toy's window, as wide as WebKit's MiniBrowser goes.
const smallWindow = {width: 480, height: 900};

// The toy's own frame in the page's form, as the page makes it of its picture.
const own = (() => {
  const picture = decode(new Uint8Array(fs.readFileSync(path.join(data, 'ramka.bmp'))));
  return {picture, bytes: encode(picture)};
})();
const b64 = (bytes) => Buffer.from(bytes).toString('base64url');

// Once the page has fetched the mazes, which it asks for after its first
// frame, and may be left: Firefox tells of a load cut off by leaving as an
// error of the page's.
const settled = (toy) => until('the mazes to try listed', () => toy.page.evaluate(
  () => (document.querySelector('#maze-list li') ? true : undefined)));

// The address `url` opened in the toy's page afresh, as a person opens a
// link: not as a move within the page shown.
async function visit(toy, url) {
  await settled(toy);
  await toy.page.goto('about:blank');
  await toy.page.goto(url, {waitUntil: 'load'});
  await placeCanvas(toy);
}

// The frame picture the link `address` holds, in the page's form, as the
// page's own reader gives it.
async function linked(address) {
  const got = await link.linkedFrame(new URL(address).hash, own);
  return {bytes: got.bytes ?? encode(got.picture), thrown: got.thrown};
}

// "Share link" pressed: the link, once the page shows it (another than
// `before`) with its QR code, and so no longer moves the canvas: in Firefox
// the page grown by them may gain a scroll bar, which moves it sideways.
async function shareLink(toy, before = '') {
  await toy.page.click('#share');
  return until('the link shown with its QR code', async () => {
    const [link, drawn] = await toy.page.evaluate(() => [document.getElementById('link').value,
                                                         'version' in document.getElementById('qr').dataset]);
    return link && link !== before && drawn ? link : undefined;
  });
}

const message = (toy) => toy.page.$eval('#message', (m) => m.textContent);
const origin = (toy) => toy.page.$eval('#origin', (p) => (p.hidden ? '' : p.textContent));

// A picture of `width` x `height` whose pixel (x, y) is `colour(x, y)` (RGB).
function picture(width, height, colour) {
  const pixels = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) for (let x = 0; x < width; x++) pixels.set([...colour(x, y), 255], (y * width + x) * 4);
  return {width, height, data: pixels};
}
const edged = (x, y, width, height) => x < 6 || y < 6 || x >= width - 6 || y >= height - 6;
// Walled all round, in squares of many colours: a picture only the zlib forms hold.
const colours = picture(480, 480, (x, y) => (edged(x, y, 480, 480) ? [0, 0, 0] : [8 + 8 * (x >> 4), 255 - 8 * (y >> 4), 128]));
// Walled all round in black on one colour, with a wall across.
const twoColours = picture(400, 300, (x, y) => (edged(x, y, 400, 300) || (x > 190 && x < 196 && y < 200) ? [0, 0, 0]
                                                                                                      : [250, 236, 200]));
const stroke = (points, pen = 1) => ({pen, erasing: false, points});

// A link of every form, as the page writes it: its first byte, the form.
// Those with a throw play it by themselves.
const links = [
  {what: "the toy's own frame", form: 1, plain: own.picture, base: {own}, strokes: [], thrown: null},
  {what: "walls drawn on the toy's own frame", form: 1, base: {own},
   strokes: [stroke([[60, 100], [120, 140], [200, 120]], 0), stroke([[300, 60], [300, 200], [380, 260]], 2)], thrown: null},
  {what: "a throw in the toy's own frame", form: 1, plain: own.picture, base: {own}, strokes: [], thrown: {x: 95, y: 330}},
  {what: 'walls drawn on a picture in two colours', form: 2, base: {picture: twoColours},
   strokes: [stroke([[40, 250], [160, 250]], 1)], thrown: null},
  {what: 'a picture in many colours', form: 'zlib', plain: colours, base: {picture: colours}, strokes: [], thrown: null},
  {what: 'a throw in a picture in many colours', form: 3, plain: colours, base: {picture: colours}, strokes: [],
   thrown: {x: 420, y: 215}},
];

// Bad links: each with the words the page must say of it.
function zlibLink(bytes) {
  return b64(zlib.deflateSync(bytes));
}
function plainHeader(width, height) {
  const stride = Math.ceil((width * 3) / 4) * 4, b = Buffer.alloc(54);
  b.write('BM');
  b.writeUInt32LE(54 + stride * height, 2);
  b.writeUInt32LE(54, 10);
  b.writeUInt32LE(40, 14);
  b.writeInt32LE(width, 18);
  b.writeInt32LE(height, 22);
  b.writeUInt16LE(1, 26);
  b.writeUInt16LE(24, 28);
  return b;
}
function badLinks() {
  const good = zlibLink(Buffer.concat([plainHeader(40, 40), Buffer.alloc(40 * 40 * 3, 0x80)]));
  const damaged = zlib.deflateSync(Buffer.concat([plainHeader(40, 40), Buffer.alloc(40 * 40 * 3, 0x80)]));
  damaged[damaged.length - 2] ^= 0x55;  // in its check: the picture whole, its sum not
  const bombed = zlibLink(Buffer.concat([plainHeader(10, 10), Buffer.alloc(30 << 20)]));
  const drawn = link.ownForm(own.bytes, [stroke([[10, 10], [200, 200], [300, 120]])], {x: 300, y: 240});
  const altered = Buffer.from(drawn);
  altered[Math.floor(altered.length / 2)] ^= 0x10;
  const next = (() => {
    let seed = 5;
    return () => (seed = (seed * 1103515245 + 12345) % 2 ** 31) % 256;
  })();
  const random = Uint8Array.from({length: 300}, (_, i) => (i ? next() : 2));  // as if of the second form
  const maze = {width: 400, height: 300, bits: Uint8Array.from({length: 400 * 300}, (_, i) => (i % 400 < 3 || i % 97 < 2 ? 1 : 0)),
                other: [255, 255, 255]};
  const mazeBody = link.twoColourForm(maze, [], null).subarray(0, -4);
  const many = Array.from({length: 70000}, (_, i) => [10 + (i % 2), 10]);
  const across = Array.from({length: 3000}, (_, i) => [i % 2 ? 479 : 0, 10]);
  const otherOwn = Buffer.from(own.bytes);
  otherOwn[own.bytes.length - 1] ^= 1;
  const blank = (width, height) => ({width, height, bits: new Uint8Array(width * height), other: [255, 255, 255]});
  const cutB64 = (text, n) => (text.length - n) % 4 === 1 ? text.slice(0, -n - 1) : text.slice(0, -n);
  return [
    ['', 'it holds no frame picture'],
    [cutB64(good, 6), 'it is damaged or cut short'],
    ['not*a+frame/link', 'it is not a frame link'],
    [b64(damaged), 'it is damaged or cut short'],
    [zlibLink(Buffer.from('a line of words, not a picture')), 'it holds no frame picture'],
    [bombed, 'it holds more than a frame picture'],
    ['A'.repeat(70000), 'it is longer than any link the page makes'],
    [cutB64(b64(drawn), 5), 'it is damaged or cut short'],
    [b64(altered), 'it is damaged or cut short'],
    [b64(random), 'it is damaged or cut short'],
    [b64(Buffer.concat([drawn, drawn])), 'it is damaged or cut short'],
    [b64(link.checked(Uint8Array.of(9, 1, 2, 3))), 'it is not a frame link'],
    [b64(link.checked(mazeBody.subarray(0, mazeBody.length / 2))), 'it is cut short'],
    [b64(link.ownForm(own.bytes, [stroke([[10, 10], [480, 10]])], null)), 'its strokes run off the picture'],
    [b64(link.ownForm(own.bytes, [stroke([[10, 10], [20, 10], [5, 30], [-1, 30]])], null)), 'its strokes run off the picture'],
    [b64(link.ownForm(own.bytes, [stroke(many)], null)), 'it holds more points than the page draws'],
    [b64(link.ownForm(own.bytes, Array.from({length: 4097}, () => stroke([[5, 5]])), null)),
     'it holds more strokes than the page draws'],
    [b64(link.ownForm(own.bytes, [stroke(across)], null)), 'it draws more than the page does'],
    [b64(link.ownForm(own.bytes, [stroke([[10, 10]], 3)], null)), 'it draws with a pen the page does not have'],
    [b64(link.ownForm(otherOwn, [stroke([[10, 10]])], null)), 'it was drawn on a frame this page does not have'],
    [b64(link.twoColourForm(blank(16385, 1), [], null)), 'it holds a picture of 16385 x 1 pixels, larger than the toy takes'],
    [b64(link.twoColourForm(blank(4097, 4097), [], null)), 'it holds a picture of 4097 x 4097 pixels, larger than the toy takes'],
  ];
}

const cases = {
  // The page loads and runs; the speed toward each pointer position: the
  // corners, a zero component each way, and last the ball's own pixel,
  // where the speed stays as it was; Esc ends it.
  aims: inEngine(async (toy, native) => {
    console.log(`# ${await toy.page.browser().version()}`);
    await running(toy, native);
    assert.equal((await pageState(toy.page)).status, 'Running.');
    const pointers = [[0, 0], [479, 0], [479, 479], [0, 479], [140, 300], [300, 160], [300, 240], [140, 160]];
    for (let i = 0; i < pointers.length; i++) {
      const [x, y] = pointers[i];
      await pointTo(toy, x, y);
      await shows(toy, await native.aim(pointers.slice(0, i + 1)), `the ball aimed at (${x}, ${y})`);
    }
    await endsWithEsc(toy);
  }),

  // A window narrower than the toy's, as on a small laptop or beside
  // another window, where a desktop browser's scroll bar takes some of it:
  // the canvas fits, square, and each point the mouse goes to aims the
  // ball at the toy pixel the canvas is told of, exactly. (A toy pixel is
  // less than a CSS pixel wide here: the pointer, on whole CSS pixels,
  // reaches most of them, and those near the corners it aims at.)
  'small-window': () => withToy(async (toy, native) => {
    const side = await fits(toy);
    assert.ok(side < 480, `a canvas of ${side} CSS pixels in a small window`);
    await running(toy, native);
    await tellPointer(toy);
    const aimed = [];
    for (const [x, y] of [[2, 477], [477, 2], [300, 160], [141, 161]]) {
      await pointTo(toy, x, y);
      const told = await until(`the canvas told of the pointer at (${x}, ${y})`, async () => (await toldPointer(toy)).at(-1)?.at);
      assert.ok(Math.abs(told[0] - x) <= 1 && Math.abs(told[1] - y) <= 1, `the pointer at (${x}, ${y}) told as (${told})`);
      aimed.push(told);
      await shows(toy, await native.aim(aimed), `the ball aimed at (${told})`);
    }
    await endsWithEsc(toy);
  }, undefined, smallWindow, engine),

  // After a click, every frame sampled is one of the rules' path, each later
  // than the one before; past the third turn a second click, and the flight
  // goes on along the same path; Esc ends it while it flies.
  flight: inEngine(async (toy, native) => {
    const [x, y] = [300, 240];
    const turns = await native.turns(x, y, 5000);
    assert.ok(turns.length >= 3, `this aim should turn the ball several times, not ${turns.length}`);
    await running(toy, native);
    await pointTo(toy, x, y);
    await shows(toy, await native.aim([[x, y]]), `the ball aimed at (${x}, ${y})`);
    await click(toy.page);
    const step = await fliesAlong(toy, native, [x, y], {past: turns[2], clickPast: true});
    assert.ok(step > turns[2]);
    await endsWithEsc(toy);
  }),

  // A link of every form, opened afresh, shows its frame exactly and says
  // it came from a link; one with a throw aims as the sender aimed and
  // flies on the rules' path by itself. The toy's own frame shares by its
  // name alone, untouched and with a throw made in it, each link at most
  // 100 characters with the address; the throw's link plays the same way.
  links: inEngine(async (toy, native, server, scratch) => {
    globalThis.location = new URL(server.url);
    for (const {what, form, plain, base, strokes, thrown} of links) {
      const shown = plain ?? redrawn(base.own?.picture ?? base.picture, strokes);
      const address = await link.frameLink({plain: {picture: shown, bytes: encode(shown)}, base, own, strokes, thrown});
      const first = Buffer.from(address.split('#frame=')[1], 'base64url')[0];
      assert.equal(form === 'zlib' ? (first & 0x0f) === 8 : first === form, true, `${what}: a link of another form`);
      const {bytes} = await linked(address);
      await visit(toy, address);
      await framed(scratch, bytes, async (linkedNative) => {
        if (!thrown) {
          await shows(toy, await linkedNative.aim([[240, 240]]), `${what}: the frame from its link`);
          return;
        }
        const aim = [thrown.x, thrown.y], turns = await linkedNative.turns(...aim, 3000);
        assert.ok(turns.length >= 2, `${what}: this throw should turn more than ${turns.length} times`);
        await thrownFrom(toy, linkedNative, aim);
        await fliesAlong(toy, linkedNative, aim, {past: turns[1]});
      });
      assert.equal(await message(toy), '', `${what}: the page spoke of the link`);
      assert.match(await origin(toy), thrown ? /^This throw came from a link/ : /^This frame came from a link\.$/, what);
    }

    await visit(toy, server.url);
    await running(toy, native);
    const untouched = await shareLink(toy);
    console.log(`# the toy untouched: a link of ${untouched.length} characters`);
    assert.ok(untouched.length <= 100, `the untouched toy's link is ${untouched.length} characters: ${untouched}`);
    const aim = [95, 330], turns = await native.turns(...aim, 3000);
    await pointTo(toy, ...aim);
    await shows(toy, await native.aim([aim]), 'the ball aimed');
    await click(toy.page);
    await fliesAlong(toy, native, aim);
    const shared = await shareLink(toy, untouched);
    console.log(`# a throw in the toy's own frame: a link of ${shared.length} characters`);
    assert.ok(shared.length <= 100, `the throw's link is ${shared.length} characters: ${shared}`);
    assert.deepEqual((await linked(shared)).thrown, {x: aim[0], y: aim[1]}, 'the shared link holds another throw');
    await visit(toy, shared);
    await thrownFrom(toy, native, aim);
    await fliesAlong(toy, native, aim, {past: turns[1]});
  }),

  // Links that cannot be used: each says why in one line, and the toy
  // starts with its own frame; a throw outside the window, its frame without it.
  'bad-links': inEngine(async (toy, native, server) => {
    for (const [fragment, why] of badLinks()) {
      await visit(toy, `${server.url}#frame=${fragment}`);
      const said = await until(`the page to speak of the link ${fragment.slice(0, 20)}`, async () => (await message(toy)) || undefined);
      assert.equal(said, `The frame in the link cannot be used: ${why}. The toy's own frame is shown.`);
      await running(toy, native).catch(async (e) => {
        throw new Error(`after the link that ${why}: ${e.message}; the page ${JSON.stringify(await pageState(toy.page))}`);
      });
    }
    await visit(toy, `${server.url}#frame=${b64(link.ownForm(own.bytes, [], {x: 480, y: 10}))}`);
    const said = await until('the page to speak of the throw', async () => (await message(toy)) || undefined);
    assert.equal(said, "The link's throw is outside the window: its frame is shown without it.");
    await running(toy, native);
    assert.equal(await origin(toy), 'This frame came from a link.');
  }),

  // After one visit the page is kept for offline use; a new build on the
  // server takes over on the next visit online, its files only in the
  // cache; and the page starts, and aims, with its server stopped.
  offline: () => withToy(async (toy, native, server, scratch, dir) => {
    await running(toy, native);
    const [first] = await until('the service worker active', () => cachedBuilds(toy));
    const edit = (file, from, to) => {
      const text = fs.readFileSync(path.join(dir, file), 'utf8');
      assert.ok(text.includes(from), `${file} holds no ${from}`);
      fs.writeFileSync(path.join(dir, file), text.replace(from, to));
    };
    edit('index.html', '<html ', '<html data-build="new" ');  // a mark the page's words leave as it is
    edit('sw.js', first.slice(-16), 'new-build');  // as a build names it from the new files
    await settled(toy);
    await toy.page.reload({waitUntil: 'load'});
    let asked = Date.now();
    await until('the new build the only one cached', async () => {
      const names = await cachedBuilds(toy);
      if (names?.length === 1 && names[0].endsWith(' new-build')) return true;
      if (Date.now() - asked > 2000) {  // the browser's own look on reload may come late on a busy machine
        asked = Date.now();
        await toy.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r?.update()));
      }
      return undefined;
    });

    await settled(toy);
    server.stop();
    await until('the server gone', async () => {
      try {
        await fetch(server.url);
        return undefined;
      } catch {
        return true;
      }
    });
    await toy.page.reload({waitUntil: 'load'});
    assert.equal(await toy.page.evaluate(() => document.documentElement.dataset.build), 'new',
                 'offline, the page is not the new build');
    await running(toy, native);
    await pointTo(toy, 300, 160);
    await shows(toy, await native.aim([[300, 160]]), 'the ball aimed, offline');
  }, () => {}, undefined, engine),

  // A phone's photo of a maze drawn on paper, chosen on the page: "Dark
  // lines are walls" ticked, and the frame its link holds is the drawing,
  // shown exactly when the link is opened.
  photo: inEngine(async (toy, native, server, scratch) => {
    await running(toy, native);
    const file = path.join(scratch, 'maze.jpg'), truth = photograph(benchScene, file);
    const {starts} = await pageState(toy.page);
    await choosePicture(toy, file);
    await restarted(toy, starts);
    assert.equal(await toy.page.$eval('#dark', (c) => c.checked), true, '"Dark lines are walls" not ticked for a photo');
    const shared = await shareLink(toy), {bytes} = await linked(shared);
    photoFrameHolds(truth, decode(bytes));
    await visit(toy, shared);
    await framed(scratch, bytes, async (photoNative) => {
      await shows(toy, await photoNative.aim([[240, 240]]), "the photo's frame from its link");
    });
  }),
};

describe(engine, {concurrency: 3}, () => {
  for (const [name, run] of Object.entries(cases)) test(name, {timeout: 900000}, run);
});
after(stopAll);
