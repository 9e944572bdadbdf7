// Phone photos of a maze drawn on a sheet of paper, as the page's tests and
// its benchmark give them: 12 megapixels, JPEG of quality 85 (ImageMagick
// writes it), each a scene of this table: the paper (plain, squared or
// lined), the pens, the table around it, the camera (straight, turned, in
// perspective, so close that the sheet fills the photo, held upright and
// stored turned with an EXIF orientation), a desk lamp's fall-off, a hand's
// shadow. Made the same each time. The truth about each: the sheet's size
// and the pen lines on it (their middles and widths) in millimetres, and
// what of the sheet the frame should show: all of it, or, where it fills
// the photo, the part the photo shows.
//   node paper_photo.mjs [SCENE [FILE]]
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';

const a4 = [297, 210];  // a sheet lying sideways, in mm
const landscape = [4000, 3000], portrait = [3000, 4000];

// Pens: width in mm, ink colour, and how much of the line a grainy one
// leaves bare.
const pens = {
  felt: {width: 1.4, ink: [30, 34, 62]},
  liner: {width: 0.35, ink: [24, 24, 30]},
  marker: {width: 2.8, ink: [20, 22, 28]},
  pencil: {width: 0.6, ink: [105, 105, 112], grain: 0.45},
  faint: {width: 0.5, ink: [168, 168, 172], grain: 0.2},
  printed: {width: 0.3, ink: [60, 60, 64]},
};
const paperColour = [238, 235, 226];
const rulings = {
  plain: [],
  // squared paper: a faint blue grid of 5 mm
  squared: [{every: 5, axis: 'both', width: 0.15, colour: [160, 192, 230]}],
  // lined paper: blue rules 8 mm apart and a red margin
  lined: [{every: 8, axis: 'y', width: 0.2, colour: [150, 182, 222]},
          {at: 30, axis: 'x', width: 0.3, colour: [232, 140, 146]}],
};
const tables = {
  wood: {colour: [158, 110, 68], grain: true},
  dark: {colour: [52, 48, 46]},
  light: {colour: [204, 200, 192]},
};

// The sheet in the photo, as a phone's wide lens sees it: its corners (top
// left, top right, bottom right, bottom left, in the photo's pixels) for a
// sheet of `sheet` mm lying at the distance where its middle is `scale`
// pixels a mm, moved in its plane to show at `at` (shares of the photo),
// turned by `turn` degrees in its plane and tilted `tilt` degrees, its far
// (top) edge away from the camera.
function placed(photo, sheet, {scale, at = [0.5, 0.5], turn = 0, tilt = 0}) {
  const focal = 0.8 * Math.hypot(...photo), distance = focal / scale, [cx, cy] = photo.map((p) => p / 2);
  const [r, t] = [turn, tilt].map((d) => (d * Math.PI) / 180);
  const [mx, my] = [(at[0] - 0.5) * photo[0] / scale, (at[1] - 0.5) * photo[1] / scale];
  return [[-1, -1], [1, -1], [1, 1], [-1, 1]].map(([sx, sy]) => {
    const [x, y] = [(sx * sheet[0]) / 2, (sy * sheet[1]) / 2];
    const [tx, ty] = [x * Math.cos(r) - y * Math.sin(r) + mx, x * Math.sin(r) + y * Math.cos(r) + my];
    const z = distance - ty * Math.sin(t);
    return [cx + (focal * tx) / z, cy + (focal * ty * Math.cos(t)) / z];
  });
}

const scene = (s) => ({sheet: a4, photo: landscape, ruling: 'plain', table: 'wood', pens: ['felt'], lamp: true,
                       shadow: false, light: 1, orientation: 1, maze: {cells: [7, 5], margin: 28, seed: 1}, ...s});
