// "Dark lines are walls": a photo of lines drawn on paper made into a
// frame picture of two colours, as a scanner's black-and-white mode makes
// a page. The paper is found and the frame cut to it, when the photo shows
// its edges; each pixel is judged against the paper's own brightness
// around it, so that a lamp's fall-off or a hand's shadow stays paper and a
// line inside the shadow is still a line; at the photo's resolution,
// before the picture is fitted into the window, where the lines are then
// made at least two toy pixels wide, and specks are dropped.

// A pixel is dark below this share of the mean brightness in a square
// around it of this share of the paper's larger side; and wherever it is
// below this share of the bright paper's (its 95th percentile), as in a
// large filled area, whose own mean is dark.
const darkShare = 0.75, windowShare = 1 / 24, blackShare = 0.25, brightPercentile = 0.95;
// In the window: a toy pixel is a wall when this share of what it stands
// for is dark; lines at least this wide, in toy pixels; specks of fewer
// pixels dropped.
const wallShare = 1 / 3, thinnest = 2, speck = 12;
// The paper is looked for in a photo, in cells of about this share of its
// larger side; it must cover this share of the photo and of its own box.
const cellShare = 1 / 800, sheetShare = 0.2, sheetFill = 0.75;

const white = [255, 255, 255, 255], black = [0, 0, 0, 255];

// Luma of 255 (0.299 R + 0.587 G + 0.114 B), and how much a pixel looks
// like paper: bright and without colour (a wooden table is bright enough,
// but brown).
function measures({width, height, data}) {
  const luma = new Uint8Array(width * height), paperness = new Uint8Array(width * height);
  for (let i = 0, j = 0; i < luma.length; i++, j += 4) {
    const r = data[j], g = data[j + 1], b = data[j + 2];
    luma[i] = (77 * r + 150 * g + 29 * b + 128) >> 8;
    paperness[i] = Math.max(0, luma[i] - (Math.max(r, g, b) - Math.min(r, g, b)));
  }
  return {luma, paperness};
}

// The level that best parts a histogram in two (Otsu's).
function otsu(histogram) {
  let total = 0, sum = 0;
  histogram.forEach((n, v) => { total += n; sum += n * v; });
  let best = 0, level = 0, below = 0, belowSum = 0;
  for (let v = 0; v < histogram.length; v++) {
    below += histogram[v];
    belowSum += v * histogram[v];
    if (!below || below === total) continue;
    const m0 = belowSum / below, m1 = (sum - belowSum) / (total - below);
    const between = below * (total - below) * (m0 - m1) ** 2;
    if (between > best) [best, level] = [between, v];
  }
  return level;
}

// The largest region of `mask` (4-connected), as {count, x0, y0, x1, y1}.
function largestRegion(mask, width, height) {
  const seen = new Uint8Array(mask.length), queue = new Int32Array(mask.length);
  let largest = {count: 0};
  for (let start = 0; start < mask.length; start++) {
    if (!mask[start] || seen[start]) continue;
    let head = 0, tail = 0, x0 = width, y0 = height, x1 = -1, y1 = -1;
    queue[tail++] = start;
    seen[start] = 1;
    while (head < tail) {
      const i = queue[head++], x = i % width, y = (i - x) / width;
      x0 = Math.min(x0, x);
      x1 = Math.max(x1, x);
      y0 = Math.min(y0, y);
      y1 = Math.max(y1, y);
      for (const j of [x > 0 ? i - 1 : -1, x < width - 1 ? i + 1 : -1, i - width, i + width]) {
        if (j >= 0 && j < mask.length && mask[j] && !seen[j]) {
          seen[j] = 1;
          queue[tail++] = j;
        }
      }
    }
    if (tail > largest.count) largest = {count: tail, x0, y0, x1, y1};
  }
  return largest;
}

