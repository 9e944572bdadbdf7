// Drawing walls on the frame picture, on the program's canvas while the toy
// is not running. The pen is round and pure black, and leaves every toy
// pixel either as it was or exactly black: a smoothed, grey edge would be
// open space to the rules, and a ball would pass through it. The eraser
// puts back what the picture had under it; undo takes back a stroke at a
// time.

export const pens = {thin: 3, medium: 6, thick: 12};  // widths in toy pixels
const undoDepth = 100;

let canvas = null, context = null;
let picture = null;            // ImageData: the picture as drawn so far
let pixels = null, under = null;  // its pixels and those the eraser puts back, as 32-bit words
let pen = [], erasing = false;
let stroke = null, last = null;  // the stroke being drawn: pixel index to its word before
let changed = null;
const undo = [];
const black = new Uint32Array(Uint8ClampedArray.of(0, 0, 0, 255).buffer)[0];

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

function show(x0 = 0, y0 = 0, x1 = picture.width, y1 = picture.height) {
  context.putImageData(picture, 0, 0, x0, y0, x1 - x0, y1 - y0);
}

// The toy pixel under the pointer, as the library's mouse driver finds it.
function pixelAt(e) {
  const r = canvas.getBoundingClientRect();
  return [Math.floor(((e.clientX - r.left) * canvas.width) / r.width),
          Math.floor(((e.clientY - r.top) * canvas.height) / r.height)];
}

function stamp(x, y) {
  const {width, height} = picture;
  for (const [dx, dy] of pen) {
    const px = x + dx, py = y + dy;
    if (px < 0 || py < 0 || px >= width || py >= height) continue;
    const i = py * width + px, want = erasing ? under[i] : black;
    if (pixels[i] === want) continue;
    if (!stroke.has(i)) stroke.set(i, pixels[i]);
    pixels[i] = want;
  }
}

// Every pixel on the way from `from` to `to`, the pen at each.
function line([x0, y0], [x1, y1]) {
  const steps = Math.max(Math.abs(x1 - x0), Math.abs(y1 - y0), 1);
  for (let s = 0; s <= steps; s++) stamp(Math.round(x0 + ((x1 - x0) * s) / steps), Math.round(y0 + ((y1 - y0) * s) / steps));
  const reach = Math.max(...pen.map(([dx, dy]) => Math.max(Math.abs(dx), Math.abs(dy)))) + 1;
  show(Math.max(0, Math.min(x0, x1) - reach), Math.max(0, Math.min(y0, y1) - reach),
       Math.min(picture.width, Math.max(x0, x1) + reach), Math.min(picture.height, Math.max(y0, y1) + reach));
}

function down(e) {
  if (e.button !== 0) return;
  e.preventDefault();
  canvas.setPointerCapture(e.pointerId);
  stroke = new Map();
  last = pixelAt(e);
  line(last, last);
}

function move(e) {
  if (!stroke) return;
  const at = pixelAt(e);
  line(last, at);
  last = at;
}

function up() {
  if (!stroke) return;
  if (stroke.size) undo.push(stroke);
  if (undo.length > undoDepth) undo.shift();
  stroke = null;
  changed();
}

const listeners = {pointerdown: down, pointermove: move, pointerup: up, pointercancel: up};

// Starts drawing on `canvasElement`: `current` ({width, height, data}) is
// the picture as it stands, `original` the one the eraser puts back (of the
// same size); `onChange` is called after each stroke and each undo.
export function begin(canvasElement, current, original, onChange) {
  canvas = canvasElement;
  context = canvas.getContext('2d');
  picture = new ImageData(new Uint8ClampedArray(current.data), current.width, current.height);
  pixels = new Uint32Array(picture.data.buffer);
  under = new Uint32Array(new Uint8ClampedArray(original.data).buffer);
  changed = onChange;
  undo.length = 0;
  context.fillStyle = '#000';
  context.fillRect(0, 0, canvas.width, canvas.height);  // beyond a smaller picture, as the program shows it
  show();
  canvas.style.cursor = 'crosshair';
  for (const [type, listener] of Object.entries(listeners)) canvas.addEventListener(type, listener);
}

// Ends drawing: the picture as drawn ({width, height, data}).
export function end() {
  for (const [type, listener] of Object.entries(listeners)) canvas.removeEventListener(type, listener);
  canvas.style.cursor = '';
  stroke = null;
  return picture;
}

// The picture as drawn so far.
export const current = () => picture;

export function setPen(width) { pen = disc(width); }

export function setErasing(on) { erasing = on; }

export const canUndo = () => undo.length > 0;

export function undoStroke() {
  const taken = undo.pop();
  if (!taken) return;
  for (const [i, word] of taken) pixels[i] = word;
  show();
  changed();
}

setPen(pens.medium);
