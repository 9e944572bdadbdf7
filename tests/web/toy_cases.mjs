// What the page's test files share: the toy's page served and opened (with
// other pictures packed beside it, if asked), the frames native_frames
// composes for it, and waiting on what the canvas shows. The environment
// names the web build's folder (BALLTOY_WEB_BUILD), the pictures and the
// icon (BALLTOY_DATA_DIR), the native_frames tool and the pictures' packer
// (BALLTOY_NATIVE_FRAMES, BALLTOY_PACK_PICTURES).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import {createHash} from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {startEngine} from './engines.mjs';
import {NativeFrames, canvasDigest, difference, openToy, pageState, placeCanvas, readCanvas, restarted, sleep,
        startServer, until} from './harness.mjs';
import {judged} from './paper_photo.mjs';

export const env = (name) => {
  assert.ok(process.env[name], `${name} is not set`);
  return process.env[name];
};
export const build = env('BALLTOY_WEB_BUILD');
export const data = env('BALLTOY_DATA_DIR');

// Input is looked at once a pass, so it is held for several passes.
export const holdMs = 100;

export const isPicture = (file) => file.endsWith('.bmp');

// Screens of Chromium's device emulation.
export const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
export const laptop = {width: 1280, height: 800, deviceScaleFactor: 2};

// A copy of the pictures' folder, changed by `change`, in `scratch`.
export function picturesFolder(scratch, change) {
  const pictures = fs.mkdtempSync(path.join(scratch, 'pictures-'));
  for (const f of fs.readdirSync(data).filter(isPicture)) fs.copyFileSync(path.join(data, f), path.join(pictures, f));
  change(pictures);
  return pictures;
}

// The page served as built, or with other pictures: `change` gets a copy of
// the pictures' folder; they are packed anew beside a copy of the page.
// Opened on a screen of `viewport`, in the browser `engine` (engines.mjs):
// {toy, native, server, scratch, dir}, the toy, the native frames, the
// server, a scratch folder and the folder served; and stop(), which ends
// them all.
export async function startToy(change, viewport = undefined, engine = 'chromium') {
  let dir = build;
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-web-'));
  const stops = [() => fs.rmSync(scratch, {recursive: true, force: true})];
  const stop = async () => {
    for (const s of stops.reverse()) await s();
  };
  try {
    if (change) {
      dir = path.join(scratch, 'page');
      fs.cpSync(build, dir, {recursive: true});
      const pictures = picturesFolder(scratch, change);
      const bmps = fs.readdirSync(pictures).filter(isPicture).map((f) => path.join(pictures, f));
      for (const f of fs.readdirSync(dir).filter((f) => f.endsWith('.bmp.zlib'))) fs.rmSync(path.join(dir, f));
      execFileSync(env('BALLTOY_PACK_PICTURES'), [dir, ...bmps]);
    }
    const server = await startServer(dir);
    stops.push(() => server.stop());
    const browser = await startEngine(engine);
    stops.push(() => browser.stop());
    const native = new NativeFrames(env('BALLTOY_NATIVE_FRAMES'), data);
    stops.push(() => native.stop());
    const toy = await openToy(browser.browser, server.url, undefined, viewport);
    return {toy, native, server, scratch, dir, stop};
  } catch (e) {
    await stop();
    throw e;
  }
}

// `check` given native frames over the frame picture `bytes`, stopped after it.
export async function framed(scratch, bytes, check) {
  const native = new NativeFrames(env('BALLTOY_NATIVE_FRAMES'), picturesFolder(scratch,
    (dir) => fs.writeFileSync(path.join(dir, 'ramka.bmp'), bytes)));
  try {
    return await check(native);
  } finally {
    native.stop();
  }
}

// `run` given the toy, the native frames, the server, a scratch folder and
// the folder served (startToy's), and everything stopped after it.
export async function withToy(run, change, viewport = undefined, engine = 'chromium') {
  const {toy, native, server, scratch, dir, stop} = await startToy(change, viewport, engine);
  try {
    await run(toy, native, server, scratch, dir);
    assert.deepEqual(toy.errors, [], 'the page threw');
  } finally {
    await stop();
  }
}

