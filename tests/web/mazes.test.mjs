// The mazes that ship with the page (web/page/mazes.json), in node: what
// tools/make_mazes.mjs makes of the page's own tools today, every one named
// in every language the page speaks.
//   node mazes.test.mjs
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {test} from 'node:test';

const top = new URL('../../', import.meta.url).pathname;
const shipped = path.join(top, 'web/page/mazes.json');

test('the mazes are what their generator makes', {timeout: 300000}, () => {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-mazes-'));
  try {
    const made = path.join(scratch, 'mazes.json');
    execFileSync(process.execPath, [path.join(top, 'tools/make_mazes.mjs'), made], {stdio: 'ignore'});
    assert.equal(fs.readFileSync(made, 'utf8'), fs.readFileSync(shipped, 'utf8'),
                 'web/page/mazes.json is not what tools/make_mazes.mjs makes: make it again');
  } finally {
    fs.rmSync(scratch, {recursive: true, force: true});
  }
});

test('every maze is named in every language', () => {
  const words = path.join(top, 'web/page/words');
  for (const table of fs.readdirSync(words)) {
    const said = JSON.parse(fs.readFileSync(path.join(words, table), 'utf8'));
    for (const {name} of JSON.parse(fs.readFileSync(shipped, 'utf8'))) assert.ok(said[`maze.${name}`], `${table}: no words for ${name}`);
  }
});
