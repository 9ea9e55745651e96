// The browser build played in headless Chromium on software WebGL 2 (SwiftShader), driven over
// its debugging port on 127.0.0.1: the page boots, a phone-sized screen at pixel ratio 2 taps
// through the first start (Jogar, Concordo, Começar) into the city, and the screenshot must be
// the city: compared block by block with the native build's picture of the same moment. In the
// city two fingers land at once on the two sticks (both rings must show), the phone turns to
// portrait and back (the canvas must follow at the pixel ratio), and then the web client's and
// the opener's test page (FetchTest.cpp, from TESTS_DIR) runs against this script's server.
//
//   node --experimental-websocket browser_test.mjs SITE_DIR NATIVE_PNG OUT_DIR TESTS_DIR FINGERS_PNG
// (FINGERS_PNG: the native build's picture with the same two fingers held.)
// Prints the figures it measured (time to the menu, frames per second, memory) and exits 1 with
// the reason on a failure. Its screenshots stay in OUT_DIR.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import zlib from 'node:zlib';

const [siteDir, nativePng, outDir, testsDir, fingersPng] = process.argv.slice(2);
fs.mkdirSync(outDir, { recursive: true });
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let chrome = null;
let server = null;
function fail(why) {
  console.error('browser test: ' + why);
  if (chrome) chrome.kill('SIGKILL');
  if (server) server.close();
  process.exit(1);
}
setTimeout(() => fail('gave up after 240 s'), 240000).unref();

// ---- the site on 127.0.0.1 ---------------------------------------------------------------
const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.data': 'application/octet-stream' };
// What the web client's test page fetches (the same answers as the desktop client's tests).
const trickles = new Set();
const answers = {
  '/fetch/text': (res) => { res.writeHead(200, { 'Content-Type': 'text/plain; charset=utf-8' }); res.end('olá'); },
  '/fetch/hop': (res) => { res.writeHead(302, { Location: '/fetch/text' }); res.end(); },
  '/fetch/missing': (res) => { res.writeHead(404); res.end(); },
  '/fetch/slow': () => {},  // never answers
  '/fetch/trickle': (res) => {  // 8 bytes every 100 ms: alive, far below any useful speed
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    const timer = setInterval(() => res.write('trickle.'), 100);
    trickles.add(timer);
    res.on('close', () => clearInterval(timer));
  },
  '/fetch/big': (res) => { res.writeHead(200, { 'Content-Length': 65536 }); res.end(Buffer.alloc(65536, 'x')); },
  '/fetch/big-chunked': (res) => {  // no length announced: the cap must count what arrives
    res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
    let sent = 0;
    const timer = setInterval(() => {
      res.write(Buffer.alloc(4096, 'x'));
      if ((sent += 4096) >= 65536) { clearInterval(timer); res.end(); }
    }, 10);
    res.on('close', () => clearInterval(timer));
  },
  '/fetch/exact': (res) => { res.writeHead(200, { 'Content-Length': 16384 }); res.end(Buffer.alloc(16384, 'x')); },
};
server = http.createServer((req, res) => {
  const pathname = new URL(req.url, 'http://x').pathname;
  if (answers[pathname]) {
    answers[pathname](res);
    return;
  }
  let name = decodeURIComponent(pathname).replace(/^\/+/, '') || 'index.html';
  let dir = siteDir;
  if (name.startsWith('tests/')) {
    dir = testsDir;
    name = name.slice('tests/'.length);
  }
  const file = path.resolve(dir, path.normalize(name));
  if (!file.startsWith(path.resolve(dir)) || !fs.existsSync(file)) {
    res.writeHead(404);
    res.end();
    return;
  }
  res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
await new Promise((r) => server.listen(0, '127.0.0.1', r));
const site = `http://127.0.0.1:${server.address().port}/`;

// ---- Chromium and its debugging connection -----------------------------------------------
const profile = fs.mkdtempSync(path.join(outDir, 'profile-'));
chrome = spawn('chromium', ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
  '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--disable-gpu-sandbox', '--mute-audio',
  '--remote-debugging-address=127.0.0.1', '--remote-debugging-port=0', `--user-data-dir=${profile}`,
  '--autoplay-policy=user-gesture-required', 'about:blank'], { stdio: ['ignore', 'ignore', 'pipe'] });
chrome.stderr.on('data', () => {});
let port = 0;
for (let i = 0; i < 200 && !port; ++i) {
  await sleep(100);
  try { port = Number(fs.readFileSync(path.join(profile, 'DevToolsActivePort'), 'utf8').split('\n')[0]); } catch { }
}
if (!port) fail('Chromium did not open its debugging port');
const targets = await new Promise((resolve, reject) => {
  http.get(`http://127.0.0.1:${port}/json/list`, (res) => {
    let body = '';
    res.on('data', (c) => (body += c));
    res.on('end', () => resolve(JSON.parse(body)));
  }).on('error', reject);
});
const page = targets.find((t) => t.type === 'page');
if (!page) fail('no page in Chromium');
const ws = new WebSocket(page.webSocketDebuggerUrl);
await new Promise((r, j) => { ws.onopen = r; ws.onerror = () => j(new Error('cannot connect')); });
let nextId = 1;
const waiting = new Map();
const consoleLines = [];
ws.onmessage = (m) => {
  const msg = JSON.parse(m.data);
  if (msg.id && waiting.has(msg.id)) {
    const { resolve, reject } = waiting.get(msg.id);
    waiting.delete(msg.id);
    msg.error ? reject(new Error(msg.error.message)) : resolve(msg.result);
  } else if (msg.method === 'Runtime.consoleAPICalled') {
    consoleLines.push(msg.params.args.map((a) => a.value).join(' '));
  } else if (msg.method === 'Runtime.exceptionThrown') {
    consoleLines.push('exception: ' + msg.params.exceptionDetails.text);
  }
};
const send = (method, params = {}) => new Promise((resolve, reject) => {
  const id = nextId++;
  waiting.set(id, { resolve, reject });
  ws.send(JSON.stringify({ id, method, params }));
});
const evaluate = async (expr) => (await send('Runtime.evaluate', { expression: expr, returnByValue: true })).result.value;

// A phone on its side: 640 x 360 CSS pixels at pixel ratio 2, with touch.
await send('Runtime.enable');
await send('Emulation.setDeviceMetricsOverride', { width: 640, height: 360, deviceScaleFactor: 2, mobile: true });
await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
const started = Date.now();
await send('Page.navigate', { url: site + 'index.html?arg=--now&arg=2026-03-10%2012:00:00&fullscreen=0' });

// Taps in the replay's coordinates (640 x 360, origin bottom-left) as touches on the page.
async function tap(x, y) {
  const point = [{ x, y: 360 - y, id: 0 }];
  await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: point });
  await sleep(120);
  await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
}
// Game time in the page follows the clock; the frames are counted by the page's own loop.
const frames = () => evaluate('window.kalFrames || 0');
await evaluate(`(function(){ window.kalFrames = 0; const f = () => { window.kalFrames++; requestAnimationFrame(f); }; requestAnimationFrame(f); })()`);

