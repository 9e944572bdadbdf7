// Running the toy's page for its tests, its benchmark and the README's
// picture: a plain static server on 127.0.0.1, Debian's headless Chromium
// driven by puppeteer-core, the canvas read back, and the frames the library
// composes natively (native_frames) to hold it against. Whatever is started
// here is stopped by its process id when the run ends: passing, failing, or
// ended by a signal. What the page and the library's web platform rely on
// of each other: web/allegro/include/allegro/platform/alweb.h.
import {spawn, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import puppeteer from 'puppeteer-core';

const stoppers = new Set();

// Ends whatever is still running: at exit, on a signal, and after the tests,
// when a case that timed out has left its browser behind.
export function stopAll() {
  for (const stop of stoppers) stop();
  stoppers.clear();
}

// A stopper for `child`, by its process id (with `group`, its process
// group's), forgotten once it has ended, so that no id is reused for another.
export function killer(child, {group = false, signal = 'SIGTERM'} = {}) {
  const kill = () => {
    try {
      process.kill(group ? -child.pid : child.pid, signal);
    } catch {
      // already ended
    }
  };
  const stop = () => {
    if (stoppers.delete(stop)) kill();
  };
  if (!child.pid) return stop;  // it never started
  stoppers.add(stop);
  child.once('exit', () => {
    if (group) kill();  // what the leader leaves behind
    stoppers.delete(stop);
  });
  return stop;
}

process.on('exit', stopAll);
for (const signal of ['SIGTERM', 'SIGINT', 'SIGHUP']) {
  process.on(signal, () => {
    stopAll();
    process.exit(128 + os.constants.signals[signal]);
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const waitSeconds = 60;
// Loading a page takes the browser's own time: far more on a busy machine.
const pageLoadSeconds = 180;

// Waits for `probe` to give something other than undefined: no verdict hangs
// on the machine's speed, only on a deadline far beyond what a pass needs.
export async function until(what, probe, seconds = waitSeconds) {
  const deadline = Date.now() + seconds * 1000;
  for (;;) {
    const got = await probe();
    if (got !== undefined) return got;
    if (Date.now() > deadline) throw new Error(`gave up after ${seconds} s waiting for ${what}`);
    await sleep(20);
  }
}

export async function freePort() {
  const probe = net.createServer();
  await new Promise((resolve, reject) => probe.once('error', reject).listen(0, '127.0.0.1', resolve));
  const {port} = probe.address();
  await new Promise((resolve) => probe.close(resolve));
  return port;
}

// python3's http.server over `dir`, as scripts/serve-web.sh serves the toy;
// `served()` gives the paths it has answered with a file (200) since it was
// up, as its log tells them. Another program may take the port first: then
// another one is tried.
export async function startServer(dir) {
  for (let attempt = 0; attempt < 5; attempt++) {
    const port = await freePort();
    const server = spawn('python3', ['-m', 'http.server', String(port), '--bind', '127.0.0.1', '--directory', dir],
                         {stdio: ['ignore', 'ignore', 'pipe']});
    let log = '';
    server.stderr.on('data', (chunk) => { log += chunk; });
    const stop = killer(server);
    let ended = false;
    server.once('exit', () => { ended = true; });
    const url = `http://127.0.0.1:${port}/`;
    const up = await until(`the web server on port ${port}`, async () => {
      if (ended) return false;
      try {
        return (await fetch(url)).ok ? true : undefined;
      } catch {
        return undefined;
      }
    });
    if (up) {
      log = '';
      const served = () => [...log.matchAll(/"GET ([^ ?]*)[^ ]* HTTP\/[\d.]+" 200 /g)].map((m) => m[1]);
      return {url, stop, served};
    }
    stop();
  }
  throw new Error('cannot start a web server on 127.0.0.1');
}

export function onPath(name) {
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {
      // not here
    }
  }
  return undefined;
}

// Debian's chromium: BALLTOY_CHROMIUM if set, else the one on PATH; with
// `args` of its own besides (a language, a colour scheme).
export async function startBrowser(more = []) {
  const executablePath = process.env.BALLTOY_CHROMIUM || onPath('chromium');
  if (!executablePath) throw new Error('no chromium on PATH (BALLTOY_CHROMIUM names another)');
  const args = ['--disable-gpu', ...more];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // Chromium's sandbox refuses to run as root
  const browser = await puppeteer.launch({executablePath, headless: true, args,
                                          handleSIGINT: false, handleSIGTERM: false, handleSIGHUP: false});
  // puppeteer starts it in a process group of its own: all of it goes.
  const stopGroup = killer(browser.process(), {group: true, signal: 'SIGKILL'});
  return {
    browser,
    async stop() {
      await browser.close().catch(() => {});
      stopGroup();
    },
  };
}

// A desktop browser's window, as the page is shown unless a test asks for another.
export const desktop = {width: 1280, height: 800};

// The toy's page, loaded (in `page` if given) on a screen of `viewport`
// (puppeteer's: a size, deviceScaleFactor, isMobile, hasTouch), with its
// errors, what its security policy refused, and the addresses it asked for
// collected; the canvas's place.
export async function openToy(browser, url, page = undefined, viewport = desktop) {
  page ??= await browser.newPage();
  // A busy machine's browsers may take far longer than puppeteer's 30 s to load a page.
  page.setDefaultTimeout?.(pageLoadSeconds * 1000);
  await page.setViewport(viewport);
  const errors = [], requests = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => {
    if (m.type() === 'error' && m.text().includes('Content Security Policy')) errors.push(m.text());
  });
  page.on('request', (r) => requests.push(r.url()));
  await page.goto(url, {waitUntil: 'load'});
  const toy = {page, errors, requests};
  await placeCanvas(toy);
  return toy;
}

// Where the canvas is shown, in CSS pixels, and how large: again after the
// screen has turned. Scrolled into view first, as a person brings it back
// into view to aim or draw.
export async function placeCanvas(toy) {
  toy.canvas = await toy.page.evaluate(() => {
    const c = document.getElementById('canvas');
    c.scrollIntoView({block: 'nearest'});
    const r = c.getBoundingClientRect();
    return {x: r.left, y: r.top, width: r.width, height: r.height, scale: r.width / c.width};
  });
}

// The middle of the toy's pixel (x, y) as shown on the page.
export function shownAt(toy, x, y) {
  return {x: toy.canvas.x + (x + 0.5) * toy.canvas.scale, y: toy.canvas.y + (y + 0.5) * toy.canvas.scale};
}

// The toy's page loaded afresh (cache off), optionally over a link slowed as
// Chromium's network emulation slows it ({downKbps, latencyMs}), until its
// canvas first shows a picture: the time of that first frame after
// navigation start, and the files the page had loaded by then, by path.
export async function untilFirstFrame(browser, url, link = undefined) {
  const page = await browser.newPage();
  try {
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.setCacheDisabled', {cacheDisabled: true});
    await cdp.send('Network.setBypassServiceWorker', {bypass: true});  // a visit before registered one
    if (link) {
      const bytesPerSecond = (link.downKbps * 1000) / 8;
      await cdp.send('Network.emulateNetworkConditions', {offline: false, latency: link.latencyMs,
                                                          downloadThroughput: bytesPerSecond,
                                                          uploadThroughput: bytesPerSecond});
    }
    await page.evaluateOnNewDocument(() => {
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function (...args) {
        put.apply(this, args);
        if (window.firstFrame) return;
        window.firstFrame = {
          ms: performance.now(),
          loaded: [location.href, ...performance.getEntriesByType('resource').map((e) => e.name)],
        };
      };
    });
    await page.goto(url, {waitUntil: 'domcontentloaded'});
    const first = await until('the first frame', () => page.evaluate(() => window.firstFrame), 120);
    // a file once, however many of its parts were asked for (icons.svg#name)
    const files = [...new Set(first.loaded.map((u) => new URL(u).pathname.replace(/^\//, '') || 'index.html'))];
    return {ms: first.ms, files};
  } finally {
    await page.close();
  }
}

// The built file `file` in `dir` as a server sends it: its bytes raw, and
// gzipped at level 9 by node's zlib, as one that compresses does.
export function servedSize(dir, file) {
  const bytes = fs.readFileSync(path.join(dir, file));
  return {raw: bytes.length, gzip: zlib.gzipSync(bytes, {level: 9}).length};
}

// The files the server at `server` sends on a first visit, by path, until
// the page is kept for offline use (the worker's cache holds all it lists).
export async function firstVisit(browser, server) {
  const page = await browser.newPage();
  try {
    await page.goto(server.url, {waitUntil: 'load'});
    await until('the page kept for offline use', () => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (registration?.active?.state !== 'activated') return undefined;
      const names = await caches.keys();
      return names.length === 1 ? true : undefined;
    }));
  } finally {
    await page.close();
  }
  return [...new Set(server.served())].map((p) => decodeURIComponent(p).replace(/^\//, '') || 'index.html');
}

// Moves the pointer to the toy's pixel (x, y), wherever the canvas is now
// (the page fits it anew when its controls change).
export async function pointTo(toy, x, y) {
  await placeCanvas(toy);
  const at = shownAt(toy, x, y);
  return toy.page.mouse.move(at.x, at.y);
}

// The canvas's pixels as getImageData gives them: red, green, blue, alpha.
export async function readCanvas(page) {
  const base64 = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    const bytes = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, 'base64');
}

// The SHA-256 of the canvas's pixels (as readCanvas gives them), in hex:
// what is sampled many times a second, without its megabyte each time.
export function canvasDigest(page) {
  return page.evaluate(async () => {
    const c = document.getElementById('canvas');
    const digest = await crypto.subtle.digest('SHA-256', c.getContext('2d').getImageData(0, 0, c.width, c.height).data);
    return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
  });
}

export function pageState(page) {
  return page.evaluate(() => ({
    exitStatus: document.body.dataset.exitStatus,
    starts: Number(document.body.dataset.starts ?? 0),
    message: document.getElementById('message').textContent,
    status: document.getElementById('status').textContent,
  }));
}

// A screenshot's pixels: the 8-bit RGB or RGBA, non-interlaced PNG that
// Chromium writes, unfiltered row by row.
export function decodePng(png) {
  let width = 0, height = 0, channels = 0;
  const idat = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at), type = png.toString('latin1', at + 4, at + 8);
    const data = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height] = [data.readUInt32BE(0), data.readUInt32BE(4)];
      if (data[8] !== 8 || ![2, 6].includes(data[9]) || data[12] !== 0) throw new Error('a PNG of another kind');
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat)), stride = width * channels;
  const rows = Buffer.alloc(stride * height), rgba = Buffer.alloc(width * height * 4);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const predicted = [0, a, b, (a + b) >> 1, pa <= pb && pa <= pc ? a : pb <= pc ? b : c][filter];
      rows[y * stride + i] = (line[i] + predicted) & 0xff;
    }
  }
  for (let i = 0; i < width * height; i++) {
    rows.copy(rgba, 4 * i, channels * i, channels * i + 3);
    rgba[4 * i + 3] = channels === 4 ? rows[channels * i + 3] : 255;
  }
  return {width, height, pixels: rgba};
}

