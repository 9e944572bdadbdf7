// The page's figures in headless Chromium, from one run:
//   node bench/web-bench.mjs WEB_BUILD_DIR DELAY_BENCH
// (bench/run-web-bench.sh gives both): the first frame after navigation;
// passes of the program's loop per animation frame over ten seconds of
// flight (1.0: every frame the display shows is a pass, none skipped); the
// wasm work of a pass and the canvas copy, against the frame delay's count
// alone natively (DELAY_BENCH, bench/delay_bench.cpp); the sizes of what
// the page loads before its first frame, raw and gzipped; that first frame
// on a slow link (a weak mobile connection), the cache off; and on a
// phone's screen, from a phone camera's photo of a maze on paper (12
// megapixels, a sheet on a table at an angle, tests/web/paper_photo.mjs)
// chosen to the toy running with it as its frame, with "Dark lines are
// walls" ticked and unticked in turn, each in a page opened afresh, and the
// one's time over the other's (medians), at the machine's speed and with
// the CPU slowed four times as Chromium's emulation slows it.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {openToy, pointTo, servedSize, sleep, startBrowser, startServer, until, untilFirstFrame} from '../tests/web/harness.mjs';
import {benchScene, photograph} from '../tests/web/paper_photo.mjs';

const [dir, delayBench] = process.argv.slice(2);
if (!dir || !delayBench) {
  console.error('usage: node bench/web-bench.mjs WEB_BUILD_DIR DELAY_BENCH');
  process.exit(2);
}
const seconds = 10;
const slowLink = {downKbps: 2000, latencyMs: 100};
const slowLoads = 3;

// Runs in the page before its own scripts: the time of each canvas copy and
// of the animation frame that resumed the pass before it. The page's code
// is not touched; only the two browser functions it calls are wrapped.
function instrument() {
  const b = (window.bench = {firstFrame: null, passes: [], frames: 0, resumedAt: null, counting: false});
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (...args) {
    const start = performance.now();
    put.apply(this, args);
    const end = performance.now();
    if (b.firstFrame === null) b.firstFrame = end;  // from navigation start
    if (b.counting && b.resumedAt !== null) b.passes.push({work: start - b.resumedAt, copy: end - start});
    b.resumedAt = null;
  };
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => raf((t) => {
    b.resumedAt = performance.now();
    callback(t);
  });
  b.count = () => {
    b.counting = true;
    const tick = () => {
      if (!b.counting) return;
      b.frames++;
      raf(tick);
    };
    raf(tick);
  };
}

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const phone = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
const photos = 5;

const slowdown = 4;

// From the photo chosen to the toy's next first frame with it, in ms,
// "Dark lines are walls" ticked or not, the CPU slowed `rate` times: on a
// phone's screen, in a page opened afresh for it, as a person opens the
// page and chooses a photo (and so that one run's garbage is not another's
// to collect).
async function photoToRunning(browser, url, file, dark, rate) {
  const toy = await openToy(browser, url, undefined, phone);
  await until('the toy running on the phone', () => toy.page.evaluate(() =>
    (document.getElementById('status').textContent === 'Running.' ? true : undefined)));
  const cdp = await toy.page.createCDPSession();
  await cdp.send('Emulation.setCPUThrottlingRate', {rate});
  await toy.page.evaluate((dark) => {
    const box = document.getElementById('dark');
    box.checked = dark;
    box.dataset.set = 'yes';
    window.chosenAt = null;
    window.runningAt = null;
    document.getElementById('picture').addEventListener('change', () => { window.chosenAt = performance.now(); },
                                                        {capture: true, once: true});
    const starts = Number(document.body.dataset.starts);
    new MutationObserver((records, observer) => {
      if (Number(document.body.dataset.starts) > starts && document.getElementById('status').textContent === 'Running.') {
        window.runningAt = performance.now();
        observer.disconnect();
      }
    }).observe(document.getElementById('status'), {childList: true});
  }, dark);
  await (await toy.page.$('#picture')).uploadFile(file);
  const ms = await until('the toy running with the photo', () => toy.page.evaluate(() =>
    (window.runningAt === null ? undefined : window.runningAt - window.chosenAt)));
  await toy.page.close();
  return ms;
}

