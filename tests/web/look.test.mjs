// The page as a person meets it, in headless Chromium: in each language it
// has a table for (Chromium's --lang), its words, accessible names and
// `lang` that table's, and the switch kept; Lighthouse's accessibility
// audits, contrast and tap targets among them, in the light scheme and the
// dark; on a phone 360 pixels wide held either way, nothing to scroll
// sideways, every control a finger's size, and the keyboard's focus in
// sight on a desktop; every maze that ships opens from its tile and plays,
// and offline too; a link past a QR code's capacity said so, the link
// shown alone.
//   node [--test-name-pattern=CASE] look.test.mjs
// The environment names what toy_cases.mjs says.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, describe, test} from 'node:test';
import lighthouse from 'lighthouse';

import {NativeFrames, firstVisit, openToy, pageState, pointTo, press, restarted, saved, shownLink, startBrowser,
        startServer, stopAll, until} from './harness.mjs';
import {decode, encode} from '../../web/page/bmp.js';
import {linkedFrame} from '../../web/page/link.js';
import {build, click, endsWithEsc, env, fliesAlong, picturesFolder, running, shows, withToy} from './toy_cases.mjs';

// The page's tables of words, as the build lays them beside the page.
const tables = Object.fromEntries(fs.readdirSync(build).filter((f) => /^words-\w+\.json$/.test(f))
  .map((f) => [f.slice(6, -5), JSON.parse(fs.readFileSync(path.join(build, f), 'utf8'))]));
const fill = (text, values) => text.replace(/\{(\w+)\}/g, (_, name) => values[name]);

// The controls a person finds by their names, each by the key of its words
// (the picture chooser's own control is kept out of sight: its words are
// those of the label a person sees).
const named = {share: 'share', save: 'save', draw: 'draw', dark: 'dark', language: 'languageLabel'};
// A browser asking for `language`, as a person's is set up: its own words
// (--lang) and what it asks pages for (--accept-lang, which headless
// Chromium takes from no other switch).
const speaking = (language) => [`--lang=${language}`, `--accept-lang=${language}`];

// The page's own words where it says them once loaded, in `table`'s
// language: [[what, shown, due]] for each that differs.
async function wordsDiffering(page, table) {
  const shown = await page.evaluate(() => [...document.querySelectorAll('[data-word]:not([data-word-values])')]
    .map((e) => [e.dataset.word, e.textContent]));
  return shown.filter(([key, text]) => text !== table[key]).map(([key, text]) => [key, text, table[key]]);
}

// Lighthouse's accessibility category on the page served at `url`, in
// Chromium started with `args`: the report's result.
async function accessibility(url, args) {
  const chromium = await startBrowser(args);
  try {
    const port = Number(new URL(chromium.browser.wsEndpoint()).port);
    const {lhr} = await lighthouse(url, {port, onlyCategories: ['accessibility'], output: 'json', logLevel: 'error'});
    return lhr;
  } finally {
    await chromium.stop();
  }
}

// The frame a maze's link draws, in the page's form of BMP, as node reads
// the link with the page's own reader.
async function mazeFrame(link, ownBytes) {
  const got = await linkedFrame(link, {bytes: ownBytes, picture: decode(ownBytes)});
  return Buffer.from(got.bytes ?? encode(got.picture));
}

// The mazes' tiles once they are shown: [{name, link}].
const tiles = (toy) => until('the mazes shown', () => toy.page.evaluate(() => {
  const links = [...document.querySelectorAll('#maze-list a')];
  return links.length ? links.map((a) => ({name: a.dataset.maze, link: a.getAttribute('href')})) : undefined;
}));

const phone360 = {width: 360, height: 740, deviceScaleFactor: 2, isMobile: true, hasTouch: true};