// How two RGBA pictures of the same size differ: the number of pixels, and
// the first of them in words.
export function difference(got, want, width) {
  let count = 0, first = '';
  for (let i = 0; i < want.length; i += 4) {
    if (got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2] || got[i + 3] !== want[i + 3]) {
      if (!count++) {
        const p = i / 4;
        first = `first at (${p % width}, ${Math.floor(p / width)}): RGBA ${[...got.subarray(i, i + 4)]}` +
                ` where ${[...want.subarray(i, i + 4)]} was due`;
      }
    }
  }
  return got.length !== want.length ? {count: Infinity, first: `${got.length} bytes, not ${want.length}`}
                                    : {count, first};
}

// The native_frames tool (tests/web/native_frames.cpp), over the given pictures.
export class NativeFrames {
  constructor(tool, picturesDir) {
    this.child = spawn(tool, [picturesDir], {stdio: ['pipe', 'pipe', 'inherit']});
    this.stop = killer(this.child);
    this.pending = Buffer.alloc(0);
    this.waiting = null;
    this.child.stdout.on('data', (chunk) => {
      this.pending = this.pending.length ? Buffer.concat([this.pending, chunk]) : chunk;
      this.waiting?.();
    });
    const end = (why) => {
      this.ended ??= `native_frames ${why}`;
      this.waiting?.();
    };
    this.child.once('exit', (code) => end(`ended with ${code}`));
    this.child.once('error', (e) => end(`cannot run: ${e.message}`));
  }

