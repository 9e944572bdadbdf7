// A frame of your own on the page, in headless Chromium: a PNG taken as
// the frame, walls drawn with the mouse and with a finger, the frame saved
// and flown by the native program's rules, shared as a link and opened
// from it, and a throw shared and played by its link alone (a phone's
// photos of paper: photo.test.mjs; every form of link, and links that
// cannot be used, in every engine: engines.test.mjs). Pictures are made
// with ImageMagick.
//   node [--test-name-pattern=CASE] frame.test.mjs
// The environment names what toy_cases.mjs says.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import {after, describe, test} from 'node:test';

import {choosePicture, openToy, pageState, placeCanvas, pointTo, press, qrShown, readCanvas, restarted,
        saved, shownAt, shownLink, stopAll, until} from './harness.mjs';
import {click, fliesAlong, framed, phone, running, scratchFile, shows, tellPointer, thrownFrom, toldPointer,
        withToy} from './toy_cases.mjs';

const magick = (...args) => execFileSync('convert', args, {maxBuffer: 1 << 28});

// A picture file's pixels, as ImageMagick reads them: {width, height, pixels} (RGB).
function pixelsOf(file) {
  const [width, height] = magick(file, '-format', '%w %h', 'info:').toString().split(' ').map(Number);
  return {width, height, pixels: magick(file, '-depth', '8', 'rgb:-')};
}

// "Draw walls" pressed, and the picture ready to draw on.
async function startDrawing(toy) {
  await press(toy, 'Draw walls');
  await until('the drawing controls', async () => (await toy.page.$eval('#drawing', (p) => !p.hidden)) || undefined);
  await until('the frame picture to draw on', async () =>
    (await toy.page.evaluate(() => document.getElementById('status').textContent)).startsWith('Drawing') || undefined);
  await placeCanvas(toy);
}

