// The toy's page in headless Chromium, served by a plain static server: the
// canvas against the frames the library composes natively from the same
// pictures and rules, quick presses, and start-up failures told on the
// page; on a phone's touch screen and a HiDPI laptop (Chromium's device
// emulation), installable, and with frame pictures of the user's own (the
// aims, a flight, Esc and offline use in every engine: engines.test.mjs).
//   node [--test-name-pattern=CASE] page.test.mjs
// runs the cases of the table below, each with a server and a browser of
// its own, three at a time. The environment names what toy_cases.mjs says,
// and the toy's title (BALLTOY_TITLE).
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, describe, test} from 'node:test';

import {NativeFrames, choosePicture, decodePng, pageState, placeCanvas, pointTo, press, readCanvas, shownAt, sleep,
        startBrowser, startServer, stopAll, until} from './harness.mjs';
import {build, cachedBuilds, click, data, ended, endedAfter, endsWithEsc, env, fits, fliesAlong, holdMs, laptop, phone,
        picturesFolder, running, scratchFile, shows, withToy} from './toy_cases.mjs';

// A screenshot of the canvas at the device's resolution holds only colours
// of the canvas's own pixels: none is blended with a neighbour.
async function crisp(toy) {
  const {x, y, width, height} = toy.canvas;
  const shot = decodePng(Buffer.from(await toy.page.screenshot({clip: {x, y, width, height}})));
  const scale = await toy.page.evaluate(() => devicePixelRatio);
  assert.equal(shot.width, Math.round(width * scale), 'the screenshot is not at device resolution');
  const canvas = await readCanvas(toy.page), colours = new Set();
  for (let i = 0; i < canvas.length; i += 4) colours.add(canvas.readUInt32BE(i));
  let blended = 0;
  for (let i = 0; i < shot.pixels.length; i += 4) if (!colours.has(shot.pixels.readUInt32BE(i))) blended++;
  assert.equal(blended, 0, `${blended} of ${shot.pixels.length / 4} device pixels are blended colours`);
}

// Whether the page prevented the default of Space, an arrow and Tab, in
// a listener that runs after the toy's own.
async function keysPrevented(page) {
  await page.evaluate(() => {
    if (!window.prevented) addEventListener('keydown', (e) => window.prevented.push(e.defaultPrevented));
    window.prevented = [];
  });
  for (const k of ['Space', 'ArrowDown', 'Tab']) await page.keyboard.press(k);  // Tab last: it moves the focus
  return page.evaluate(() => {
    document.activeElement?.blur();
    return window.prevented;
  });
}

