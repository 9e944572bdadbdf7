// The sheet of paper in a photo, found as a document scanner finds it: its
// four edges, straight lines where the brightness steps up from the table
// to the paper, and the corners where they meet. The drawn lines are taken
// out first (a closing: every dark line thinner than a few hundredths of
// the photo fills in with the paper around it), so that a maze's walls
// never split the sheet or pass for one of its edges. An edge must step up
// along most of its length between its corners; a side with no edge is the
// photo's own, and only where the paper runs on past it. Anything less
// certain is no sheet at all, and the whole photo is kept.
import {closed} from './closing.js';

// The photo is looked at in cells, this many along its larger side.
const cellsAlong = 300;
// Dark lines up to twice this share of the larger side are taken out.
const lineShare = 0.012;
// An edge lies at most this far from its side of the photo (degrees). It
// steps up toward the paper by at least this share, to at least this share
// of the bright paper's paper-likeness, along this share of its length
// between its corners at least. A side that is the photo's own is paper
// along this share of it, no darker than this share of the paper further in.
const maxTurn = 35, stepShare = 0.08, paperShare = 0.25, edgeAlong = 0.6, paperAlong = 0.7, evenShare = 0.8;
// The bright paper's paper-likeness is that of the brightest twentieth.
const brightShare = 0.95;
// The sheet covers at least this share of the photo, its corners are no
// further than this from a right angle (degrees), nor further out of the
// photo than this share of it.
const leastArea = 0.15, mostSkew = 40, mostOutside = 0.5;
// The lines looked at for each edge, at least this far apart (degrees,
// and cells across).
const candidates = 4, apart = {degrees: 6, cells: 4};
// Where the paper meets the table, the photo blurs the two over a pixel or
// two: the cut is this far inside the edge, in the photo's pixels.
const insetShare = 0.0015, leastInset = 2;

const radians = (degrees) => (degrees * Math.PI) / 180;

// A pixel's luma, 0.299 R + 0.587 G + 0.114 B, as a whole number.
export const luma = (r, g, b) => (77 * r + 150 * g + 29 * b + 128) >> 8;

// A pixel's paper-likeness: bright and without colour (a wooden table may
// be bright, but it is brown).
function paperLike(d, j) {
  const r = d[j], g = d[j + 1], b = d[j + 2];
  return Math.max(0, luma(r, g, b) - Math.max(r, g, b) + Math.min(r, g, b));
}

// The picture's paper-likeness in cells of `cell` pixels: the mean of every
// other pixel of every other row of each, counted from its own corner.
function cellMeans({width, data}, cell, cw, ch) {
  const means = new Float32Array(cw * ch), step = cell > 1 ? 2 : 1, per = Math.ceil(cell / step) ** 2;
  for (let cy = 0; cy < ch; cy++) {
    for (let y = cy * cell; y < (cy + 1) * cell; y += step) {
      for (let cx = 0; cx < cw; cx++) {
        let sum = 0;
        for (let x = cx * cell, j = (y * width + x) * 4; x < (cx + 1) * cell; x += step, j += 4 * step) sum += paperLike(data, j);
        means[cy * cw + cx] += sum / per;
      }
    }
  }
  return means;
}

// A line: the points p with n . p = d, n a unit normal toward the paper.
function lineThrough([px, py], [nx, ny]) {
  const l = Math.hypot(nx, ny);
  return {n: [nx / l, ny / l], d: (nx * px + ny * py) / l};
}
function meet(a, b) {
  const det = a.n[0] * b.n[1] - a.n[1] * b.n[0];
  return Math.abs(det) < 1e-9 ? null : [(a.d * b.n[1] - b.d * a.n[1]) / det, (a.n[0] * b.d - b.n[0] * a.d) / det];
}

// The four sides, in the order of the lines that meet at the corners: which
// way the paper lies from each, and whether it runs down the photo.
const sides = [{inward: [1, 0], down: true}, {inward: [0, 1], down: false},
               {inward: [-1, 0], down: true}, {inward: [0, -1], down: false}];  // left, top, right, bottom

