// The web build in a real browser: Debian's chromium, headless, driven by puppeteer-core, against
// the page served by hoglet-server --web-root. Each browser profile is one player's browser; the
// page's script-mode entry (hoglet_script) reads the game's state as `hoglet --script` prints it.
//
//   node tests/web/run.js --server build/src/server/hoglet-server --web-root build-web [--out DIR]
//
// Checks: the main scene draws (screenshots of the home with its labels in English and Japanese, and
// the first frame's time), a tap on Food drops a pellet, a reload keeps the pet, a save transfer from
// one profile to another goes through the server, offline it says it could not connect, and no page
// has a console error.
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const puppeteer = require('puppeteer-core');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const serverBinary = path.resolve(option('--server', 'build/src/server/hoglet-server'));
const webRoot = path.resolve(option('--web-root', 'build-web'));
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'hoglet-web-'));
const out = path.resolve(option('--out', path.join(work, 'out')));
fs.mkdirSync(out, {recursive: true});
const chromium = process.env.HOGLET_CHROMIUM || '/usr/bin/chromium';
const FIRST_FRAME_LIMIT_MS = 3000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- the server ------------------------------------------------------------------------------
function startServer() {
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(serverBinary, ['--listen', '127.0.0.1:0', '--db', path.join(work, 'server.db'),
                                                    '--web-root', webRoot], {stdio: ['ignore', 'pipe', 'pipe']});
    let text = '';
    const timer = setTimeout(() => reject(new Error('hoglet-server did not start: ' + text)), 10000);
    child.stdout.on('data', (chunk) => {
      text += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(text);
      if (m) {
        clearTimeout(timer);
        resolve({child, base: `http://127.0.0.1:${m[1]}`});
      }
    });
    child.stderr.on('data', () => {});
    child.on('exit', (code) => reject(new Error('hoglet-server ended with ' + code + ': ' + text)));
  });
}

// ---- PNG pixels (8-bit RGB or RGBA, as Chromium writes them) -----------------------------------
function decodePng(buffer) {
  let pos = 8, width = 0, height = 0, channels = 0;
  const data = [];
  while (pos < buffer.length) {
    const length = buffer.readUInt32BE(pos);
    const type = buffer.toString('latin1', pos + 4, pos + 8);
    const body = buffer.subarray(pos + 8, pos + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      assert.strictEqual(body[8], 8, 'PNG bit depth');
      channels = {2: 3, 6: 4}[body[9]];
      assert.ok(channels, 'PNG colour type');
    } else if (type === 'IDAT') {
      data.push(body);
    }
    pos += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const pixels = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x++) {
      const a = x >= channels ? pixels[y * stride + x - channels] : 0;
      const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      pixels[y * stride + x] = v & 255;
    }
  }
  return {width, height, pixel: (x, y) => Array.from(pixels.subarray((y * width + x) * channels, (y * width + x) * channels + 3))};
}

