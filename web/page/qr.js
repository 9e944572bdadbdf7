// A link as a QR code, for a phone's camera to open from the screen:
// Debian's QR code generator (qrcode.js, which the build makes a module of),
// drawn dark on white on a canvas at a whole number of device pixels a
// module, with the quiet margin of four modules round it that a reader
// needs. Loaded when first used.
import qrcode from './qrcode.js';

const quiet = 4;
// A camera reads a code off a screen at arm's length when it is about this
// many CSS pixels across, its modules at least this many.
const aboutSide = 200, leastModule = 2;

// Draws `text` as a QR code on `canvas`, no wider than `widest` CSS pixels
// where it can be: the code's version (1 to 40), or null if the text is
// more than any QR code holds.
export function drawQr(canvas, text, widest) {
  const code = qrcode(0, 'L');  // the smallest version that holds it; the screen does not smudge it
  try {
    code.addData(text, 'Byte');
    code.make();
  } catch {
    return null;
  }
  const modules = code.getModuleCount(), side = modules + 2 * quiet, ratio = devicePixelRatio;
  const fitting = Math.max(1, Math.floor((widest * ratio) / side));
  const per = Math.min(fitting, Math.max(Math.ceil(leastModule * ratio), Math.round((aboutSide * ratio) / side)));
  canvas.width = canvas.height = side * per;
  canvas.style.width = canvas.style.height = `${(side * per) / ratio}px`;
  const g = canvas.getContext('2d');
  g.fillStyle = '#fff';
  g.fillRect(0, 0, canvas.width, canvas.height);
  g.fillStyle = '#000';
  for (let r = 0; r < modules; r++) {
    for (let c = 0; c < modules; c++) if (code.isDark(r, c)) g.fillRect((c + quiet) * per, (r + quiet) * per, per, per);
  }
  return (modules - 17) / 4;
}
