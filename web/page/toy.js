// The program on the page: loading it, starting and ending it, and the
// frame picture it starts with. What this page and the library's web
// platform rely on of each other: web/allegro/include/allegro/platform/alweb.h.
import {say, show} from './words.js';

const $ = (id) => document.getElementById(id);
const status = $('status'), message = $('message');

const frameFile = 'ramka.bmp';  // where the program looks first: its working directory
const chosenDir = '/chosen';
const plainFile = '/plain.bmp';

let started = false;  // the first frame has been shown once
let running = null;   // main's status to come, while it runs
let ownFrame = null;  // the toy's own frame picture's bytes
let ownPlain = null;  // and as the program's reader reads it: {bytes} or {why}
let released = null;  // where the pointer was as the latest start's ball was released

// Loading: the bytes that have come of the program and the pictures.
const arrived = {}, sizes = {};
function loaded(part, got, total) {
  arrived[part] = got;
  if (total) sizes[part] = total;
  const sum = (o) => Object.values(o).reduce((a, b) => a + b, 0);
  const kB = (n) => Math.round(n / 1024).toLocaleString(document.documentElement.lang);
  if (!started) say(status, 'loaded', {got: kB(sum(arrived)), total: kB(Math.max(sum(sizes), sum(arrived)))});
}

// The file's bytes, counted as they come; with `optional`, null if the
// server has no such file.
async function fetchCounted(file, {optional = false} = {}) {
  const response = await fetch(file, {credentials: 'same-origin'});
  if (optional && response.status === 404) return null;
  if (!response.ok) throw new Error(`cannot load ${file} (${response.status})`);
  const total = Number(response.headers.get('Content-Length')) || 0;
  const reader = response.body.getReader(), chunks = [];
  for (let got = 0;;) {
    const {done, value} = await reader.read();
    if (done) break;
    chunks.push(value);
    loaded(file, got += value.length, total);
  }
  return new Blob(chunks).arrayBuffer();
}

// What is not needed to start waits for the first frame: the manifest, its
// icons, the service worker that caches the folder for offline use, and
// whatever waits on `firstFrame`.
let shown;
export const firstFrame = new Promise((resolve) => { shown = resolve; });
function firstFrameShown() {
  say(status, 'running');
  if (started) return;
  started = true;
  shown();
  const manifest = document.createElement('link');
  manifest.rel = 'manifest';
  manifest.href = 'manifest.webmanifest';
  document.head.append(manifest);
  navigator.serviceWorker?.register('sw.js').catch((e) => console.warn('no offline use:', e));
}

const Module = window.Module = {
  allegroMessage(text) { show(message, text.trim()); },  // the program's own line, in its own words
  onAbort(what) { say(status, 'stopped', {what}); },
  instantiateWasm(imports, receive) {
    fetchCounted('balltoy.wasm').then((bytes) => WebAssembly.instantiate(bytes, imports))
      .then((got) => receive(got.instance, got.module),
            (e) => say(status, 'stopped', {what: e.message}));
    return {};
  },
};

// A picture the build packed (web/pack-pictures.sh), inflated; null if the
// build has none of that name.
async function picture(name) {
  const packed = await fetchCounted(`${name}.zlib`, {optional: true});
  if (!packed) return null;
  const inflated = new Blob([packed]).stream().pipeThrough(new DecompressionStream('deflate'));
  return new Uint8Array(await new Response(inflated).arrayBuffer());
}

// Loads the program and its pictures, which go into its working directory;
// resolves once it can start.
export async function load() {
  const ready = new Promise((resolve) => { Module.onRuntimeInitialized = resolve; });
  const script = document.createElement('script');
  script.src = 'balltoy.js';
  document.body.append(script);
  const names = document.querySelector('main').dataset.pictures.split(' ');
  const pictures = await Promise.all(names.map(picture));
  await ready;
  names.forEach((name, i) => pictures[i] && Module.files.write(name, pictures[i]));
  ownFrame = pictures[names.indexOf(frameFile)] ?? null;
  ownPlain = plainOf(frameFile);
}

