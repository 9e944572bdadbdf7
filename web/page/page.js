// The toy's page: the canvas fitted to the screen, the controls, and the
// frame picture a person makes: chosen, dropped or pasted (picture.js),
// drawn on (drawing.js), saved, and shared as a link (sharing.js); the
// mazes to try (mazes.js). The program itself: toy.js; the page's words in
// the person's language: words.js.
import * as toy from './toy.js';
import {painted, said, say, show} from './words.js';

// The rest is loaded when first used: the toy starts without it.
const bmp = () => import('./bmp.js');
const sharing = () => import('./sharing.js');
const pictures = () => import('./picture.js');
let drawing = null;  // drawing.js, once walls have been drawn

const $ = (id) => document.getElementById(id);
const canvas = $('canvas'), message = $('message'), status = $('status');

// A touch screen has no Esc: a button ends the toy there.
const touch = matchMedia('(any-pointer: coarse)').matches || navigator.maxTouchPoints > 0;

// The canvas at the window's 480 x 480, smaller only where the screen is,
// with the heading and what the toy is doing (the play group) still in
// view: the heading above it and the groups below, or both beside it where
// that leaves it as large or larger (a wide screen, a phone held
// sideways); the rest of the page below, to scroll to. At whole device
// pixels, so that no toy pixel is blended with its neighbour.
const main = document.querySelector('main'), header = document.querySelector('header'), playing = $('playing');
const narrowest = 300;  // the groups beside the canvas: their least width
function fit() {
  // The room inside the scroll bars: a desktop browser's take some of the
  // window (innerWidth would count them, and a canvas that wide would be
  // squeezed out of square).
  const {clientWidth, clientHeight} = document.documentElement;
  const body = getComputedStyle(document.body), grid = getComputedStyle(main);
  const width = clientWidth - parseFloat(body.paddingLeft) - parseFloat(body.paddingRight);
  const height = clientHeight - parseFloat(body.paddingTop) - parseFloat(body.paddingBottom);
  const gap = parseFloat(grid.rowGap), across = parseFloat(grid.columnGap);
  main.classList.remove('beside');
  let side = Math.min(480, width);
  for (let pass = 0; pass < 2; pass++) {  // the lines wrap to the canvas's width
    main.style.setProperty('--side', side + 'px');
    side = Math.min(480, width, height - header.offsetHeight - playing.offsetHeight - 2 * gap);
  }
  const beside = Math.min(480, height, width - across - narrowest);
  if (beside >= side) {
    main.classList.add('beside');
    main.style.setProperty('--side', beside + 'px');
    if (header.offsetHeight + gap + playing.offsetHeight <= height) side = beside;
    else main.classList.remove('beside');
  }
  side = Math.max(1, Math.floor(side * devicePixelRatio)) / devicePixelRatio;
  main.style.setProperty('--side', side + 'px');
  canvas.style.width = canvas.style.height = side + 'px';
}
fit();
new MutationObserver(fit).observe(main, {subtree: true, childList: true, attributes: true, attributeFilter: ['hidden']});
// Also once the browser has laid the page out at a new size: a phone turned
// back may tell of the size only then.
new ResizeObserver(fit).observe(document.documentElement);
addEventListener('resize', fit);

// A page that cannot load its parts says so, instead of loading forever.
addEventListener('error', (e) => say(status, 'stopped', {what: e.message}));

let base = null;      // the frame picture drawn on: the person's, {name, bytes}; null for the toy's own
let strokes = [];     // the walls drawn on it, in order (drawing.js)
let frame = null;     // the frame picture the toy starts with: base, or base drawn on
let original = null;  // base's pixels once drawn on ({width, height, data}): what the eraser puts back
let drawingWalls = false;
const origin = $('origin');

// The toy afresh, with the frame picture as it stands; `note` ({key,
// values} of the page's words) goes in the alert line once it has
// started. With `thrown` ({x, y}), it makes that throw itself, for the
// person to watch. Resolves once it has started.
async function play(note = null, {thrown = null} = {}) {
  if (drawingWalls) {
    frame = {name: base?.name ?? 'ramka.bmp', bytes: (await bmp()).encode(drawing.end())};
    drawingWalls = false;
    origin.hidden = true;  // and a link's address no longer holds it
    if (location.hash) history.replaceState(null, '', location.pathname + location.search);
  }
  await toy.stop();
  toy.setFrame(frame);
  $('drawing').hidden = true;
  $('draw').disabled = false;
  $('again').hidden = !thrown;  // the person's own throw instead
  $('end').hidden = !touch;
  $('own').hidden = !frame;
  if (!origin.hidden) say(origin, thrown ? 'throwFromLink' : 'fromLink');
  toy.start({thrown}).then(() => {
    $('end').hidden = true;
    $('again').hidden = drawingWalls;
  });
  if (note) say(message, note.key, note.values);
}

// Another frame picture (null: the toy's own), or the same drawn on by
// `drawn` from `drawnOn` (its pixels: what the eraser puts back).
function useFrame(picture, {fromLink = false, note = null, thrown = null, drawn = [], drawnOn = null} = {}) {
  if (drawingWalls) drawing.end();
  drawingWalls = false;
  base = drawn.length ? drawnOn.base : picture;
  frame = picture;
  strokes = drawn;
  original = drawn.length ? drawnOn.picture : null;
  origin.hidden = !fromLink;
  $('link-line').hidden = true;
  $('link').value = '';  // the link was the frame's before
  if (!fromLink && location.hash) history.replaceState(null, '', location.pathname + location.search);
  return play(note, {thrown});
}

