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

// Luma of 255 (0.299 R + 0.587 G + 0.114 B) of the pixel at j (RGBA).
const lumaAt = (data, j) => (77 * data[j] + 150 * data[j + 1] + 29 * data[j + 2] + 128) >> 8;

// The luma of the part {x0, y0, x1, y1} of the picture.
function lumaOf({width, data}, {x0, y0, x1, y1}) {
  const luma = new Uint8Array((x1 - x0) * (y1 - y0));
  for (let y = y0, i = 0; y < y1; y++) for (let j = (y * width + x0) * 4, end = j + (x1 - x0) * 4; j < end; j += 4) luma[i++] = lumaAt(data, j);
  return luma;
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
// seen. The paper is the largest region of cells that look more like paper
// than Otsu's level parts from the rest: bright and without colour (a
// wooden table may be bright, but it is brown). A side it reaches is the
// picture's own; elsewhere the cut is a cell inside its edge, where paper
// and table blur into each other. A cell is judged by every other pixel of
// every other row in it.
function paperOf({width, height, data}) {
  const cell = Math.max(2, Math.round(Math.max(width, height) * cellShare));
  const cw = Math.floor(width / cell), ch = Math.floor(height / cell);
  if (cw < 8 || ch < 8) return null;
  const sums = new Float64Array(cw * ch), cellOf = Int32Array.from({length: cw * cell}, (_, x) => Math.floor(x / cell));
  for (let y = 0; y < ch * cell; y += 2) {
    for (let x = 0, j = y * width * 4, c = Math.floor(y / cell) * cw; x < cw * cell; x += 2, j += 8) {
      const r = data[j], g = data[j + 1], b = data[j + 2];
      sums[c + cellOf[x]] += Math.max(0, lumaAt(data, j) - Math.max(r, g, b) + Math.min(r, g, b));
    }
  }
  const sampled = Math.ceil(cell / 2) ** 2;
  const means = sums.map((s) => Math.round(s / sampled)), histogram = new Float64Array(256);
  for (const m of means) histogram[m]++;
  const level = otsu(histogram);
  const paper = largestRegion(means.map((m) => (m > level ? 1 : 0)), cw, ch);
  const box = (paper.x1 - paper.x0 + 1) * (paper.y1 - paper.y0 + 1);
  // No sheet of paper, much of the photo and most of its own box (lines
  // and a shadow taken out of it).
  if (paper.count < sheetShare * cw * ch || paper.count < sheetFill * box) return null;
  return {x0: paper.x0 > 0 ? (paper.x0 + 1) * cell : 0, y0: paper.y0 > 0 ? (paper.y0 + 1) * cell : 0,
          x1: paper.x1 < cw - 1 ? paper.x1 * cell : width, y1: paper.y1 < ch - 1 ? paper.y1 * cell : height};
}

// The cut picture's dark pixels (1), each against the mean around it: the
// mean of the blocks of `block` pixels around its own block.
const blockShift = 3, block = 1 << blockShift;
function darkPixels(luma, width, height) {
  const bw = Math.ceil(width / block), bh = Math.ceil(height / block), sums = new Float64Array((bw + 1) * (bh + 1));
  for (let y = 0, i = 0; y < height; y++) {
    const row = (Math.floor(y / block) + 1) * (bw + 1) + 1;
    for (let x = 0; x < width; x++, i++) sums[row + (x >> blockShift)] += luma[i];
  }
  for (let b = bw + 2; b < sums.length; b++) {  // each block's sum, then the sums from the top left
    if (b % (bw + 1)) sums[b] += sums[b - 1] + sums[b - bw - 1] - sums[b - bw - 2];
  }
  const histogram = new Float64Array(256);  // of every fourth pixel of every fourth row
  for (let y = 0; y < height; y += 4) for (let x = 0, i = y * width; x < width; x += 4, i += 4) histogram[luma[i]]++;
  const sampled = histogram.reduce((a, b) => a + b, 0);
  let bright = 255;
  for (let v = 0, below = 0; v < 256; v++) if ((below += histogram[v]) >= brightPercentile * sampled) { bright = v; break; }

  const half = Math.max(1, Math.round((Math.max(width, height) * windowShare) / 2 / block)), limits = new Float64Array(bw * bh);
  for (let by = 0; by < bh; by++) {
    const y0 = Math.max(0, by - half), y1 = Math.min(bh, by + half + 1), rows = Math.min(height, y1 * block) - y0 * block;
    for (let bx = 0; bx < bw; bx++) {
      const x0 = Math.max(0, bx - half), x1 = Math.min(bw, bx + half + 1), columns = Math.min(width, x1 * block) - x0 * block;
      const sum = sums[y1 * (bw + 1) + x1] - sums[y0 * (bw + 1) + x1] - sums[y1 * (bw + 1) + x0] + sums[y0 * (bw + 1) + x0];
      limits[by * bw + bx] = Math.max((darkShare * sum) / (rows * columns), blackShare * bright);
    }
  }
  const dark = new Uint8Array(width * height);
  for (let y = 0, i = 0; y < height; y++) {
    const row = Math.floor(y / block) * bw;
    for (let x = 0; x < width; x++, i++) dark[i] = luma[i] < limits[row + (x >> blockShift)] ? 1 : 0;
  }
  return dark;
}

// `mask` grown by `r` pixels every way (a square): along the rows, then
// along the columns, a row at a time.
function grown(mask, width, height, r) {
  const across = new Uint8Array(mask.length), out = new Uint8Array(mask.length);
  for (let y = 0; y < height; y++) {
    const row = y * width;
    for (let x = 0, last = -Infinity; x < width; x++) {
      if (mask[row + x]) last = x;
      if (x - last <= r) across[row + x] = 1;
    }
    for (let x = width - 1, next = Infinity; x >= 0; x--) {
      if (mask[row + x]) next = x;
      if (next - x <= r) across[row + x] = 1;
    }
  }
  const last = new Float64Array(width).fill(-Infinity);
  for (let y = 0; y < height; y++) {
    for (let x = 0, i = y * width; x < width; x++, i++) {
      if (across[i]) last[x] = y;
      if (y - last[x] <= r) out[i] = 1;
    }
  }
  last.fill(Infinity);
  for (let y = height - 1; y >= 0; y--) {
    for (let x = 0, i = y * width; x < width; x++, i++) {
      if (across[i]) last[x] = y;
      if (last[x] - y <= r) out[i] = 1;
    }
  }
  return out;
}

// `dark` with its lines thinner than `least` pixels grown wider, to about
// `least`, and the rest as it is. A pixel's line is as thin as the shorter
// of its dark runs along its row and its column; the thin lines grow by
// half of what their median lacks, every way.
function thickened(dark, width, height, least) {
  const across = new Uint16Array(width * height);  // each dark pixel's shorter run, once both are known
  for (let y = 0; y < height; y++) {
    for (let x = 0, i = y * width, n = 0; x <= width; x++, i++) {
      if (x < width && dark[i]) { n++; continue; }
      for (let k = i - n; k < i; k++) across[k] = Math.min(n, 0xffff);
      n = 0;
    }
  }
  const run = new Int32Array(width);  // the dark pixels down to each row, in each column
  for (let y = 0; y <= height; y++) {
    for (let x = 0, i = y * width + x; x < width; x++, i++) {
      if (y < height && dark[i]) { run[x]++; continue; }
      for (let k = i - run[x] * width; k < i; k += width) across[k] = Math.min(across[k], run[x]);
      run[x] = 0;
    }
  }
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
  const wider = grown(thin, width, height, Math.max(1, Math.ceil((least - median) / 2)));
  for (let i = 0; i < wider.length; i++) wider[i] |= dark[i];
  return wider;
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

// The boxes of `from` pixels that each of `to` stands for, along one side:
// each pixel's box.
const boxes = (from, to) => Int32Array.from({length: from}, (_, p) => Math.floor(((p + 1) * to - 1) / from));

// The picture {width, height, data} (RGBA) as walls on white, fitted into
// side x side: {width, height, data}. In a photo (`photo`), cut to the
// paper; any other picture is what it shows, a dark frame around it too.
export function linesAsWalls(picture, side, {photo}) {
  const cut = (photo && paperOf(picture)) || {x0: 0, y0: 0, x1: picture.width, y1: picture.height};
  const width = cut.x1 - cut.x0, height = cut.y1 - cut.y0, luma = lumaOf(picture, cut);

  const scale = Math.max(1, width / side, height / side);  // the picture's pixels a toy pixel across
  const dark = thickened(darkPixels(luma, width, height), width, height, thinnest * scale);

  const w = Math.max(1, Math.round(width / scale)), h = Math.max(1, Math.round(height / scale));
  const column = boxes(width, w), row = boxes(height, h), count = new Float64Array(w * h);
  for (let y = 0, i = 0; y < height; y++) for (let x = 0, to = row[y] * w; x < width; x++, i++) count[to + column[x]] += dark[i];
  const across = new Float64Array(w), down = new Float64Array(h);  // each box's sides
  column.forEach((x) => across[x]++);
  row.forEach((y) => down[y]++);
  const walls = withoutSpecks(count.map((n, i) => (n >= wallShare * across[i % w] * down[Math.floor(i / w)] ? 1 : 0)), w, h);
  const data = new Uint8ClampedArray(w * h * 4);
  walls.forEach((wall, i) => data.set(wall ? [0, 0, 0, 255] : [255, 255, 255, 255], i * 4));
  return {width: w, height: h, data};
}
