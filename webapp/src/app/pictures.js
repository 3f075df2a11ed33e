// The device's pictures the pages show: still thumbnails, timer pictures,
// and the permission the device needs before it paints timer pictures.

export const TIMER_PICTURES = 'dist/storage/tmp_ram/TimerThumbnails/';
export const STILL_THUMBNAILS = 'dist/storage/tmp_ram/StillLibraryThumbnails/';

// The device paints no timer picture after its start until its snapshot
// inhibition has been set and lifted; the web server's action does both.
// Asked once per start of the device, by whichever page shows pictures.
/** @type {Promise<boolean> | null} */
let lifted = null;
let watching = false;

/**
 * @param {typeof import('./device.js')} device
 * @returns {Promise<boolean>} whether the device took the action
 */
export function allowTimerPictures(device) {
  if (!watching) {
    watching = true;
    device.onDeviceState((state) => { if (state !== 'up') lifted = null; });
  }
  if (!lifted) {
    lifted = device.action('snapshot.lift', {}, { chore: true }).then(() => true, () => { lifted = null; return false; });
  }
  return lifted;
}

// Loads Url off screen; Done(true) with the image when it came, Done(false)
// when the server has no such picture.
/**
 * @param {string} url
 * @param {(loaded: boolean, img: HTMLImageElement) => void} done
 */
export function loadPicture(url, done) {
  const img = new Image();
  img.onload = () => done(true, img);
  img.onerror = () => done(false, img);
  img.src = url;
  return img;
}

// Whether a loaded picture is of one plain colour: the web application's
// own, which a timer's link shows until the device paints its first (after
// its start, a stopped countdown or stopwatch is painted at its next change
// only).
/** @param {HTMLImageElement} img */
export function plainPicture(img) {
  const w = img.naturalWidth, h = img.naturalHeight;
  if (!w || !h) return false;
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  const g = canvas.getContext('2d', { willReadFrequently: true });
  if (!g) return false;
  g.drawImage(img, 0, 0);
  const px = new Uint32Array(g.getImageData(0, 0, w, h).data.buffer);
  return px.every((x) => x === px[0]);
}