// The drawn frame saved, then "Play" pressed and the toy running with it:
// the saved picture's bytes.
async function playDrawn(toy, scratch) {
  const bytes = await saved(toy, scratch);
  const {starts} = await pageState(toy.page);
  await press(toy, 'Play');
  await restarted(toy, starts);
  return bytes;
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
// pointer went through as the canvas was told of them (a finger's position
// comes in whole CSS pixels, a little off the toy pixel's middle).
async function drag(toy, points, finger) {
  await tellPointer(toy);
  await toldPointer(toy);  // what came before the drag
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
  const told = (await toldPointer(toy)).filter((t) => t.pressed).map((t) => t.at);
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
  await startDrawing(toy);
  const before = await readCanvas(toy.page);
  const where = () => toy.page.evaluate(() => ({scrolled: [scrollX, scrollY], zoom: visualViewport.scale}));
  const still = await where();
  const first = await drag(toy, [[150, 250], [250, 250], [250, 350]], finger);
  drawnAlong(before, await readCanvas(toy.page), first, medium);
  assert.deepEqual(await where(), {...still, zoom: 1}, 'the drag moved the page');
  await press(toy, 'Undo');
  await until('the stroke taken back', async () => (await readCanvas(toy.page)).equals(before) || undefined);

  // Across the way of a ball aimed right from its start.
  const wall = await drag(toy, [[220, 100], [220, 300]], finger);
  drawnAlong(before, await readCanvas(toy.page), wall, medium);
  const bytes = await playDrawn(toy, scratch);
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

// The ball aimed at `aim` and released, flying on the path `native`'s
// rules give (one that turns twice at least), and "Share link" pressed:
// the path's turns.
async function thrownAndShared(toy, native, aim) {
  const turns = await native.turns(...aim, 3000);
  assert.ok(turns.length >= 2, `this aim should turn the ball more than ${turns.length} times`);
  await pointTo(toy, ...aim);
  await shows(toy, await native.aim([aim]), 'the ball aimed');
  await click(toy.page);
  await fliesAlong(toy, native, aim);
  await press(toy, 'Share link');
  return turns;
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

  'draw-mouse': () => withToy((toy, native, server, scratch) => drawsWalls(toy, native, scratch, false)),
  'draw-finger': () => withToy((toy, native, server, scratch) => drawsWalls(toy, native, scratch, true), undefined, phone),

  // Eight walls drawn with the mouse over the toy's own frame, with every
  // pen and the eraser: "Share link" makes a link of at most 1,000
  // characters, the address; opened in a new page, it draws them again to
  // the same pixels, says that the frame came from a link, and offers the
  // toy's own frame back.
  link: () => withToy(async (toy, native, server, scratch) => {
    await running(toy, native);
    await startDrawing(toy);
    const strokes = [[[60, 100], [120, 140], [200, 120]], [[300, 60], [300, 200], [380, 260]],
                     [[40, 300], [160, 300], [160, 420]], [[220, 380], [300, 330], [420, 360]],
                     [[420, 60], [440, 200]], [[200, 200], [260, 260], [200, 320], [140, 260]],
                     [[300, 300], [330, 380]], [[350, 420], [460, 440]]];
    const pens = ['thin', 'medium', 'thick', 'medium', 'thin', 'thick', 'thick', 'thin'];
    const erasing = 6;  // across the fourth stroke and the frame's own walls
    for (const [n, points] of strokes.entries()) {
      await toy.page.select('#pen', pens[n]);
      if (n === erasing) await press(toy, 'Erase');
      await drag(toy, points, false);
      if (n === erasing) await press(toy, 'Erase');
    }
    const bytes = await playDrawn(toy, scratch);
    await press(toy, 'Share link');
    const shared = await shownLink(toy), qr = await qrShown(toy, scratch);
    console.log(`# a link to the toy's frame with eight walls drawn: ${shared.length} characters, a QR code of version ${qr.version}`);
    assert.ok(shared.length <= 1000, `the link is ${shared.length} characters long`);
    assert.equal(qr.text, shared, 'the QR code does not read back as the link');
    assert.equal(await toy.page.evaluate(() => location.href), shared, 'the address is not the link');
    const other = await openToy(toy.page.browser(), shared);
    await framed(scratch, bytes, async (linkedNative) => {
      await shows(other, await linkedNative.aim([[240, 240]]), 'the frame from the link');
    });
    assert.ok((await saved(other, scratch)).equals(bytes), "the link's frame, saved, is not the drawn one");
    assert.equal(await other.page.$eval('#origin', (p) => !p.hidden), true, 'no word that the frame came from a link');
    assert.equal(await other.page.$eval('#own', (b) => !b.hidden), true, "the toy's own frame not offered");
    assert.deepEqual(other.errors, []);
  }),

  // A throw made on a drawn frame, shared: its link, with no input at all,
  // aims the ball at the pixel the sender released it on and releases it,
  // on the rules' path for that frame and aim, whatever the person's
  // pointer does meanwhile; the page says that it is a shared throw, and
  // "Start again" lets the person throw.
  throw: () => withToy(async (toy, native, server, scratch) => {
    await running(toy, native);
    await startDrawing(toy);
    await drag(toy, [[330, 60], [330, 300]], false);
    const bytes = await playDrawn(toy, scratch);
    const aim = [420, 215];
    await framed(scratch, bytes, async (drawnNative) => {
      const turns = await thrownAndShared(toy, drawnNative, aim);
      const shared = await shownLink(toy);
      assert.ok(shared.length <= 1000, `the throw's link is ${shared.length} characters long`);
      assert.equal((await qrShown(toy, scratch)).text, shared, "the throw's QR code does not read back as its link");

      const other = await openToy(toy.page.browser(), shared);
      await thrownFrom(other, drawnNative, aim);
      await pointTo(other, 100, 400);  // the person's pointer on the canvas, pressed: ignored
      await click(other.page);
      const said = await other.page.$eval('#origin', (p) => (p.hidden ? '' : p.textContent));
      assert.match(said, /^This throw came from a link/);
      assert.equal(await other.page.$eval('#again', (b) => b.checkVisibility()), true, 'no "Start again" to throw oneself');
      await fliesAlong(other, drawnNative, aim, {past: turns[1]});
      assert.deepEqual(other.errors, []);

      const {starts: playing} = await pageState(other.page);
      await press(other, 'Start again');
      await restarted(other, playing);
      await pointTo(other, 100, 400);
      await shows(other, await drawnNative.aim([[100, 400]]), "the ball aimed at the person's pointer");
    });
  }),
};

describe('frame', {concurrency: 3}, () => {
  for (const [name, run] of Object.entries(cases)) test(name, {timeout: 900000}, run);
});
after(stopAll);