const seen = {scale: 10.9};  // the whole sheet in the photo, a margin of table around it
// Close enough that the sheet fills the photo, its maze's outer wall near the photo's edges.
const close = {scale: 14.8, view: 'photo', maze: {cells: [8, 5], margin: 18, seed: 4}};
export const scenes = {
  'close, the maze closed all round': scene({...close, place: {scale: close.scale}, pens: ['felt', 'liner'],
                                             maze: {...close.maze, closed: true}}),
  'close, squared paper': scene({...close, place: {scale: close.scale}, ruling: 'squared', pens: ['felt', 'pencil'],
                                 shadow: true}),
  'close, lined paper': scene({...close, place: {scale: close.scale, at: [0.49, 0.51]}, ruling: 'lined',
                               pens: ['liner', 'marker']}),
  'dark table, straight': scene({table: 'dark', place: seen, pens: ['felt', 'liner', 'marker'], shadow: true}),
  'dark table, at an angle': scene({table: 'dark', place: {scale: 10.2, turn: 4, tilt: 25}, pens: ['felt', 'pencil'],
                                    maze: {cells: [6, 4], margin: 30, seed: 2}}),
  'light table, straight': scene({table: 'light', place: {scale: 11.4, at: [0.5, 0.51]}, pens: ['felt', 'faint'],
                                  maze: {cells: [7, 5], margin: 26, seed: 3}}),
  'light table, at an angle': scene({table: 'light', place: {scale: 10.4, turn: -6, tilt: 20},
                                     pens: ['liner', 'felt', 'marker'], shadow: true}),
  'wooden table, in perspective': scene({place: {scale: 10.6, turn: 2, tilt: 32, at: [0.5, 0.53]},
                                         pens: ['felt', 'liner', 'marker'], shadow: true,
                                         maze: {cells: [6, 4], margin: 30, seed: 5}}),
  'upright, EXIF orientation 6': scene({photo: portrait, sheet: [210, 297], place: {scale: 12.1, turn: 1.5},
                                        orientation: 6, pens: ['felt', 'marker'], maze: {cells: [4, 6], margin: 24, seed: 6}}),
  'upright, EXIF orientation 8': scene({photo: portrait, sheet: [210, 297], place: {scale: 11.5, turn: -3, tilt: 15},
                                        orientation: 8, table: 'dark', pens: ['liner', 'pencil'], shadow: true,
                                        maze: {cells: [4, 6], margin: 24, seed: 7}}),
  // A printed puzzle's thin lines, in dim light.
  'printed, dim light': scene({place: {scale: 11.2, turn: -2, tilt: 12}, pens: ['printed'], light: 0.42,
                               maze: {cells: [9, 6], margin: 24, seed: 8}}),
};
// The benchmark's photo.
export const benchScene = 'wooden table, in perspective';

// A seeded generator of uniform numbers in [0, 1) (mulberry32).
function random(seed) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// The projective map taking the unit square's corners (0,0), (1,0), (1,1),
// (0,1) to `corners`, as its matrix's rows (a b c; d e f; g h 1).
// The generator's own, not the page's: photos made with the page's
// geometry would agree with any fault in it.
function squareMatrix([[x0, y0], [x1, y1], [x2, y2], [x3, y3]]) {
  const sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  const [dx1, dx2, dy1, dy2] = [x1 - x2, x3 - x2, y1 - y2, y3 - y2];
  const det = dx1 * dy2 - dx2 * dy1;
  const g = (sx * dy2 - dx2 * sy) / det, h = (dx1 * sy - sx * dy1) / det;
  return [x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h, 1];
}
const mapping = (m) => (x, y) => {
  const w = m[6] * x + m[7] * y + m[8];
  return [(m[0] * x + m[1] * y + m[2]) / w, (m[3] * x + m[4] * y + m[5]) / w];
};
const squareTo = (corners) => mapping(squareMatrix(corners));
// Its inverse, by the matrix's adjugate.
function squareFrom(corners) {
  const [a, b, c, d, e, f, g, h, i] = squareMatrix(corners);
  return mapping([e * i - f * h, c * h - b * i, b * f - c * e, f * g - d * i, a * i - c * g, c * d - a * f,
                  d * h - e * g, b * g - a * h, a * e - b * d]);
}