// The paper, where the photo shows its edges: the part of the picture to
// keep, {x0, y0, x1, y1} (x1, y1 past its last pixel); null if no paper is
// seen. The paper is the
// largest region brighter and greyer than Otsu's level parts it from the
// rest, in cells of the picture; a side it reaches is the picture's own.
// Cut a cell inside its edge, where paper and table blur into each other.
function paperOf(paperness, width, height) {
  const cell = Math.max(1, Math.round(Math.max(width, height) * cellShare));
  const cw = Math.floor(width / cell), ch = Math.floor(height / cell);
  if (cw < 8 || ch < 8) return null;
  const means = new Uint8Array(cw * ch), histogram = new Float64Array(256);
  for (let cy = 0; cy < ch; cy++) {
    for (let cx = 0; cx < cw; cx++) {
      let sum = 0;
      for (let y = cy * cell; y < (cy + 1) * cell; y++) for (let x = cx * cell, i = y * width + x; x < (cx + 1) * cell; x++, i++) sum += paperness[i];
      means[cy * cw + cx] = Math.round(sum / (cell * cell));
      histogram[means[cy * cw + cx]]++;
    }
  }
  const level = otsu(histogram);
  const paper = largestRegion(means.map((m) => (m > level ? 1 : 0)), cw, ch);
  const box = (paper.x1 - paper.x0 + 1) * (paper.y1 - paper.y0 + 1);
  // No sheet of paper, much of the photo and most of its own box (lines
  // and a shadow taken out of it).
  if (paper.count < sheetShare * cw * ch || paper.count < sheetFill * box) return null;
  return {x0: paper.x0 > 0 ? (paper.x0 + 1) * cell : 0, y0: paper.y0 > 0 ? (paper.y0 + 1) * cell : 0,
          x1: paper.x1 < cw - 1 ? paper.x1 * cell : width, y1: paper.y1 < ch - 1 ? paper.y1 * cell : height};
}

// Sums of `values` (width x height) over every rectangle from the top left:
// (width + 1) x (height + 1).
function integral(values, width, height) {
  const sums = new Uint32Array((width + 1) * (height + 1));
  for (let y = 0; y < height; y++) {
    let row = 0;
    for (let x = 0, i = y * width, s = (y + 1) * (width + 1) + 1; x < width; x++, i++, s++) {
      row += values[i];
      sums[s] = sums[s - width - 1] + row;
    }
  }
  return sums;
}

// The sum over x0 <= x < x1, y0 <= y < y1.
const boxSum = (sums, width, x0, y0, x1, y1) =>
  sums[y1 * (width + 1) + x1] - sums[y0 * (width + 1) + x1] - sums[y1 * (width + 1) + x0] + sums[y0 * (width + 1) + x0];

// The cut picture's dark pixels (1), each against the mean around it.
function darkPixels(luma, width, height) {
  const sums = integral(luma, width, height), dark = new Uint8Array(width * height);
  const half = Math.max(1, Math.round((Math.max(width, height) * windowShare) / 2));
  const histogram = new Float64Array(256);
  for (const v of luma) histogram[v]++;
  let bright = 255;
  for (let v = 0, below = 0; v < 256; v++) if ((below += histogram[v]) >= brightPercentile * luma.length) { bright = v; break; }
  for (let y = 0, i = 0; y < height; y++) {
    const y0 = Math.max(0, y - half), y1 = Math.min(height, y + half + 1);
    for (let x = 0; x < width; x++, i++) {
      const x0 = Math.max(0, x - half), x1 = Math.min(width, x + half + 1);
      const area = (x1 - x0) * (y1 - y0), l = luma[i];
      dark[i] = l * area < darkShare * boxSum(sums, width, x0, y0, x1, y1) || l < blackShare * bright ? 1 : 0;
    }
  }
  return dark;
}

