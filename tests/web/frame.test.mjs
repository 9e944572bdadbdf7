// A frame of your own on the page, in headless Chromium: a PNG and a
// photo of pen lines on paper taken as the frame, walls drawn with the
// mouse and with a finger, the frame saved and flown by the native
// program's rules, shared as a link and opened from it, and links that
// cannot be used. Pictures are made with ImageMagick, links' bytes with
// node's own zlib.
//   node [--test-name-pattern=CASE] frame.test.mjs
// The environment names what toy_cases.mjs says.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, describe, test} from 'node:test';
import zlib from 'node:zlib';

import {NativeFrames, openToy, pageState, placeCanvas, pointTo, readCanvas, shownAt, sleep, stopAll,
        until} from './harness.mjs';
import {choosePicture, click, env, fliesAlong, phone, picturesFolder, running, scratchFile, shows,
        withToy} from './toy_cases.mjs';

const magick = (...args) => execFileSync('convert', args, {maxBuffer: 1 << 28});

// A picture file's pixels, as ImageMagick reads them: {width, height, pixels} (RGB).
function pixelsOf(file) {
  const [width, height] = magick(file, '-format', '%w %h', 'info:').toString().split(' ').map(Number);
  return {width, height, pixels: magick(file, '-depth', '8', 'rgb:-')};
}

// Native frames over the given frame picture's bytes.
function nativeOver(scratch, bytes) {
  return new NativeFrames(env('BALLTOY_NATIVE_FRAMES'), picturesFolder(scratch,
    (dir) => fs.writeFileSync(path.join(dir, 'ramka.bmp'), bytes)));
}

async function framed(scratch, bytes, check) {
  const native = nativeOver(scratch, bytes);
  try {
    return await check(native);
  } finally {
    native.stop();
  }
}

// "Save picture", as the browser downloads it: the file's bytes.
async function saved(toy, scratch) {
  const dir = fs.mkdtempSync(path.join(scratch, 'download-'));
  const cdp = await toy.page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: dir});
  await toy.page.click('#save');
  const file = path.join(dir, 'ramka.bmp');
  return until('the saved picture', async () => {
    if (!fs.existsSync(file)) return undefined;
    const bytes = fs.readFileSync(file);
    return bytes.length >= 54 && bytes.length === bytes.readUInt32LE(2) ? bytes : undefined;
  });
}

// The toy started afresh (more than `starts` times) and running.
function restarted(toy, starts) {
  return until('the toy started afresh', async () => {
    const state = await pageState(toy.page);
    return state.starts > starts && state.status === 'Running.' ? state : undefined;
  });
}

// Presses a control by its accessible name, with the mouse or a finger. A
// finger put down again straight after it was lifted is taken by Chromium
// for half of a double tap, and its tap gives no click: a hand is slower.
async function press(toy, name) {
  const control = await toy.page.waitForSelector(`::-p-aria(${JSON.stringify(name)})`, {visible: true});
  if (!toy.page.viewport()?.hasTouch) return control.click();
  await sleep(400);
  return control.tap();
}

async function drawingShown(toy) {
  await until('the drawing controls', async () => (await toy.page.$eval('#drawing', (p) => !p.hidden)) || undefined);
  await until('the frame picture to draw on', async () =>
    (await toy.page.evaluate(() => document.getElementById('status').textContent)).startsWith('Drawing') || undefined);
  await placeCanvas(toy);
}

// The toy pixels a path of points goes through, every one of them.
function along(points) {
  const pixels = [];
  for (let i = 1; i < points.length; i++) {
    const [[x0, y0], [x1, y1]] = [points[i - 1], points[i]];
    const steps = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0), 1);
    for (let s = 0; s <= steps; s++) pixels.push([Math.round(x0 + ((x1 - x0) * s) / steps), Math.round(y0 + ((y1 - y0) * s) / steps)]);
  }
  return pixels;
}

// The drawn canvas against the one before: every pixel the path goes
// through is black, every changed pixel is black and within the pen's
// reach of the path, and none further off changed.
function drawnAlong(before, after, points, reach) {
  const path = along(points), width = 480;
  const black = (c, x, y) => c[(y * width + x) * 4] === 0 && c[(y * width + x) * 4 + 1] === 0 && c[(y * width + x) * 4 + 2] === 0;
  for (const [x, y] of path) assert.ok(black(after, x, y), `(${x}, ${y}) on the path is not a wall`);
  let changed = 0;
  for (let y = 0; y < 480; y++) {
    for (let x = 0; x < 480; x++) {
      const i = (y * width + x) * 4;
      if (before.readUInt32BE(i) === after.readUInt32BE(i)) continue;
      changed++;
      assert.ok(black(after, x, y), `(${x}, ${y}) drawn, but not pure black`);
      const near = path.some(([px, py]) => Math.hypot(px - x, py - y) <= reach);
      assert.ok(near, `(${x}, ${y}) drawn, but further than ${reach} from the path`);
    }
  }
  assert.ok(changed > path.length, `only ${changed} pixels drawn along a path of ${path.length}`);
}