// A maze of cells [columns, rows] inside the sheet's margin (mm), made by
// a random depth-first walk: its walls joined into straight runs, from one
// grid point to another, in mm, each with its pen; the outer wall open at
// its entrance and its exit, or `closed` all round.
function maze(sheet, {cells: [cols, rows], margin, seed, closed: shut = false}, penNames) {
  const next = random(seed), open = new Set(), seenCells = new Set([0]), stack = [0];
  while (stack.length) {
    const cell = stack.at(-1), x = cell % cols, y = Math.floor(cell / cols);
    const ways = [[1, 0], [-1, 0], [0, 1], [0, -1]].map(([dx, dy]) => [x + dx, y + dy])
      .filter(([nx, ny]) => nx >= 0 && ny >= 0 && nx < cols && ny < rows && !seenCells.has(ny * cols + nx));
    if (!ways.length) { stack.pop(); continue; }
    const [nx, ny] = ways[Math.floor(next() * ways.length)], to = ny * cols + nx;
    open.add(`${Math.min(cell, to)} ${Math.max(cell, to)}`);
    seenCells.add(to);
    stack.push(to);
  }
  const closed = (a, b) => !open.has(`${Math.min(a, b)} ${Math.max(a, b)}`);
  // Unit walls along rows (horizontal, at grid line y) and columns.
  const across = (gx, gy) => (gy === 0 ? shut || gx !== 0 : gy === rows ? shut || gx !== cols - 1
                                                                        : closed((gy - 1) * cols + gx, gy * cols + gx));
  const down = (gx, gy) => gx === 0 || gx === cols || closed(gy * cols + gx - 1, gy * cols + gx);
  const runs = [];
  for (let gy = 0; gy <= rows; gy++) {
    for (let gx = 0; gx < cols; gx++) {
      if (!across(gx, gy)) continue;
      let end = gx;
      while (end + 1 < cols && across(end + 1, gy)) end++;
      runs.push([[gx, gy], [end + 1, gy]]);
      gx = end;
    }
  }
  for (let gx = 0; gx <= cols; gx++) {
    for (let gy = 0; gy < rows; gy++) {
      if (!down(gx, gy)) continue;
      let end = gy;
      while (end + 1 < rows && down(gx, end + 1)) end++;
      runs.push([[gx, gy], [gx, end + 1]]);
      gy = end;
    }
  }
  const cell = [(sheet[0] - 2 * margin) / cols, (sheet[1] - 2 * margin) / rows];
  const at = ([gx, gy]) => [margin + gx * cell[0], margin + gy * cell[1]];
  return runs.map(([a, b], i) => ({from: at(a), to: at(b), pen: penNames[i % penNames.length]}));
}

// A line's middle as a hand draws it: along the straight line, wandering a
// little to either side, sampled every half millimetre; a printed one is
// straight.
function drawn({from: a, to: b, pen}, next) {
  const length = Math.hypot(b[0] - a[0], b[1] - a[1]), nx = -(b[1] - a[1]) / length, ny = (b[0] - a[0]) / length;
  const phase = next() * 2 * Math.PI, wave = 35 + next() * 25, amplitude = pen === 'printed' ? 0 : 0.4 + next() * 0.4;
  const points = [];
  for (let s = 0; s <= length + 1e-9; s += Math.min(0.5, length)) {
    const off = amplitude * (Math.sin(phase + (2 * Math.PI * s) / wave) + 0.3 * Math.sin(phase * 3 + s / 5));
    const t = s / length;
    points.push([a[0] + t * (b[0] - a[0]) + off * nx, a[1] + t * (b[1] - a[1]) + off * ny]);
  }
  return {points, width: pens[pen].width, pen};
}

