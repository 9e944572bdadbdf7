// A phone's photo of a maze drawn with felt pens on a sheet of paper, as
// the page's tests and its benchmark give it: 4000 x 3000, JPEG of quality
// 85 (ImageMagick writes it), under a desk lamp that falls off away from
// its corner, a hand's shadow over the paper's far corner, a wooden table
// around the paper, and wobbly lines of three pens: a felt pen, a fine
// liner thinner than two toy pixels once fitted, and a marker. Made the
// same each time. The truth about it: where the paper is, and each line's
// middle and width, in the photo's pixels.
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

export const width = 4000, height = 3000;
export const paper = {x0: 380, y0: 310, x1: 3620, y1: 2690};
const pens = {felt: 20, liner: 8, marker: 30};
const ink = [30, 34, 62], paperColour = [238, 235, 226], wood = [158, 110, 68];

// The maze on a grid of 6 x 4 cells inside the paper's margin: each wall
// from one grid point to another, and its pen.
const grid = {x0: 560, y0: 480, cell: [480, 500]};
const walls = [
  [[0, 0], [5, 0], 'felt'], [[6, 0], [6, 4], 'felt'], [[1, 4], [6, 4], 'felt'], [[0, 0], [0, 4], 'felt'],
  [[1, 0], [1, 2], 'felt'], [[1, 3], [3, 3], 'liner'], [[2, 1], [4, 1], 'felt'], [[2, 1], [2, 2], 'felt'],
  [[3, 2], [5, 2], 'marker'], [[4, 3], [4, 4], 'felt'], [[5, 1], [5, 3], 'felt'], [[3, 1], [3, 2], 'liner'],
];

// A seeded generator of uniform numbers in [0, 1) (mulberry32).
function random(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// A wall's middle as a hand draws it: along the straight line, wandering a
// few pixels to either side, sampled every few pixels.
function wobbly([gx0, gy0], [gx1, gy1], next) {
  const at = ([gx, gy]) => [grid.x0 + gx * grid.cell[0], grid.y0 + gy * grid.cell[1]];
  const [a, b] = [at([gx0, gy0]), at([gx1, gy1])];
  const length = Math.hypot(b[0] - a[0], b[1] - a[1]), nx = -(b[1] - a[1]) / length, ny = (b[0] - a[0]) / length;
  const phase = next() * 2 * Math.PI, wave = 380 + next() * 260, amplitude = 5 + next() * 4;
  const points = [];
  for (let s = 0; s <= length; s += 6) {
    const off = amplitude * Math.sin(phase + (2 * Math.PI * s) / wave) + 2 * Math.sin(phase * 3 + s / 57);
    const t = s / length;
    points.push([a[0] + t * (b[0] - a[0]) + off * nx, a[1] + t * (b[1] - a[1]) + off * ny]);
  }
  return points;
}

export const lines = (() => {
  const next = random(31);
  return walls.map(([from, to, pen]) => ({points: wobbly(from, to, next), width: pens[pen]}));
})();

// How much ink covers each pixel, 0 to 1.
function inkCover() {
  const cover = new Float32Array(width * height);
  for (const {points, width: w} of lines) {
    const r = w / 2 + 1;
    for (let k = 1; k < points.length; k++) {
      const [[ax, ay], [bx, by]] = [points[k - 1], points[k]];
      const dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
      for (let y = Math.floor(Math.min(ay, by) - r); y <= Math.ceil(Math.max(ay, by) + r); y++) {
        for (let x = Math.floor(Math.min(ax, bx) - r); x <= Math.ceil(Math.max(ax, bx) + r); x++) {
          const t = Math.max(0, Math.min(1, ((x + 0.5 - ax) * dx + (y + 0.5 - ay) * dy) / l2));
          const d = Math.hypot(x + 0.5 - (ax + t * dx), y + 0.5 - (ay + t * dy));
          const c = Math.max(0, Math.min(1, w / 2 + 0.5 - d)), i = y * width + x;
          if (c > cover[i]) cover[i] = c;
        }
      }
    }
  }
  return cover;
}

// The light: the lamp over the top left corner, falling off to about two
// thirds at the far corner; and the hand's shadow, a soft ellipse from
// beyond the bottom right, over the paper's corner and the table.
function light(x, y) {
  const lamp = 1 - 0.33 * Math.min(1, Math.hypot(x - 500, y + 300) / 4600) ** 1.3;
  const ex = x - 3750, ey = y - 2850, c = Math.cos(0.5), s = Math.sin(0.5);
  const e = Math.hypot((ex * c + ey * s) / 950, (-ex * s + ey * c) / 520);
  const edge = Math.max(0, Math.min(1, (1.08 - e) / 0.16));  // 0 outside, 1 inside
  return lamp * (1 - 0.5 * edge * edge * (3 - 2 * edge));
}

// Writes the photo to `file` (a .jpg).
export function photograph(file) {
  const next = random(7), cover = inkCover(), rgb = Buffer.alloc(width * height * 3);
  for (let y = 0, i = 0; y < height; y++) {
    for (let x = 0; x < width; x++, i++) {
      const onPaper = x >= paper.x0 && x < paper.x1 && y >= paper.y0 && y < paper.y1;
      const grain = 0.82 + 0.18 * Math.sin(0.031 * y + 2.2 * Math.sin(0.0016 * x) + 0.4 * Math.sin(0.013 * x));
      const l = light(x, y), c = onPaper ? cover[i] : 0;
      for (let k = 0; k < 3; k++) {
        const base = onPaper ? paperColour[k] : wood[k] * grain;
        const noise = (next() + next() - 1) * 10;  // the sensor's, about 4 of 255
        rgb[i * 3 + k] = Math.max(0, Math.min(255, Math.round((base * (1 - c) + ink[k] * c) * l + noise)));
      }
    }
  }
  const raw = `${file}.rgb`;
  fs.writeFileSync(raw, rgb);
  execFileSync('convert', ['-size', `${width}x${height}`, '-depth', '8', `rgb:${raw}`, '-quality', '85', file]);
  fs.rmSync(raw);
  return file;
}

// The distance in the photo's pixels from (x, y) to the nearest line's
// middle, less that line's half width: 0 or below on the ink.
export function fromInk(x, y) {
  let best = Infinity;
  for (const {points, width: w} of lines) {
    for (let k = 1; k < points.length; k++) {
      const [[ax, ay], [bx, by]] = [points[k - 1], points[k]];
      const dx = bx - ax, dy = by - ay;
      const t = Math.max(0, Math.min(1, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)));
      best = Math.min(best, Math.hypot(x - (ax + t * dx), y - (ay + t * dy)) - w / 2);
    }
  }
  return best;
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  const out = process.argv[2] ?? path.join(process.cwd(), 'paper.jpg');
  photograph(out);
  console.log(out);
}