  async answer(request, pixels = undefined) {
    if (!this.ended) this.child.stdin.write(pixels ? Buffer.concat([Buffer.from(request + '\n'), pixels]) : request + '\n');
    for (;;) {
      const eol = this.pending.indexOf(10);
      if (eol >= 0) {
        const [kind, ...rest] = this.pending.subarray(0, eol).toString().split(' ');
        if (kind === 'picture') {
          const [length, runs] = rest.map(Number);
          if (this.pending.length >= eol + 1 + length) {
            const bytes = Buffer.from(this.pending.subarray(eol + 1, eol + 1 + length));
            this.pending = this.pending.subarray(eol + 1 + length);
            return {bytes, runs: runs === 1, why: rest.slice(2).join(' ')};
          }
        } else if (kind === 'turns' || kind === 'step' || kind === 'forms') {
          this.pending = this.pending.subarray(eol + 1);
          return kind === 'step' ? Number(rest[0]) : kind === 'forms' ? rest : rest.map(Number);
        }
        const [width, height] = rest.map(Number);
        const size = width * height * 4;
        if (kind === 'frame' && this.pending.length >= eol + 1 + size) {
          const pixels = Buffer.from(this.pending.subarray(eol + 1, eol + 1 + size));
          this.pending = this.pending.subarray(eol + 1 + size);
          return {width, height, pixels};
        }
      }
      if (this.ended) throw new Error(this.ended);
      await new Promise((resolve) => { this.waiting = resolve; });
    }
  }