// The toy's frame picture turned upside down: other walls, the same kind of file.
function upsideDown(bmp) {
  const offset = bmp.readUInt32LE(10), w = bmp.readInt32LE(18), h = bmp.readInt32LE(22);
  const stride = Math.ceil((w * bmp.readUInt16LE(28)) / 32) * 4, out = Buffer.from(bmp);
  for (let y = 0; y < h; y++) bmp.copy(out, offset + y * stride, offset + (h - 1 - y) * stride, offset + (h - y) * stride);
  return out;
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
  // The page as a person meets it on a desktop: its title and icon,
  // everything from its own server, nothing to scroll sideways, the canvas
  // unscaled.
  page: () => withToy(async (toy, native) => {
    await running(toy, native);
    const page = await toy.page.evaluate(() => ({
      title: document.title,
      icon: document.querySelector('link[rel=icon]').href,
      canvas: [document.getElementById('canvas').clientWidth, document.getElementById('canvas').clientHeight],
      scrolls: document.documentElement.scrollWidth > innerWidth,
    }));
    assert.equal(page.title, env('BALLTOY_TITLE'));
    const icon = Buffer.from(await (await fetch(page.icon)).arrayBuffer());
    assert.ok(icon.equals(fs.readFileSync(path.join(data, 'balltoy_icon.png'))), `${page.icon} is not the icon`);
    assert.deepEqual(page.canvas, [480, 480]);
    assert.equal(page.scrolls, false, 'the page scrolls sideways');
    const origin = new URL(toy.page.url()).origin;
    assert.deepEqual(toy.requests.filter((r) => new URL(r).origin !== origin), [], 'the page loads from elsewhere');
  }),

  // The page's security policy: only its own scripts run, the program
  // included, and nothing it did not make or serve loads. A script put
  // into the page, one from elsewhere, and code made from text by a script
  // of its own (one beside the page's, in a copy of it) are refused.
  policy: () => withToy(async (toy, native, server, scratch, dir) => {
    fs.writeFileSync(path.join(dir, 'probe.js'),
                     'try { window.made = Function("return 1")(); } catch (e) { window.made = e.name; }');
    await running(toy, native);
    const policy = await toy.page.$eval('meta[http-equiv=Content-Security-Policy]', (m) => m.content);
    const directives = Object.fromEntries(policy.split(';').map((d) => d.trim().split(/\s+/))
      .map(([name, ...sources]) => [name, sources.sort().join(' ')]));
    assert.deepEqual(directives, {
      'default-src': "'self'", 'script-src': "'self' 'wasm-unsafe-eval'", 'object-src': "'none'",
      'base-uri': "'none'", 'form-action': "'none'",
    });
    const elsewhere = server.url.replace('127.0.0.1', 'localhost');  // the same server, another origin
    const tried = await toy.page.evaluate(async (elsewhere) => {
      const refused = [];
      document.addEventListener('securitypolicyviolation', (e) => refused.push(e.effectiveDirective));
      const inline = document.createElement('script');
      inline.textContent = 'window.injected = true;';
      document.body.append(inline);
      const from = document.createElement('script');
      from.src = `${elsewhere}toy.js?elsewhere`;
      const loaded = new Promise((resolve) => { from.onload = () => resolve('loaded'); from.onerror = () => resolve('refused'); });
      document.body.append(from);
      const own = document.createElement('script');
      own.src = 'probe.js';
      await new Promise((resolve) => { own.onload = resolve; document.body.append(own); });
      const image = await fetch(`${elsewhere}balltoy_icon.png`).then(() => 'fetched', () => 'refused');
      await new Promise((resolve) => setTimeout(resolve, 100));  // the reports are queued
      return {injected: window.injected ?? false, from: await loaded, made: window.made, image, refused};
    }, elsewhere);
    assert.deepEqual(tried, {injected: false, from: 'refused', made: 'EvalError', image: 'refused',
                             refused: ['script-src-elem', 'script-src-elem', 'script-src', 'connect-src']});
    // Each refusal is told on the console, where the harness counts it a fault.
    assert.equal(toy.errors.length, 4, toy.errors.join('\n'));
    toy.errors.length = 0;
  }, () => {}),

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

  // A phone held upright, then turned and back: the canvas fits and is
  // crisp; a finger aims, a drag follows it, and lifting it releases the
  // ball along the rules' path. After Esc the keys are the page's again;
  // "Start again" starts the toy afresh, a tap, whose touch the browser may
  // deliver at one instant, releases it toward the tapped pixel, and "End"
  // ends it as Esc does.
  phone: () => withToy(async (toy, native) => {
    await running(toy, native);
    assert.match(await toy.page.$eval('#how', (e) => e.innerText), /^Finger/);
    assert.equal(await toy.page.$eval('#end', (b) => b.checkVisibility()), true, 'no "End" on a touch screen');
    await fits(toy);
    await crisp(toy);
    await placeCanvas(toy);
    const upright = toy.canvas;
    await toy.page.setViewport({...phone, width: phone.height, height: phone.width});
    await until('the canvas and the lines fitted to the turned screen', async () => {
      const inView = await toy.page.evaluate(() => [document.getElementById('canvas'), document.getElementById('status')]
        .every((e) => e.getBoundingClientRect().bottom <= innerHeight));
      return inView ? true : undefined;
    });
    await fits(toy);
    await toy.page.setViewport(phone);
    // Where it was before the screen turned, not only as wide: a finger
    // lands where the canvas is shown.
    await until('the canvas in its place again on the screen turned back', async () => {
      await placeCanvas(toy);
      return JSON.stringify(toy.canvas) === JSON.stringify(upright) ? true : undefined;
    });
    // For a while after the screen has turned back, Chromium's touch
    // emulation may still scale a touch toward the screen's corner: a tap
    // in the margin above and left of the canvas, which no scaling brings
    // onto it, shows when touches land where they are sent.
    const margin = {x: upright.x / 2, y: upright.y / 2};
    await until('a touch landing where it is sent', async () => {
      const landed = toy.page.evaluate(() => new Promise((resolve) => {
        addEventListener('pointerdown', (e) => resolve({x: e.clientX, y: e.clientY}), {once: true});
      }));
      await toy.page.touchscreen.tap(margin.x, margin.y);
      const got = await landed;
      return Math.abs(got.x - margin.x) < 0.5 && Math.abs(got.y - margin.y) < 0.5 ? true : undefined;
    });

    const [from, to] = [[100, 400], [300, 240]];
    const at = [shownAt(toy, ...from), shownAt(toy, ...to)];
    await toy.page.touchscreen.touchStart(at[0].x, at[0].y);
    await shows(toy, await native.aim([from]), `the ball aimed at the finger on (${from})`);
    await toy.page.touchscreen.touchMove(at[1].x, at[1].y);
    await shows(toy, await native.aim([from, to]), `the ball aimed at the finger dragged to (${to})`);
    await sleep(holdMs);  // still aiming: lifting is the click
    await shows(toy, await native.aim([from, to]), 'the ball still waiting under the finger');
    await toy.page.touchscreen.touchEnd();
    await fliesAlong(toy, native, to);

    const again = () => toy.page.$eval('#again', (b) => b.checkVisibility());
    assert.equal(await again(), false, '"Start again" shows while the toy runs');
    assert.deepEqual(await keysPrevented(toy.page), [true, true, true], 'the running toy leaves the keys to the page');
    await endsWithEsc(toy);
    assert.equal(await again(), true, 'no "Start again" once the toy has ended');
    assert.deepEqual(await keysPrevented(toy.page), [false, false, false], 'the ended toy keeps the keys');
    await press(toy, 'Start again');
    await running(toy, native);
    await placeCanvas(toy);
    const tapped = [140, 300];
    await toy.page.touchscreen.tap(shownAt(toy, ...tapped).x, shownAt(toy, ...tapped).y);
    await fliesAlong(toy, native, tapped);
    await press(toy, 'End');  // a phone's Esc
    assert.equal((await ended(toy.page)).exitStatus, '0', 'main returned something else after "End"');
  }, undefined, phone),

  // A laptop at two device pixels per CSS pixel: the canvas at the
  // window's size, crisp, and the mouse aims exactly.
  hidpi: () => withToy(async (toy, native) => {
    await running(toy, native);
    assert.equal(await fits(toy), 480);
    assert.equal(await toy.page.$eval('#end', (b) => b.checkVisibility()), false, '"End" on a screen with a keyboard');
    await crisp(toy);
    const pointers = [[0, 0], [479, 479], [301, 161]];
    for (let i = 0; i < pointers.length; i++) {
      await pointTo(toy, ...pointers[i]);
      await shows(toy, await native.aim(pointers.slice(0, i + 1)), `the ball aimed at (${pointers[i]})`);
    }
  }, undefined, laptop),

  // After one visit Chromium finds the page installable (kept for offline
  // use, and started offline, in every engine: engines.test.mjs).
  installable: () => withToy(async (toy, native) => {
    await running(toy, native);
    await until('the service worker active', () => cachedBuilds(toy));
    const cdp = await toy.page.createCDPSession();
    const {installabilityErrors} = await cdp.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors, [], 'Chromium finds the page not installable');
  }),

  // A frame picture of the user's own, chosen on the page, is the one shown
  // and flown; odd ones are refused with the program's line, naming the
  // file chosen and why, or shown if the program takes them, and the
  // chooser still works after; a picture dropped onto the page is taken
  // too; and the toy's own comes back.
  'own-frame': () => withToy(async (toy, native, server, scratch) => {
    await running(toy, native);
    let starts = (await pageState(toy.page)).starts;
    for (const name of ['frame_empty', 'frame_header_cut', 'frame_not_a_bmp', 'frame_huge_declared',
                        'frame_run_past_a_row', 'frame_jpeg_inside']) {
      const {bytes, runs, why} = await native.picture(name);
      assert.equal(runs, false, `${name} should be refused`);
      await choosePicture(toy, scratchFile(scratch, `${name}.bmp`, bytes));
      const state = await endedAfter(toy.page, ++starts);
      assert.equal(state.exitStatus, '-1', `${name}: main's status`);
      assert.equal(state.message, `balltoy: cannot use the picture "${name}.bmp": ${why}`, `${name}: the page's message`);
      assert.doesNotMatch(state.status, /stopped/, `${name}: the program trapped`);
    }

    const odd = await native.picture('frame_smaller');
    assert.equal(odd.runs, true);
    const oddNative = new NativeFrames(env('BALLTOY_NATIVE_FRAMES'),
                                       picturesFolder(scratch, (dir) => fs.writeFileSync(path.join(dir, 'ramka.bmp'), odd.bytes)));
    await toy.page.evaluate((bytes) => {
      const files = new DataTransfer();
      files.items.add(new File([new Uint8Array(bytes)], 'small.bmp', {type: 'image/bmp'}));
      dispatchEvent(new DragEvent('drop', {dataTransfer: files, cancelable: true}));
    }, [...odd.bytes]);
    await shows(toy, await oddNative.aim([[240, 240]]), 'the dropped picture');
    oddNative.stop();

    const flipped = upsideDown(fs.readFileSync(path.join(data, 'ramka.bmp')));
    const ownNative = new NativeFrames(env('BALLTOY_NATIVE_FRAMES'),
                                       picturesFolder(scratch, (dir) => fs.writeFileSync(path.join(dir, 'ramka.bmp'), flipped)));
    await choosePicture(toy, scratchFile(scratch, 'upside-down.bmp', flipped));
    await shows(toy, await ownNative.aim([[240, 240]]), 'the chosen picture');
    const aim = [300, 240];
    const turns = await ownNative.turns(...aim, 5000);
    await pointTo(toy, ...aim);
    await shows(toy, await ownNative.aim([aim]), `the ball aimed at (${aim}) over the chosen picture`);
    await click(toy.page);
    await fliesAlong(toy, ownNative, aim, {past: turns[0]});
    ownNative.stop();

    await toy.page.click('#own');
    await until('"The toy\'s own frame" taken', async () => (await toy.page.$eval('#own', (b) => b.hidden)) || undefined);
    await pointTo(toy, 240, 240);
    await shows(toy, await native.aim([[240, 240]]), "the toy's own frame picture again");
  }),

  // The reference picture in every form of BMP the program reads, chosen
  // on the page, is shown exactly: its walls where it is black, its
  // near-black open.
  'frame-forms': () => withToy(async (toy, native, server, scratch) => {
    await running(toy, native);
    const frames = {};  // the frame due, by the number of the form's colours
    for (const {name, colours} of await native.forms()) {
      if (!frames[colours]) {
        const plain = (await native.picture(`reference_${colours}`)).bytes;
        const reference = new NativeFrames(env('BALLTOY_NATIVE_FRAMES'), picturesFolder(scratch,
          (dir) => fs.writeFileSync(path.join(dir, 'ramka.bmp'), plain)));
        frames[colours] = await reference.aim([[240, 240]]).finally(reference.stop);
      }
      await choosePicture(toy, scratchFile(scratch, `${name}.bmp`, (await native.picture(name)).bytes));
      await shows(toy, frames[colours], `the reference as ${name}`);
    }
  }),

  // On a slow link the page counts what has come of the program and the
  // pictures, rising, until the first frame.
  progress: async () => {
    const server = await startServer(build);
    const chromium = await startBrowser();
    try {
      const page = await chromium.browser.newPage();
      const cdp = await page.createCDPSession();
      await cdp.send('Network.enable');
      // 1 Mbit/s: a second for the program and its pictures, long enough for
      // a busy machine's page to count them in several steps.
      const bytesPerSecond = 1e6 / 8;
      await cdp.send('Network.emulateNetworkConditions',
                     {offline: false, latency: 50, downloadThroughput: bytesPerSecond, uploadThroughput: bytesPerSecond});
      // Every text the status line shows, as the page sets it: read from
      // outside, a busy machine would see only some of them.
      await page.evaluateOnNewDocument(() => {
        window.statusTexts = [];
        new MutationObserver((records) => {
          for (const r of records) {
            if (r.target.id === 'status') for (const n of r.addedNodes) window.statusTexts.push(n.textContent);
          }
        }).observe(document, {childList: true, subtree: true});
      });
      const loading = page.goto(server.url, {waitUntil: 'load'});
      const texts = await until('the first frame', async () => {
        const shown = await page.evaluate(() => window.statusTexts).catch(() => undefined);
        return shown?.includes('Running.') ? shown : undefined;
      });
      await loading;
      const counts = texts.map((t) => /([\d,]+) of ([\d,]+) kB/.exec(t)).filter(Boolean)
        .map((got) => Number(got[1].replaceAll(',', '')));
      const distinct = [...new Set(counts)];
      assert.ok(distinct.length >= 3, `the count moved only through ${distinct}`);
      assert.deepEqual(distinct, [...distinct].sort((a, b) => a - b), `the count went back: ${distinct}`);
      const wasm = fs.statSync(path.join(build, 'balltoy.wasm')).size;
      assert.ok(distinct.at(-1) * 1024 >= wasm * 0.9, `it counted ${distinct.at(-1)} kB, less than the program`);
    } finally {
      await chromium.stop();
      server.stop();
    }
  },

  'missing-frame': failsToStart((dir) => fs.rmSync(path.join(dir, 'ramka.bmp')),
                                'balltoy: cannot find the picture "ramka.bmp" in the working directory'),
  'broken-sprite': failsToStart((dir) => fs.writeFileSync(path.join(dir, '0605015.bmp'), 'BM not a picture'),
                                'balltoy: cannot use the picture "0605015.bmp" from the working directory: ' +
                                'the file is cut short'),
};

// Past every deadline inside: a case that hangs still ends, and what it
// started with it. Most of a case is waiting for frames, so a few run at
// once, each with its own server and browser.
describe('page', {concurrency: 3}, () => {
  for (const [name, run] of Object.entries(cases)) test(name, {timeout: 900000}, run);
});
after(stopAll);