// The canvas square and as large as the screen lets it be, up to the
// window's 480 CSS pixels, with the lines below it in view and nothing to
// scroll sideways (the rest of the page, the mazes and the groups below the
// play group, may lie below, to scroll to). The screen is the room inside
// the scroll bars, which a desktop browser's take from the window.
export async function fits(toy) {
  const l = await toy.page.evaluate(() => {
    const c = document.getElementById('canvas').getBoundingClientRect(), {clientWidth, clientHeight} = document.documentElement;
    return {width: c.width, height: c.height, left: c.left, bottom: c.bottom, clientWidth, clientHeight,
            linesBottom: document.getElementById('status').getBoundingClientRect().bottom,
            scrolls: document.documentElement.scrollWidth > clientWidth};
  });
  const what = `a canvas of ${l.width} x ${l.height} on ${l.clientWidth} x ${l.clientHeight}`;
  assert.equal(l.width, l.height, `${what} is not square`);
  assert.ok(l.width <= Math.min(480, l.clientWidth - 2 * l.left), `${what} is too wide`);
  assert.ok(l.linesBottom <= l.clientHeight, `${what} leaves lines below the screen`);
  // As wide as the screen allows, or as tall, or leaving no room below the lines.
  assert.ok(l.width >= Math.min(480, l.clientWidth - 2 * l.left) - 1 || l.bottom >= l.clientHeight - l.left - 1 ||
            l.linesBottom >= l.clientHeight - l.left - 1, `${what} could be larger`);
  assert.equal(l.scrolls, false, `${what}: the page scrolls sideways`);
  await placeCanvas(toy);
  return l.width;
}

// From now on the canvas keeps the toy pixel of each pointer event it is
// told of (down and move), mapped as the library's mouse driver maps a
// position, and whether a button or finger was down.
export function tellPointer(toy) {
  return toy.page.$eval('#canvas', (c) => {
    if (c.told) return;
    c.told = [];
    for (const type of ['pointerdown', 'pointermove']) {
      c.addEventListener(type, (e) => {
        const r = c.getBoundingClientRect();
        c.told.push({at: [Math.floor(((e.clientX - r.left) * c.width) / r.width),
                          Math.floor(((e.clientY - r.top) * c.height) / r.height)], pressed: e.buttons !== 0});
      });
    }
  });
}
// What the canvas was told since this was last asked.
export const toldPointer = (toy) => toy.page.$eval('#canvas', (c) => c.told.splice(0));

// The names of the page's builds kept for offline use, once its service
// worker is active; undefined before.
export const cachedBuilds = (toy) => toy.page.evaluate(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return r?.active?.state === 'activated' ? caches.keys() : undefined;
});

// Waits until the canvas shows `want`; the last difference if it never does.
export async function shows(toy, want, what) {
  const due = createHash('sha256').update(want.pixels).digest('hex');
  try {
    await until(what, async () => ((await canvasDigest(toy.page)) === due ? true : undefined));
  } catch (e) {
    const last = difference(await readCanvas(toy.page), want.pixels, want.width);
    assert.fail(`${e.message}: ${last.count} pixels differ, ${last.first}`);
  }
}

// The program in its loop, its mouse read: the first frame is shown, aimed
// where the library starts the pointer, mid-screen. A pointer moved before
// that would not be seen.
export async function running(toy, native) {
  await shows(toy, await native.aim([[240, 240]]), 'the first frame');
}

// After a release: every frame sampled is one of the rules' path aimed at
// (x, y), each later than the one before, until `wanted` frames and a step
// past `past` have been seen. A second click past that step, if asked.
export async function fliesAlong(toy, native, [x, y], {past = 0, wanted = 3, clickPast = false} = {}) {
  let step = 0, samples = 0, clicked = false, samplesAfterClick = 0;
  await until(`the ball flying from its aim at (${x}, ${y}) past step ${past}`, async () => {
    await sleep(50);  // a few samples a second leave the machine to the page
    const canvas = await readCanvas(toy.page);
    const at = await native.find(x, y, step, canvas);
    assert.ok(at >= 0, `sample ${samples}: the canvas shows no frame of the path from step ${step} on`);
    if (at === step) return undefined;  // the same frame read again
    step = at;
    samples++;
    if (clicked) samplesAfterClick++;
    else if (clickPast && step > past) {
      await click(toy.page);
      clicked = true;
    }
    const done = samples >= wanted && step > past && (!clickPast || samplesAfterClick >= 5);
    return done ? true : undefined;
  }, 600);
  return step;
}