// ---- the first start ---------------------------------------------------------------------
let running = false;
for (let i = 0; i < 300 && !running; ++i) {
  await sleep(100);
  running = await evaluate('typeof calledRun !== "undefined" && !!calledRun');
}
if (!running) {
  await shot('failed');
  fail('the game did not start: ' + (await evaluate('document.body.innerText')) + '\n' + consoleLines.join('\n'));
}
const runAt = Date.now();
// Each step waits for what a player would wait for (the page runs on the clock, and a loaded
// machine draws fewer frames): the menu's Jogar button, the notice's Concordo button, then the
// city once the loader is done and Começar has been tapped.
const button = [228, 203, 149];  // the face of the panels' buttons
const near = (img, x, y, c) => {
  const i = ((360 - y) * 2 * img.width + x * 2) * 4;
  return Math.abs(img.rgba[i] - c[0]) + Math.abs(img.rgba[i + 1] - c[1]) + Math.abs(img.rgba[i + 2] - c[2]) < 24;
};
async function waitFor(what, test, seconds, between) {
  const until = Date.now() + seconds * 1000;
  for (;;) {
    const img = await shot(what);
    if (test(img)) return img;
    if (Date.now() > until) fail(`no ${what} after ${seconds} s (see ${what}.png)\n` + consoleLines.join('\n'));
    if (between) await between();
    await sleep(500);
  }
}
const native = decodePng(fs.readFileSync(nativePng));
const reference = blocks(native, 16, 9);
// The mean difference of the blocks' brightness, or 255 when any block is far off (another
// panel over part of the picture).
const difference = (img, ref = reference) => {
  const d = blocks(img, 16, 9).map((v, i) => Math.abs(v - ref[i]));
  return Math.max(...d) > 40 ? 255 : d.reduce((sum, v) => sum + v, 0) / d.length;
};
await waitFor('menu', (img) => near(img, 222, 215, button), 30);
const menuAt = Date.now();
// A tap is repeated until it took (the first may come while the menu is still settling).
await waitFor('notice', (img) => near(img, 356, 48, button), 20, () => tap(320, 217));
await waitFor('loader', (img) => !near(img, 356, 48, button), 20, () => tap(440, 59));
// Começar ends the welcome panel; tapped until the city shows (the loader takes about 9 s).
const city = await waitFor('city', (img) => difference(img) < 4, 60, () => tap(490, 61));
// Frames per second over three seconds of standing in the city.
const f0 = await frames();
const t0 = Date.now();
await sleep(3000);
const fps = ((await frames()) - f0) / ((Date.now() - t0) / 1000);
const memory = await evaluate('(performance.memory ? performance.memory.usedJSHeapSize : 0) + (Module.HEAPU8 ? Module.HEAPU8.length : 0)');
const wasmHeap = await evaluate('Module.HEAPU8 ? Module.HEAPU8.length : 0');
const canvas = await evaluate('[Module.canvas.width, Module.canvas.height]');