// "Dark lines are walls" follows the kind of file chosen (ticked for a
// photo) until the person sets it.
$('dark').addEventListener('change', () => { $('dark').dataset.set = 'yes'; });

async function useFile(file) {
  if (!file || $('picture').disabled) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const {framePicture, isPhoto} = await pictures();
  if (!$('dark').dataset.set) $('dark').checked = isPhoto(bytes);
  const was = said(status);
  say(status, 'reading', {name: file.name});  // a photo's lines take a moment to find
  let picture;
  try {
    picture = await framePicture({name: file.name, bytes}, {darkLines: $('dark').checked});
  } catch (e) {  // the browser could not hold it, say: the toy goes on as it was
    say(status, was.key, was.values);
    say(message, 'cannotUse', {name: file.name, why: e.message});
    return;
  }
  await useFrame(picture);
}

$('picture').onchange = async (e) => {
  await useFile(e.target.files[0]);
  e.target.value = '';  // the same file may be chosen again
};
addEventListener('dragover', (e) => {
  e.preventDefault();
  document.body.classList.add('dropping');
});
addEventListener('dragleave', () => document.body.classList.remove('dropping'));
addEventListener('drop', (e) => {
  e.preventDefault();
  document.body.classList.remove('dropping');
  useFile(e.dataTransfer.files[0]);
});
addEventListener('paste', (e) => {
  const file = [...(e.clipboardData?.files ?? [])].find((f) => f.type.startsWith('image/'));
  if (file) {
    e.preventDefault();
    useFile(file);
  }
});

// The frame picture as it stands, in the page's form of BMP: as drawn, or
// as the program's reader reads the file it starts with.
const frameBytes = async () => (drawingWalls ? {bytes: (await bmp()).encode(drawing.current())} : toy.plainFrame());

$('draw').onclick = async () => {
  await toy.stop();
  const plain = await frameBytes();
  const picture = plain.bytes && (await bmp()).decode(plain.bytes);
  if (!picture) {
    say(message, 'cannotDraw', {why: plain.why});
    return;
  }
  original ??= picture;
  drawing ??= await import('./drawing.js');
  drawingWalls = true;
  const undo = $('undo');
  drawing.begin(canvas, picture, original, strokes, () => { undo.disabled = !drawing.canUndo(); });
  undo.disabled = true;
  $('drawing').hidden = false;
  $('draw').disabled = true;
  $('again').hidden = $('end').hidden = true;
  show(message, '');
  say(status, 'drawing');
  canvas.scrollIntoView({block: 'nearest'});  // the picture to draw on: "Draw walls" may be out of its sight
};
$('pen').onchange = (e) => drawing.setPen(drawing.pens[e.target.value]);  // shown only while drawing
$('erase').onclick = (e) => {
  const on = e.target.getAttribute('aria-pressed') !== 'true';
  e.target.setAttribute('aria-pressed', String(on));
  drawing.setErasing(on);
};
$('undo').onclick = () => drawing.undoStroke();
$('play').onclick = () => play();

$('save').onclick = async () => {
  const {bytes, why} = await frameBytes();
  if (!bytes) {
    say(message, 'cannotSave', {why});
    return;
  }
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], {type: 'image/bmp'}));
  a.download = 'ramka.bmp';  // the desktop program's frame picture, put in its working directory
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 60000);
};

$('share').onclick = async () => {
  const {bytes, why} = await frameBytes();
  if (!bytes) {
    say(message, 'cannotShare', {why});
    return;
  }
  // A throw belongs to the frame it was made in: none while walls are drawn.
  await (await sharing()).share(bytes, {base, original, strokes, thrown: drawingWalls ? null : toy.releasedAt()});
};

$('again').onclick = () => play();
$('end').onclick = () => toy.stop();
$('own').onclick = () => useFrame(null);

// The frame of the address's link, if it holds one (or the toy's own, with
// the page's word why it cannot be used): whether it did.
async function openLink() {
  const link = location.hash ? await sharing() : null;
  if (!link?.hasFrame(location.hash)) return false;
  try {
    await useFrame(...(await link.opened(location.hash)));
  } catch (e) {
    const why = e.reason ? {key: `link.${e.reason}`, values: e.values} : e.message;
    await useFrame(null, {note: {key: 'badLink', values: {why}}});
  }
  return true;
}

// The program's script and pictures are asked for once the page has
// painted (its wasm is on its way already): they draw nothing of the first
// paint, and would share the link with what does.
await painted;
await toy.load();
for (const id of ['picture', 'draw', 'save', 'share']) $(id).disabled = false;
addEventListener('hashchange', openLink);  // a maze tapped, or a link put in the address by hand
// The mazes to try once the toy has shown its first frame: not before it.
toy.firstFrame.then(() => import('./mazes.js')).then((mazes) => mazes.show($('maze-list')))
  .catch((e) => console.warn('no mazes to try:', e));
if (!(await openLink())) await useFrame(null);
