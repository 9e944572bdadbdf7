// The toy's page: the canvas fitted to the screen, the controls, and the
// frame picture a person makes: chosen, dropped or pasted (picture.js),
// drawn on (drawing.js), saved, and shared as a link (sharing.js). The
// program itself: toy.js.
import * as toy from './toy.js';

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
// with the controls and the status still in view: below it, or beside it
// where that leaves it larger (a phone held sideways); at whole device
// pixels, so that no toy pixel is blended with its neighbour.
const main = document.querySelector('main'), panel = $('panel');
const gap = 16, narrowest = 200;  // the panel beside the canvas: its gap (as the style has it), its least width
function fit() {
  const style = getComputedStyle(document.body);
  const width = innerWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  const height = innerHeight - parseFloat(style.paddingTop) - parseFloat(style.paddingBottom);
  main.classList.remove('beside');
  let side = Math.min(480, width);
  for (let pass = 0; pass < 2; pass++) {  // the lines wrap to the canvas's width
    panel.style.width = side + 'px';
    side = Math.min(480, width, height - panel.offsetHeight);
  }
  const beside = Math.min(480, height, width - gap - narrowest);
  if (beside > side) {
    main.classList.add('beside');  // the panel takes the rest of the width
    panel.style.width = '';
    canvas.style.width = canvas.style.height = beside + 'px';
    if (panel.offsetHeight <= height) side = beside;
    else main.classList.remove('beside');
  }
  if (!main.classList.contains('beside')) panel.style.width = side + 'px';
  side = Math.max(1, Math.floor(side * devicePixelRatio)) / devicePixelRatio;
  canvas.style.width = canvas.style.height = side + 'px';
}
fit();
new MutationObserver(fit).observe(main, {subtree: true, childList: true, attributes: true, attributeFilter: ['hidden']});
// Also once the browser has laid the page out at a new size: a phone turned
// back may tell of the size only then.
new ResizeObserver(fit).observe(document.documentElement);
addEventListener('resize', fit);

// A page that cannot load its parts says so, instead of loading forever.
addEventListener('error', (e) => { status.textContent = 'The toy stopped: ' + e.message; });

let base = null;      // the frame picture drawn on: the person's, {name, bytes}; null for the toy's own
let strokes = [];     // the walls drawn on it, in order (drawing.js)
let frame = null;     // the frame picture the toy starts with: base, or base drawn on
let original = null;  // base's pixels once drawn on ({width, height, data}): what the eraser puts back
let drawingWalls = false;
const origin = $('origin');

// The toy afresh, with the frame picture as it stands; `say` goes in the
// alert line once it has started. With `thrown` ({x, y}), it makes that
// throw itself, for the person to watch. Resolves once it has started.
async function play(say = '', {thrown = null} = {}) {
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
  if (!origin.hidden) {
    origin.textContent = thrown ? 'This throw came from a link: the ball flies as it flew for the one who ' +
                                  'sent it. "Start again" to throw it yourself.'
                                : 'This frame came from a link.';
  }
  toy.start({thrown}).then(() => {
    $('end').hidden = true;
    $('again').hidden = drawingWalls;
  });
  if (say) message.textContent = say;
}

// Another frame picture (null: the toy's own), or the same drawn on by
// `drawn` from `drawnOn` (its pixels: what the eraser puts back).
function useFrame(picture, {fromLink = false, say = '', thrown = null, drawn = [], drawnOn = null} = {}) {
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
  return play(say, {thrown});
}

// "Dark lines are walls" follows the kind of file chosen (ticked for a
// photo) until the person sets it.
$('dark').addEventListener('change', () => { $('dark').dataset.set = 'yes'; });

async function useFile(file) {
  if (!file || $('picture').disabled) return;
  const bytes = new Uint8Array(await file.arrayBuffer());
  const {framePicture, isPhoto} = await pictures();
  if (!$('dark').dataset.set) $('dark').checked = isPhoto(bytes);
  const was = status.textContent;
  status.textContent = `Reading ${file.name}…`;  // a photo's lines take a moment to find
  let picture;
  try {
    picture = await framePicture({name: file.name, bytes}, {darkLines: $('dark').checked});
  } catch (e) {  // the browser could not hold it, say: the toy goes on as it was
    status.textContent = was;
    message.textContent = `The page cannot use ${file.name}: ${e.message}`;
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
    message.textContent = `This frame picture cannot be drawn on: ${plain.why}.`;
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
  message.textContent = '';
  status.textContent = 'Drawing walls: press and drag on the picture.';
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
    message.textContent = `This frame picture cannot be saved: ${why}.`;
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
    message.textContent = `This frame picture cannot be shared: ${why}.`;
    return;
  }
  // A throw belongs to the frame it was made in: none while walls are drawn.
  await (await sharing()).share(bytes, {base, original, strokes, thrown: drawingWalls ? null : toy.releasedAt()});
};

$('again').onclick = () => play();
$('end').onclick = () => toy.stop();
$('own').onclick = () => useFrame(null);

await toy.load();
for (const id of ['picture', 'draw', 'save', 'share']) $(id).disabled = false;
const link = location.hash ? await sharing() : null;
if (link?.hasFrame(location.hash)) {
  try {
    await useFrame(...(await link.opened(location.hash)));
  } catch (e) {
    await useFrame(null, {say: `The frame in the link cannot be used: ${e.message}. The toy's own frame is shown.`});
  }
} else {
  await useFrame(null);
}
