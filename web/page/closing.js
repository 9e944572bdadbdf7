// A closing: each value of a picture made the least of the largest within
// a square around it. It fills in every dark valley narrower than the
// square (a drawn line) with the brightness beside it, and leaves a slope
// (a shadow's soft edge, a lamp's fall-off) and anything wider as it is.
// Each pass along a row or a column takes three comparisons a value,
// however large the square (van Herk's and Gil and Werman's way).

// The largest (`sign` 1) or smallest (-1) of each n values `stride` apart
// from `base` within r of it, from `from` into `to`; `ahead` and `behind`
// are room for n + 2r values.
function pass(from, to, base, stride, n, r, sign, ahead, behind) {
  const k = 2 * r + 1, m = n + 2 * r;
  // the values as if r beyond each end could never be chosen
  ahead.fill(-Infinity, 0, r);
  ahead.fill(-Infinity, n + r, m);
  for (let i = 0, j = base; i < n; i++, j += stride) ahead[i + r] = sign * from[j];
  behind.set(ahead.subarray(0, m));
  for (let j = 1, left = k - 1; j < m; j++, left--) {
    if (left === 0) left = k;
    else if (ahead[j - 1] > ahead[j]) ahead[j] = ahead[j - 1];
  }
  for (let j = m - 2, left = (m - 1) % k; j >= 0; j--, left--) {
    if (left === 0) left = k;
    else if (behind[j + 1] > behind[j]) behind[j] = behind[j + 1];
  }
  for (let i = 0, j = base; i < n; i++, j += stride) {
    const [early, late] = [behind[i], ahead[i + 2 * r]];
    to[j] = sign * (early > late ? early : late);
  }
}

function filtered(values, w, h, r, sign) {
  const rows = new Float32Array(values.length), out = new Float32Array(values.length);
  const ahead = new Float32Array(Math.max(w, h) + 2 * r), behind = new Float32Array(ahead.length);
  for (let y = 0; y < h; y++) pass(values, rows, y * w, 1, w, r, sign, ahead, behind);
  for (let x = 0; x < w; x++) pass(rows, out, x, w, h, r, sign, ahead, behind);
  return out;
}

// `values` (w x h) closed over squares of 2r + 1.
export const closed = (values, w, h, r) => filtered(filtered(values, w, h, r, 1), w, h, r, -1);