// A drag along toy pixels, with the mouse or a finger: the toy pixels the
// pointer went through as the canvas was told of them, each mapped as the
// library's mouse driver maps a position (a finger's position comes in
// whole CSS pixels, a little off the toy pixel's middle).
async function drag(toy, points, finger) {
  await toy.page.$eval('#canvas', (c) => {
    c.told = [];
    for (const type of ['pointerdown', 'pointermove']) {
      c.addEventListener(type, (e) => {
        const r = c.getBoundingClientRect();
        if (e.buttons) c.told.push([Math.floor(((e.clientX - r.left) * c.width) / r.width),
                                    Math.floor(((e.clientY - r.top) * c.height) / r.height)]);
      });
    }
  });
  const at = points.map(([x, y]) => shownAt(toy, x, y));
  const input = finger ? toy.page.touchscreen : toy.page.mouse;
  if (finger) await input.touchStart(at[0].x, at[0].y);
  else {
    await input.move(at[0].x, at[0].y);
    await input.down();
  }
  for (let i = 1; i < at.length; i++) {
    for (let s = 1; s <= 8; s++) {  // in steps, as a hand moves
      const x = at[i - 1].x + ((at[i].x - at[i - 1].x) * s) / 8, y = at[i - 1].y + ((at[i].y - at[i - 1].y) * s) / 8;
      await (finger ? input.touchMove(x, y) : input.move(x, y));
    }
  }
  await (finger ? input.touchEnd() : input.up());
  const told = await toy.page.$eval('#canvas', (c) => c.told);
  const [[x0, y0], [x1, y1]] = [points[0], told[0]];
  assert.ok(Math.abs(x1 - x0) <= 1 && Math.abs(y1 - y0) <= 1, `the drag began at (${told[0]}), not at (${points[0]})`);
  return told;
}

const medium = 6 / 2 + 1;  // the medium pen's reach from its centre, in toy pixels, with a pixel to spare

// Draws a wall, takes it back, draws another and plays: the ball turns at
// the drawn wall, before it would on the toy's own frame, on the path the
// rules give the saved picture.
async function drawsWalls(toy, native, scratch, finger) {
  await running(toy, native);
  await press(toy, 'Draw walls');
  await drawingShown(toy);
  const before = await readCanvas(toy.page);
  const first = await drag(toy, [[150, 250], [250, 250], [250, 350]], finger);
  drawnAlong(before, await readCanvas(toy.page), first, medium);
  const page = await toy.page.evaluate(() => ({scrolled: scrollX || scrollY, zoom: visualViewport.scale}));
  assert.deepEqual(page, {scrolled: 0, zoom: 1}, 'the drag moved the page');
  await press(toy, 'Undo');
  await until('the stroke taken back', async () => (await readCanvas(toy.page)).equals(before) || undefined);

  // Across the way of a ball aimed right from its start.
  const wall = await drag(toy, [[220, 100], [220, 300]], finger);
  drawnAlong(before, await readCanvas(toy.page), wall, medium);
  const bytes = await saved(toy, scratch);
  const {starts} = await pageState(toy.page);
  await press(toy, 'Play');
  await restarted(toy, starts);
  const aim = [400, 160];
  const [ownFirst] = await native.turns(...aim, 2000);
  await framed(scratch, bytes, async (drawnNative) => {
    const turns = await drawnNative.turns(...aim, 2000);
    assert.ok(turns[0] <= 220 - 140 && turns[0] < ownFirst,
              `the first turn at step ${turns[0]}, not at the drawn wall (the toy's own frame: ${ownFirst})`);
    await placeCanvas(toy);
    if (finger) {
      const at = shownAt(toy, ...aim);
      await toy.page.touchscreen.touchStart(at.x, at.y);
      await shows(toy, await drawnNative.aim([aim]), 'the ball aimed over the drawn frame');
      await toy.page.touchscreen.touchEnd();
    } else {
      await pointTo(toy, ...aim);
      await shows(toy, await drawnNative.aim([aim]), 'the ball aimed over the drawn frame');
      await click(toy.page);
    }
    await fliesAlong(toy, drawnNative, aim, {past: turns[0]});
  });
}

// Paper, a little uneven and noisy, with dark felt-pen lines, photographed:
// a JPEG of quality 85, larger than the window. The lines' centres, in the
// photo's pixels.
const photo = {width: 1600, height: 1200, pen: 16, lines: [[[200, 200], [1400, 200]], [[800, 200], [800, 1000]],
                                                        [[200, 1000], [1400, 1000]]]};
