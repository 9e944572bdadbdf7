// "Dark lines are walls": a photo of lines drawn on paper made into a
// frame picture of two colours, as a scanner's black-and-white mode makes
// a page. In a photo the sheet is found by its edges (sheet.js),
// straightened to a rectangle of its own proportions and cut exactly to
// it; any other picture is taken whole. Each pixel is judged against the
// paper's own brightness under it, so that a lamp's fall-off or a hand's
// shadow stays paper and a line inside the shadow is still a line. A
// faint pixel is dark where it touches a dark one, or where it runs on
// with others as the eye follows a faint line; the faint tint of a squared
// or lined sheet's printing stays paper. Fitted into the window, gaps of a
// pixel or two along a line are closed, the lines made at least two toy
// pixels wide, and specks dropped.
import {closed} from './closing.js';
import {luma as lumaOf, sheetIn} from './sheet.js';

// Each toy pixel is judged on `fine` x `fine` pixels, and is a wall when
// `wallPixels` of them are dark.
const fine = 3, wallPixels = 2;
// The paper under a pixel is what is left when valleys narrower than this
// many toy pixels (the lines) are filled in.
const lineSide = 8;
// A pixel is dark below this share of the paper under it, or below this
// share of the bright paper's (its 95th percentile), as in a large filled
// area. A faint one is dark below this share, within `reach` toy pixels of
// a dark one it touches, or in a run of faint ones at least `faintRun` toy
// pixels long.
const darkShare = 0.75, blackShare = 0.25, brightPercentile = 0.95, faintShare = 0.84, reach = 1, faintRun = 4;
// A pixel's colour counts as paper from none at this share of the paper's
// luma under it (a pen, blue or red too, is dark) to all of it at this
// share (a light tint, as printing is).
const tintFrom = 0.35, tintTo = 0.7;
// In the window: lines at least this wide, in toy pixels; gaps of at most
// this many along a line closed; specks of fewer pixels dropped.
const thinnest = 2, gap = 2, speck = 12;

// The luma and the colour (the largest channel less the smallest) of each
// pixel (RGBA) within `corners`' box.
function lumaAndColour({width, height, data}, corners) {
  const luma = new Uint8Array(width * height), colour = new Uint8Array(width * height);
  const xs = corners.map((c) => c[0]), ys = corners.map((c) => c[1]);
  const x0 = Math.max(0, Math.floor(Math.min(...xs)) - 2), x1 = Math.min(width, Math.ceil(Math.max(...xs)) + 2);
  const y0 = Math.max(0, Math.floor(Math.min(...ys)) - 2), y1 = Math.min(height, Math.ceil(Math.max(...ys)) + 2);
  for (let y = y0; y < y1; y++) {
    for (let i = y * width + x0, j = i * 4, end = y * width + x1; i < end; i++, j += 4) {
      const r = data[j], g = data[j + 1], b = data[j + 2];
      luma[i] = lumaOf(r, g, b);
      const most = r > g ? (r > b ? r : b) : (g > b ? g : b), least = r < g ? (r < b ? r : b) : (g < b ? g : b);
      colour[i] = most - least;
    }
  }
  return [luma, colour];
}

// The projective map taking the unit square's corners (0,0), (1,0), (1,1),
// (0,1) to `corners`: its matrix's rows (a b c; d e f; g h 1).
function squareTo([[x0, y0], [x1, y1], [x2, y2], [x3, y3]]) {
  const sx = x0 - x1 + x2 - x3, sy = y0 - y1 + y2 - y3;
  const dx1 = x1 - x2, dx2 = x3 - x2, dy1 = y1 - y2, dy2 = y3 - y2, det = dx1 * dy2 - dx2 * dy1;
  const g = (sx * dy2 - dx2 * sy) / det, h = (dx1 * sy - sx * dy1) / det;
  return [x1 - x0 + g * x1, x3 - x0 + h * x3, x0, y1 - y0 + g * y1, y3 - y0 + h * y3, y0, g, h];
}

