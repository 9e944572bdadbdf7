// A frame picture in and out of the page's address (the link's forms:
// link.js): "Share link", and the link the page was opened with. Loaded
// when first used.
import {decode, encode} from './bmp.js';
import {frameLink, hasFrame, inWindow, linkedFrame, longestLink} from './link.js';
import * as toy from './toy.js';

const $ = (id) => document.getElementById(id);
const message = $('message'), status = $('status');

// The toy's own frame picture, as a link draws on it: {bytes, picture}, or
// null if the program cannot read it.
function ownFrame() {
  const {bytes} = toy.ownFramePlain();
  return bytes ? {bytes, picture: decode(bytes)} : null;
}

// Shares the frame picture as it stands, `bytes` in the page's form of BMP,
// made of `base` (the person's picture, or null for the toy's own; its
// pixels `original`) by `strokes`, with the throw `thrown` ({x, y}) if any:
// the link in the address and shown, and handed to the system's share
// sheet, or copied.
export async function share(bytes, {base, original, strokes, thrown}) {
  const plain = {bytes, picture: decode(bytes)};
  const own = ownFrame();
  const link = await frameLink({plain, base: base ? {picture: original} : {own}, own, strokes, thrown});
  if (link.length > longestLink) {
    const kB = Math.ceil(link.length / 1024);
    message.textContent = `This frame's link would be ${kB} kB, longer than a messenger keeps: ` +
                          '"Save picture" gives its file instead.';
    return;
  }
  history.replaceState(null, '', link);
  $('link').value = link;
  $('link-line').hidden = false;
  message.textContent = '';
  try {
    if (navigator.share) {
      await navigator.share({title: document.title, url: link});
      return;
    }
    await navigator.clipboard.writeText(link);
    status.textContent = 'The link is copied: anyone who opens it gets this frame.';
  } catch (e) {
    if (e.name !== 'AbortError') status.textContent = 'The link is below: copy it to share this frame.';
  }
}

export {hasFrame};

// What the address's link `hash` holds, for the page to start the toy
// with: [picture, how] (page.js's useFrame takes them), the frame, the
// walls drawn on it and the throw. Throws an Error saying why, in words
// for a person, if the link cannot be used.
export async function opened(hash) {
  const name = "the link's frame.bmp", own = ownFrame();
  const got = await linkedFrame(hash, own);
  const throwUsed = !got.thrown || inWindow(got.thrown);
  const how = {fromLink: true, thrown: throwUsed ? got.thrown : null,
               say: throwUsed ? '' : "The link's throw is outside the window: its frame is shown without it."};
  if (got.base?.own && !got.strokes.length) return [null, how];
  const drawnOn = got.base?.own ? {base: null, picture: own.picture}
                                : {base: got.base && {name, bytes: encode(got.base.picture)}, picture: got.base?.picture};
  return [{name, bytes: got.bytes ?? encode(got.picture)}, {...how, drawn: got.strokes, drawnOn}];
}