// ---- two fingers at once -----------------------------------------------------------------
// A finger that lands and stays still brings its stick's ring and knob to where it landed and
// moves nothing: with one finger on each stick, around both fingers the picture must be the
// native build's with the same two fingers held, and not the city's before. The second lands
// while the first is held (one touch event each, as a phone sends them).
const fingers = [{ x: 200, y: 200, id: 1 }, { x: 420, y: 120, id: 2 }];  // page pixels, from the top
await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [fingers[0]] });
await sleep(200);
await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: fingers });
await sleep(600);
const held = await shot('fingers-held');
await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
const nativeFingers = decodePng(fs.readFileSync(fingersPng));
// The mean difference of two pictures in a box of 2r device pixels around (x, y), page pixels.
const change = (a, b, x, y, r) => {
  let sum = 0, n = 0;
  for (let py = Math.max(0, y * 2 - r); py < Math.min(a.height, y * 2 + r); ++py)
    for (let px = Math.max(0, x * 2 - r); px < Math.min(a.width, x * 2 + r); ++px) {
      const i = (py * a.width + px) * 4;
      sum += (Math.abs(a.rgba[i] - b.rgba[i]) + Math.abs(a.rgba[i + 1] - b.rgba[i + 1]) + Math.abs(a.rgba[i + 2] - b.rgba[i + 2])) / 3;
      ++n;
    }
  return sum / n;
};
const toNative = fingers.map((f) => change(held, nativeFingers, f.x, f.y, 100));
const toBefore = fingers.map((f) => change(held, city, f.x, f.y, 100));

// The billboards' catalogue came from the data package: the game cached it and a first picture.
const cached = await evaluate(`(function(){ try { return FS.readdir('/kalvudrin/Cache'); } catch (e) { return []; } })()`);

// ---- turning the phone -------------------------------------------------------------------
const canvasAfter = async (width, height, name) => {
  await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 2, mobile: true });
  let size = [];
  for (let i = 0; i < 40; ++i) {
    await sleep(100);
    size = await evaluate('[Module.canvas.width, Module.canvas.height, Module.canvas.clientWidth, Module.canvas.clientHeight]');
    if (size[0] === width * 2 && size[1] === height * 2) break;
  }
  await sleep(300);
  return { size, img: await shot(name) };
};
const portrait = await canvasAfter(360, 640, 'portrait');
const landscape = await canvasAfter(640, 360, 'landscape');

// ---- the checks --------------------------------------------------------------------------
const diff = difference(city);
const a = blocks(city, 16, 9);
const mean = a.reduce((sum, v) => sum + v, 0) / a.length;
const spread = a.reduce((sum, v) => sum + Math.abs(v - mean), 0) / a.length;
console.log(`browser test: page ${Math.round((runAt - started))} ms to start, ${Math.round(menuAt - started)} ms to the menu (boot bar included), ` +
  `${fps.toFixed(1)} frames/s in the city, canvas ${canvas[0]} x ${canvas[1]}, ` +
  `wasm heap and JS heap ${(memory / 1048576).toFixed(0)} MB; block difference to native ${diff.toFixed(1)}, spread ${spread.toFixed(1)}`);
console.log(`browser test: wasm heap ${(wasmHeap / 1048576).toFixed(0)} MB; two fingers held: difference around them ` +
  `${toNative.map((v) => v.toFixed(1)).join(' and ')} to native with them, ${toBefore.map((v) => v.toFixed(1)).join(' and ')} to before; ` +
  `portrait canvas ${portrait.size.slice(0, 2).join(' x ')}, landscape again ${landscape.size.slice(0, 2).join(' x ')}; ` +
  `billboard cache: ${cached.filter((n) => n[0] !== '.').join(' ')}`);
if (canvas[0] !== 1280 || canvas[1] !== 720) fail(`the canvas is ${canvas} pixels, not the page's 640 x 360 at pixel ratio 2`);
if (spread < 8) fail('the screenshot is nearly one colour (a blank or error page)');
if (toNative.some((v, i) => v > 6 || toBefore[i] < v + 10))
  fail('two fingers at once did not both reach the sticks (see fingers-held.png and native-fingers.png)');
