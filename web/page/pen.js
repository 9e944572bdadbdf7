// The pen that draws walls on a frame picture, by itself: the same integer
// steps whether a hand draws (drawing.js) or a link's strokes are drawn
// again (link.js), so that every pixel comes out the same. The pen is
// round and pure black, and leaves every pixel either as it was or exactly
// black: a smoothed, grey edge would be open space to the rules, and a
// ball would pass through it. The eraser puts back what the picture had
// under it.

export const penWidths = [3, 6, 12];  // thin, medium, thick, in toy pixels
export const black = new Uint32Array(Uint8ClampedArray.of(0, 0, 0, 255).buffer)[0];

// The pixels a pen of this width covers around its centre: `width` across.
function disc(width) {
  const r = width / 2, c = width % 2 ? 0 : 0.5, offsets = [];
  for (let dy = -Math.ceil(r); dy <= Math.ceil(r); dy++) {
    for (let dx = -Math.ceil(r); dx <= Math.ceil(r); dx++) {
      if ((dx + c) ** 2 + (dy + c) ** 2 <= r * r) offsets.push([dx, dy]);
    }
  }
  return offsets;
}
const discs = penWidths.map(disc);

// How far a pen's pixels reach from its centre, along either axis.
export const reach = (pen) => Math.max(...discs[pen].map(([dx, dy]) => Math.max(Math.abs(dx), Math.abs(dy))));

// The pixels along a segment of a stroke, as whole steps between its ends.
export const stepsOf = ([x0, y0], [x1, y1]) => Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0), 1);

// The pen's centres along a segment, from `from` to `to` (toy pixels), as
// `at(x, y)` is told of them.
function centres(from, to, at) {
  const [x0, y0] = from, [x1, y1] = to, steps = stepsOf(from, to);
  for (let s = 0; s <= steps; s++) at(Math.round(x0 + ((x1 - x0) * s) / steps), Math.round(y0 + ((y1 - y0) * s) / steps));
}

// Draws the segment from `from` to `to` of a stroke with pen `pen` (an
// index of penWidths) on `sheet`: {width, height, pixels, under}, the last
// two 32-bit words a pixel, `under` what the eraser puts back.
// `changed(i, word)` hears of each pixel changed, with its word before.
export function segment(sheet, {pen, erasing}, from, to, changed) {
  const {width, height, pixels, under} = sheet;
  centres(from, to, (x, y) => {
    for (const [dx, dy] of discs[pen]) {
      const px = x + dx, py = y + dy;
      if (px < 0 || py < 0 || px >= width || py >= height) continue;
      const i = py * width + px, want = erasing ? under[i] : black;
      if (pixels[i] === want) continue;
      changed(i, pixels[i]);
      pixels[i] = want;
    }
  });
}

// A whole stroke, {pen, erasing, points}, as the hand drew it: its first
// point alone, then each segment.
export function drawStroke(sheet, stroke, changed = () => {}) {
  const {points} = stroke;
  segment(sheet, stroke, points[0], points[0], changed);
  for (let i = 1; i < points.length; i++) segment(sheet, stroke, points[i - 1], points[i], changed);
}

// The picture `original` ({width, height, data}) with `strokes` drawn on
// it, in order, as they were drawn; the eraser puts back the original.
export function redrawn(original, strokes) {
  const {width, height} = original, data = new Uint8ClampedArray(original.data);
  const sheet = {width, height, pixels: new Uint32Array(data.buffer),
                 under: new Uint32Array(new Uint8ClampedArray(original.data).buffer)};
  for (const stroke of strokes) drawStroke(sheet, stroke);
  return {width, height, data};
}

// A stroke's points with those left out that change nothing: the pen's
// centres along the rest, and so every pixel it draws, are the same. A
// point stays where the straight way to a later one would miss a centre
// of the stroke or add one.
export function fewestPoints(points) {
  const key = (x, y) => x * 65536 + y;
  const kept = [points[0]];
  let passed = new Set([key(...points[0])]);  // the centres since the last point kept
  for (let i = 1; i < points.length; i++) {
    const along = new Set(passed);
    centres(points[i - 1], points[i], (x, y) => along.add(key(x, y)));
    const straight = new Set();
    centres(kept.at(-1), points[i], (x, y) => straight.add(key(x, y)));
    if (straight.size === along.size && [...straight].every((c) => along.has(c))) {
      passed = along;
    } else {
      kept.push(points[i - 1]);
      passed = new Set();
      centres(points[i - 1], points[i], (x, y) => passed.add(key(x, y)));
    }
  }
  if (points.length > 1) kept.push(points.at(-1));
  return kept;
}