// The cells' value at any point: that of the cell it falls in (the cell
// (x, y) stands at (x + 0.5, y + 0.5)), or the nearest cell's.
function sampler(values, w, h) {
  return (x, y) => {
    const cx = Math.min(w - 1, Math.max(0, Math.floor(x))), cy = Math.min(h - 1, Math.max(0, Math.floor(y)));
    return values[cy * w + cx];
  };
}

// Sobel's gradient of the cells (cw x ch): [across, down].
function gradient(c, cw, ch) {
  const gx = new Float32Array(c.length), gy = new Float32Array(c.length);
  for (let y = 1; y < ch - 1; y++) {
    for (let x = 1, i = y * cw + 1; x < cw - 1; x++, i++) {
      const [a, b, d, e, f, g, h, k] = [c[i - cw - 1], c[i - cw], c[i - cw + 1], c[i - 1], c[i + 1], c[i + cw - 1], c[i + cw],
                                        c[i + cw + 1]];
      gx[i] = d + 2 * f + k - a - 2 * e - g;
      gy[i] = g + 2 * h + k - a - 2 * b - d;
    }
  }
  return [gx, gy];
}

// The strongest lines of steps up toward the paper for `side`: a Hough
// transform of the steps whose gradient points that way, each where it is
// steepest across the side.
function edgeLines(c, [gx, gy], cw, ch, side, least) {
  const [ix, iy] = side.inward, length = side.down ? ch : cw, across = side.down ? cw : ch;
  const angles = 2 * maxTurn + 1, middle = length / 2;
  const spread = Math.ceil(middle * Math.tan(radians(maxTurn))), offsets = across + 2 * spread;
  const slopes = Float64Array.from({length: angles}, (_, a) => Math.tan(radians(a - maxTurn)));
  const votes = new Float32Array(angles * offsets), cosine = Math.cos(radians(maxTurn)), next = iy * cw + ix;
  const step = (i) => c[i + next] - c[i - next];  // across the side, toward the paper
  for (let y = 2; y < ch - 2; y++) {
    for (let x = 2, i = y * cw + 2; x < cw - 2; x++, i++) {
      const g = gx[i] * ix + gy[i] * iy;
      if (g < least || g < cosine * Math.hypot(gx[i], gy[i])) continue;
      const here = step(i);
      if (here < step(i - next) || here <= step(i + next)) continue;
      const [u, v] = side.down ? [y + 0.5, x + 0.5] : [x + 0.5, y + 0.5];  // along the side, across it
      for (let a = 0; a < angles; a++) {
        const o = Math.round(v - slopes[a] * (u - middle)) + spread;
        if (o >= 0 && o < offsets) votes[a * offsets + o] += g;
      }
    }
  }
  const found = [];
  for (let k = 0; k < candidates; k++) {
    let best = 0, where = -1;
    for (let i = 0; i < votes.length; i++) {
      if (votes[i] > best) {
        best = votes[i];
        where = i;
      }
    }
    if (where < 0) break;
    const a = Math.floor(where / offsets), o = where % offsets;
    for (let a2 = Math.max(0, a - apart.degrees); a2 <= Math.min(angles - 1, a + apart.degrees); a2++) {
      for (let o2 = Math.max(0, o - apart.cells); o2 <= Math.min(offsets - 1, o + apart.cells); o2++) votes[a2 * offsets + o2] = 0;
    }
    // across = v0 + slope (along - middle)
    const slope = slopes[a], v0 = o - spread;
    const point = side.down ? [v0, middle] : [middle, v0], normal = side.down ? [1, -slope] : [-slope, 1];
    found.push(lineThrough(point, normal[0] * ix + normal[1] * iy > 0 ? normal : normal.map((q) => -q)));
  }
  return found;
}