// Each of the two `channels` (width x height) within the quadrilateral
// `corners` made a rectangle of w x h: each pixel the value at its
// middle's place, between the four nearest.
function straightened([one, two], width, height, corners, w, h) {
  const [a, b, c, d, e, f, g, k] = squareTo(corners), outOne = new Uint8Array(w * h), outTwo = new Uint8Array(w * h);
  const du = 1 / w, right = width - 1, bottom = height - 1;
  for (let y = 0, i = 0; y < h; y++) {
    const v = (y + 0.5) / h;
    // the map's numerators and denominator at u = 0, each a step of u on
    let nx = b * v + c + a * du / 2, ny = e * v + f + d * du / 2, z = k * v + 1 + g * du / 2;
    for (let x = 0; x < w; x++, i++, nx += a * du, ny += d * du, z += g * du) {
      const over = 1 / z;
      let sx = nx * over - 0.5, sy = ny * over - 0.5;
      sx = sx < 0 ? 0 : sx > right ? right : sx;
      sy = sy < 0 ? 0 : sy > bottom ? bottom : sy;
      let x0 = sx | 0, y0 = sy | 0;
      if (x0 === right) x0--;
      if (y0 === bottom) y0--;
      const fx = sx - x0, fy = sy - y0;
      const j = y0 * width + x0;
      let top = one[j] + fx * (one[j + 1] - one[j]);
      let under = one[j + width] + fx * (one[j + width + 1] - one[j + width]);
      outOne[i] = top + fy * (under - top) + 0.5;
      top = two[j] + fx * (two[j + 1] - two[j]);
      under = two[j + width] + fx * (two[j + width + 1] - two[j + width]);
      outTwo[i] = top + fy * (under - top) + 0.5;
    }
  }
  return [outOne, outTwo];
}

// The bare paper's own brightness under each toy pixel (w x h toy pixels
// of `fine` x `fine`): the mean of its luma and colour together (as `ink`
// counts a light pixel's), the lines filled in.
function paperUnder(luma, colour, w, h) {
  const means = new Float32Array(w * h), fw = w * fine;
  for (let y = 0; y < h * fine; y++) {
    const row = Math.floor(y / fine) * w;
    for (let x = 0, i = y * fw; x < w; x++) for (let k = 0; k < fine; k++, i++) means[row + x] += luma[i] + colour[i];
  }
  for (let i = 0; i < means.length; i++) means[i] /= fine * fine;
  return closed(means, w, h, Math.ceil(lineSide / 2));
}

// Where the fine pixels along a side of n toy pixels fall between the toy
// pixels' middles: for each, the nearer toy pixel, the further one, and
// the further one's share.
function between(n) {
  const near = new Int32Array(n * fine), far = new Int32Array(n * fine), share = new Float32Array(n * fine);
  for (let x = 0; x < n * fine; x++) {
    const t = Math.min(n - 1, Math.max(0, (x + 0.5) / fine - 0.5));
    near[x] = Math.floor(t);
    far[x] = Math.min(n - 1, near[x] + 1);
    share[x] = t - near[x];
  }
  return [near, far, share];
}

// The paper under each fine pixel of one row, between the rows of toy
// pixels that start at y0 and y1, fy of the way to the second.
function paperRow(paper, [near, far, share], [y0, y1, fy], out) {
  for (let x = 0; x < out.length; x++) {
    const top = paper[y0 + near[x]] + share[x] * (paper[y0 + far[x]] - paper[y0 + near[x]]);
    const under = paper[y1 + near[x]] + share[x] * (paper[y1 + far[x]] - paper[y1 + near[x]]);
    out[x] = top + fy * (under - top);
  }
  return out;
}

// How dark each pixel is as a line: its luma, and its colour counted as
// paper the lighter it is against the `paper` under it.
function inkOf(luma, colour, paper, w, h) {
  const ink = new Uint8Array(luma.length);
  for (let y = 0, i = 0; y < h * fine; y++) {
    const row = Math.floor(y / fine) * w;
    for (let x = 0; x < w; x++) {
      const from = tintFrom * paper[row + x], span = (tintTo - tintFrom) * paper[row + x] + 1;
      for (let k = 0; k < fine; k++, i++) {
        const t = (luma[i] - from) / span, v = luma[i] + (t < 0 ? 0 : t > 1 ? 1 : t) * colour[i];
        ink[i] = v > 255 ? 255 : v;
      }
    }
  }
  return ink;
}

