// A frame picture in and out of the page's address (the link's forms:
// link.js): "Share link", the link shown and as a QR code (qr.js), and the
// link the page was opened with. Loaded when first used.
import {decode, encode} from './bmp.js';
import {frameLink, hasFrame, inWindow, linkedFrame, longestLink} from './link.js';
import * as toy from './toy.js';
import {say, show} from './words.js';

const $ = (id) => document.getElementById(id);
const message = $('message'), status = $('status');

// The toy's own frame picture, as a link draws on it: {bytes, picture}, or
// null if the program cannot read it.
export function ownFrame() {
  const {bytes} = toy.ownFramePlain();
  return bytes ? {bytes, picture: decode(bytes)} : null;
}

// The link as a QR code beside it, or a word that it is too long for one.
async function showQr(link) {
  const {drawQr} = await import('./qr.js');
  const canvas = $('qr'), note = $('qr-note');
  const version = drawQr(canvas, link, $('link-line').clientWidth);
  canvas.hidden = version === null;
  canvas.dataset.version = version ?? '';
  note.hidden = version !== null;
  if (version === null) say(note, 'qrTooLong');
}

// Shares the frame picture as it stands, `bytes` in the page's form of BMP,
// made of `base` (the person's picture, or null for the toy's own; its
// pixels `original`) by `strokes`, with the throw `thrown` ({x, y}) if any:
// the link in the address, shown with its QR code, and handed to the
// system's share sheet, or copied.
export async function share(bytes, {base, original, strokes, thrown}) {
  const plain = {bytes, picture: decode(bytes)};
  const own = ownFrame();
  const link = await frameLink({plain, base: base ? {picture: original} : {own}, own, strokes, thrown});
  if (link.length > longestLink) {
    say(message, 'linkTooLong', {kB: Math.ceil(link.length / 1024)});
    return;
  }
  history.replaceState(null, '', link);
  $('link').value = link;
  $('link-line').hidden = false;
  show(message, '');
  await showQr(link);
  try {
    if (navigator.share) {
      await navigator.share({title: document.title, url: link});
      return;
    }
    await navigator.clipboard.writeText(link);
    say(status, 'copied');
  } catch (e) {
    if (e.name !== 'AbortError') say(status, 'below');
  }
}

export {hasFrame};

// What the address's link `hash` holds, for the page to start the toy
// with: [picture, how] (page.js's useFrame takes them), the frame, the
// walls drawn on it and the throw. Throws a LinkError saying why if the
// link cannot be used.
export async function opened(hash) {
  const name = "the link's frame.bmp", own = ownFrame();
  const got = await linkedFrame(hash, own);
  const throwUsed = !got.thrown || inWindow(got.thrown);
  const how = {fromLink: true, thrown: throwUsed ? got.thrown : null, note: throwUsed ? null : {key: 'throwOutside'}};
  if (got.base?.own && !got.strokes.length) return [null, how];
  const drawnOn = got.base?.own ? {base: null, picture: own.picture}
                                : {base: got.base && {name, bytes: encode(got.base.picture)}, picture: got.base?.picture};
  return [{name, bytes: got.bytes ?? encode(got.picture)}, {...how, drawn: got.strokes, drawnOn}];
}