// Distinct colours (rounded to 16 levels) in a rectangle, and the share of dark (text) pixels.
function look(png, x0, y0, x1, y1) {
  const colours = new Set();
  let dark = 0, all = 0;
  for (let y = y0; y < y1; y++) {
    for (let x = x0; x < x1; x++) {
      const [r, g, b] = png.pixel(x, y);
      colours.add((r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
      if (r + g + b < 200) dark++;
      all++;
    }
  }
  return {colours: colours.size, dark: dark / all};
}

// ---- one player's browser ------------------------------------------------------------------------
class Player {
  constructor(name) {
    this.name = name;
    this.profile = path.join(work, 'profile-' + name);
    this.consoleErrors = [];
    this.gameErrors = [];
  }

  async launch() {
    const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--window-size=540,960'];
    if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no sandbox
    this.browser = await puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: this.profile});
    this.page = await this.browser.newPage();
    await this.page.setViewport({width: 540, height: 960, hasTouch: true, isMobile: true});
    this.page.on('console', (m) => {
      const text = m.text();
      if (m.type() === 'error') this.consoleErrors.push(text);
      if (text.startsWith('[error]')) this.gameErrors.push(text);
    });
    this.page.on('pageerror', (e) => this.consoleErrors.push('page error: ' + e.message));
    this.page.on('requestfailed', (r) => this.consoleErrors.push('request failed: ' + r.url() + ' ' + r.failure().errorText));
    this.page.on('response', (r) => { if (r.status() >= 400) this.consoleErrors.push(r.status() + ' ' + r.url()); });
  }

  // Loads (or reloads) the page and waits for the main scene's first frame; answers its time in ms
  // since navigation, on the page's own clock.
  async open(url, reload = false) {
    if (reload) await this.page.reload({waitUntil: 'load'});
    else await this.page.goto(url, {waitUntil: 'load'});
    await this.page.waitForFunction(() => window.hogletMainScene, {timeout: 30000, polling: 50});
    return Math.round(await this.page.evaluate(() => window.hogletMainScene.at));
  }

  // One script-mode line through the page; a JSON answer comes back parsed.
  async script(line) {
    const text = await this.page.evaluate((l) => Module.ccall('hoglet_script', 'string', ['string'], [l]), line);
    const lines = text.trim().split('\n').filter((l) => l.startsWith('{'));
    return lines.length ? JSON.parse(lines[lines.length - 1]) : text;
  }

  // Runs real frames until `test(dump)` holds (the browser's fetch answers between frames).
  async until(what, test, seconds = 15) {
    const end = Date.now() + seconds * 1000;
    let dump;
    while (Date.now() < end) {
      dump = await this.script('dump');
      if (test(dump)) return dump;
      await sleep(100);
    }
    throw new Error(`${this.name}: ${what} did not happen; last dump: ${JSON.stringify(dump)}`);
  }

  // A first launch's dialogs (the welcome and the feeding hint), closed.
  async closeDialogs() {
    for (let i = 0; i < 4; i++) {
      const dump = await this.script('dump');
      if (!dump.dialog) return dump;
      await this.script('panel-click close');
      await sleep(300);
    }
    return this.script('dump');
  }

  audioState() {
    return this.page.evaluate(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  }

  // The page as the browser hides it (another tab, the phone's home screen) or shows it again.
  async setHidden(hidden) {
    await this.page.evaluate((h) => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  }

  // Whether any file the page keeps in IndexedDB holds `text` (the preference store's SQLite files).
  storedInIndexedDb(text) {
    return this.page.evaluate((needle) => new Promise((resolve, reject) => {
      const open = indexedDB.open('/hoglet');
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        const all = open.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').getAll();
        all.onerror = () => reject(all.error);
        all.onsuccess = () => {
          const decoder = new TextDecoder('latin1');
          resolve(all.result.some((entry) => entry.contents && decoder.decode(entry.contents).includes(needle)));
          open.result.close();
        };
      };
    }), text);
  }

  async screenshot(file) {
    const png = await this.page.screenshot({path: path.join(out, file)});
    return decodePng(Buffer.from(png));
  }

  async close() {
    if (this.browser) await this.browser.close();
    assert.deepStrictEqual(this.consoleErrors, [], this.name + ': console errors');
  }
}

// ---- the checks ----------------------------------------------------------------------------------
async function main() {
  assert.ok(fs.existsSync(path.join(webRoot, 'hoglet.html')), 'no web build in ' + webRoot + ' (scripts/web.sh)');
  const server = await startServer();
  const results = [];
  const players = [];
  const step = async (name, body) => {
    const t0 = Date.now();
    await body();
    results.push(`ok   ${name} (${Date.now() - t0} ms)`);
    console.log(results[results.length - 1]);
  };
  try {
    const en = new Player('english');
    const ja = new Player('japanese');
    const other = new Player('second-device');
    players.push(en, ja, other);
    let firstFrame = 0;

    await step('the main scene draws, in English and in Japanese', async () => {
      await en.launch();
      firstFrame = await en.open(server.base + '/hoglet.html?lang=en');
      await ja.launch();
      await ja.open(server.base + '/hoglet.html?lang=ja');
      await sleep(1500);  // the home's fade-in
      const enDump = await en.script('dump');
      const jaDump = await ja.script('dump');
      assert.deepStrictEqual(enDump.scenes.includes('default'), true);
      assert.strictEqual(enDump.day, 'Day 1');
      assert.strictEqual(enDump.name, 'Hedgehog');
      assert.strictEqual(jaDump.day, '1日目');
      assert.strictEqual(jaDump.name, 'ハリネズミ');
      const enShot = await en.screenshot('main-en.png');
      const jaShot = await ja.screenshot('main-ja.png');
      for (const shot of [enShot, jaShot]) {
        assert.strictEqual(shot.width, 540);
        // The home: many colours all over the frame, and water-blue below the welcome dialog (above
        // the home's floor; the banner's strip at the bottom fits the canvas a little smaller).
        assert.ok(look(shot, 0, 0, 540, 960).colours > 150, 'the frame is not drawn');
        const [r, g, b] = shot.pixel(270, 640);
        assert.ok(b > r + 20 && g > r, `the water is not blue: ${r},${g},${b}`);
        // The day label at the top left holds dark text.
        assert.ok(look(shot, 15, 20, 130, 62).dark > 0.04, 'no day label');
      }
      // The labels differ by language; the home around them does not.
      let differing = 0;
      for (let y = 20; y < 62; y++) for (let x = 15; x < 130; x++) {
        const a = enShot.pixel(x, y), b = jaShot.pixel(x, y);
        if (Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 60) differing++;
      }
      assert.ok(differing > 200, 'the English and Japanese day labels look the same');
      console.log(`     first frame of the main scene ${firstFrame} ms after navigation`);
      assert.ok(firstFrame < FIRST_FRAME_LIMIT_MS, `first frame after ${firstFrame} ms`);
    });

    // (Whether sound waits for the first tap is the browser's rule, and the page's first tap resumes
    // it; a browser driven over DevTools counts as touched already, so that part is not shown here.)
    await step('a tap on Food drops a pellet; sound plays', async () => {
      const before = await en.closeDialogs();
      assert.strictEqual(before.dialog, null);
      assert.strictEqual(before.pellets, 0);
      await en.page.touchscreen.tap(69, 792);  // the Food button, bottom left (above the banner's strip)
      await en.until('a pellet', (d) => d.pellets >= 1, 5);
      await en.screenshot('food.png');
      const end = Date.now() + 3000;
      while ((await en.audioState()) !== 'running' && Date.now() < end) await sleep(100);
      assert.strictEqual(await en.audioState(), 'running');
    });

    await step('a hidden page is the app\'s pause: sound stops, the saves reach IndexedDB', async () => {
      await en.script('prefs-set webProbe int 7');  // in memory until the next save
      assert.strictEqual(await en.storedInIndexedDb('webProbe'), false);
      await en.setHidden(true);
      await sleep(200);
      assert.strictEqual(await en.audioState(), 'suspended');
      const end = Date.now() + 5000;
      while (!(await en.storedInIndexedDb('webProbe')) && Date.now() < end) await sleep(100);
      assert.strictEqual(await en.storedInIndexedDb('webProbe'), true, 'the pause did not write the saves back');
      await en.setHidden(false);
      await sleep(300);
      assert.strictEqual(await en.audioState(), 'running');
    });

    let adopted;
    await step('a reload keeps the pet (name, adoption moment)', async () => {
      await en.script('press name');
      await en.script('frames 2');
      await en.script('input Bramble');
      await en.script('panel-click ok');
      const named = await en.until('the name', (d) => d.name === 'Bramble', 5);
      adopted = named.prefs.firstSaveDate;
      assert.ok(adopted, 'no firstSaveDate');
      await sleep(1000);  // IndexedDB takes the saved file
      await en.open(null, true);
      const again = await en.script('dump');
      assert.strictEqual(again.name, 'Bramble');
      assert.strictEqual(again.prefs.firstSaveDate, adopted);
    });

    await step('a save transfer between two browser profiles', async () => {
      await en.closeDialogs();
      await en.script('press data_transfer_add');
      await en.script('frames 2');
      await en.script('panel-click ok');  // yes, upload
      const shown = await en.until('the transfer code', (d) => d.dialog && /Transfer code: ([A-Z0-9-]+)/.test(d.dialog.msg));
      const code = /Transfer code: ([A-Z0-9-]+)/.exec(shown.dialog.msg)[1];

      await other.launch();
      await other.open(server.base + '/hoglet.html?lang=en');
      const fresh = await other.closeDialogs();
      assert.strictEqual(fresh.name, 'Hedgehog');
      assert.notStrictEqual(fresh.prefs.firstSaveDate, adopted);
      await other.script('press data_transfer_get');
      await other.script('frames 2');
      await other.script('input ' + code);
      await other.script('frames 3');
      await other.script('panel-click ok');
      await other.until('the restore', (d) => d.dialog && d.dialog.msg === 'Your data has been restored!');
      await other.script('panel-click close');
      const moved = await other.until('the restored pet', (d) => d.name === 'Bramble', 10);
      assert.strictEqual(moved.prefs.firstSaveDate, adopted);
      await other.screenshot('restored.png');
    });

    await step('offline, an upload and a restore say they could not connect', async () => {
      const connect = "Couldn't connect to the server.\nCheck your connection and try again.";
      await other.closeDialogs();
      const errorsBefore = other.consoleErrors.length;
      await other.page.setOfflineMode(true);
      await other.script('press data_transfer_add');
      await other.script('frames 2');
      await other.script('panel-click ok');  // yes, upload
      await other.until('the upload\'s failure', (d) => d.dialog && d.dialog.msg === connect);
      await other.script('panel-click close');
      await other.script('press data_transfer_get');
      await other.script('frames 2');
      await other.script('input ABCD-EFGH-JKMN');
      await other.script('frames 3');
      await other.script('panel-click ok');
      // Not "check the code": the code never reached the server.
      const failed = await other.until('the restore\'s failure', (d) => d.dialog && d.dialog.msg === connect);
      assert.strictEqual(failed.name, 'Bramble');
      await other.screenshot('offline-restore.png');
      await other.script('panel-click close');
      await other.page.setOfflineMode(false);
      // The browser reports the requests that could not go out; those are this step's only errors.
      const offline = other.consoleErrors.splice(errorsBefore);
      assert.ok(offline.every((e) => /ERR_INTERNET_DISCONNECTED/.test(e)), offline.join('\n'));
    });

    await step('the browser\'s back is the back key: the exit panel opens, the page stays', async () => {
      await other.closeDialogs();
      const before = await other.script('dump');
      await other.page.evaluate(() => history.back());
      const after = await other.until('the exit panel', (d) => d.panels.length > before.panels.length, 5);
      assert.strictEqual(after.panels[after.panels.length - 1], 'exit');
      assert.ok(other.page.url().endsWith('/hoglet.html?lang=en'), other.page.url());
    });

    await step('a photo downloads as a PNG file', async () => {
      const downloads = path.join(work, 'downloads');
      fs.mkdirSync(downloads, {recursive: true});
      const cdp = await other.page.target().createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      await other.script('panel-click continue');  // the exit panel from the step before
      await other.closeDialogs();
      await other.script('press picture');
      await other.script('frames 2');
      // The storage permission is asked once; allowing it answers with a toast, the photo waits for
      // the next tap.
      assert.deepStrictEqual((await other.script('dump')).panels, ['permission']);
      await other.script('panel-click allow');
      await other.script('frames 10');
      await other.script('press picture');
      const end = Date.now() + 10000;
      let files = [];
      while (Date.now() < end) {
        files = fs.readdirSync(downloads).filter((f) => f.endsWith('.png'));
        if (files.length) break;
        await sleep(200);
      }
      assert.strictEqual(files.length, 1, 'no photo download');
      assert.ok(/^\d+\.png$/.test(files[0]), files[0]);
      const photo = decodePng(fs.readFileSync(path.join(downloads, files[0])));
      assert.ok(photo.width > 0 && look(photo, 0, 0, photo.width, photo.height).colours > 100, 'an empty photo');
    });

    await step('a phone in portrait: the frame fills the width, a tap lands where it is drawn', async () => {
      const phone = new Player('phone');
      players.push(phone);
      await phone.launch();
      await phone.page.setViewport({width: 390, height: 844, hasTouch: true, isMobile: true, deviceScaleFactor: 3});
      await phone.open(server.base + '/hoglet.html?lang=en');
      const box = await phone.page.evaluate(() => {
        const r = document.getElementById('canvas').getBoundingClientRect();
        return {x: r.x, y: r.y, width: r.width, height: r.height};
      });
      assert.strictEqual(Math.round(box.width), 390);
      assert.ok(Math.abs(box.height - 390 * 960 / 540) <= 1, JSON.stringify(box));
      assert.ok(Math.abs(box.y - (844 - box.height) / 2) <= 1, 'not centred: ' + JSON.stringify(box));
      await phone.closeDialogs();
      const scale = box.width / 540;
      await phone.page.touchscreen.tap(box.x + 69 * scale, box.y + 792 * scale);
      await phone.until('a pellet', (d) => d.pellets >= 1, 5);
      await phone.screenshot('phone.png');
    });

    // The game's own error lines (the phone-side stand-ins log some by design) are shown, not failed.
    for (const p of players) {
      const distinct = [...new Set(p.gameErrors.map((l) => l.slice(0, 100)))];
      if (distinct.length) console.log(`     ${p.name}: game log errors:\n       ` + distinct.join('\n       '));
    }
    await step('no console errors', async () => {
      for (const p of players.splice(0)) await p.close();
    });
    const sizes = ['hoglet.html', 'hoglet.js', 'hoglet.wasm', 'hoglet.data'].map((f) => {
      const data = fs.readFileSync(path.join(webRoot, f));
      return [f, data.length, zlib.gzipSync(data, {level: 9}).length];
    });
    const total = sizes.reduce((sum, [, , packed]) => sum + packed, 0);
    console.log('     download: ' + sizes.map(([f, , packed]) => `${f} ${(packed / 1e6).toFixed(2)} MB`).join(', ') +
                `; ${(total / 1e6).toFixed(2)} MB compressed in all`);
    assert.ok(total < 8e6, 'the download is over 8 MB compressed');
    console.log(`web tests: ${results.length} passed; screenshots in ${out}`);
  } finally {
    for (const p of players) { try { if (p.browser) await p.browser.close(); } catch (e) { /* already gone */ } }
    server.child.kill('SIGTERM');
  }
}

main().catch((error) => {
  console.error('web tests: FAILED: ' + (error && error.stack || error));
  process.exit(1);
});
