// Makes the mazes to try that ship with the page, with the page's own
// tools, and writes them as their links into web/page/mazes.json (or OUT):
//   node tools/make_mazes.mjs [OUT]
// Each is a frame a person could make there: walls drawn with the pens over
// a white sheet and over the toy's own frame, a phone's photo of a maze on
// paper made clean by "Dark lines are walls" (its photo from
// tests/web/paper_photo.mjs, decoded by ImageMagick at the size the page
// decodes it), and a picture of one colour and black. Each link is the one
// "Share link" makes of it (web/page/link.js), so that the page draws each
// again from its link alone; all keep the ball's starting place open. The
// same every time: a web test holds the file to what this makes.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {decode, encode} from '../web/page/bmp.js';
import {frameLink} from '../web/page/link.js';
import {redrawn} from '../web/page/pen.js';
import {linesAsWalls} from '../web/page/photo.js';
import {photograph} from '../tests/web/paper_photo.mjs';

const top = path.join(path.dirname(new URL(import.meta.url).pathname), '..');
const out = process.argv[2] ?? path.join(top, 'web/page/mazes.json');
globalThis.location = new URL('https://balltoy.example.org/');  // the links' own part is the same anywhere

const side = 480;
const pens = {thin: 0, medium: 1, thick: 2};  // web/page/pen.js's widths, by name
const stroke = (pen, ...points) => ({pen: pens[pen], erasing: false, points});
const border = stroke('thick', [6, 6], [473, 6], [473, 473], [6, 473], [6, 6]);

// A picture of one colour, black where `wall(x, y)`.
function picture(colour, wall = () => false, width = side, height = side) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) data.set(wall(x, y) ? [0, 0, 0, 255] : [...colour, 255], (y * width + x) * 4);
  }
  return {width, height, data};
}
const white = picture([255, 255, 255]);
const own = (() => {
  const bytes = encode(decode(new Uint8Array(fs.readFileSync(path.join(top, 'data/ramka.bmp')))));
  return {bytes, picture: decode(bytes)};
})();

// A photo of the scene cleaned as the page cleans one: decoded at half its
// size, as the page's decoder gives a 12-megapixel photo.
function cleaned(scene) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'balltoy-mazes-')), file = path.join(scratch, 'maze.jpg');
  try {
    photograph(scene, file);
    const [w, h] = execFileSync('convert', [file, '-auto-orient', '-format', '%w %h', 'info:']).toString().split(' ').map(Number);
    const rgba = execFileSync('convert', [file, '-auto-orient', '-resize', `${w / 2}x${h / 2}!`, '-depth', '8', 'rgba:-'],
                              {maxBuffer: 1 << 28});
    return linesAsWalls({width: w / 2, height: h / 2, data: new Uint8ClampedArray(rgba)}, side, {photo: true});
  } finally {
    fs.rmSync(scratch, {recursive: true, force: true});
  }
}

// Each maze: its name (its words are "maze." and the name), what it is
// drawn on ({own} or {picture}) and its strokes.
const mazes = [
  {name: 'zigzag', base: {picture: white}, strokes: [
    border, stroke('medium', [60, 120], [180, 220], [300, 120], [420, 220]),
    stroke('medium', [60, 360], [180, 260], [300, 360], [420, 260])]},
  {name: 'spiral', base: {picture: white}, strokes: [
    border, stroke('medium', [40, 440], [440, 440], [440, 40], [80, 40], [80, 400], [400, 400], [400, 80], [120, 80],
                   [120, 360], [360, 360], [360, 120], [200, 120], [200, 320], [320, 320], [320, 200], [240, 200])]},
  {name: 'pinball', base: {own}, strokes: [
    stroke('thick', [110, 280], [200, 320]), stroke('thick', [280, 320], [370, 280]), stroke('medium', [240, 110], [240, 200]),
    stroke('thin', [300, 90], [380, 130]), stroke('thin', [90, 380], [150, 420])]},
  {name: 'rooms', base: {own}, strokes: [
    stroke('medium', [240, 40], [240, 200]), stroke('medium', [240, 270], [240, 440]),
    stroke('medium', [40, 240], [170, 240]), stroke('medium', [310, 240], [440, 240])]},
  {name: 'paper', base: {picture: cleaned('wooden table, in perspective')}, strokes: []},
  {name: 'squared', base: {picture: cleaned('close, squared paper')}, strokes: []},
  {name: 'dots', base: {picture: picture([193, 229, 241], (x, y) => {
    const [cx, cy] = [40 + Math.round((x - 40) / 80) * 80, 40 + Math.round((y - 40) / 80) * 80];
    return x < 8 || y < 8 || x >= side - 8 || y >= side - 8 || (cy !== 120 && Math.hypot(x - cx, y - cy) < 15);
  })}, strokes: []},
  {name: 'bars', base: {picture: picture([200, 160, 70], (x, y) => {
    const band = Math.floor(y / 60), gap = band % 2 ? [60, 140] : [340, 420];
    return x < 8 || y < 8 || x >= side - 8 || y >= side - 8 || (y % 60 >= 24 && y % 60 < 36 && y > 200 && (x < gap[0] || x >= gap[1]));
  })}, strokes: []},
];

const links = [];
for (const {name, base, strokes} of mazes) {
  const start = base.own?.picture ?? base.picture, shown = strokes.length ? redrawn(start, strokes) : start;
  const [x, y] = [140, 160], i = (y * shown.width + x) * 4;  // the ball's starting place (src/ball.h)
  if (!shown.data[i] && !shown.data[i + 1] && !shown.data[i + 2]) throw new Error(`the maze ${name} walls the ball in at its start`);
  const link = await frameLink({plain: {picture: shown, bytes: encode(shown)}, base, own, strokes, thrown: null});
  links.push({name, link: new URL(link).hash});
}
fs.writeFileSync(out, JSON.stringify(links, null, 1) + '\n');
for (const {name, link} of links) console.log(`${name}: ${link.length} characters`);