if (!cached.includes('OutdoorDatabase') || !cached.some((n) => n.endsWith('.png')))
  fail('the billboards cached no catalogue or picture from the data package: ' + cached.join(' '));
if (portrait.size[0] !== 720 || portrait.size[1] !== 1280) fail(`in portrait the canvas is ${portrait.size}, not 720 x 1280`);
if (landscape.size[0] !== 1280 || landscape.size[1] !== 720) fail(`turned back the canvas is ${landscape.size}, not 1280 x 720`);
const flat = (img) => {
  const b = blocks(img, 9, 16);
  const m = b.reduce((sum, v) => sum + v, 0) / b.length;
  return b.reduce((sum, v) => sum + Math.abs(v - m), 0) / b.length < 8;
};
if (flat(portrait.img)) fail('in portrait the page is nearly one colour (see portrait.png)');
if (consoleLines.some((l) => /exception|abort/i.test(l))) fail('the page reported an error:\n' + consoleLines.join('\n'));

// ---- the web client and the opener -------------------------------------------------------
consoleLines.length = 0;
await send('Page.navigate', { url: `${site}tests/fetch-test.html?port=${server.address().port}` });
let fetchDone = null;
for (let i = 0; i < 300 && !fetchDone; ++i) {
  await sleep(100);
  fetchDone = consoleLines.find((l) => /^fetch test: done/.test(l));
}
const fetchLines = consoleLines.filter((l) => /^fetch test: /.test(l));
fs.writeFileSync(path.join(outDir, 'fetch-test.log'), consoleLines.join('\n') + '\n');
if (!fetchDone) fail('the web client test did not finish:\n' + consoleLines.join('\n'));
const fetchFailed = fetchLines.filter((l) => /FAILED/.test(l));
if (fetchFailed.length || !/done, 0 failed/.test(fetchDone)) fail('the web client test failed:\n' + fetchFailed.join('\n'));
console.log(`browser test: web client and opener: ${fetchLines.length - 1} cases passed`);
ws.close();
const exited = new Promise((r) => chrome.once('exit', r));
chrome.kill('SIGKILL');
await exited;
for (const t of trickles) clearInterval(t);
server.closeAllConnections();
server.close();
try { fs.rmSync(profile, { recursive: true, force: true }); } catch { }
process.exit(0);

async function shot(name) {
  const png = Buffer.from((await send('Page.captureScreenshot', { format: 'png' })).data, 'base64');
  fs.writeFileSync(path.join(outDir, name + '.png'), png);
  return decodePng(png);
}

// Mean brightness of each block of a w x h grid over the picture.
function blocks(img, w, h) {
  const out = new Array(w * h).fill(0);
  const count = new Array(w * h).fill(0);
  for (let y = 0; y < img.height; ++y)
    for (let x = 0; x < img.width; ++x) {
      const i = (y * img.width + x) * 4;
      const k = Math.floor((y * h) / img.height) * w + Math.floor((x * w) / img.width);
      out[k] += (img.rgba[i] + img.rgba[i + 1] + img.rgba[i + 2]) / 3;
      count[k]++;
    }
  return out.map((v, k) => v / count[k]);
}

// 8-bit RGB or RGBA PNG, not interlaced: what Chromium and the game write.
function decodePng(buf) {
  let pos = 8, width = 0, height = 0, colorType = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos);
    const type = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      colorType = data[9];
      if (data[8] !== 8 || data[12] !== 0 || (colorType !== 2 && colorType !== 6)) throw new Error('unsupported PNG');
    } else if (type === 'IDAT') idat.push(data);
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = colorType === 6 ? 4 : 3;
  const stride = width * bpp;
  const pix = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const src = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= bpp ? pix[y * stride + x - bpp] : 0;
      const up = y > 0 ? pix[(y - 1) * stride + x] : 0;
      const ul = x >= bpp && y > 0 ? pix[(y - 1) * stride + x - bpp] : 0;
      let v = src[x];
      if (f === 1) v += left;
      else if (f === 2) v += up;
      else if (f === 3) v += (left + up) >> 1;
      else if (f === 4) {
        const p = left + up - ul, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - ul);
        v += pa <= pb && pa <= pc ? left : pb <= pc ? up : ul;
      }
      pix[y * stride + x] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[i * 4] = pix[i * bpp];
    rgba[i * 4 + 1] = pix[i * bpp + 1];
    rgba[i * 4 + 2] = pix[i * bpp + 2];
    rgba[i * 4 + 3] = bpp === 4 ? pix[i * bpp + 3] : 255;
  }
  return { width, height, rgba };
}
