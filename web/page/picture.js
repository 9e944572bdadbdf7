// A picture a person gives the page, of any kind the browser opens, as the
// program's frame picture. A BMP goes to the program unchanged: its reader
// takes every form, and decides; so does a file the browser cannot open,
// and the program says why it cannot use it. Any other picture is decoded
// with the values its file holds (no colour management: a PNG's gamma or
// profile would turn a near-black into black, that is a wall), and written
// in the page's form of BMP (web/page/bmp.js).
import {encode} from './bmp.js';

export const windowSide = 480;  // the program's window: a larger picture is fitted into it
// "Dark lines are walls" judges a copy of the picture no larger than this
// (its larger side): enough for three pixels to a toy pixel of a sheet
// that fills two thirds of a photo, and far quicker than all of a phone's.
const workingSide = 2048;

const isBmp = (bytes) => bytes[0] === 0x42 && bytes[1] === 0x4d;
const isJpeg = (bytes) => bytes[0] === 0xff && bytes[1] === 0xd8 && bytes[2] === 0xff;

// Whether "Dark lines are walls" suits the file by default: a photo.
export const isPhoto = (bytes) => isJpeg(bytes);

// The EXIF orientation's quarter turn in an APP1 segment's body: whether
// the picture is shown turned (orientations 5 to 8).
function turnedByExif(body) {
  if (String.fromCharCode(...body.subarray(0, 6)) !== 'Exif\0\0' || body.length < 14) return false;
  const tiff = new DataView(body.buffer, body.byteOffset + 6, body.length - 6), little = tiff.getUint8(0) === 0x49;
  const ifd = tiff.getUint32(4, little);
  if (ifd + 2 > tiff.byteLength) return false;
  for (let n = tiff.getUint16(ifd, little), at = ifd + 2; n > 0 && at + 12 <= tiff.byteLength; n--, at += 12) {
    if (tiff.getUint16(at, little) === 0x0112) return tiff.getUint16(at + 8, little) >= 5;
  }
  return false;
}

// A JPEG's sides as it is shown (its EXIF orientation applied), from its
// frame header; null if the bytes do not say.
function jpegSides(bytes) {
  if (!isJpeg(bytes)) return null;
  let turned = false;
  for (let at = 2; at + 4 <= bytes.length;) {
    if (bytes[at] !== 0xff) return null;
    const marker = bytes[at + 1];
    if (marker === 0xff) {  // fill
      at++;
      continue;
    }
    if (marker === 0xd9 || marker === 0xda) return null;  // its end, or its data, and no frame header
    const length = (bytes[at + 2] << 8) | bytes[at + 3], body = bytes.subarray(at + 4, at + 2 + length);
    if (length < 2 || at + 2 + length > bytes.length) return null;
    if (marker === 0xe1) turned ||= turnedByExif(body);
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker) && body.length >= 5) {
      const height = (body[1] << 8) | body[2], width = (body[3] << 8) | body[4];
      return turned ? {width: height, height: width} : {width, height};
    }
    at += 2 + length;
  }
  return null;
}

// The file decoded with the values it holds, as the browser shows it (its
// orientation applied): an ImageBitmap, or a VideoFrame. A photo whose
// larger side is over `largest` is decoded smaller by the decoder itself:
// WebCodecs' decoder decodes a JPEG at an eighth's steps of its size,
// which is far quicker than decoding all of it and scaling it down (as
// createImageBitmap does, where there is no such decoder). Only the width
// is given to the latter, so that whatever the header said, the picture
// keeps its own proportions.
async function decoded(bytes, largest) {
  const options = {colorSpaceConversion: 'none', premultiplyAlpha: 'none'}, sides = jpegSides(bytes);
  const larger = sides && Math.max(sides.width, sides.height);
  if (!largest || !sides || larger <= largest) return createImageBitmap(new Blob([bytes]), options);
  const eighths = Math.max(1, Math.floor((8 * largest) / larger));
  if (globalThis.ImageDecoder && (await ImageDecoder.isTypeSupported('image/jpeg'))) {
    const decoder = new ImageDecoder({type: 'image/jpeg', data: bytes, colorSpaceConversion: 'none',
                                      desiredWidth: Math.ceil((sides.width * eighths) / 8),
                                      desiredHeight: Math.ceil((sides.height * eighths) / 8)});
    try {
      return (await decoder.decode()).image;
    } catch {
      // the browser's other decoder says why it cannot open it, if it cannot
    } finally {
      decoder.close();
    }
  }
  return createImageBitmap(new Blob([bytes]), {...options, resizeQuality: 'medium',
                                               resizeWidth: Math.round((largest * sides.width) / larger)});
}

// The decoded picture's pixels as the file holds them, no larger than
// `largest` if given: {width, height, data} (RGBA).
function pixelsOf(image, largest = Infinity) {
  const [shownWidth, shownHeight] = [image.displayWidth ?? image.width, image.displayHeight ?? image.height];
  const scale = Math.min(1, largest / Math.max(shownWidth, shownHeight));
  const width = Math.max(1, Math.round(shownWidth * scale)), height = Math.max(1, Math.round(shownHeight * scale));
  const context = new OffscreenCanvas(width, height).getContext('2d', {willReadFrequently: true});
  context.drawImage(image, 0, 0, width, height);
  image.close();
  return context.getImageData(0, 0, width, height);
}

const luma = (d, i) => 0.299 * d[i] + 0.587 * d[i + 1] + 0.114 * d[i + 2];

// Fitted into side x side (the window's), its proportions kept, each pixel
// the darkest of those it stands for (its own colour, not a mixture): walls
// and pen lines never thin out or vanish, and no colour is made that the
// file does not hold.
export function fitted(picture, side = windowSide) {
  const scale = Math.max(picture.width / side, picture.height / side);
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
// `darkLines`, its lines as walls on white (photo.js), a photo's sheet
// found and straightened.
export async function framePicture({name, bytes}, {darkLines}) {
  if (isBmp(bytes)) return {name, bytes};
  const lines = darkLines && import('./photo.js');  // loaded while the picture is decoded
  let image;
  try {
    image = await decoded(bytes, darkLines && workingSide);
  } catch {
    return {name, bytes};
  }
  if (!darkLines) return {name, bytes: encode(onWhite(fitted(pixelsOf(image))))};
  const {linesAsWalls} = await lines;
  return {name, bytes: encode(linesAsWalls(onWhite(pixelsOf(image, workingSide)), windowSide, {photo: isPhoto(bytes)}))};
}