// The toy's own frame picture as the program's reader reads it, in the
// page's form of BMP (web/page/bmp.js): {bytes} or {why}.
export const ownFramePlain = () => ownPlain;

// A shared throw is made this long after the first frame: time to see it aimed.
const throwDelayMs = 1000;

export const isRunning = () => running !== null;

// Runs main and tells its status, to a person and to the tests
// (data-exit-status; data-starts counts the starts), then ends the library,
// so that the keys are the page's again and main can start afresh. With
// `thrown` ({x, y}), the program's pointer is the page's: it aims the ball
// at that toy pixel and releases it a little later, whatever the person's
// pointer does. Resolves with main's status once it has returned.
export async function start({thrown = null} = {}) {
  delete document.body.dataset.exitStatus;
  const starts = Number(document.body.dataset.starts ?? 0) + 1;
  document.body.dataset.starts = String(starts);
  show(message, '');
  if (started) say(status, 'starting');
  released = null;
  let first = true;
  const hold = (left) => { if (Number(document.body.dataset.starts) === starts) Module.holdPointer?.(thrown.x, thrown.y, left); };
  // Until the ball is released: with the pointer as the program saw it.
  Module.onFrameShown = (pointer) => {
    if (first) {
      first = false;
      firstFrameShown();
      if (thrown) {
        hold(false);
        setTimeout(() => hold(true), throwDelayMs);
      }
    }
    if (!pointer.left) return;
    released = {x: pointer.x, y: pointer.y};
    Module.onFrameShown = null;
    if (thrown) hold(false);  // the button let go again, once the program has seen it
  };
  let code;
  running = (async () => {
    try {
      code = await Module.ccall('main', 'number', [], [], {async: true});
    } catch (e) {
      // exit() before main's first wait
      if (e && e.name === 'ExitStatus') code = e.status; else throw e;
    }
    await Module.ccall('allegro_exit', null, [], [], {async: true});
  })();
  await running;
  running = null;
  Module.onFrameShown = null;
  document.body.dataset.exitStatus = String(code);
  if (code === 0) say(status, 'ended');
  else say(status, 'failed', {code});
  return code;
}

// Ends the running toy as Esc does, held until main has returned.
export async function stop() {
  if (!running) return;
  const esc = (type) => dispatchEvent(new KeyboardEvent(type, {code: 'Escape', key: 'Escape'}));
  esc('keydown');
  await running;
  esc('keyup');
}

// The frame picture the program starts with next: {name, bytes}, or null
// for the toy's own. The person's picture goes in under its own name,
// linked as the frame picture, so that a refusal names the file they chose
// (src/platform_web.cpp). Only while the toy is not running: the program's
// reader then reads it for plainFrame too, as the program cannot be called
// while it waits for a frame.
let plain = null;
export function setFrame(picture) {
  const files = Module.files;
  files.remove(frameFile);
  files.remove(chosenDir);
  if (picture) {
    const path = `${chosenDir}/${picture.name || 'picture'}`;
    files.write(path, picture.bytes);
    files.link(path, frameFile);
  } else if (ownFrame) {
    files.write(frameFile, ownFrame);
  }
  plain = plainOf(frameFile);
}

function plainOf(file) {
  const why = Module.ccall('plain_picture_file', 'string', ['string', 'string'], [file, plainFile]);
  if (why) return {why};
  const bytes = Module.files.read(plainFile);
  Module.files.remove(plainFile);
  return {bytes};
}

// The frame picture the program starts with, as the program's own reader
// reads it, in the page's form of BMP (web/page/bmp.js): {bytes} or {why}.
export const plainFrame = () => plain;

// The toy pixel the pointer was on as the latest start's ball was
// released, which alone decides its path: {x, y}, or null before the
// release.
export const releasedAt = () => released;