// Where along a side of `length` cells `test` holds of the point
// `pointAt` gives for each: count(a, b) tells how many of those between a
// and b it holds of ({count, of}).
function profile(length, pointAt, test) {
  const sums = new Float64Array(length + 1);
  for (let u = 0; u < length; u++) sums[u + 1] = sums[u] + (test(pointAt(u + 0.5)) ? 1 : 0);
  return (a, b) => {
    const from = Math.max(0, Math.min(length, Math.round(a))), to = Math.max(0, Math.min(length, Math.round(b)));
    return {count: sums[Math.max(from, to)] - sums[Math.min(from, to)], of: Math.abs(to - from)};
  };
}

// The point of `line` at `u` along its side (down: its y; else its x).
const pointOn = (line, down, u) => (down ? [(line.d - line.n[1] * u) / line.n[0], u] : [u, (line.d - line.n[0] * u) / line.n[1]]);

// The options for each side: its candidate edges, and the photo's own side.
function options(paper, cw, ch, bright, strip) {
  const least = 4 * stepShare * paperShare * bright, gap = 2, at = sampler(paper, cw, ch), slopes = gradient(paper, cw, ch);
  return sides.map((side) => {
    const length = side.down ? ch : cw, across = side.down ? cw : ch, [ix, iy] = side.inward;
    const edges = edgeLines(paper, slopes, cw, ch, side, least).map((line) => ({
      line, edge: true,
      along: profile(length, (u) => pointOn(line, side.down, u), ([x, y]) => {
        const inner = at(x + line.n[0] * gap, y + line.n[1] * gap), outer = at(x - line.n[0] * gap, y - line.n[1] * gap);
        return inner >= paperShare * bright && inner - outer >= stepShare * inner;
      }),
    }));
    // The photo's own side: paper along it, as bright as further in.
    const own = lineThrough(ix + iy > 0 ? [0, 0] : [cw, ch], side.inward), deeper = Math.round(0.08 * across);
    const border = {line: own, edge: false, along: profile(length, (u) => pointOn(own, side.down, u), ([x, y]) => {
      const near = at(x + ix * strip, y + iy * strip), far = at(x + ix * deeper, y + iy * deeper);
      return near >= paperShare * bright && near >= evenShare * far;
    })};
    return [...edges, border];
  });
}

const cross = (o, a, b) => (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);

// The corners of the sheet the four lines (left, top, right, bottom) make,
// top left first and clockwise, or null if they make none that a sheet
// photographed could be.
function cornersOf(lines, w, h) {
  const corners = [meet(lines[0], lines[1]), meet(lines[1], lines[2]), meet(lines[2], lines[3]), meet(lines[3], lines[0])];
  if (corners.some((c) => !c || c[0] < -mostOutside * w || c[0] > (1 + mostOutside) * w ||
                          c[1] < -mostOutside * h || c[1] > (1 + mostOutside) * h)) return null;
  let area = 0;
  for (let i = 0; i < 4; i++) {
    const [p, c, n] = [corners[(i + 3) % 4], corners[i], corners[(i + 1) % 4]];
    if (cross(c, n, p) <= 0) return null;  // not convex, or turned the other way
    const angle = Math.acos(Math.max(-1, Math.min(1, ((n[0] - c[0]) * (p[0] - c[0]) + (n[1] - c[1]) * (p[1] - c[1])) /
                                                      (Math.hypot(n[0] - c[0], n[1] - c[1]) * Math.hypot(p[0] - c[0], p[1] - c[1])))));
    if (Math.abs(angle - Math.PI / 2) > radians(mostSkew)) return null;
    area += c[0] * n[1] - n[0] * c[1];
  }
  return area / 2 >= leastArea * w * h ? corners : null;
}

