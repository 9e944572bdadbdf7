// The mazes to try that ship with the page (mazes.json, made by
// tools/make_mazes.mjs): under the toy, each a link to its own frame (an
// <a> whose address is its link, to open, copy or share as any link), shown
// small as the frame its link draws, and named in the person's language.
// A tap opens it as the page opens any link (page.js); it needs nothing
// from the network but the page's own files, which are kept for offline
// use. Loaded after the first frame; each picture drawn once the list is in
// view, one at a time when the page has nothing else to do, so that the
// toy and a person's taps never wait on them.
import {linkedFrame} from './link.js';
import {fitted} from './picture.js';
import {ownFrame} from './sharing.js';
import {say} from './words.js';

// The tile's picture, in CSS pixels (as page.css shows it).
const tile = 88;

const idle = () => new Promise((resolve) => (globalThis.requestIdleCallback ?? setTimeout)(resolve));
const inView = (element) => new Promise((resolve) => {
  const seen = new IntersectionObserver((entries) => {
    if (!entries.some((e) => e.isIntersecting)) return;
    seen.disconnect();
    resolve();
  });
  seen.observe(element);
});

// The frame of the link drawn small on `canvas`.
async function draw(canvas, link, own) {
  const {picture} = await linkedFrame(link, own);
  const small = fitted(picture, Math.round(tile * devicePixelRatio));
  [canvas.width, canvas.height] = [small.width, small.height];
  canvas.getContext('2d').putImageData(new ImageData(small.data, small.width, small.height), 0, 0);
}

// Fills `list` (a <ul>) with the mazes.
export async function show(list) {
  const mazes = await (await fetch('mazes.json')).json(), canvases = [];
  for (const {name, link} of mazes) {
    const [item, a, canvas, words] = ['li', 'a', 'canvas', 'span'].map((tag) => document.createElement(tag));
    [canvas.width, canvas.height] = [1, 1];
    a.href = link;
    a.dataset.maze = name;
    say(words, `maze.${name}`);
    a.append(canvas, words);
    item.append(a);
    list.append(item);
    canvases.push([canvas, link]);
  }
  await inView(list);
  const own = ownFrame();
  for (const [canvas, link] of canvases) {
    await idle();
    await draw(canvas, link, own);
  }
}
