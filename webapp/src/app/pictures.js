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
    lifted = device.action('snapshot.lift').then(() => true, () => { lifted = null; return false; });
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