// `dark` with its lines thinner than `least` pixels grown wider, to about
// `least`, and the rest as it is. A pixel's line is as thin as the shorter
// of its dark runs along its row and its column; the thin lines grow by
// half of what their median lacks, every way.
function thickened(dark, width, height, least) {
  const across = new Float64Array(width * height).fill(Infinity);
  const runs = (start, step, count) => {
    for (let k = 0, n = 0; k <= count; k++) {
      if (k < count && dark[start + k * step]) { n++; continue; }
      for (let m = k - n; m < k; m++) across[start + m * step] = Math.min(across[start + m * step], n);
      n = 0;
    }
  };
  for (let y = 0; y < height; y++) runs(y * width, 1, width);
  for (let x = 0; x < width; x++) runs(x, width, height);
  const thin = new Uint8Array(width * height), counts = new Float64Array(Math.ceil(least));
  let total = 0;
  for (let i = 0; i < thin.length; i++) {
    if (dark[i] && across[i] < least) {
      thin[i] = 1;
      counts[across[i]]++;
      total++;
    }
  }
  if (!total) return dark;
  let median = 0;
  for (let seen = 0; (seen += counts[median]) * 2 < total;) median++;
  const r = Math.max(1, Math.ceil((least - median) / 2));
  const sums = integral(thin, width, height), out = new Uint8Array(dark);
  for (let y = 0, i = 0; y < height; y++) {
    const y0 = Math.max(0, y - r), y1 = Math.min(height, y + r + 1);
    for (let x = 0; x < width; x++, i++) {
      if (!out[i] && boxSum(sums, width, Math.max(0, x - r), y0, Math.min(width, x + r + 1), y1)) out[i] = 1;
    }
  }
  return out;
}

// Walls of fewer than `speck` pixels, 8-connected, made open.
function withoutSpecks(walls, width, height) {
  const seen = new Uint8Array(walls.length), region = new Int32Array(walls.length);
  for (let start = 0; start < walls.length; start++) {
    if (!walls[start] || seen[start]) continue;
    let head = 0, tail = 0;
    region[tail++] = start;
    seen[start] = 1;
    while (head < tail) {
      const i = region[head++], x = i % width, y = (i - x) / width;
      for (let dy = -1; dy <= 1; dy++) {
        for (let dx = -1; dx <= 1; dx++) {
          const nx = x + dx, ny = y + dy, j = ny * width + nx;
          if (nx < 0 || ny < 0 || nx >= width || ny >= height || !walls[j] || seen[j]) continue;
          seen[j] = 1;
          region[tail++] = j;
        }
      }
    }
    if (tail < speck) for (let k = 0; k < tail; k++) walls[region[k]] = 0;
  }
  return walls;
}

// The picture {width, height, data} (RGBA) as walls on white, fitted into
// side x side: {width, height, data}. In a photo (`photo`), cut to the
// paper; any other picture is what it shows, a dark frame around it too.
export function linesAsWalls(picture, side, {photo}) {
  const {luma: fullLuma, paperness} = measures(picture);
  const {x0, y0, x1, y1} = (photo && paperOf(paperness, picture.width, picture.height)) ||
                           {x0: 0, y0: 0, x1: picture.width, y1: picture.height};
  const width = x1 - x0, height = y1 - y0, luma = new Uint8Array(width * height);
  for (let y = 0; y < height; y++) luma.set(fullLuma.subarray((y0 + y) * picture.width + x0, (y0 + y) * picture.width + x1), y * width);

  const scale = Math.max(1, width / side, height / side);  // the picture's pixels a toy pixel across
  const dark = thickened(darkPixels(luma, width, height), width, height, thinnest * scale);

  const w = Math.max(1, Math.round(width / scale)), h = Math.max(1, Math.round(height / scale));
  const sums = integral(dark, width, height), walls = new Uint8Array(w * h);
  for (let y = 0, i = 0; y < h; y++) {
    const sy0 = Math.floor((y * height) / h), sy1 = Math.floor(((y + 1) * height) / h);
    for (let x = 0; x < w; x++, i++) {
      const sx0 = Math.floor((x * width) / w), sx1 = Math.floor(((x + 1) * width) / w);
      walls[i] = boxSum(sums, width, sx0, sy0, sx1, sy1) >= wallShare * (sx1 - sx0) * (sy1 - sy0) ? 1 : 0;
    }
  }
  withoutSpecks(walls, w, h);
  const data = new Uint8ClampedArray(w * h * 4);
  walls.forEach((wall, i) => data.set(wall ? black : white, i * 4));
  return {width: w, height: h, data};
}
