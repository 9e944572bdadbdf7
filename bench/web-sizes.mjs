// What the page loads, file by file, in two web builds side by side:
//   node bench/web-sizes.mjs BEFORE_DIR AFTER_DIR
// (bench/run-web-sizes.sh builds the one before from a commit): the files
// loaded before the first frame, raw and gzip -9 as node's zlib makes it,
// and the bytes of a first visit, the service worker's cache included. A
// file only one build loads shows a blank in the other's columns.
import fs from 'node:fs';
import path from 'node:path';

import {firstVisit, servedSize, startBrowser, startServer, stopAll, untilFirstFrame} from '../tests/web/harness.mjs';

const dirs = process.argv.slice(2);
if (dirs.length !== 2) {
  console.error('usage: node bench/web-sizes.mjs BEFORE_DIR AFTER_DIR');
  process.exit(2);
}

async function measure(dir) {
  const server = await startServer(dir);
  const chromium = await startBrowser();
  try {
    const {files} = await untilFirstFrame(chromium.browser, server.url);
    const sizes = {};
    for (const file of files) {
      const {raw, gzip} = servedSize(dir, file);
      sizes[file] = [raw, gzip];
    }
    const visit = await firstVisit(chromium.browser, server);
    const visitBytes = visit.reduce((total, f) => total + fs.statSync(path.join(dir, f)).size, 0);
    return {sizes, visit: [visitBytes, visit.length]};
  } finally {
    await chromium.stop();
    server.stop();
  }
}

try {
  const [before, after] = [await measure(dirs[0]), await measure(dirs[1])];
  const number = (n) => (n === undefined ? '' : n.toLocaleString('en'));
  const row = (cells) => console.log(`| ${cells.join(' | ')} |`);
  row(['file', 'bytes before', 'gzip -9 before', 'bytes after', 'gzip -9 after']);
  row(['---', '---:', '---:', '---:', '---:']);
  const total = (m, i) => Object.values(m.sizes).reduce((sum, s) => sum + s[i], 0);
  for (const file of [...new Set([...Object.keys(before.sizes), ...Object.keys(after.sizes)])]) {
    const [b, a] = [before.sizes[file] ?? [], after.sizes[file] ?? []];
    row([`\`${file}\``, number(b[0]), number(b[1]), number(a[0]), number(a[1])]);
  }
  row(['**before the first frame**', number(total(before, 0)), number(total(before, 1)),
       number(total(after, 0)), number(total(after, 1))]);
  row(['**a first visit**', `${number(before.visit[0])} (${before.visit[1]} files)`, '',
       `${number(after.visit[0])} (${after.visit[1]} files)`, '']);
} finally {
  stopAll();
}