// The best sheet the options make: every edge stepping up along most of it,
// every side of the photo's own paper along it. Edges count twice what the
// photo's own sides do, so that a light table is not taken for paper.
function bestSheet(choices, cw, ch) {
  let best = null;
  const pick = (chosen) => {
    if (chosen.length < 4) {
      for (const option of choices[chosen.length]) pick([...chosen, option]);
      return;
    }
    if (!chosen.some((o) => o.edge)) return;
    const corners = cornersOf(chosen.map((o) => o.line), cw, ch);
    if (!corners) return;
    let score = 0;
    for (let i = 0; i < 4; i++) {
      const [a, b] = [corners[(i + 3) % 4], corners[i]], along = sides[i].down ? 1 : 0;
      const {count, of} = chosen[i].along(a[along], b[along]);
      if (of < 0.2 * (sides[i].down ? ch : cw) || count < (chosen[i].edge ? edgeAlong : paperAlong) * of) return;
      score += chosen[i].edge ? 2 * count : count;
    }
    if (!best || score > best.score) best = {score, chosen, corners};
  };
  pick([]);
  return best;
}

// The edge `line` (in the picture's pixels) placed exactly, from the
// picture itself: at points along it between the corners a and b, within
// `reach` of it, the outermost place where the paper-likeness steps up by
// `nearlyMost` of the most it does there (a pen line just inside the sheet
// steps up too); a line through them, fitted again without those far off.
// The coarse line if too few agree.
const nearlyMost = 0.6;
function refined({width, height, data}, line, a, b, reach) {
  const at = (x, y) => {
    const px = Math.min(width - 1, Math.max(0, Math.round(x))), py = Math.min(height - 1, Math.max(0, Math.round(y)));
    return paperLike(data, (py * width + px) * 4);
  };
  const [nx, ny] = line.n, [tx, ty] = [-ny, nx];
  const smooth = (x, y) => {  // along the edge, over five pixels
    let s = 0;
    for (let k = -2; k <= 2; k++) s += at(x + k * tx, y + k * ty);
    return s / 5;
  };
  const points = [], samples = 48, gap = 2;
  for (let i = 0; i < samples; i++) {
    const f = 0.05 + (0.9 * i) / (samples - 1), px = a[0] + f * (b[0] - a[0]), py = a[1] + f * (b[1] - a[1]);
    if (px < 0 || py < 0 || px >= width || py >= height) continue;
    const steps = [];
    for (let t = -reach; t <= reach; t++) {
      const x = px + t * nx, y = py + t * ny;
      steps.push(smooth(x + gap * nx, y + gap * ny) - smooth(x - gap * nx, y - gap * ny));
    }
    const most = Math.max(...steps);
    if (most <= 0) continue;
    const t = steps.findIndex((s) => s >= nearlyMost * most) - reach;
    points.push([px + t * nx, py + t * ny]);
  }
  let kept = points;
  for (let round = 0; round < 3 && kept.length >= samples / 2; round++) {
    const fit = fitted(kept, line);
    const off = kept.map(([x, y]) => Math.abs(fit.n[0] * x + fit.n[1] * y - fit.d));
    const limit = 2 * [...off].sort((p, q) => p - q)[Math.floor(off.length / 2)] + 1;
    const next = kept.filter((_, i) => off[i] <= limit);
    if (next.length === kept.length) return fit;
    kept = next;
  }
  return kept.length >= samples / 2 ? fitted(kept, line) : line;
}

// The line nearest the points (least squares across it), its normal on the
// side of `like`'s.
function fitted(points, like) {
  const n = points.length, mx = points.reduce((s, p) => s + p[0], 0) / n, my = points.reduce((s, p) => s + p[1], 0) / n;
  let sxx = 0, sxy = 0, syy = 0;
  for (const [x, y] of points) {
    sxx += (x - mx) ** 2;
    sxy += (x - mx) * (y - my);
    syy += (y - my) ** 2;
  }
  const angle = Math.atan2(2 * sxy, sxx - syy) / 2, normal = [-Math.sin(angle), Math.cos(angle)];
  return lineThrough([mx, my], normal[0] * like.n[0] + normal[1] * like.n[1] > 0 ? normal : normal.map((q) => -q));
}

const distance = ([x0, y0], [x1, y1]) => Math.hypot(x1 - x0, y1 - y0);
const crossed = ([a, b, c], [d, e, f]) => [b * f - c * e, c * d - a * f, a * e - b * d];
const dot = (u, v) => u[0] * v[0] + u[1] * v[1] + u[2] * v[2];

