// A link's preview in messengers, with no browser: the page's meta tags as
// web/page-meta.cmake writes them for the web build, given an address and
// without, and the built page's, its picture's size read by ImageMagick.
//   node preview.test.mjs    (BALLTOY_WEB_BUILD names the web build's folder,
//                             BALLTOY_PAGE_META the script, CMAKE cmake)
import assert from 'node:assert/strict';
import {execFileSync, spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {after, describe, test} from 'node:test';

const build = process.env.BALLTOY_WEB_BUILD;
const picture = path.join(build, 'preview.png');
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-meta-'));
after(() => fs.rmSync(scratch, {recursive: true, force: true}));

// The meta tags of some HTML, by their name or property, their values
// unescaped; none may come twice.
function metaTags(html) {
  const entities = {amp: '&', quot: '"', lt: '<', gt: '>'};
  const tags = new Map();
  for (const [, , key, value] of html.matchAll(/<meta (name|property)="([^"]*)" content="([^"]*)">/g)) {
    assert.ok(!tags.has(key), `${key} twice`);
    tags.set(key, value.replace(/&(amp|quot|lt|gt);/g, (_, e) => entities[e]));
  }
  return tags;
}

// The picture's width and height as ImageMagick reads them.
const sizeOf = (file) => execFileSync('identify', ['-format', '%w %h', file], {encoding: 'utf8'}).split(' ');

// The script run with these -D values, which make the tags as the web build
// makes them from its own.
function pageMeta(values) {
  const out = path.join(scratch, 'tags.html');
  fs.rmSync(out, {force: true});
  const defines = Object.entries({OUT: out, ...values}).map(([k, v]) => `-D${k}=${v}`);
  const run = spawnSync(process.env.CMAKE, [...defines, '-P', process.env.BALLTOY_PAGE_META], {encoding: 'utf8'});
  return {status: run.status, errors: run.stderr, tags: run.status === 0 ? metaTags(fs.readFileSync(out, 'utf8')) : null};
}

// A picture of another size than the toy's, so that its size is read, not assumed.
const fixture = path.join(scratch, 'preview.png');
execFileSync('convert', ['-size', '301x157', 'xc:#c8a046', `png:${fixture}`]);

// Words that must come through an attribute's quotes whole, an entity's
// name among them.
const words = {TITLE: 'Ball "toy" &amp; <friends>', DESCRIPTION: 'Aim it & let it go: "<b>"', IMAGE_ALT: 'A ball & its "walls"'};
const addressTags = ['og:url', 'og:image', 'og:image:width', 'og:image:height', 'og:image:alt', 'twitter:image'];

describe('the tags web/page-meta.cmake writes', () => {
  for (const address of ['https://example.org/balltoy/', 'http://example.org/', 'https://example.org/a/b/', '']) {
    test(address ? `given the address ${address}` : 'given no address', () => {
      const {status, errors, tags} = pageMeta({...words, ADDRESS: address, IMAGE: fixture});
      assert.equal(status, 0, errors);
      const [width, height] = sizeOf(fixture);
      const want = new Map([
        ['description', words.DESCRIPTION], ['og:type', 'website'], ['og:title', words.TITLE],
        ['og:description', words.DESCRIPTION], ['twitter:card', 'summary_large_image'],
        ['twitter:title', words.TITLE], ['twitter:description', words.DESCRIPTION]]);
      if (address) {
        for (const [key, value] of [['og:url', address], ['og:image', `${address}preview.png`], ['og:image:width', width],
                                    ['og:image:height', height], ['og:image:alt', words.IMAGE_ALT],
                                    ['twitter:image', `${address}preview.png`]])
          want.set(key, value);
      }
      assert.deepEqual(tags, want);
    });
  }

  // A relative address is no use to a messenger, one without its closing /
  // puts the picture beside the folder, and what follows a ? or # is the
  // page's own.
  for (const address of ['https://example.org/balltoy', '/balltoy/', 'example.org/balltoy/', 'ftp://example.org/',
                         'https:///balltoy/', 'https://example.org/balltoy/#frame=AQ', 'https://example.org/?x=1/',
                         'https://example.org/ball toy/']) {
    test(`refuses the address ${address}`, () => {
      const {status, errors} = pageMeta({...words, ADDRESS: address, IMAGE: fixture});
      assert.notEqual(status, 0);
      assert.match(errors, /the page's address must be its folder's/);
      assert.ok(errors.includes(address), errors);
    });
  }

  test('refuses a preview that is no PNG', () => {
    const {status, errors} = pageMeta({...words, ADDRESS: 'https://example.org/', IMAGE: path.join(build, 'index.html')});
    assert.notEqual(status, 0);
    assert.match(errors, /the preview is no PNG/);
  });
});

describe('the built page', () => {
  const html = fs.readFileSync(path.join(build, 'index.html'), 'utf8');
  const head = html.slice(html.indexOf('<head>'), html.indexOf('</head>'));
  const tags = metaTags(head);

  test('has its title and description in its preview tags', () => {
    assert.doesNotMatch(html, /@[A-Z_]+@/, 'a placeholder left in the page');
    assert.equal(tags.get('og:title'), head.match(/<title[^>]*>(.*)<\/title>/)[1]);
    assert.ok(tags.get('description'), 'no description');
    for (const key of ['og:description', 'twitter:description']) assert.equal(tags.get(key), tags.get('description'), key);
    assert.equal(tags.get('og:type'), 'website');
    assert.equal(tags.get('twitter:card'), 'summary_large_image');
  });

  test('has its preview picture, 1200 x 630, and its address tags only with an address', () => {
    assert.deepEqual(sizeOf(picture), ['1200', '630']);
    if (!tags.has('og:url')) {
      for (const key of addressTags) assert.ok(!tags.has(key), `${key} with no address`);
      return;
    }
    assert.equal(tags.get('og:image'), `${tags.get('og:url')}preview.png`);
    assert.equal(tags.get('twitter:image'), tags.get('og:image'));
    assert.deepEqual([tags.get('og:image:width'), tags.get('og:image:height')], ['1200', '630']);
  });

  test('keeps the preview picture out of what is kept for offline use', () => {
    const worker = fs.readFileSync(path.join(build, 'sw.js'), 'utf8');
    assert.match(worker, /"balltoy\.wasm"/, 'the worker lists no files');
    assert.doesNotMatch(worker, /preview\.png/);
  });
});