// What the scene `name` shows: {scene, corners, lines}: where the sheet's
// corners are in the upright photo, and its pen lines on the sheet.
export function truth(name) {
  const s = scenes[name], next = random(s.maze.seed * 7 + 1);
  return {scene: s, corners: placed(s.photo, s.sheet, s.place), lines: maze(s.sheet, s.maze, s.pens).map((w) => drawn(w, next))};
}

// How much ink covers each pixel of the upright photo (0 to 1), and of which pen.
function inkCover({scene: s, corners, lines}) {
  const [width, height] = s.photo, toPhoto = squareTo(corners);
  const cover = new Float32Array(width * height), which = new Uint8Array(width * height);
  const names = Object.keys(pens), grainOf = random(99);
  // pixels a mm, near a point of the sheet
  const scaleAt = (x, y) => {
    const [p, q, r] = [toPhoto(x / s.sheet[0], y / s.sheet[1]), toPhoto((x + 1) / s.sheet[0], y / s.sheet[1]),
                       toPhoto(x / s.sheet[0], (y + 1) / s.sheet[1])];
    return Math.sqrt(Math.abs((q[0] - p[0]) * (r[1] - p[1]) - (q[1] - p[1]) * (r[0] - p[0])));
  };
  for (const {points, width: mm, pen} of lines) {
    const photoPoints = points.map(([x, y]) => toPhoto(x / s.sheet[0], y / s.sheet[1]));
    const grain = pens[pen].grain ?? 0;
    for (let k = 1; k < photoPoints.length; k++) {
      const [[ax, ay], [bx, by]] = [photoPoints[k - 1], photoPoints[k]];
      const w = mm * scaleAt(...points[k]), r = w / 2 + 1;
      const dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy || 1;
      // a grainy pen skips a little here and there along the line
      const left = grain ? 1 - grain * grainOf() ** 2 : 1;
      for (let y = Math.max(0, Math.floor(Math.min(ay, by) - r)); y <= Math.min(height - 1, Math.ceil(Math.max(ay, by) + r)); y++) {
        for (let x = Math.max(0, Math.floor(Math.min(ax, bx) - r)); x <= Math.min(width - 1, Math.ceil(Math.max(ax, bx) + r)); x++) {
          const t = Math.max(0, Math.min(1, ((x + 0.5 - ax) * dx + (y + 0.5 - ay) * dy) / l2));
          const d = Math.hypot(x + 0.5 - (ax + t * dx), y + 0.5 - (ay + t * dy));
          const c = Math.max(0, Math.min(1, w / 2 + 0.5 - d)) * left, i = y * width + x;
          if (c > cover[i]) {
            cover[i] = c;
            which[i] = names.indexOf(pen);
          }
        }
      }
    }
  }
  return {cover, which, names};
}

// The light at (x, y): the lamp beyond the top left corner, falling off to
// about two thirds at the far corner; the hand's shadow, a soft ellipse from
// beyond the bottom right, over the sheet's corner and the table.
function lightAt(s, x, y) {
  const [width, height] = s.photo;
  let l = s.light;
  if (s.lamp) l *= 1 - 0.33 * Math.min(1, Math.hypot(x - 0.12 * width, y + 0.1 * height) / (1.15 * Math.max(width, height))) ** 1.3;
  if (s.shadow) {
    const ex = x - 0.94 * width, ey = y - 0.95 * height, c = Math.cos(0.5), sn = Math.sin(0.5), r = Math.max(width, height);
    const e = Math.hypot((ex * c + ey * sn) / (0.24 * r), (-ex * sn + ey * c) / (0.13 * r));
    const edge = Math.max(0, Math.min(1, (1.08 - e) / 0.16));  // 0 outside, 1 inside
    l *= 1 - 0.5 * edge * edge * (3 - 2 * edge);
  }
  return l;
}