// The proportions (across over down) of the rectangle that `corners` (top
// left first, clockwise) show in perspective, as a phone's camera sees it
// (square pixels, the photo's middle on its axis: width x height): the
// focal length and the proportions both from the corners, as Zhang and He
// scan a whiteboard. Where the corners cannot tell (a sheet photographed
// square on, its opposite sides parallel), or tell something no camera
// sees, null.
function proportions(corners, width, height) {
  const [m1, m2, m4, m3] = corners.map(([x, y]) => [x - width / 2, y - height / 2, 1]);
  const m14 = crossed(m1, m4), k2 = dot(m14, m3) / dot(crossed(m2, m4), m3), k3 = dot(m14, m2) / dot(crossed(m3, m4), m2);
  const n2 = m2.map((v, i) => k2 * v - m1[i]), n3 = m3.map((v, i) => k3 * v - m1[i]);
  const focal2 = -(n2[0] * n3[0] + n2[1] * n3[1]) / (n2[2] * n3[2]);
  const seen = Math.sqrt((n2[0] ** 2 + n2[1] ** 2 + focal2 * n2[2] ** 2) / (n3[0] ** 2 + n3[1] ** 2 + focal2 * n3[2] ** 2));
  // A square-on view leaves the focal length to noise; a phone's lens is
  // between a tenth and ten times the photo's size.
  const size = Math.hypot(width, height);
  return focal2 > (size / 10) ** 2 && focal2 < (10 * size) ** 2 && Number.isFinite(seen) ? seen : null;
}

// The sheet in the picture {width, height, data} (RGBA): its corners in the
// picture's pixels, top left first and clockwise, a little inside its
// edges, and the sides of the rectangle it is (in the picture's pixels,
// its proportions the sheet's own): {corners, across, down}. Null where no
// edge of a sheet shows, or none is certain.
export function sheetIn(picture) {
  const {width, height} = picture, cell = Math.max(1, Math.ceil(Math.max(width, height) / cellsAlong));
  const cw = Math.floor(width / cell), ch = Math.floor(height / cell);
  if (cw < 16 || ch < 16) return null;
  const means = cellMeans(picture, cell, cw, ch);
  const r = Math.ceil(lineShare * Math.max(cw, ch)), paper = closed(means, cw, ch, r);
  const histogram = new Float64Array(256);
  for (const v of paper) histogram[Math.min(255, Math.floor(v))]++;
  let bright = 0;
  for (let below = 0; bright < 255 && (below += histogram[bright]) < brightShare * paper.length;) bright++;
  const best = bestSheet(options(paper, cw, ch, bright, r + 2), cw, ch);
  if (!best) return null;
  const inset = Math.max(leastInset, insetShare * Math.max(width, height));
  const lines = best.chosen.map(({line, edge}, i) => {
    const [ix, iy] = sides[i].inward;
    if (!edge) return lineThrough(ix + iy > 0 ? [0, 0] : [width, height], sides[i].inward);  // the picture's own side
    const inPicture = {n: line.n, d: line.d * cell};
    const [a, b] = [best.corners[(i + 3) % 4], best.corners[i]].map(([x, y]) => [x * cell, y * cell]);
    const exact = refined(picture, inPicture, a, b, Math.ceil(1.5 * cell));
    return {n: exact.n, d: exact.d + inset};
  });
  const corners = cornersOf(lines, width, height);
  if (!corners) return null;
  // The sides' lengths; and the sheet's own proportions where all of it
  // shows (else those of the part the photo shows).
  const across = (distance(corners[0], corners[1]) + distance(corners[3], corners[2])) / 2;
  const down = (distance(corners[0], corners[3]) + distance(corners[1], corners[2])) / 2;
  const ratio = best.chosen.every((o) => o.edge) && proportions(corners, width, height), area = across * down;
  return ratio ? {corners, across: Math.sqrt(area * ratio), down: Math.sqrt(area / ratio)} : {corners, across, down};
}
