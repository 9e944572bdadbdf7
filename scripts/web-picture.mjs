// The README's picture of the page: the toy in headless Chromium, aimed at
// the toy's pixel (X, Y), the whole page as a person sees it.
//   node scripts/web-picture.mjs WEB_BUILD_DIR OUT.png X Y
import {openToy, pointTo, sleep, startBrowser, startServer, until} from '../tests/web/harness.mjs';

const [dir, out, x, y] = process.argv.slice(2);
const server = await startServer(dir);
const chromium = await startBrowser();
try {
  const toy = await openToy(chromium.browser, server.url);
  await toy.page.setViewport({width: 512, height: 400});
  await until('the toy running', () => toy.page.evaluate(() => (document.getElementById('status').textContent === 'Running.' ? true : undefined)));
  await pointTo(toy, Number(x), Number(y));
  await sleep(500);  // a few frames
  await toy.page.screenshot({path: out, fullPage: true});
} finally {
  await chromium.stop();
  server.stop();
}