// The pixels (of w x h) 8-connected to the first `tail` of `queue`, which
// are taken already, that `takes(pixel, from)` takes as they are reached:
// all of them in `queue`, and how many.
function flood(queue, tail, w, h, takes) {
  for (let head = 0; head < tail; head++) {
    const i = queue[head], x = i % w, y = (i - x) / w;
    for (let dy = -1; dy <= 1; dy++) {
      for (let dx = -1; dx <= 1; dx++) {
        const nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < w && ny < h && takes(ny * w + nx, i)) queue[tail++] = ny * w + nx;
      }
    }
  }
  return tail;
}

// The dark pixels (1) of `ink` (w x h toy pixels of `fine` x `fine`) over `paper`.
function darkPixels(ink, paper, w, h) {
  const fw = w * fine, fh = h * fine;
  const histogram = new Float64Array(256);
  for (let i = 0; i < ink.length; i += 7) histogram[ink[i]]++;
  let bright = 255;
  for (let v = 0, below = 0; v < 256; v++) {
    if ((below += histogram[v]) >= brightPercentile * Math.ceil(ink.length / 7)) {
      bright = v;
      break;
    }
  }
  // 3 dark; 1 faint, 2 faint and looked at
  const dark = new Uint8Array(fw * fh), queue = new Int32Array(fw * fh), row = new Float32Array(fw);
  const black = blackShare * bright, across = between(w), [near, far, share] = between(h);
  let tail = 0;
  for (let y = 0, i = 0; y < fh; y++) {
    paperRow(paper, across, [near[y] * w, far[y] * w, share[y]], row);
    for (let x = 0; x < fw; x++, i++) {
      const v = ink[i];
      if (v < darkShare * row[x] || v < black) {
        dark[i] = 3;
        queue[tail++] = i;
      } else if (v < faintShare * row[x]) {
        dark[i] = 1;
      }
    }
  }
  // Faint pixels touching dark ones, a few steps out.
  const steps = new Uint8Array(fw * fh), most = reach * fine;
  const reached = (j, from) => steps[from] < most && dark[j] === 1 && ((steps[j] = steps[from] + 1), (dark[j] = 3));
  flood(queue, tail, fw, fh, reached);
  // Runs of faint pixels, each kept if it is long.
  const faint = (j) => dark[j] === 1 && (dark[j] = 2);
  for (let start = 0; start < dark.length; start++) {
    if (!faint(start)) continue;
    queue[0] = start;
    const end = flood(queue, 1, fw, fh, faint);
    let x0 = fw, x1 = -1, y0 = fh, y1 = -1;
    for (let k = 0; k < end; k++) {
      const x = queue[k] % fw, y = (queue[k] - x) / fw;
      [x0, x1, y0, y1] = [Math.min(x0, x), Math.max(x1, x), Math.min(y0, y), Math.max(y1, y)];
    }
    if (Math.max(x1 - x0, y1 - y0) + 1 >= faintRun * fine) for (let k = 0; k < end; k++) dark[queue[k]] = 3;
  }
  for (let i = 0; i < dark.length; i++) dark[i] = dark[i] === 3 ? 1 : 0;
  return dark;
}

// The toy pixels (w x h) of which at least `wallPixels` of the `fine` x
// `fine` pixels they stand for are dark.
function fitted(dark, w, h) {
  const counts = new Uint8Array(w * h), fw = w * fine;
  for (let y = 0; y < h * fine; y++) {
    const row = Math.floor(y / fine) * w;
    for (let x = 0, i = y * fw; x < w; x++) for (let k = 0; k < fine; k++, i++) counts[row + x] += dark[i];
  }
  for (let i = 0; i < counts.length; i++) counts[i] = counts[i] >= wallPixels ? 1 : 0;
  return counts;
}

// The four ways a line runs: across, down, and the two diagonals; and
// each one's crosswise way.
const ways = [[1, 0], [0, 1], [1, 1], [1, -1]], crosswise = [1, 0, 3, 2];

// For each of the ways `which`, each wall pixel's run of walls that way through it.
function runs(walls, w, h, which = ways) {
  return which.map(([dx, dy]) => {
    const run = new Uint16Array(walls.length), step = dy * w + dx;
    for (let y = 0; y < h; y++) {
      for (let x = 0; x < w; x++) {
        const i = y * w + x;
        // from the first pixel of each run, its length given to all of it
        if (!walls[i] || (x > 0 || dx === 0) && y - dy >= 0 && y - dy < h && walls[i - step]) continue;
        let n = 0;
        while (x + n * dx < w && y + n * dy >= 0 && y + n * dy < h && walls[i + n * step]) n++;
        for (let k = 0; k < n; k++) run[i + k * step] = n;
      }
    }
    return run;
  });
}

