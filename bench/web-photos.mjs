// A phone's photos of a maze on paper made frames in two web builds side
// by side, with "Dark lines are walls" (ticked for a photo):
//   node bench/web-photos.mjs BEFORE_DIR AFTER_DIR
// (bench/run-web-photos.sh builds the one before from a commit): for each
// scene of tests/web/paper_photo.mjs, the share of the frame's pixels that
// are walls far from every pen line (the table, the sheet's edge, its
// shadow, the printing), the places on a pen line with no wall across it,
// and the length of the frame's link.
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {frameOf, openToy, startBrowser, startServer, stopAll, until} from '../tests/web/harness.mjs';
import {decode} from '../web/page/bmp.js';
import {judged, photograph, scenes} from '../tests/web/paper_photo.mjs';

const dirs = process.argv.slice(2);
if (dirs.length !== 2) {
  console.error('usage: node bench/web-photos.mjs BEFORE_DIR AFTER_DIR');
  process.exit(2);
}

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-photos-'));
const pages = [];
try {
  for (const dir of dirs) {
    const server = await startServer(dir), chromium = await startBrowser();
    const toy = await openToy(chromium.browser, server.url);
    await until('the toy running', () => toy.page.evaluate(() =>
      (document.getElementById('status').textContent === 'Running.' ? true : undefined)));
    pages.push({toy, stop: async () => { await chromium.stop(); server.stop(); }});
  }
  const row = (cells) => console.log(`| ${cells.join(' | ')} |`);
  row(['photo', 'walls off the pen before', 'after', 'gaps before', 'after', 'link before', 'after']);
  row(['---', '---:', '---:', '---:', '---:', '---:', '---:']);
  for (const name of Object.keys(scenes)) {
    const file = path.join(scratch, 'maze.jpg'), truth = photograph(name, file), cells = [];
    for (const {toy} of pages) {
      const {bytes, link} = await frameOf(toy, file, scratch), {width, height, data} = decode(bytes);
      const wall = (x, y) => x >= 0 && y >= 0 && x < width && y < height && data[(y * width + x) * 4] === 0;
      cells.push({...judged(truth, {width, height, wall}), pixels: width * height, link: link.length});
    }
    const share = ({far, pixels}) => `${((100 * far) / pixels).toFixed(2)} %`;
    row([name, ...cells.map(share), ...cells.map((c) => c.gaps.length), ...cells.map((c) => c.link.toLocaleString('en'))]);
  }
} finally {
  for (const page of pages) await page.stop();
  stopAll();
  fs.rmSync(scratch, {recursive: true, force: true});
}
