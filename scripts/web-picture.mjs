// The README's pictures of the page: the toy in headless Chromium, aimed at
// the toy's pixel (X, Y), the whole page as a person sees it; on a desktop
// browser's window (with `dark`, a system set to dark), or with `phone` on a
// phone's screen, aimed by a finger;
// or with `drawing`, on a phone's screen, walls being drawn by a finger
// through (X, Y); or with `photo`, a phone's photo of a maze on paper taken
// at an angle (tests/web/paper_photo.mjs) beside the frame it became.
//   node scripts/web-picture.mjs WEB_BUILD_DIR OUT.png X Y [phone|drawing|photo|dark]
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {desktop, frameOf, openToy, placeCanvas, pointTo, shownAt, sleep, startBrowser, startServer,
        until} from '../tests/web/harness.mjs';
import {benchScene, photograph} from '../tests/web/paper_photo.mjs';

const [dir, out, x, y, screen] = process.argv.slice(2);
const onPhone = screen === 'phone' || screen === 'drawing';
const viewport = onPhone ? {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true} : desktop;

// A finger along toy pixels.
async function draw(toy, points) {
  const at = points.map(([px, py]) => shownAt(toy, px, py));
  await toy.page.touchscreen.touchStart(at[0].x, at[0].y);
  for (const p of at.slice(1)) await toy.page.touchscreen.touchMove(p.x, p.y);
  await toy.page.touchscreen.touchEnd();
  await sleep(400);  // a finger lifted, before it is put down again
}
const server = await startServer(dir);
const chromium = await startBrowser(screen === 'dark' ? ['--blink-settings=preferredColorScheme=0'] : []);
try {
  const toy = await openToy(chromium.browser, server.url, undefined, viewport);
  await until('the toy running', () => toy.page.evaluate(() => (document.getElementById('status').textContent === 'Running.' ? true : undefined)));
  if (screen === 'photo') {
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-picture-'));
    try {
      const photo = path.join(scratch, 'maze.jpg'), canvas = path.join(scratch, 'canvas.png');
      photograph(benchScene, photo);
      await frameOf(toy, photo, scratch);
      await pointTo(toy, Number(x), Number(y));
      await sleep(500);
      await (await toy.page.$('#canvas')).screenshot({path: canvas});
      execFileSync('convert', ['(', photo, '-auto-orient', '-resize', 'x480', ')', '(', '-size', '16x480', 'xc:white', ')',
                               canvas, '+append', '-depth', '8', '-strip', out]);
    } finally {
      fs.rmSync(scratch, {recursive: true, force: true});
    }
  } else if (screen === 'drawing') {
    await (await toy.page.$('::-p-aria("Draw walls")')).tap();
    await until('the drawing', () => toy.page.evaluate(() => (document.getElementById('drawing').hidden ? undefined : true)));
    await placeCanvas(toy);
    const [px, py] = [Number(x), Number(y)];
    await draw(toy, [[px - 100, py - 60], [px, py - 60], [px, py + 40]]);
    await draw(toy, [[px - 60, py + 100], [px + 60, py + 100]]);
  } else if (onPhone) {
    const at = shownAt(toy, Number(x), Number(y));
    await toy.page.touchscreen.touchStart(at.x, at.y);
  } else {
    await pointTo(toy, Number(x), Number(y));
  }
  if (screen !== 'photo') {
    await sleep(500);  // a few frames
    await toy.page.screenshot({path: out, fullPage: !onPhone});
  }
} finally {
  await chromium.stop();
  server.stop();
}
