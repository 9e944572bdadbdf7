// The toy's page in headless Chromium, served by a plain static server: the
// canvas against the frames the library composes natively from the same
// pictures and rules, a flight past several turns, Esc, and start-up
// failures told on the page.
//   node [--test-name-pattern=CASE] page.test.mjs
// runs the cases of the table below, each with a server and a browser of
// its own. The environment names the web build's folder (BALLTOY_WEB_BUILD),
// the pictures and the icon (BALLTOY_DATA_DIR), the native_frames tool and
// the pictures' packer (BALLTOY_NATIVE_FRAMES, BALLTOY_PACK_PICTURES), and
// the toy's title (BALLTOY_TITLE).
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, test} from 'node:test';

import {NativeFrames, difference, openToy, pageState, pointTo, readCanvas, sleep, startBrowser, startServer, stopAll,
        until} from './harness.mjs';

const env = (name) => {
  assert.ok(process.env[name], `${name} is not set`);
  return process.env[name];
};
const build = env('BALLTOY_WEB_BUILD');
const data = env('BALLTOY_DATA_DIR');

// Input is looked at once a pass, so it is held for several passes.
const holdMs = 100;

const isPicture = (file) => file.endsWith('.bmp');

// The page served as built, or with other pictures: `change` gets a copy of
// the pictures' folder; they are packed anew beside a copy of the page.
async function withToy(run, change) {
  let dir = build, scratch;
  if (change) {
    scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-web-'));
    dir = path.join(scratch, 'page');
    const pictures = path.join(scratch, 'pictures');
    fs.cpSync(build, dir, {recursive: true});
    fs.mkdirSync(pictures);
    for (const f of fs.readdirSync(data).filter(isPicture)) fs.copyFileSync(path.join(data, f), path.join(pictures, f));
    change(pictures);
    const bmps = fs.readdirSync(pictures).filter(isPicture).map((f) => path.join(pictures, f));
    execFileSync(env('BALLTOY_PACK_PICTURES'), [dir, ...bmps]);
  }
  const server = await startServer(dir);
  const chromium = await startBrowser();
  const native = new NativeFrames(env('BALLTOY_NATIVE_FRAMES'), data);
  try {
    const toy = await openToy(chromium.browser, server.url);
    await run(toy, native);
    assert.deepEqual(toy.errors, [], 'the page threw');
  } finally {
    native.stop();
    await chromium.stop();
    server.stop();
    if (scratch) fs.rmSync(scratch, {recursive: true, force: true});
  }
}

// Waits until the canvas shows `want`; the last difference if it never does.
async function shows(toy, want, what) {
  let last;
  try {
    await until(what, async () => {
      last = difference(await readCanvas(toy.page), want.pixels, want.width);
      return last.count === 0 ? true : undefined;
    });
  } catch (e) {
    assert.fail(`${e.message}: ${last.count} pixels differ, ${last.first}`);
  }
}

// The program in its loop, its mouse read: the first frame is shown, aimed
// where the library starts the pointer, mid-screen. A pointer moved before
// that would not be seen.
async function running(toy, native) {
  await shows(toy, await native.aim([[240, 240]]), 'the first frame');
}

async function holdEsc(page) {
  await page.keyboard.down('Escape');
  await sleep(holdMs);
  await page.keyboard.up('Escape');
}

// The page once it says that main has returned.
function ended(page) {
  return until('the page to say the toy ended', async () => {
    const state = await pageState(page);
    return state.exitStatus !== undefined ? state : undefined;
  });
}

async function endsWithEsc(toy, press = holdEsc) {
  await press(toy.page);
  const state = await ended(toy.page);
  assert.equal(state.exitStatus, '0', 'main returned something else after Esc');
  assert.match(state.status, /toy has ended/);
  assert.equal(state.message, '');
}

async function click(page) {
  await page.mouse.down();
  await sleep(holdMs);
  await page.mouse.up();
}

// A start-up failure: the program's one line on the page, main's -1, and
// nothing on the canvas, as a window closed before its message.
function failsToStart(change, line) {
  return () => withToy(async (toy) => {
    const state = await ended(toy.page);
    assert.equal(state.exitStatus, '-1');
    assert.equal(state.message, line);
    const canvas = await readCanvas(toy.page);
    assert.ok(canvas.every((b) => b === 0), 'the canvas still shows something');
  }, change);
}