const cases = {
  // Each language as the browser asks for it: the page's words are that
  // table's, its controls are named by them, `lang` says so, and a link
  // that cannot be used is refused in them; the program's own line (on the
  // canvas) is the program's, the frame as natively drawn.
  languages: async () => {
    assert.ok(Object.keys(tables).length >= 2, `tables for ${Object.keys(tables)} only`);
    const server = await startServer(build);
    const native = new NativeFrames(env('BALLTOY_NATIVE_FRAMES'), env('BALLTOY_DATA_DIR'));
    try {
      for (const [language, table] of Object.entries(tables)) {
        const chromium = await startBrowser(speaking(language));
        try {
          const toy = await openToy(chromium.browser, server.url);
          await running(toy, native);
          const page = await toy.page.evaluate(() => ({lang: document.documentElement.lang, title: document.title,
                                                        heading: document.querySelector('h1').textContent,
                                                        switched: document.getElementById('language').value}));
          assert.deepEqual(page, {lang: language, title: table.title, heading: table.title, switched: language});
          assert.deepEqual(await wordsDiffering(toy.page, table), [], `${language}: words not its table's`);
          for (const [id, key] of Object.entries(named)) {
            const found = await toy.page.$(`::-p-aria(${JSON.stringify(table[key])})`);
            assert.ok(found, `${language}: nothing named "${table[key]}"`);
            const at = await found.evaluate((e) => e.id || e.querySelector('[id]')?.id);
            assert.equal(at, id, `${language}: "${table[key]}" names #${at}, not #${id}`);
          }
          await toy.page.goto(`${server.url}#frame=A`, {waitUntil: 'load'});
          await until('the page to speak of the link', async () => (await pageState(toy.page)).message || undefined);
          assert.equal((await pageState(toy.page)).message,
                       fill(table.badLink, {why: table['link.notFrameLink']}), `${language}: a bad link in other words`);
          assert.deepEqual(toy.errors, []);
        } finally {
          await chromium.stop();
        }
      }
    } finally {
      native.stop();
      server.stop();
    }
  },

  // The switch: a person reading Polish pages who picks English gets it at
  // once, and again when they come back.
  'language switch': async () => {
    const server = await startServer(build), chromium = await startBrowser(speaking('pl'));
    try {
      const toy = await openToy(chromium.browser, server.url);
      await until('the page in Polish', () => toy.page.evaluate(() => (document.documentElement.lang === 'pl' ? true : undefined)));
      await toy.page.select('#language', 'en');
      await until('the page in English', async () => ((await wordsDiffering(toy.page, tables.en)).length ? undefined : true));
      await toy.page.reload({waitUntil: 'load'});
      await until('the page in English again', () => toy.page.evaluate(() =>
        (document.documentElement.lang === 'en' && document.querySelector('h1').textContent === 'Ball toy' ? true : undefined)));
      assert.deepEqual(await wordsDiffering(toy.page, tables.en), []);
      assert.deepEqual(toy.errors, []);
    } finally {
      await chromium.stop();
      server.stop();
    }
  },

  // Lighthouse's accessibility audits, its contrast and tap targets among
  // them, in the light scheme and in the dark one (each asked for as a
  // person's system asks for it).
  lighthouse: async () => {
    const server = await startServer(build);
    try {
      for (const [scheme, value] of [['light', 1], ['dark', 0]]) {
        const lhr = await accessibility(server.url, [`--blink-settings=preferredColorScheme=${value}`]);
        const failed = Object.values(lhr.audits).filter((a) => a.score !== null && a.score < 1).map((a) => a.id);
        console.log(`# Lighthouse, accessibility, ${scheme}: ${lhr.categories.accessibility.score}`);
        assert.deepEqual(failed, [], `${scheme}: audits failed`);
        for (const id of ['color-contrast', 'target-size']) {
          assert.ok(lhr.audits[id]?.score === 1, `${scheme}: ${id} ${lhr.audits[id]?.scoreDisplayMode}`);
        }
        assert.equal(lhr.categories.accessibility.score, 1, `${scheme}: accessibility`);
      }
    } finally {
      server.stop();
    }
  },

  // A phone 360 pixels wide, held upright and then sideways: nothing to
  // scroll sideways, as the page starts, while walls are drawn and with a
  // link and its QR code shown; every control a person can touch at least
  // 48 x 48 CSS pixels.
  'narrow phone': () => withToy(async (toy, native) => {
    await running(toy, native);
    const look = () => toy.page.evaluate(() => {
      const controls = [...document.querySelectorAll('button, label.button, label.check, select, #maze-list a')]
        .filter((e) => e.checkVisibility()).map((e) => {
          const r = e.getBoundingClientRect();
          return {what: e.id || e.textContent.trim(), width: r.width, height: r.height};
        });
      return {sideways: document.documentElement.scrollWidth - innerWidth, small: controls.filter((c) => c.width < 48 || c.height < 48)};
    });
    for (const screen of [phone360, {...phone360, width: phone360.height, height: phone360.width}]) {
      await toy.page.setViewport(screen);
      await tiles(toy);
      for (const state of ['started', 'drawing', 'sharing']) {
        if (state === 'drawing') await press(toy, tables.en.draw);
        if (state === 'sharing') {
          await press(toy, tables.en.play);
          await restarted(toy, (await pageState(toy.page)).starts - 1);
          await press(toy, tables.en.share);
          await shownLink(toy);
        }
        const got = await look();
        const what = `${screen.width} x ${screen.height}, ${state}`;
        assert.equal(got.sideways, 0, `${what}: the page scrolls sideways`);
        assert.deepEqual(got.small, [], `${what}: controls smaller than a finger`);
      }
    }
  }, undefined, phone360),

  // On a desktop, the keyboard's focus is in sight on every control it
  // reaches, once Esc has ended the toy (which takes the keys while it
  // runs, as the hint says).
  focus: () => withToy(async (toy, native) => {
    await running(toy, native);
    await endsWithEsc(toy);
    const seen = [];
    for (let i = 0; i < 12; i++) {
      await toy.page.keyboard.press('Tab');
      const ring = await toy.page.evaluate(() => {
        const e = document.activeElement, s = getComputedStyle(e.classList.contains('offscreen') ? e.closest('label') : e);
        return {what: e.id || e.getAttribute('href'), style: s.outlineStyle, width: parseFloat(s.outlineWidth)};
      });
      seen.push(ring.what);
      assert.ok(ring.style !== 'none' && ring.width >= 2, `the focus on ${ring.what} is not in sight: ${JSON.stringify(ring)}`);
    }
    assert.ok(seen.includes('share') && seen.includes('picture'), `the focus went only to ${seen}`);
  }),

  // Every maze that ships, tapped: the toy plays its frame, as its link
  // draws it, on the rules' path for it; and, the page kept for offline
  // use and the server gone, a maze still opens and plays.
  mazes: async () => {
    const server = await startServer(build), chromium = await startBrowser();
    const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-mazes-'));
    const ownBytes = encode(decode(new Uint8Array(fs.readFileSync(path.join(env('BALLTOY_DATA_DIR'), 'ramka.bmp')))));
    const plays = async (toy, {name, link}) => {
      const {starts} = await pageState(toy.page);
      await toy.page.click(`#maze-list a[data-maze="${name}"]`);
      await restarted(toy, starts);
      assert.equal(await toy.page.evaluate(() => location.hash), link, `${name}: its link is not the address`);
      const bytes = await saved(toy, scratch);
      assert.ok(bytes.equals(await mazeFrame(link, ownBytes)), `${name}: not the frame its link draws`);
      const native = new NativeFrames(env('BALLTOY_NATIVE_FRAMES'), picturesFolder(scratch,
        (dir) => fs.writeFileSync(path.join(dir, 'ramka.bmp'), bytes)));
      try {
        const aim = [400, 100];
        await pointTo(toy, ...aim);
        await shows(toy, await native.aim([aim]), `${name}: the ball aimed`);
        await click(toy.page);
        await fliesAlong(toy, native, aim);
      } finally {
        native.stop();
      }
      await press(toy, "The toy's own frame");
    };
    try {
      const toy = await openToy(chromium.browser, server.url);
      const mazes = await tiles(toy);
      assert.equal(mazes.length, 8, `${mazes.length} mazes`);
      for (const maze of mazes) await plays(toy, maze);
      assert.deepEqual(toy.errors, []);
      await firstVisit(chromium.browser, server);  // kept for offline use
      server.stop();
      const offline = await openToy(chromium.browser, server.url);
      await plays(offline, (await tiles(offline))[0]);
      assert.deepEqual(offline.errors, []);
    } finally {
      await chromium.stop();
      server.stop();
      fs.rmSync(scratch, {recursive: true, force: true});
    }
  },

  // A frame whose link is longer than any QR code holds (a picture of many
  // colours): the page says so and shows the link alone.
  'QR capacity': () => withToy(async (toy, native, server, scratch) => {
    await running(toy, native);
    const noisy = path.join(scratch, 'noisy.png');
    execFileSync('convert', ['-size', '100x100', 'xc:', '+noise', 'Random', noisy]);
    const {starts} = await pageState(toy.page);
    await (await toy.page.$('#picture')).uploadFile(noisy);
    await restarted(toy, starts);
    await press(toy, tables.en.share);
    const shared = await shownLink(toy);
    assert.ok(shared.length > 2953, `the link is only ${shared.length} characters: a QR code holds it`);
    const qr = await until('the QR code or the word why there is none', () => toy.page.evaluate(() => {
      const [code, note] = [document.getElementById('qr').checkVisibility(), document.getElementById('qr-note').textContent];
      return code || note ? {code, note} : undefined;
    }));
    assert.deepEqual(qr, {code: false, note: tables.en.qrTooLong});
  }),
};

describe('look', {concurrency: 3}, () => {
  for (const [name, run] of Object.entries(cases)) test(name, {timeout: 900000}, run);
});
after(stopAll);
