// A phone's photos of a maze on paper made frames on the page, on a
// phone's screen in headless Chromium, with "Dark lines are walls" (ticked for a photo): each scene of
// paper_photo.mjs (the sheet filling the photo, squared and lined paper, a
// dark and a light table, straight, turned and in perspective, upright
// with EXIF orientations 6 and 8, a fine liner, pencil, marker and print,
// a lamp's fall-off and a hand's shadow), judged by where the pen went:
// the frame straight and cut to what it shows, in two colours, every pen
// line a wall two pixels wide with no gap, no wall anywhere else (the
// table, the sheet's edge, its shadow, the printing); its link short
// enough for any messenger, opening the same frame.
//   node [--test-name-pattern=SCENE] photo.test.mjs
// The environment names what toy_cases.mjs says.
import assert from 'node:assert/strict';
import path from 'node:path';
import {after, before, describe, test} from 'node:test';

import {frameOf, openToy, qrShown, restarted, saved, stopAll} from './harness.mjs';
import {decode} from '../../web/page/bmp.js';
import {photograph, scenes} from './paper_photo.mjs';
import {phone, photoFrameHolds, running, startToy} from './toy_cases.mjs';

// What a messenger or a QR code takes.
const longestLink = 2000;

describe('photos', () => {
  let page;
  before(async () => {
    page = await startToy(undefined, phone);  // where people photograph their mazes, and choose the photos
    await running(page.toy, page.native);
  });
  after(() => page?.stop());

  for (const name of Object.keys(scenes)) {
    test(name, {timeout: 300000}, async () => {
      const {toy, scratch} = page, file = path.join(scratch, 'maze.jpg'), truth = photograph(name, file);
      const {bytes, link: shared} = await frameOf(toy, file, scratch), {width, height, data} = decode(bytes);
      assert.equal(await toy.page.$eval('#dark', (c) => c.checked), true, '"Dark lines are walls" not ticked for a photo');
      const {walls, far} = photoFrameHolds(truth, {width, height, data});

      assert.ok(shared.length <= longestLink, `the link is ${shared.length} characters long`);
      const qr = await qrShown(toy, scratch);
      assert.equal(qr.text, shared, 'its QR code does not read back as its link');
      const other = await openToy(toy.page.browser(), shared);
      await restarted(other, 0);
      assert.ok((await saved(other, scratch)).equals(bytes), "the link's frame is not the frame shared");
      assert.deepEqual(other.errors, [], 'the page opened from the link threw');
      await other.page.close();
      await toy.page.bringToFront();  // a tab in the background gets no frames: its toy would not end
      assert.deepEqual(toy.errors, [], 'the page threw');
      console.log(`# ${name}: ${width} x ${height}, ${(100 * walls / (width * height)).toFixed(1)} % walls, ` +
                  `${far} far from the pen; a link of ${shared.length} characters, a QR code of version ${qr.version}`);
    });
  }
});
after(stopAll);