const cases = {
  // The page as a person meets it: its title and icon, everything from its
  // own server, nothing to scroll, the canvas unscaled.
  page: () => withToy(async (toy, native) => {
    await running(toy, native);
    const page = await toy.page.evaluate(() => ({
      title: document.title,
      icon: document.querySelector('link[rel=icon]').href,
      canvas: [document.getElementById('canvas').clientWidth, document.getElementById('canvas').clientHeight],
      scrolls: document.documentElement.scrollHeight > innerHeight || document.documentElement.scrollWidth > innerWidth,
    }));
    assert.equal(page.title, env('BALLTOY_TITLE'));
    const icon = Buffer.from(await (await fetch(page.icon)).arrayBuffer());
    assert.ok(icon.equals(fs.readFileSync(path.join(data, 'balltoy_icon.png'))), `${page.icon} is not the icon`);
    assert.deepEqual(page.canvas, [480, 480]);
    assert.equal(page.scrolls, false, 'the page scrolls');
    const origin = new URL(toy.page.url()).origin;
    assert.deepEqual(toy.requests.filter((r) => new URL(r).origin !== origin), [], 'the page loads from elsewhere');
  }),

  // The speed toward each pointer position; the corners, a zero component
  // each way, and last the ball's own pixel, where the speed stays as it was.
  aims: () => withToy(async (toy, native) => {
    await running(toy, native);
    const pointers = [[0, 0], [479, 0], [479, 479], [0, 479], [140, 300], [300, 160], [300, 240], [140, 160]];
    for (let i = 0; i < pointers.length; i++) {
      const [x, y] = pointers[i];
      await pointTo(toy, x, y);
      await shows(toy, await native.aim(pointers.slice(0, i + 1)), `the ball aimed at (${x}, ${y})`);
    }
    await endsWithEsc(toy);
  }),

  // After a click, every frame sampled is one of the rules' path, each later
  // than the one before; past the third turn a second click, and the flight
  // goes on along the same path.
  flight: () => withToy(async (toy, native) => {
    const [x, y] = [300, 240];
    const turns = await native.turns(x, y, 5000);
    assert.ok(turns.length >= 3, `this aim should turn the ball several times, not ${turns.length}`);
    await running(toy, native);
    await pointTo(toy, x, y);
    await shows(toy, await native.aim([[x, y]]), `the ball aimed at (${x}, ${y})`);
    await click(toy.page);

    let step = 0, samples = 0, samplesAfterSecondClick = -1;
    await until('the ball past its third turn, then five frames more', async () => {
      await sleep(50);  // a few samples a second leave the machine to the page
      const canvas = await readCanvas(toy.page);
      const at = await native.find(x, y, step, canvas);
      assert.ok(at >= 0, `sample ${samples}: the canvas shows no frame of the path from step ${step} on`);
      if (at === step) return undefined;  // the same frame read again
      step = at;
      samples++;
      if (samplesAfterSecondClick >= 0) samplesAfterSecondClick++;
      else if (step > turns[2]) {
        await click(toy.page);
        samplesAfterSecondClick = 0;
      }
      return samplesAfterSecondClick >= 5 ? true : undefined;
    }, 600);
    assert.ok(step > turns[2]);
    await endsWithEsc(toy);
  }),

  // A click and an Esc press let go again within one frame, as a tap gives
  // them: the click still releases the ball and the key still ends the toy.
  'quick-press': () => withToy(async (toy, native) => {
    const [x, y] = [300, 240];
    await running(toy, native);
    await pointTo(toy, x, y);
    await shows(toy, await native.aim([[x, y]]), `the ball aimed at (${x}, ${y})`);
    await toy.page.mouse.down();
    await toy.page.mouse.up();
    await until('the ball in flight', async () => {
      await sleep(50);
      return await native.find(x, y, 1, await readCanvas(toy.page)) >= 1 ? true : undefined;
    });
    await endsWithEsc(toy, (page) => page.keyboard.press('Escape'));
  }),

  esc: () => withToy(async (toy, native) => {
    await running(toy, native);
    await endsWithEsc(toy);
  }),

  'missing-frame': failsToStart((dir) => fs.rmSync(path.join(dir, 'ramka.bmp')),
                                'balltoy: cannot find the picture "ramka.bmp" in the working directory'),
  'broken-sprite': failsToStart((dir) => fs.writeFileSync(path.join(dir, '0605015.bmp'), 'BM not a picture'),
                                'balltoy: cannot load the picture "0605015.bmp" from the working directory'),
};

// Past every deadline inside: a case that hangs still ends, and what it
// started with it.
for (const [name, run] of Object.entries(cases)) test(name, {timeout: 900000}, run);
after(stopAll);
