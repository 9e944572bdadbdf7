// The page's download budget: what the page loads before its canvas first
// shows a picture, summed from the built files, raw (a static host that does
// not compress, such as python3's http.server) and as gzip -9 (one that
// does), must stay within what a weak mobile connection brings in under two
// seconds; and a first visit, the page and what its service worker keeps for
// offline use together, within what a small data plan minds. The bytes are
// the built files', so the verdict does not depend on the machine's speed.
//   node size.test.mjs    (BALLTOY_WEB_BUILD names the web build's folder)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, test} from 'node:test';

import {firstVisit, servedSize, startBrowser, startServer, stopAll, untilFirstFrame} from './harness.mjs';

const budget = {raw: 250_000, gzip: 90_000, firstVisit: 400_000};

test('the bytes before the first frame', {timeout: 300000}, async () => {
  const build = process.env.BALLTOY_WEB_BUILD;
  assert.ok(build, 'BALLTOY_WEB_BUILD is not set');
  const server = await startServer(build);
  const chromium = await startBrowser();
  let files;
  try {
    ({files} = await untilFirstFrame(chromium.browser, server.url));
  } finally {
    await chromium.stop();
    server.stop();
  }
  const sizes = files.map((file) => ({file, ...servedSize(build, file)}));
  const sum = (key) => sizes.reduce((total, s) => total + s[key], 0);
  const told = sizes.map((s) => `${s.file} ${s.raw} (gzip ${s.gzip})`).join(', ');
  console.log(`# before the first frame: ${sum('raw')} bytes, gzip -9 ${sum('gzip')}: ${told}`);
  // The program itself is among them: a page that showed a frame without it
  // would be measuring something else.
  assert.ok(files.includes('balltoy.wasm'), `the first frame came before the program loaded: ${told}`);
  assert.ok(sum('raw') <= budget.raw, `${sum('raw')} bytes before the first frame, over ${budget.raw}: ${told}`);
  assert.ok(sum('gzip') <= budget.gzip, `${sum('gzip')} bytes gzipped before the first frame, over ${budget.gzip}: ${told}`);
});

// Every file the server sends on a first visit, until the page is kept for
// offline use (the worker's cache holds all it lists).
test('a first visit, what is kept for offline use included', {timeout: 300000}, async () => {
  const build = process.env.BALLTOY_WEB_BUILD;
  const server = await startServer(build);
  const chromium = await startBrowser();
  let files;
  try {
    files = await firstVisit(chromium.browser, server);
  } finally {
    await chromium.stop();
    server.stop();
  }
  const bytes = files.reduce((total, f) => total + fs.statSync(path.join(build, f)).size, 0);
  console.log(`# a first visit: ${bytes} bytes, ${files.length} files`);
  assert.ok(files.includes('sw.js') && files.includes('balltoy.wasm'), `not a whole visit: ${files}`);
  assert.ok(bytes <= budget.firstVisit, `${bytes} bytes on a first visit, over ${budget.firstVisit}: ${files.join(', ')}`);
});

after(stopAll);