// The stored pixel of the upright photo's (x, y) for an EXIF orientation:
// 6, turned a quarter to the left (a viewer turns it right); 8, the other way.
function storedAt(orientation, [width, height], x, y) {
  if (orientation === 6) return y + (width - 1 - x) * height;
  if (orientation === 8) return height - 1 - y + x * height;
  return y * width + x;
}

// An APP1 segment of EXIF with just the orientation, put after the JFIF one.
function withOrientation(jpeg, orientation) {
  if (orientation === 1) return jpeg;
  const tiff = Buffer.alloc(26);
  tiff.write('MM', 0, 'latin1');
  tiff.writeUInt16BE(42, 2);
  tiff.writeUInt32BE(8, 4);
  tiff.writeUInt16BE(1, 8);  // one entry: Orientation, a SHORT
  tiff.writeUInt16BE(0x0112, 10);
  tiff.writeUInt16BE(3, 12);
  tiff.writeUInt32BE(1, 14);
  tiff.writeUInt16BE(orientation, 18);
  const head = Buffer.alloc(10);
  head.writeUInt16BE(0xffe1, 0);
  head.writeUInt16BE(8 + tiff.length, 2);
  head.write('Exif\0\0', 4, 'latin1');
  const at = jpeg.readUInt16BE(2) === 0xffe0 ? 4 + jpeg.readUInt16BE(4) : 2;
  return Buffer.concat([jpeg.subarray(0, at), head, tiff, jpeg.subarray(at)]);
}

// Writes the photo of the scene `name` to `file` (a .jpg): its truth.
export function photograph(name, file) {
  const t = truth(name), s = t.scene, [width, height] = s.photo;
  const toSheet = squareFrom(t.corners), {cover, which, names} = inkCover(t);
  const next = random(s.maze.seed + 70), table = tables[s.table], rgb = Buffer.alloc(width * height * 3);
  const inks = names.map((n) => pens[n].ink), scale = s.place.scale;
  const [sw, sh] = s.sheet;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      const i = y * width + x;
      const [u, v] = toSheet(x + 0.5, y + 0.5), sx = u * sw, sy = v * sh;
      // how far inside the sheet, in the photo's pixels: its edge a pixel's blur
      const inside = Math.min(sx, sw - sx, sy, sh - sy) * scale;
      const onSheet = Math.max(0, Math.min(1, inside + 0.5));
      let colour = paperColour;
      for (const rule of rulings[s.ruling]) {
        const d = (at) => (rule.every ? Math.abs(at - Math.round(at / rule.every) * rule.every) : Math.abs(at - rule.at));
        const distance = Math.min(rule.axis !== 'y' ? d(sx) : Infinity, rule.axis !== 'x' ? d(sy) : Infinity) * scale;
        const c = Math.max(0, Math.min(1, (rule.width * scale) / 2 + 0.5 - distance));
        if (c > 0) colour = colour.map((p, k) => p * (1 - c) + rule.colour[k] * c);
      }
      // the sheet's own shadow on the table, just outside its edge
      const shade = onSheet < 1 ? 1 - 0.25 * Math.max(0, 1 + inside / (2 * scale)) : 1;
      const grain = table.grain ? 0.82 + 0.18 * Math.sin(0.031 * y + 2.2 * Math.sin(0.0016 * x) + 0.4 * Math.sin(0.013 * x))
                                : 0.96 + 0.04 * Math.sin(0.011 * x + 0.7 * Math.sin(0.004 * y));
      const l = lightAt(s, x, y), c = cover[i] * onSheet, ink = inks[which[i]];
      const to = storedAt(s.orientation, s.photo, x, y) * 3;
      for (let k = 0; k < 3; k++) {
        const surface = onSheet * colour[k] + (1 - onSheet) * table.colour[k] * grain * shade;
        const noise = (next() + next() - 1) * 10;  // the sensor's, about 4 of 255
        rgb[to + k] = Math.max(0, Math.min(255, Math.round((surface * (1 - c) + ink[k] * c) * l + noise)));
      }
    }
  }
  const stored = s.orientation === 1 ? s.photo : [height, width], raw = `${file}.rgb`;
  fs.writeFileSync(raw, rgb);
  execFileSync('convert', ['-size', stored.join('x'), '-depth', '8', `rgb:${raw}`, '-quality', '85', file]);
  fs.rmSync(raw);
  fs.writeFileSync(file, withOrientation(fs.readFileSync(file), s.orientation));
  return t;
}

