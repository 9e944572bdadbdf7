// A frame picture in a link: the page's address with "#frame=" and the
// base64url form (RFC 4648, section 5, no padding) of the zlib stream
// (RFC 1950: deflate with an Adler-32 check, so that a damaged link is
// caught) of the picture in the page's form of BMP (web/bmp.js).
import {plainSize, sides} from './bmp.js';

const key = '#frame=';
// Longer than a messenger keeps (a photo's noise gives such links): the
// page offers "Save picture" instead, and takes no longer link.
export const longestLink = 65536;
// No picture the program takes is larger in the page's form (4096 x 4096
// pixels in all, and at most 3 bytes of padding a row, up to 16384 rows).
const largestPicture = plainSize(4096, 4096) + 3 * 16384;

async function bytesThrough(stream, bytes) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(text).replaceAll('+', '-').replaceAll('/', '_').replace(/=+$/, '');
}

// The link to this page with the frame picture `bytes` (the page's form).
export async function frameLink(bytes) {
  const here = new URL(location.href);
  here.hash = '';
  return here.href + key + base64url(await bytesThrough(new CompressionStream('deflate'), bytes));
}

export const hasFrame = (hash) => hash.startsWith(key);

// Inflates at most what the picture the data begins with can need, so that
// data that inflates without end is stopped early.
async function inflated(deflated) {
  const reader = new Blob([deflated]).stream().pipeThrough(new DecompressionStream('deflate')).getReader();
  const chunks = [];
  let got = 0, due = null;
  try {
    for (;;) {
      const {done, value} = await reader.read();
      if (done) break;
      chunks.push(value);
      got += value.length;
      if (got >= 54 && due === null) {
        const s = sides(new Uint8Array(await new Blob(chunks).arrayBuffer()));
        if (!s) throw new Error('it holds no frame picture');
        due = Math.min(plainSize(s.width, s.height), largestPicture);
      }
      if (got > (due ?? largestPicture)) throw new Error('it holds more than a frame picture');
    }
  } catch (e) {
    reader.cancel().catch(() => {});
    if (e instanceof TypeError) throw new Error('it is damaged or cut short');  // the inflater's own
    throw e;
  }
  const bytes = new Uint8Array(await new Blob(chunks).arrayBuffer());
  if (due === null) throw new Error('it holds no frame picture');
  if (bytes.length < due) throw new Error('it is cut short');
  return bytes;
}

// The frame picture in the address's fragment `hash` ("#frame=..."), in the
// page's form of BMP; throws an Error saying why, in words for a person, if
// the link's frame cannot be used.
export async function framePictureOf(hash) {
  const text = hash.slice(key.length);
  if (!text) throw new Error('it holds no frame picture');
  if (hash.length > longestLink) throw new Error('it is longer than any link the page makes');
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) throw new Error('it is not a frame link');
  const binary = atob(text.replaceAll('-', '+').replaceAll('_', '/'));
  const deflated = Uint8Array.from(binary, (c) => c.charCodeAt(0));
  return inflated(deflated);
}
