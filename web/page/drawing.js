// Drawing walls on the frame picture, on the program's canvas while the toy
// is not running, with the pen of pen.js. Undo takes back a stroke at a
// time. Each stroke is kept as it was drawn, its points in toy pixels, so
// that a link can draw it again (link.js).
import {reach, segment} from './pen.js';

export const pens = {thin: 0, medium: 1, thick: 2};  // penWidths' indexes
const undoDepth = 100;

let canvas = null, context = null;
let picture = null;  // ImageData: the picture as drawn so far
let sheet = null;    // its pixels and those the eraser puts back, as 32-bit words
let pen = pens.medium, erasing = false;
let stroke = null, changes = null;  // the stroke being drawn, and its pixels' words before
let strokes = null;  // every stroke drawn on the original, in order
let changed = null;
const undo = [];

function show(x0 = 0, y0 = 0, x1 = picture.width, y1 = picture.height) {
  context.putImageData(picture, 0, 0, x0, y0, x1 - x0, y1 - y0);
}

// The picture's pixel under the pointer, as the library's mouse driver
// finds the toy pixel; one off the picture (the pointer is held by the
// canvas while the button is) is its nearest edge.
function pixelAt(e) {
  const r = canvas.getBoundingClientRect();
  const x = Math.floor(((e.clientX - r.left) * canvas.width) / r.width);
  const y = Math.floor(((e.clientY - r.top) * canvas.height) / r.height);
  return [Math.min(Math.max(x, 0), picture.width - 1), Math.min(Math.max(y, 0), picture.height - 1)];
}

const remember = (i, word) => { if (!changes.has(i)) changes.set(i, word); };

function draw(from, to) {
  segment(sheet, stroke, from, to, remember);
  const r = reach(pen) + 1;
  show(Math.max(0, Math.min(from[0], to[0]) - r), Math.max(0, Math.min(from[1], to[1]) - r),
       Math.min(picture.width, Math.max(from[0], to[0]) + r), Math.min(picture.height, Math.max(from[1], to[1]) + r));
}

function down(e) {
  if (e.button !== 0) return;
  e.preventDefault();
  canvas.setPointerCapture(e.pointerId);
  const at = pixelAt(e);
  stroke = {pen, erasing, points: [at]};
  changes = new Map();
  draw(at, at);
}

function move(e) {
  if (!stroke) return;
  const last = stroke.points.at(-1), at = pixelAt(e);
  if (at[0] === last[0] && at[1] === last[1]) return;  // nothing new to draw
  stroke.points.push(at);
  draw(last, at);
}

function up() {
  if (!stroke) return;
  if (changes.size) {
    undo.push(changes);
    strokes.push(stroke);
  }
  if (undo.length > undoDepth) undo.shift();  // the stroke stays drawn, and kept
  stroke = null;
  changed();
}

const listeners = {pointerdown: down, pointermove: move, pointerup: up, pointercancel: up};

// Starts drawing on `canvasElement`: `current` ({width, height, data}) is
// the picture as it stands, `original` the one the eraser puts back (of the
// same size), and `drawn` the strokes that made the one of the other, to
// which each new stroke is added; `onChange` is called after each stroke
// and each undo.
export function begin(canvasElement, current, original, drawn, onChange) {
  canvas = canvasElement;
  context = canvas.getContext('2d');
  picture = new ImageData(new Uint8ClampedArray(current.data), current.width, current.height);
  sheet = {width: picture.width, height: picture.height, pixels: new Uint32Array(picture.data.buffer),
           under: new Uint32Array(new Uint8ClampedArray(original.data).buffer)};
  strokes = drawn;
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

export function setPen(index) { pen = index; }

export function setErasing(on) { erasing = on; }

export const canUndo = () => undo.length > 0;

export function undoStroke() {
  const taken = undo.pop();
  if (!taken) return;
  for (const [i, word] of taken) sheet.pixels[i] = word;
  strokes.pop();
  show();
  changed();
}