// A throw from a link: the canvas on the rules' path of the ball aimed at
// (x, y), once the page has put the pointer there; where on it. The first
// frame, aimed where the library starts the pointer, may come before. The
// page holds the aim for a second before it releases the ball, which a
// busy machine may not sample in time: a frame of the flight shows the
// aim as well.
export async function thrownFrom(toy, native, [x, y]) {
  const first = await native.aim([[240, 240]]);
  await restarted(toy, 0);
  return until(`the ball on the path of its throw at (${x}, ${y})`, async () => {
    const canvas = await readCanvas(toy.page);
    if (difference(canvas, first.pixels, first.width).count === 0) return undefined;
    const at = await native.find(x, y, 0, canvas);
    assert.ok(at >= 0, `the canvas shows no frame of the path of the throw at (${x}, ${y})`);
    return at;
  });
}

export async function holdEsc(page) {
  await page.keyboard.down('Escape');
  await sleep(holdMs);
  await page.keyboard.up('Escape');
}

// The page once it says that main has returned.
export function ended(page) {
  return until('the page to say the toy ended', async () => {
    const state = await pageState(page);
    return state.exitStatus !== undefined ? state : undefined;
  });
}

export async function endsWithEsc(toy, press = holdEsc) {
  await press(toy.page);
  const state = await ended(toy.page);
  assert.equal(state.exitStatus, '0', 'main returned something else after Esc');
  assert.match(state.status, /toy has ended/);
  assert.equal(state.message, '');
}

export async function click(page) {
  await page.mouse.down();
  await sleep(holdMs);
  await page.mouse.up();
}


// The page once it has started the toy `starts` times, and the toy ended.
export function endedAfter(page, starts) {
  return until(`the toy's start ${starts} to end`, async () => {
    const state = await pageState(page);
    return state.starts >= starts && state.exitStatus !== undefined ? state : undefined;
  });
}


// A file of `bytes` in the scratch folder, to give the page.
export function scratchFile(scratch, name, bytes) {
  const f = path.join(scratch, name);
  fs.writeFileSync(f, bytes);
  return f;
}

// The frame the page made of a photo of paper_photo.mjs's, against the
// photo's `truth`: walls in black on white alone, fitted into the window
// in the proportions of what it shows (the sheet, or where the sheet fills
// the photo, the photo), every pen line a wall with no gap and no wall
// elsewhere. The walls, and how many are far from the pen.
export function photoFrameHolds(truth, {width, height, data}) {
  const colours = new Set();
  for (let i = 0; i < data.length; i += 4) colours.add((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
  assert.deepEqual([...colours].sort((a, b) => a - b), [0, 0xffffff], 'not walls in black on white alone');
  const [across, down] = truth.scene.view === 'photo' ? truth.scene.photo : truth.scene.sheet;
  assert.equal(Math.max(width, height), 480, `${width} x ${height} is not fitted to the window`);
  assert.ok(Math.abs(width / height - across / down) < 0.03 * (across / down),
            `${width} x ${height} is not in the proportions of ${across} x ${down}`);
  const wall = (x, y) => x >= 0 && y >= 0 && x < width && y < height && data[(y * width + x) * 4] === 0;
  const {far, walls, gaps} = judged(truth, {width, height, wall});
  assert.ok(walls > 0, 'no walls at all');
  assert.equal(far, 0, `${far} of ${walls} walls far from every pen line`);
  assert.equal(gaps.length, 0, `${gaps.length} places on a pen line with no wall across it: ` +
                               gaps.slice(0, 5).map((g) => `line ${g.line} at (${g.at})`).join(', '));
  return {walls, far};
}
