// The page's download budget: what the page loads before its canvas first
// shows a picture, summed from the built files, raw (a static host that does
// not compress, such as python3's http.server) and as gzip -9 (one that
// does), must stay within what a weak mobile connection brings in about two
// and a half seconds. The bytes are the built files', so the verdict does
// not depend on the machine's speed.
//   node size.test.mjs    (BALLTOY_WEB_BUILD names the web build's folder)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import {after, test} from 'node:test';
import zlib from 'node:zlib';

import {startBrowser, startServer, stopAll, untilFirstFrame} from './harness.mjs';

const budget = {raw: 550_000, gzip: 180_000};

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
  const sizes = files.map((file) => {
    const bytes = fs.readFileSync(path.join(build, file));
    return {file, raw: bytes.length, gzip: zlib.gzipSync(bytes, {level: 9}).length};
  });
  const sum = (key) => sizes.reduce((total, s) => total + s[key], 0);
  const told = sizes.map((s) => `${s.file} ${s.raw} (gzip ${s.gzip})`).join(', ');
  // The program itself is among them: a page that showed a frame without it
  // would be measuring something else.
  assert.ok(files.includes('balltoy.wasm'), `the first frame came before the program loaded: ${told}`);
  assert.ok(sum('raw') <= budget.raw, `${sum('raw')} bytes before the first frame, over ${budget.raw}: ${told}`);
  assert.ok(sum('gzip') <= budget.gzip, `${sum('gzip')} bytes gzipped before the first frame, over ${budget.gzip}: ${told}`);
});

after(stopAll);
