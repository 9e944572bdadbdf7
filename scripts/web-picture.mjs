// The README's pictures of the page: the toy in headless Chromium, aimed at
// the toy's pixel (X, Y), the whole page as a person sees it; on a desktop
// browser's window, or with `phone` on a phone's screen, aimed by a finger.
//   node scripts/web-picture.mjs WEB_BUILD_DIR OUT.png X Y [phone]
import {openToy, pointTo, shownAt, sleep, startBrowser, startServer, until} from '../tests/web/harness.mjs';

const [dir, out, x, y, screen] = process.argv.slice(2);
const onPhone = screen === 'phone';
const viewport = onPhone ? {width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true}
                         : {width: 512, height: 600};
const server = await startServer(dir);
const chromium = await startBrowser();
try {
  const toy = await openToy(chromium.browser, server.url, undefined, viewport);
  await until('the toy running', () => toy.page.evaluate(() => (document.getElementById('status').textContent === 'Running.' ? true : undefined)));
  if (onPhone) {
    const at = shownAt(toy, Number(x), Number(y));
    await toy.page.touchscreen.touchStart(at.x, at.y);
  } else {
    await pointTo(toy, Number(x), Number(y));
  }
  await sleep(500);  // a few frames
  await toy.page.screenshot({path: out, fullPage: !onPhone});
} finally {
  await chromium.stop();
  server.stop();
}