  // The waiting ball aimed at each [x, y] in turn.
  aim(points) { return this.answer(`aim ${points.flat().join(' ')}`); }
  // The steps of flight after which the speed has changed.
  turns(x, y, steps) { return this.answer(`turns ${x} ${y} ${steps}`); }
  // The first step of that flight, from `from` on, whose frame the RGBA
  // `pixels` are; -1 if none is.
  find(x, y, from, pixels) { return this.answer(`find ${x} ${y} ${from}`, pixels); }
  // The frame picture `name`: an odd one of tests/support/picture_cases.h,
  // the reference of tests/support/bmp_forms.h in a form, or plain in the
  // colours of a form of 2, 4 or 16 ("reference_16"): {bytes, runs, why}.
  picture(name) { return this.answer(`picture ${name}`); }
  // The reference's forms: [{name, colours}].
  async forms() {
    return (await this.answer('forms')).map((f) => ({name: f.split(':')[0], colours: Number(f.split(':')[1])}));
  }
}

// The page's own control for a frame picture, given a file.
export async function choosePicture(toy, file) {
  await (await toy.page.$('#picture')).uploadFile(file);
}

// "Save picture", as the browser downloads it: the file's bytes.
export async function saved(toy, scratch) {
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

// The toy started afresh (more than `starts` times) and running; if it
// never is, the page as it was last seen.
export async function restarted(toy, starts) {
  let state;
  try {
    return await until('the toy started afresh', async () => {
      state = await pageState(toy.page);
      return state.starts > starts && state.status === 'Running.' ? state : undefined;
    });
  } catch (e) {
    throw new Error(`${e.message}: the page ${JSON.stringify(state)}, its errors ${JSON.stringify(toy.errors)}`);
  }
}

// "Share link"'s link, once the page shows it.
export const shownLink = (toy) => until('the link shown', async () => (await toy.page.$eval('#link', (i) => i.value)) || undefined);

// Presses a control by its accessible name, with the mouse or a finger. A
// finger put down again straight after it was lifted is taken by Chromium
// for half of a double tap, and its tap gives no click: a hand is slower,
// and taps again when nothing came of it.
export async function press(toy, name) {
  const control = await toy.page.waitForSelector(`::-p-aria(${JSON.stringify(name)})`, {visible: true});
  if (!toy.page.viewport()?.hasTouch) return control.click();
  await control.evaluate((c) => {
    c.clicked = false;
    c.addEventListener('click', () => { c.clicked = true; }, {once: true});
  });
  for (let taps = 0; taps < 3; taps++) {
    await sleep(400);
    await control.tap();
    const clicked = await until(`a click from the tap on "${name}"`, async () =>
      (await control.evaluate((c) => c.clicked)) || undefined, 2).catch(() => false);
    if (clicked) return;
  }
  throw new Error(`three taps on "${name}" gave no click`);
}

// The picture `file` chosen on the page and the toy running with the
// frame it made: that frame's bytes as "Save picture" gives them, and its
// link as "Share link" shows it.
export async function frameOf(toy, file, scratch) {
  const {starts} = await pageState(toy.page);
  await choosePicture(toy, file);
  await restarted(toy, starts);
  const bytes = await saved(toy, scratch);
  await press(toy, 'Share link');
  return {bytes, link: await shownLink(toy)};
}

// The QR code the page shows (#qr), read by Debian's zbarimg from a
// screenshot of it, as a phone's camera reads it off the screen: what it
// says, and the code's version as the page drew it.
export async function qrShown(toy, scratch) {
  const qr = await toy.page.waitForSelector('#qr', {visible: true});
  const file = path.join(fs.mkdtempSync(path.join(scratch, 'qr-')), 'qr.png');
  await qr.screenshot({path: file});
  const said = spawnSync('zbarimg', ['--raw', '-q', file], {encoding: 'utf8'});
  return {text: said.stdout.replace(/\n$/, ''), version: Number(await qr.evaluate((c) => c.dataset.version))};
}