function photographed(file) {
  const draw = photo.lines.map(([[x0, y0], [x1, y1]]) => `line ${x0},${y0} ${x1},${y1}`).join(' ');
  magick('-size', `${photo.width}x${photo.height}`, 'xc:rgb(222,218,206)', '-attenuate', '0.4', '+noise', 'Gaussian',
         '-stroke', 'rgb(38,36,48)', '-strokewidth', String(photo.pen), '-draw', draw, '-blur', '0x1.2',
         '-quality', '85', file);
}

// Bad links: what each one is, and what the page must say of it.
function zlibLink(bytes) {
  return zlib.deflateSync(bytes).toString('base64url');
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

const cases = {
  // A PNG (with the gamma and chromaticity chunks ImageMagick writes, which
  // colour management would apply) is the frame pixel for pixel; one
  // pasted and one dropped too; its transparent pixels are white paper.
  png: () => withToy(async (toy, native, server, scratch) => {
    await running(toy, native);
    const reference = (await native.picture('reference_16')).bytes;
    const png = path.join(scratch, 'reference.png');
    fs.writeFileSync(path.join(scratch, 'reference.bmp'), reference);
    magick(path.join(scratch, 'reference.bmp'), png);
    await framed(scratch, reference, async (referenceNative) => {
      const want = await referenceNative.aim([[240, 240]]);
      await choosePicture(toy, png);
      await shows(toy, want, 'the chosen PNG');
      await press(toy, "The toy's own frame");
      await running(toy, native);
      for (const how of ['paste', 'drop']) {
        await toy.page.evaluate(async (how, bytes) => {
          const files = new DataTransfer();
          files.items.add(new File([new Uint8Array(bytes)], 'maze.png', {type: 'image/png'}));
          const event = how === 'paste' ? new ClipboardEvent('paste', {clipboardData: files, cancelable: true})
                                         : new DragEvent('drop', {dataTransfer: files, cancelable: true});
          dispatchEvent(event);
        }, how, [...fs.readFileSync(png)]);
        await shows(toy, want, `the ${how}d PNG`);
        await press(toy, "The toy's own frame");
        await running(toy, native);
      }
    });
    const clear = path.join(scratch, 'clear.png');
    magick('-size', '40x30', 'xc:none', '-fill', 'black', '-draw', 'rectangle 10,5 29,24', clear);
    const {starts} = await pageState(toy.page);
    await choosePicture(toy, clear);
    await restarted(toy, starts);
    const got = pixelsOf(scratchFile(scratch, 'clear.bmp', await saved(toy, scratch)));
    assert.deepEqual([got.width, got.height], [40, 30]);
    const at = (x, y) => [...got.pixels.subarray((y * 40 + x) * 3, (y * 40 + x) * 3 + 3)];
    assert.deepEqual(at(0, 0), [255, 255, 255], 'a transparent pixel is not white');
    assert.deepEqual(at(20, 15), [0, 0, 0], 'a black one is not black');
  }),

  // A photo of pen lines on paper, with "Dark lines are walls" (ticked for a
  // photo), becomes walls along the lines and none on the paper, fitted
  // into the window.
  photo: () => withToy(async (toy, native, server, scratch) => {
    await running(toy, native);
    const file = path.join(scratch, 'maze.jpg');
    photographed(file);
    const {starts} = await pageState(toy.page);
    await choosePicture(toy, file);
    await restarted(toy, starts);
    assert.equal(await toy.page.$eval('#dark', (c) => c.checked), true, '"Dark lines are walls" not ticked for a photo');
    const got = pixelsOf(scratchFile(scratch, 'photo.bmp', await saved(toy, scratch)));
    const scale = photo.width / got.width;
    assert.deepEqual([got.width, got.height], [480, 360], 'not fitted into the window, its proportions kept');
    const wall = (x, y) => got.pixels.subarray((y * got.width + x) * 3, (y * got.width + x) * 3 + 3).every((c) => c === 0);
    const lines = photo.lines.map((l) => l.map(([x, y]) => [Math.round(x / scale), Math.round(y / scale)]));
    for (const line of lines) {
      for (const [x, y] of along(line).slice(2, -2)) {  // the pen's ends are square, and blurred
        assert.ok(wall(x, y), `(${x}, ${y}) on a pen line is not a wall`);
      }
    }
    const distance = (x, y) => Math.min(...lines.map(([[x0, y0], [x1, y1]]) => {
      const t = Math.max(0, Math.min(1, ((x - x0) * (x1 - x0) + (y - y0) * (y1 - y0)) / ((x1 - x0) ** 2 + (y1 - y0) ** 2)));
      return Math.hypot(x - (x0 + t * (x1 - x0)), y - (y0 + t * (y1 - y0)));
    }));
    const away = photo.pen / scale + 3;  // beyond the pen's half width and the blur
    let paperWalls = 0;
    for (let y = 0; y < got.height; y++) for (let x = 0; x < got.width; x++) if (distance(x, y) > away && wall(x, y)) paperWalls++;
    assert.equal(paperWalls, 0, 'walls on the paper');

    // Its paper's noise makes too long a link: the page says so, and makes none.
    await press(toy, 'Share link');
    const said = await until('the page to speak of the link', async () =>
      (await toy.page.$eval('#message', (m) => m.textContent)) || undefined);
    assert.match(said, /longer than a messenger keeps: "Save picture" gives its file instead/);
    assert.equal(await toy.page.$eval('#link-line', (p) => p.hidden), true, 'a link shown all the same');
  }),

  'draw-mouse': () => withToy((toy, native, server, scratch) => drawsWalls(toy, native, scratch, false)),
  'draw-finger': () => withToy((toy, native, server, scratch) => drawsWalls(toy, native, scratch, true), undefined, phone),

  // A link made with "Share link" to the toy's frame with a wall drawn on it
  // is a few kilobytes, and opened in a new page it starts the toy with
  // that frame, saying so, with the toy's own frame offered back.
  link: () => withToy(async (toy, native, server, scratch) => {
    await running(toy, native);
    await press(toy, 'Draw walls');
    await drawingShown(toy);
    await drag(toy, [[300, 100], [300, 300]], false);
    const {starts} = await pageState(toy.page);
    await press(toy, 'Play');
    await restarted(toy, starts);
    await press(toy, 'Share link');
    const link = await until('the link shown', async () => (await toy.page.$eval('#link', (i) => i.value)) || undefined);
    console.log(`# a link to the toy's frame with one wall drawn: ${link.length} characters`);
    assert.ok(link.length < 16384, `the link is ${link.length} characters long`);
    assert.equal(await toy.page.evaluate(() => location.href), link, 'the address is not the link');
    const bytes = await saved(toy, scratch);
    const other = await openToy(toy.page.browser(), link);
    await framed(scratch, bytes, async (linkedNative) => {
      await shows(other, await linkedNative.aim([[240, 240]]), 'the frame from the link');
    });
    assert.equal(await other.page.$eval('#origin', (p) => !p.hidden), true, 'no word that the frame came from a link');
    assert.equal(await other.page.$eval('#own', (b) => !b.hidden), true, "the toy's own frame not offered");
    assert.deepEqual(other.errors, []);
  }),

  // Links that cannot be used: each says why in one line, and the toy starts
  // with its own frame.
  'bad-links': () => withToy(async (toy, native) => {
    const good = zlibLink(Buffer.concat([plainHeader(40, 40), Buffer.alloc(40 * 40 * 3, 0x80)]));
    let cut = good.slice(0, -6);
    if (cut.length % 4 === 1) cut = cut.slice(0, -1);  // still base64url
    const damaged = zlib.deflateSync(Buffer.concat([plainHeader(40, 40), Buffer.alloc(40 * 40 * 3, 0x80)]));
    damaged[damaged.length - 2] ^= 0x55;  // in its check: the picture whole, its sum not
    const bombed = zlibLink(Buffer.concat([plainHeader(10, 10), Buffer.alloc(30 << 20)]));
    const links = [
      ['', 'it holds no frame picture'],
      [cut, 'it is damaged or cut short'],
      ['not*a+frame/link', 'it is not a frame link'],
      [damaged.toString('base64url'), 'it is damaged or cut short'],
      [zlibLink(Buffer.from('a line of words, not a picture')), 'it holds no frame picture'],
      [bombed, 'it holds more than a frame picture'],
      ['A'.repeat(70000), 'it is longer than any link the page makes'],
    ];
    for (const [fragment, why] of links) {
      const page = await openToy(toy.page.browser(), `${new URL(toy.page.url()).origin}/#frame=${fragment}`);
      const said = await until(`the page to speak of the link ${fragment.slice(0, 20)}`, async () =>
        (await page.page.$eval('#message', (m) => m.textContent)) || undefined);
      assert.equal(said, `The frame in the link cannot be used: ${why}. The toy's own frame is shown.`);
      await running(page, native);
      assert.deepEqual(page.errors, [], `the page threw on the link ${fragment.slice(0, 20)}`);
      await page.page.close();
    }
  }),
};

describe('frame', {concurrency: 3}, () => {
  for (const [name, run] of Object.entries(cases)) test(name, {timeout: 900000}, run);
});
after(stopAll);
