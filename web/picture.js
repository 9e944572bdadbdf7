// A picture a person gives the page, of any kind the browser opens, as the
// program's frame picture. A BMP goes to the program unchanged: its reader
// takes every form, and decides; so does a file the browser cannot open,
// and the program says why it cannot use it. Any other picture is decoded
// with the values its file holds (no colour management: a PNG's gamma or
// profile would turn a near-black into black, that is a wall), and written
// in the page's form of BMP (web/bmp.js).
import {encode} from './bmp.js';

export const windowSide = 480;  // the program's window: a larger picture is fitted into it

const isBmp = (bytes) => bytes[0] === 0x42 && bytes[1] === 0x4d;
const isJpeg = (bytes) => bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;

// Whether "Dark lines are walls" suits the file by default: a photo.
export const isPhoto = (bytes) => isJpeg(bytes);

// The decoded picture's pixels as the file holds them: {width, height, data} (RGBA).
function pixelsOf(image) {
  const {width, height} = image;
  const context = new OffscreenCanvas(width, height).getContext('2d', {willReadFrequently: true});
  context.drawImage(image, 0, 0);
  image.close();
  return context.getImageData(0, 0, width, height);
}

const luma = (d, i) => 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];

// Fitted into the window, its proportions kept, each pixel the darkest of
// those it stands for (its own colour, not a mixture): walls and pen lines
// never thin out or vanish, and no colour is made that the file does not
// hold.
function fitted(picture) {
  const scale = Math.max(picture.width / windowSide, picture.height / windowSide);
  if (scale <= 1) return picture;
  const width = Math.max(1, Math.round(picture.width / scale)), height = Math.max(1, Math.round(picture.height / scale));
  const from = picture.data, data = new Uint8ClampedArray(width * height * 4);
  for (let y = 0; y < height; y++) {
    const y0 = Math.floor((y * picture.height) / height), y1 = Math.floor(((y + 1) * picture.height) / height);
    for (let x = 0; x < width; x++) {
      const x0 = Math.floor((x * picture.width) / width), x1 = Math.floor(((x + 1) * picture.width) / width);
      let darkest = -1, least = Infinity;
      for (let sy = y0; sy < y1; sy++) {
        for (let sx = x0, i = (sy * picture.width + x0) * 4; sx < x1; sx++, i += 4) {
          const l = luma(from, i);
          if (l < least) [least, darkest] = [l, i];
        }
      }
      data.set(from.subarray(darkest, darkest + 4), (y * width + x) * 4);
    }
  }
  return {width, height, data};
}

// Transparent pixels are the open paper: white shows through them.
function onWhite(picture) {
  const d = picture.data;
  for (let i = 3; i < d.length; i += 4) {
    const a = d[i];
    if (a === 255) continue;
    for (let c = i - 3; c < i; c++) d[c] = Math.round((d[c] * a + 255 * (255 - a)) / 255);
    d[i] = 255;
  }
  return picture;
}

// The frame picture for the file {name, bytes}: {name, bytes}. With
// `darkLines`, its lines as walls on white (photo.js), cut to the paper in
// a photo.
export async function framePicture({name, bytes}, {darkLines}) {
  if (isBmp(bytes)) return {name, bytes};
  let image;
  try {
    image = await createImageBitmap(new Blob([bytes]), {colorSpaceConversion: 'none', premultiplyAlpha: 'none'});
  } catch {
    return {name, bytes};
  }
  if (!darkLines) return {name, bytes: encode(onWhite(fitted(pixelsOf(image))))};
  const {linesAsWalls} = await import('./photo.js');
  return {name, bytes: encode(linesAsWalls(onWhite(pixelsOf(image)), windowSide, {photo: isPhoto(bytes)}))};
}
