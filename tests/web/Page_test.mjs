// The page in a headless browser. The fixed run (a tick of 16 ms, a device loss before frame
// 500) must leave the same back buffers as the desktop's golden run, pixel for pixel; the demo
// must show its first frame on a canvas of the form's client size; and a hidden page must take
// the device away and, once visible again, the demo must draw on.
//   node tests/web/Page_test.mjs PAGE_DIR GOLDEN_DIR [SCREENSHOT.png]
// Prints what it measures (start-up, drawing time per frame). Exits non-zero on any failure.
import {existsSync, readFileSync, writeFileSync} from 'node:fs';
import {join} from 'node:path';
import {inflateSync} from 'node:zlib';

import {Serve} from '../../tools/web/serve.mjs';
import {Browser} from './DevTools.mjs';

const [pageDir, goldenDir, screenshotPath] = process.argv.slice(2);
const kGoldenFrames = [1, 2, 520];
const kRun = 'tick-ms=16&frames=520&save=1,2,520&lose-device-at=500';
const kBrowsers = ['/usr/bin/chromium-headless-shell', '/usr/bin/chromium'];

// The pixels of an 8-bit RGB PNG without interlacing (as the capture tool writes them), as
// RGB bytes, rows top-down.
function DecodePng(file) {
  const bytes = readFileSync(file);
  const chunks = [];
  let width = 0, height = 0;
  for (let at = 8; at < bytes.length;) {
    const length = bytes.readUInt32BE(at), type = bytes.toString('latin1', at + 4, at + 8);
    const data = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 2 || data[12] !== 0) throw new Error(`${file}: not 8-bit RGB`);
    }
    if (type === 'IDAT') chunks.push(data);
    at += 12 + length;
  }
  const filtered = inflateSync(Buffer.concat(chunks));
  const stride = width * 3, rgb = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = filtered[y * (stride + 1)];
    const line = filtered.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= 3 ? rgb[y * stride + x - 3] : 0;
      const b = y > 0 ? rgb[(y - 1) * stride + x] : 0;
      const c = x >= 3 && y > 0 ? rgb[(y - 1) * stride + x - 3] : 0;
      const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
      const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      const predicted = [0, a, b, (a + b) >> 1, paeth][filter];
      rgb[y * stride + x] = (line[x] + predicted) & 0xFF;
    }
  }
  return {width, height, rgb};
}

const failures = [];
function Check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures.push(what);
}

const executable = kBrowsers.find(existsSync);
if (!executable) {
  console.error(`No browser: install chromium-headless-shell (looked for ${kBrowsers.join(', ')})`);
  process.exit(1);
}
const server = await Serve(pageDir);
const base = `http://127.0.0.1:${server.address().port}/index.html`;
const browser = await Browser.Launch(executable);
try {
  // ---- The fixed run against the golden frames ----
  const run = await browser.Open(`${base}?${kRun}`);
  await run.WaitFor('globalThis.capture?.done', 300_000);
  Check(await run.Evaluate('capture.error') === '', 'the fixed run ends without an error');
  for (const frame of kGoldenFrames) {
    const golden = DecodePng(join(goldenDir, `frame-${String(frame).padStart(4, '0')}.png`));
    const base64 = await run.Evaluate(`(() => {
      const bytes = capture.frames[${frame}];
      let text = '';
      for (let i = 0; i < bytes.length; i += 0x8000)
        text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
      return btoa(text);
    })()`);
    const got = Buffer.from(base64 ?? '', 'base64');
    let differing = 0;
    for (let i = 0; i < golden.rgb.length; i += 3)
      if (got[i] !== golden.rgb[i] || got[i + 1] !== golden.rgb[i + 1] || got[i + 2] !== golden.rgb[i + 2])
        ++differing;
    Check(got.length === golden.rgb.length && differing === 0,
          `frame ${frame} equals the golden frame (${golden.width}x${golden.height}; ` +
              `${got.length / 3} pixels, ${differing} differ)`);
  }
  const {workMs, frameCount} = await run.Evaluate('capture');
  console.log(`drawing: ${(workMs / frameCount).toFixed(2)} ms per frame over ${frameCount} frames`);

  // ---- The demo ----
  const demo = await browser.Open(base);
  const firstFrameMs = await demo.WaitFor('globalThis.Module?.firstFrameMs', 60_000);
  console.log(`first frame: ${Math.round(firstFrameMs)} ms after the page's start`);
  const size = await demo.Evaluate('[canvas.width, canvas.height, document.title]');
  Check(size[0] === 693 && size[1] === 545 && size[2] === 'Flarwick',
        `the canvas has the form's client size and the page its caption (${size.join(', ')})`);
  // The frame rate line is the program's own; after a second it has a value.
  await new Promise(resolve => setTimeout(resolve, 1500));
  if (screenshotPath) writeFileSync(screenshotPath, await demo.Screenshot());

  // Hiding the page minimises the window: no frame is shown while it is hidden, and drawing
  // goes on (through a reset of the device) once it is visible again.
  const SetHidden = hidden => demo.Evaluate(`(() => {
    Object.defineProperty(document, 'hidden', {value: ${hidden}, configurable: true});
    Object.defineProperty(document, 'visibilityState',
                          {value: '${hidden ? 'hidden' : 'visible'}', configurable: true});
    document.dispatchEvent(new Event('visibilitychange'));
  })()`);
  const Shown = () => demo.Evaluate('Module.framesShown');
  await SetHidden(true);
  await new Promise(resolve => setTimeout(resolve, 300));
  const hiddenFrom = await Shown();
  await new Promise(resolve => setTimeout(resolve, 500));
  const hiddenTo = await Shown();
  Check(hiddenTo === hiddenFrom, `no frame is shown while the page is hidden (${hiddenTo - hiddenFrom})`);
  await SetHidden(false);
  await new Promise(resolve => setTimeout(resolve, 500));
  const after = await Shown();
  Check(after > hiddenTo + 5, `frames are shown again once the page is visible (${after - hiddenTo})`);
} finally {
  await browser.Close();
  server.close();
}
if (failures.length) {
  console.error(`${failures.length} check(s) failed`);
  process.exit(1);
}