// Where a point of the sheet (mm) should be in a frame of `width` x
// `height`: the whole sheet straightened, one scale a side; or where the
// sheet fills the photo, the photo as it is.
export function framePoint(t, width, height) {
  const s = t.scene;
  if (s.view !== 'photo') return ([x, y]) => [(x / s.sheet[0]) * width, (y / s.sheet[1]) * height];
  const toPhoto = squareTo(t.corners);
  return ([x, y]) => {
    const [px, py] = toPhoto(x / s.sheet[0], y / s.sheet[1]);
    return [(px / s.photo[0]) * width, (py / s.photo[1]) * height];
  };
}

// The frame made of the photo of `t`, {width, height, wall(x, y)}, judged
// by where the pen went: its walls further than `near` toy pixels from
// every pen line ({far, walls}: how many of each), and the places along
// the lines (a point every toy pixel or so, away from their ends) with no
// wall across them at least two pixels wide within `near` of the line:
// [{line, at}].
export function judged(t, frame, near = 3) {
  const {width, height, wall} = frame, toFrame = framePoint(t, width, height);
  const perMm = Math.hypot(...toFrame([1, 1]).map((v, k) => v - toFrame([0, 0])[k])) / Math.SQRT2;
  const close = new Uint8Array(width * height);
  for (const {points, width: mm} of t.lines) {
    const r = (mm * perMm) / 2 + near;
    for (const p of points) {
      const [cx, cy] = toFrame(p);
      for (let y = Math.max(0, Math.floor(cy - r)); y <= Math.min(height - 1, Math.ceil(cy + r)); y++) {
        for (let x = Math.max(0, Math.floor(cx - r)); x <= Math.min(width - 1, Math.ceil(cx + r)); x++) {
          if (Math.hypot(x + 0.5 - cx, y + 0.5 - cy) <= r) close[y * width + x] = 1;
        }
      }
    }
  }
  let far = 0, walls = 0;
  for (let y = 0; y < height; y++) {
    for (let x = 0; x < width; x++) {
      if (!wall(x, y)) continue;
      walls++;
      if (!close[y * width + x]) far++;
    }
  }
  const gaps = [];
  for (const [n, {points}] of t.lines.entries()) {
    const [a, b] = [toFrame(points[0]), toFrame(points.at(-1))];
    const across = Math.abs(b[0] - a[0]) > Math.abs(b[1] - a[1]) ? [0, 1] : [1, 0];
    const every = Math.max(1, Math.round(1 / (perMm * 0.5)));  // points are half a millimetre apart
    for (let k = 4 * every; k < points.length - 4 * every; k += every) {
      const [fx, fy] = toFrame(points[k]), x = Math.floor(fx), y = Math.floor(fy);
      if (x < 0 || y < 0 || x >= width || y >= height) continue;
      let widest = 0;
      for (let o = -near; o <= near; o++) {
        let run = 0;
        while (o + run <= near + 2 && wall(x + (o + run) * across[0], y + (o + run) * across[1])) run++;
        widest = Math.max(widest, run);
      }
      if (widest < 2) gaps.push({line: n, at: [x, y]});
    }
  }
  return {far, walls, gaps};
}

if (process.argv[1] === new URL(import.meta.url).pathname) {
  const name = process.argv[2] ?? benchScene;
  const out = process.argv[3] ?? path.join(process.cwd(), 'paper.jpg');
  photograph(name, out);
  console.log(out);
}