function nativeCountMs() {
  const json = JSON.parse(execFileSync(delayBench, ['--benchmark_filter=/1000000$', '--benchmark_repetitions=5',
                                                    '--benchmark_report_aggregates_only=true',
                                                    '--benchmark_format=json']));
  const run = json.benchmarks.find((r) => r.aggregate_name === 'median');
  return run.real_time * {ns: 1e-6, us: 1e-3, ms: 1, s: 1e3}[run.time_unit];
}

const server = await startServer(dir);
const chromium = await startBrowser();
let figures;
try {
  const page = await chromium.browser.newPage();
  await page.evaluateOnNewDocument(instrument);
  const toy = await openToy(chromium.browser, server.url, page);
  const firstFrame = await until('the first frame', () => page.evaluate(() => window.bench.firstFrame ?? undefined));
  await pointTo(toy, 300, 240);
  await page.mouse.down();
  await sleep(100);
  await page.mouse.up();
  await page.evaluate(() => window.bench.count());
  await sleep(seconds * 1000);
  const run = await page.evaluate(() => {
    window.bench.counting = false;
    return {frames: window.bench.frames, passes: window.bench.passes};
  });
  figures = {firstFrame, frames: run.frames, passes: run.passes.length,
             work: median(run.passes.map((p) => p.work)), copy: median(run.passes.map((p) => p.copy))};
  await page.close();
  figures.slow = [];
  for (let i = 0; i < slowLoads; i++) {
    const load = await untilFirstFrame(chromium.browser, server.url, slowLink);
    figures.slow.push(load.ms);
    figures.files = load.files;
  }
  figures.photo = {};
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-bench-'));
  const file = path.join(scratch, 'maze.jpg');
  photograph(benchScene, file);
  for (const rate of [1, slowdown]) {
    figures.photo[rate] = {plain: [], dark: []};
    for (let i = 0; i < photos; i++) {  // in turn, so that the machine's own changes fall on both
      figures.photo[rate].plain.push(await photoToRunning(chromium.browser, server.url, file, false, rate));
      figures.photo[rate].dark.push(await photoToRunning(chromium.browser, server.url, file, true, rate));
    }
  }
  fs.rmSync(scratch, {recursive: true, force: true});
} finally {
  await chromium.stop();
  server.stop();
}
const count = nativeCountMs();

const line = (what, value) => console.log(`${what.padEnd(44)} ${value}`);
line('first frame after navigation start', `${figures.firstFrame.toFixed(0)} ms`);
line(`passes / animation frames over ${seconds} s`,
     `${figures.passes} / ${figures.frames} = ${(figures.passes / figures.frames).toFixed(3)}` +
     ` (${(figures.frames / seconds).toFixed(1)} frames a second)`);
line('wasm work a pass (median)', `${figures.work.toFixed(2)} ms`);
line('canvas copy a pass (median)', `${figures.copy.toFixed(2)} ms`);
line('native: the count alone (median of 5)', `${count.toFixed(2)} ms`);
line('wasm work a pass / native count alone', (figures.work / count).toFixed(2));
line(`first frame at ${slowLink.downKbps / 1000} Mbit/s, ${slowLink.latencyMs} ms latency`,
     `${figures.slow.map((ms) => ms.toFixed(0)).join(', ')} ms (${slowLoads} loads, cache off)`);
for (const [rate, {plain, dark}] of Object.entries(figures.photo)) {
  const cpu = rate > 1 ? `, CPU / ${rate}` : '', ms = (times) => times.map((t) => t.toFixed(0)).join(', ');
  line(`a 12-megapixel photo to the toy running${cpu}`, `${ms(plain)} ms (median ${median(plain).toFixed(0)})`);
  line(`  with "Dark lines are walls"${cpu}`, `${ms(dark)} ms (median ${median(dark).toFixed(0)})`);
  line(`  the one over the other${cpu}`, (median(dark) / median(plain)).toFixed(2));
}
const number = (n) => n.toLocaleString('en');
let total = [0, 0];
for (const file of figures.files) {
  const {raw, gzip} = servedSize(dir, file);
  total = [total[0] + raw, total[1] + gzip];
  line(file, `${number(raw)} bytes, gzip -9 ${number(gzip)}`);
}
line('before the first frame, together', `${number(total[0])} bytes, gzip -9 ${number(total[1])}`);