// `walls` with the lines thinner than `thinnest` made that wide: a pixel
// whose run across or down is shorter makes a square of `thinnest` with
// those to its right and below, so that a ball flying at it slantwise
// cannot pass between two pixels that touch only at their corners.
function thickened(walls, w, h) {
  const [across, down] = runs(walls, w, h, ways.slice(0, 2)), out = Uint8Array.from(walls);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = y * w + x;
      if (!walls[i] || (across[i] >= thinnest && down[i] >= thinnest)) continue;
      for (let dy = 0; dy < thinnest && y + dy < h; dy++) {
        for (let dx = 0; dx < thinnest && x + dx < w; dx++) out[i + dy * w + dx] = 1;
      }
    }
  }
  return out;
}

// `walls` with the gaps of at most `gap` pixels along a line closed: from
// the end of a line (a wall longer the way it runs than across it and than
// `thinnest`), on to the next wall that way, if it is that near. Two lines
// that pass close side by side are neither's end there: they stay apart.
function bridged(walls, w, h) {
  const along = runs(walls, w, h), out = Uint8Array.from(walls);
  for (let y = 0; y < h; y++) {
    for (let x = 0; x < w; x++) {
      const i = y * w + x;
      if (!walls[i]) continue;
      for (let k = 0; k < ways.length; k++) {
        if (along[k][i] <= thinnest || along[k][i] <= along[crosswise[k]][i]) continue;
        for (const sign of [1, -1]) {
          const [dx, dy] = ways[k].map((d) => d * sign);
          let n = 1;
          while (n <= gap + 1 && x + n * dx >= 0 && x + n * dx < w && y + n * dy >= 0 && y + n * dy < h &&
                 !walls[i + n * (dy * w + dx)]) n++;
          if (n < 2 || n > gap + 1 || x + n * dx < 0 || x + n * dx >= w || y + n * dy < 0 || y + n * dy >= h) continue;
          for (let m = 1; m < n; m++) out[i + m * (dy * w + dx)] = 1;
        }
      }
    }
  }
  return out;
}

// Walls of fewer than `speck` pixels, 8-connected, made open.
function withoutSpecks(walls, w, h) {
  const seen = new Uint8Array(walls.length), region = new Int32Array(walls.length);
  const unseen = (j) => walls[j] === 1 && !seen[j] && (seen[j] = 1);
  for (let start = 0; start < walls.length; start++) {
    if (!unseen(start)) continue;
    region[0] = start;
    const end = flood(region, 1, w, h, unseen);
    if (end < speck) for (let k = 0; k < end; k++) walls[region[k]] = 0;
  }
  return walls;
}

// The picture {width, height, data} (RGBA) as walls on white, fitted into
// side x side: {width, height, data}. In a photo (`photo`), the sheet,
// straightened; any other picture is what it shows, a dark frame around it too.
export function linesAsWalls(picture, side, {photo}) {
  const {width, height} = picture;
  const whole = {corners: [[0, 0], [width, 0], [width, height], [0, height]], across: width, down: height};
  const {corners, across, down} = (photo && sheetIn(picture)) || whole;
  const scale = Math.max(1, across / side, down / side);
  const w = Math.max(1, Math.round(across / scale)), h = Math.max(1, Math.round(down / scale));

  const [luma, colour] = straightened(lumaAndColour(picture, corners), width, height, corners, w * fine, h * fine);
  const paper = paperUnder(luma, colour, w, h);
  const dark = darkPixels(inkOf(luma, colour, paper, w, h), paper, w, h);
  const walls = withoutSpecks(bridged(thickened(fitted(dark, w, h), w, h), w, h), w, h);
  const data = new Uint8ClampedArray(w * h * 4);
  for (let i = 0, j = 0; i < walls.length; i++, j += 4) {
    const v = walls[i] ? 0 : 255;
    data[j] = data[j + 1] = data[j + 2] = v;
    data[j + 3] = 255;
  }
  return {width: w, height: h, data};
}
