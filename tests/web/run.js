// The web build in a real browser: Debian's chromium, headless, driven by puppeteer-core, against
// the page served by hoglet-server --web-root. Each browser profile is one player's browser; the
// page's script-mode entry (hoglet_script) reads the game's state as `hoglet --script` prints it.
//
//   node tests/web/run.js --server build/src/server/hoglet-server --web-root build-web [--out DIR]
//
// Every browser runs under Chromium's real autoplay policy (--autoplay-policy=
// document-user-activation-required), and the page is read without handing it a gesture: puppeteer's
// own evaluate() counts as one, so this runner evaluates through the DevTools protocol with
// userGesture off, and only real taps, clicks and keys give the page its user activation. The phone
// is 390x844 at DPR 3 with touch.
//
// Checks: the main scene draws (English and Japanese, and the first frame's time), a tap drops a
// pellet and starts the sound, a hidden page pauses, a reload keeps the pet, a save transfer between
// two profiles (offline, it says it could not connect), the back button, photo downloads; on the
// phone: sound from the first tap, real text fields over the naming and code panels (typing, input
// methods, paste, Enter), the QR code and the restore link, one tab at a time, photos kept in
// IndexedDB and shared, the pages and a notice picture of another site, the end screen; the phone's
// flows in all five languages (screenshots); and no page has a console error.
'use strict';
const assert = require('assert');
const childProcess = require('child_process');
const fs = require('fs');
const http = require('http');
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
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const LANGUAGES = ['en', 'ja', 'ko', 'tc', 'sc'];  // the game's codes; the page's ?lang= takes a locale
const LOCALE = {en: 'en', ja: 'ja', ko: 'ko', tc: 'zh-Hant', sc: 'zh-Hans'};

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// ---- the game's texts, from the string master (the page's come from the same table) ------------
function parseCsv(text) {
  const rows = [];
  let row = [], field = '', quoted = false;
  for (let i = 0; i < text.length; i++) {
    const c = text[i];
    if (quoted) {
      if (c === '"' && text[i + 1] === '"') { field += '"'; i++; }
      else if (c === '"') quoted = false;
      else field += c;
    } else if (c === '"') quoted = true;
    else if (c === ',') { row.push(field); field = ''; }
    else if (c === '\n') { row.push(field); rows.push(row); row = []; field = ''; }
    else if (c !== '\r') field += c;
  }
  if (field || row.length) { row.push(field); rows.push(row); }
  return rows;
}
const TEXTS = (() => {
  const rows = parseCsv(fs.readFileSync(path.join(__dirname, '../../assets/Master/StringMaster.csv'), 'utf8'));
  const header = rows[0];
  const texts = {};
  for (const r of rows.slice(1)) {
    texts[r[0]] = {};
    header.slice(1).forEach((lang, i) => { texts[r[0]][lang] = (r[i + 1] || '').replace(/\\n/g, '\n'); });
  }
  return texts;
})();
const text = (key, lang) => TEXTS[key][lang];

// ---- the servers ---------------------------------------------------------------------------------
function startServer(name, notices = [], {root = webRoot, port = 0} = {}) {
  const db = path.join(work, name + '.db');
  for (const n of notices) {
    childProcess.execFileSync(serverBinary, ['notice', 'add', '--db', db, '--app', 'hoglet', '--lang', n.lang,
                                             '--id', n.id, '--text', n.text, '--image', n.image]);
  }
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(serverBinary, ['--listen', '127.0.0.1:' + port, '--db', db, '--web-root', root],
                                     {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    const timer = setTimeout(() => reject(new Error('hoglet-server did not start: ' + said)), 10000);
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
      if (m) {
        clearTimeout(timer);
        resolve({child, base: `http://127.0.0.1:${m[1]}`, port: Number(m[1])});
      }
    });
    child.stderr.on('data', () => {});
    child.on('exit', (code) => reject(new Error('hoglet-server ended with ' + code + ': ' + said)));
  });
}

// One GET as a plain client sends it: status, headers and the bytes as they came (not decoded).
function fetchRaw(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, {headers}, (res) => {
      const chunks = [];
      res.on('data', (c) => chunks.push(c));
      res.on('end', () => resolve({status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks)}));
    }).on('error', reject);
  });
}

function stopServer(server) {
  return new Promise((resolve) => {
    server.child.once('exit', resolve);
    server.child.kill('SIGTERM');
  });
}

// Another site (another origin): serves one picture and counts who asked for it.
function startOtherSite(picture) {
  const site = {asked: []};
  site.server = http.createServer((req, res) => {
    site.asked.push({path: req.url, agent: req.headers['user-agent'] || ''});
    if (req.url !== '/notice.png') {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, {'Content-Type': 'image/png', 'Content-Length': picture.length});
    res.end(picture);
  });
  return new Promise((resolve) => site.server.listen(0, '127.0.0.1', () => {
    site.base = `http://127.0.0.1:${site.server.address().port}`;
    resolve(site);
  }));
}

// ---- PNG pixels (8-bit RGB or RGBA, as Chromium writes them), and a PNG of our own ---------------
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

function encodePng(width, height, colourAt) {
  const raw = Buffer.alloc(height * (width * 3 + 1));
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) colourAt(x, y).forEach((v, i) => { raw[y * (width * 3 + 1) + 1 + x * 3 + i] = v; });
  const crcTable = Array.from({length: 256}, (_, n) => {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    return c >>> 0;
  });
  const crc = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcTable[(c ^ b) & 255] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
  };
  const chunk = (type, body) => {
    const head = Buffer.alloc(8);
    head.writeUInt32BE(body.length, 0);
    head.write(type, 4, 'latin1');
    const tail = Buffer.alloc(4);
    tail.writeUInt32BE(crc(Buffer.concat([head.subarray(4), body])), 0);
    return Buffer.concat([head, body, tail]);
  };
  const ihdr = Buffer.alloc(13);
  ihdr.writeUInt32BE(width, 0);
  ihdr.writeUInt32BE(height, 4);
  ihdr[8] = 8;
  ihdr[9] = 2;
  return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
                        chunk('IDAT', zlib.deflateSync(raw)), chunk('IEND', Buffer.alloc(0))]);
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

// The QR codes zbarimg finds in a picture.
function readQrCodes(file) {
  try {
    return childProcess.execFileSync('zbarimg', ['--quiet', '--raw', file], {encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore']})
      .trim().split('\n');
  } catch (e) {
    return [];
  }
}

// ---- one player's browser (or one more tab of it) --------------------------------------------------
class Player {
  constructor(name, sameBrowserAs = null) {
    this.name = name;
    this.profile = path.join(work, 'profile-' + name);
    this.consoleErrors = [];
    this.gameErrors = [];
    this.tabOf = sameBrowserAs;
  }

  async launch({phone = false} = {}) {
    if (this.tabOf) {
      this.browser = this.tabOf.browser;
      this.tabOf.hasTabs = true;
    } else {
      const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--window-size=540,960',
                    '--autoplay-policy=document-user-activation-required'];
      if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // root has no sandbox
      this.browser = await puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: this.profile});
    }
    this.page = await this.browser.newPage();
    await this.page.setViewport(phone ? PHONE : {width: 540, height: 960, hasTouch: true, isMobile: true});
    this.cdp = await this.page.target().createCDPSession();
    this.page.on('console', (m) => {
      const t = m.text();
      if (process.env.HOGLET_WEB_VERBOSE) console.log(`     [${this.name}] ${m.type()}: ${t.slice(0, 300)}`);
      if (m.type() === 'error') this.consoleErrors.push(t);
      if (t.startsWith('[error]')) this.gameErrors.push(t);
    });
    this.page.on('pageerror', (e) => this.consoleErrors.push('page error: ' + e.message));
    this.page.on('requestfailed', (r) => this.consoleErrors.push('request failed: ' + r.url() + ' ' + r.failure().errorText));
    this.page.on('response', (r) => { if (r.status() >= 400) this.consoleErrors.push(r.status() + ' ' + r.url()); });
    return this;
  }

  // A function run in the page without a user gesture (see the top of this file).
  async quiet(fn, ...args) {
    const reply = await this.cdp.send('Runtime.evaluate', {
      expression: `(${fn})(...${JSON.stringify(args)})`, returnByValue: true, awaitPromise: true, userGesture: false});
    if (reply.exceptionDetails) throw new Error(`${this.name}: ${reply.exceptionDetails.exception ? reply.exceptionDetails.exception.description : reply.exceptionDetails.text}`);
    return reply.result.value;
  }

  async waitFor(what, fn, seconds = 30, ...args) {
    const end = Date.now() + seconds * 1000;
    let value;
    let failure = '';
    while (Date.now() < end) {
      try {
        value = await this.quiet(fn, ...args);
        if (value) return value;
      } catch (e) {
        failure = e.message;  // the page between two documents (a reload): asked again
      }
      await sleep(100);
    }
    throw new Error(`${this.name}: ${what} did not happen${failure ? ' (' + failure + ')' : ''}`);
  }

  // Loads (or reloads) the page and waits for the main scene's first frame; answers its time in ms
  // since navigation, on the page's own clock.
  async open(url, reload = false) {
    if (reload) await this.page.reload({waitUntil: 'load'});
    else await this.page.goto(url, {waitUntil: 'load'});
    return this.mainScene();
  }
  // Tabs of one browser take turns in front: only the front one gets input and animation frames.
  async front() {
    if (this.tabOf || this.hasTabs) await this.page.bringToFront();
  }
  async mainScene() {
    await this.front();
    await this.waitFor('the main scene', () => !!window.hogletMainScene);
    return Math.round(await this.quiet(() => window.hogletMainScene.at));
  }

  // One script-mode line through the page; a JSON answer comes back parsed.
  async script(line) {
    const said = await this.quiet((l) => Module.ccall('hoglet_script', 'string', ['string'], [l]), line);
    const lines = said.trim().split('\n').filter((l) => l.startsWith('{'));
    return lines.length ? JSON.parse(lines[lines.length - 1]) : said;
  }

  // Runs real frames until `test(dump)` holds (the browser's fetch answers between frames).
  async until(what, test, seconds = 15) {
    await this.front();
    const end = Date.now() + seconds * 1000;
    let dump;
    while (Date.now() < end) {
      dump = await this.script('dump');
      if (test(dump)) return dump;
      await sleep(100);
    }
    throw new Error(`${this.name}: ${what} did not happen; last dump: ${JSON.stringify(dump)}`);
  }

  // The dialogs of a launch (the welcome, the feeding hint), closed; a question is left open.
  async closeDialogs() {
    for (let i = 0; i < 4; i++) {
      const dump = await this.script('dump');
      if (!dump.dialog || dump.dialog.question) return dump;
      await this.script('panel-click close');
      await sleep(300);
    }
    return this.script('dump');
  }

  audioState() {
    return this.quiet(() => (Module.SDL2 && Module.SDL2.audioContext ? Module.SDL2.audioContext.state : 'none'));
  }

  // The canvas on the page (CSS pixels) and its size in the game's screen pixels.
  canvasBox() {
    return this.quiet(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height, pixels: document.getElementById('canvas').width};
    });
  }
  // A box in the game's screen pixels, as CSS pixels of the page.
  async css([x, y, w, h]) {
    const box = await this.canvasBox();
    const k = box.width / box.pixels;
    return {x: box.x + x * k, y: box.y + y * k, width: w * k, height: h * k};
  }
  async control(name) {
    const dump = await this.script('dump');
    const found = dump.controls.find((c) => c.name === name);
    assert.ok(found, `${this.name}: no control '${name}' to tap: ${JSON.stringify(dump.controls.map((c) => c.name))}`);
    return found;
  }
  // A real tap on the middle of a box (CSS pixels).
  async tapBox(r) {
    await this.front();
    await this.page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
  }
  // A real tap on the game's control of that name.
  async tap(name) {
    await this.tapBox(await this.css((await this.control(name)).screen));
  }
  async tapElement(selector) {
    const box = await this.quiet((s) => {
      const r = document.querySelector(s).getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height};
    }, selector);
    await this.tapBox(box);
  }

  // The page's message screen: null while hidden.
  message() {
    return this.quiet(() => {
      const m = document.getElementById('message');
      if (m.hidden) return null;
      const button = document.getElementById('message-button');
      return {title: document.getElementById('message-title').textContent, text: document.getElementById('message-text').textContent,
              button: button.hidden ? null : button.textContent, canvasHidden: document.getElementById('canvas').hidden};
    });
  }
  // The page's text fields shown over the game's.
  fields() {
    return this.quiet(() => Array.from(document.querySelectorAll('input.hoglet-field')).filter((e) => !e.hidden).map((e) => {
      const r = e.getBoundingClientRect();
      return {x: r.x, y: r.y, width: r.width, height: r.height, value: e.value, placeholder: e.placeholder,
              fontSize: parseFloat(getComputedStyle(e).fontSize), focused: document.activeElement === e};
    }));
  }

  // The page as the browser hides it (another tab, the phone's home screen) or shows it again.
  async setHidden(hidden) {
    await this.quiet((h) => {
      Object.defineProperty(document, 'hidden', {configurable: true, get: () => h});
      Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => (h ? 'hidden' : 'visible')});
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
  }

  // The names of the files the page keeps in the IndexedDB database of a folder, and whether any
  // holds `needle`.
  storedInIndexedDb(needle, database = '/hoglet') {
    return this.quiet((text, db) => new Promise((resolve, reject) => {
      const open = indexedDB.open(db);
      open.onerror = () => reject(open.error);
      open.onsuccess = () => {
        if (!open.result.objectStoreNames.contains('FILE_DATA')) {
          open.result.close();
          resolve({names: [], found: false});
          return;
        }
        const store = open.result.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA');
        const keys = store.getAllKeys();
        const all = store.getAll();
        all.onerror = () => reject(all.error);
        all.onsuccess = () => {
          const decoder = new TextDecoder('latin1');
          resolve({names: keys.result.map(String),
                   found: !!text && all.result.some((entry) => entry.contents && decoder.decode(entry.contents).includes(text))});
          open.result.close();
        };
      };
    }), needle, database);
  }

  async screenshot(file) {
    await this.front();
    const png = await this.page.screenshot({path: path.join(out, file)});
    return decodePng(Buffer.from(png));
  }

  async close() {
    try {
      if (this.tabOf) {
        if (this.page && !this.page.isClosed()) await this.page.close();
      } else if (this.browser) {
        await this.browser.close();
      }
    } catch (e) { /* already gone */ }
    this.browser = null;
    assert.deepStrictEqual(this.consoleErrors, [], this.name + ': console errors');
  }
}

// ---- the checks ----------------------------------------------------------------------------------
async function main() {
  assert.ok(fs.existsSync(path.join(webRoot, 'hoglet.html')), 'no web build in ' + webRoot + ' (scripts/web.sh)');
  const server = await startServer('server');
  const servers = [server];
  const results = [];
  const players = [];
  const player = async (name, options = {}, sameBrowserAs = null) => {
    const p = new Player(name, sameBrowserAs);
    players.push(p);
    return p.launch(options);
  };
  // HOGLET_WEB_ONLY=TEXT runs only the steps whose names hold TEXT (those that need no earlier one).
  const only = process.env.HOGLET_WEB_ONLY;
  const step = async (name, body) => {
    if (only && !name.includes(only)) return;
    const t0 = Date.now();
    await body();
    results.push(`ok   ${name} (${Date.now() - t0} ms)`);
    console.log(results[results.length - 1]);
  };
  let otherSite = null;
  try {
    const en = await player('english');
    const ja = await player('japanese');
    let other;
    let firstFrame = 0;

    await step('the main scene draws, in English and in Japanese', async () => {
      firstFrame = await en.open(server.base + '/hoglet.html?lang=en');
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

    await step('a tap on Food drops a pellet; the sound starts with it', async () => {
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
      assert.strictEqual((await en.storedInIndexedDb('webProbe')).found, false);
      await en.setHidden(true);
      await sleep(200);
      assert.strictEqual(await en.audioState(), 'suspended');
      const end = Date.now() + 5000;
      while (!(await en.storedInIndexedDb('webProbe')).found && Date.now() < end) await sleep(100);
      assert.strictEqual((await en.storedInIndexedDb('webProbe')).found, true, 'the pause did not write the saves back');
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

      other = await player('second-device');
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
      await other.quiet(() => history.back());
      const after = await other.until('the exit panel', (d) => d.panels.length > before.panels.length, 5);
      assert.strictEqual(after.panels[after.panels.length - 1], 'exit');
      assert.ok(other.page.url().endsWith('/hoglet.html?lang=en'), other.page.url());
    });

    await step('a photo downloads as a PNG file where the page cannot share it', async () => {
      const downloads = path.join(work, 'downloads');
      fs.mkdirSync(downloads, {recursive: true});
      const cdp = await other.page.target().createCDPSession();
      await cdp.send('Browser.setDownloadBehavior', {behavior: 'allow', downloadPath: downloads});
      await other.script('panel-click continue');  // the exit panel from the step before
      await other.closeDialogs();
      await other.script('press picture');
      await other.script('frames 2');
      // The storage permission is asked once; allowing it takes the photo asked for.
      assert.deepStrictEqual((await other.script('dump')).panels, ['permission']);
      await other.script('panel-click allow');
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
      const portrait = await player('portrait', {phone: true});
      await portrait.open(server.base + '/hoglet.html?lang=en');
      const box = await portrait.canvasBox();
      assert.strictEqual(Math.round(box.width), 390);
      assert.ok(Math.abs(box.height - 390 * 960 / 540) <= 1, JSON.stringify(box));
      assert.ok(Math.abs(box.y - (844 - box.height) / 2) <= 1, 'not centred: ' + JSON.stringify(box));
      await portrait.closeDialogs();
      const scale = box.width / 540;
      await portrait.page.touchscreen.tap(box.x + 69 * scale, box.y + 792 * scale);
      await portrait.until('a pellet', (d) => d.pellets >= 1, 5);
      await portrait.screenshot('phone.png');
    });

    // ---- the phone --------------------------------------------------------------------------------
    const phone = await player('phone', {phone: true});

    await step('phone: no sound before a gesture, music and effects from the first tap', async () => {
      await phone.open(server.base + '/hoglet.html?lang=en');
      await sleep(500);
      assert.strictEqual(await phone.quiet(() => navigator.userActivation.hasBeenActive), false,
                         'the page has a user activation before any tap: the check would prove nothing');
      assert.strictEqual(await phone.audioState(), 'suspended', 'sound before any gesture');
      const welcome = await phone.script('dump');
      assert.ok(welcome.dialog && !welcome.dialog.question, 'no welcome dialog: ' + JSON.stringify(welcome.dialog));
      assert.ok(welcome.bgm, 'no music chosen');
      await phone.tap('close');  // the first tap: the welcome dialog's close button
      await phone.waitFor('the sound running', () => Module.SDL2.audioContext.state === 'running', 3);
      const after = await phone.until('the dialog closed', (d) => !d.dialog || d.dialog.msg !== welcome.dialog.msg, 3);
      assert.ok(after.bgm, 'the music stopped');
      // The sound is running, not just allowed: the mixer's audio callback asks for samples.
      const calls = () => phone.quiet(() => {
        const node = Module.SDL2.audio && Module.SDL2.audio.scriptProcessorNode;
        if (!node || window.hogletAudioCalls !== undefined) return window.hogletAudioCalls || 0;
        window.hogletAudioCalls = 0;
        node.addEventListener('audioprocess', () => { window.hogletAudioCalls++; });
        return 0;
      });
      await calls();
      await sleep(500);
      assert.ok((await calls()) > 3, 'the sound callback does not run');
    });

    await step('phone: the naming panel types through a real text field (keys, input methods, Enter)', async () => {
      await phone.closeDialogs();
      await phone.script('press name');
      await phone.script('frames 2');
      const [field] = await phone.waitFor('the page\'s text field', async () => {
        const shown = Array.from(document.querySelectorAll('input.hoglet-field')).filter((e) => !e.hidden);
        return shown.length;
      }).then(() => phone.fields());
      const game = await phone.control('input');
      const expected = await phone.css(game.screen);
      for (const k of ['x', 'y', 'width', 'height'])
        assert.ok(Math.abs(field[k] - expected[k]) <= 1, `the field is not over the game's: ${k} ${field[k]} / ${expected[k]}`);
      assert.ok(field.fontSize >= 16, 'a phone would zoom in: ' + field.fontSize);
      const panel = (await phone.script('dump')).panelTexts.name;
      assert.strictEqual(field.placeholder, panel.Text, 'the suggestion is not offered');
      assert.strictEqual(field.focused, false);

      // A tap on it gives it the keyboard.
      await phone.tapBox(field);
      assert.strictEqual((await phone.fields())[0].focused, true, 'a tap does not focus the field');
      await phone.page.keyboard.type('Bramble');
      let dump = await phone.script('dump');
      assert.strictEqual(dump.panelTexts.name.Text, 'Bramble');
      assert.deepStrictEqual(dump.controls.find((c) => c.name === 'input').focused, true);
      for (let i = 0; i < 3; i++) await phone.page.keyboard.press('Backspace');  // editing keys stay the field's
      assert.strictEqual((await phone.script('dump')).panelTexts.name.Text, 'Bram');
      for (let i = 0; i < 4; i++) await phone.page.keyboard.press('Backspace');

      // Input methods: the panel shows the composition as it goes and takes what is committed.
      const ime = [
        {steps: ['に', 'にほ', 'にほん'], commit: '日本'},  // Japanese
        {steps: ['ㅎ', '하', '한'], commit: '한'},           // Korean
        {steps: ['z', 'zh', 'zhong'], commit: '中'},         // Chinese (pinyin)
      ];
      let typed = '';
      for (const {steps, commit} of ime) {
        for (const s of steps) {
          await phone.cdp.send('Input.imeSetComposition', {text: s, selectionStart: s.length, selectionEnd: s.length});
          assert.strictEqual((await phone.script('dump')).panelTexts.name.Text, typed + s, 'composing ' + s);
        }
        await phone.cdp.send('Input.insertText', {text: commit});
        typed += commit;
        dump = await phone.script('dump');
        assert.strictEqual(dump.panelTexts.name.Text, typed);
        assert.strictEqual((await phone.fields())[0].value, typed);
      }
      await phone.screenshot('phone-name-en.png');
      // The on-screen keyboard takes the lower part of the viewport (the page asks for the content to
      // be resized): the game shrinks to fit above it and the field follows.
      await phone.page.setViewport({...PHONE, height: 480});
      await sleep(300);
      const small = (await phone.fields())[0];
      const there = await phone.css((await phone.control('input')).screen);
      for (const k of ['x', 'y', 'width', 'height'])
        assert.ok(Math.abs(small[k] - there[k]) <= 1, `the field did not follow the smaller page: ${k} ${small[k]} / ${there[k]}`);
      assert.ok(small.y + small.height < 480 && small.height < field.height, JSON.stringify(small));
      await phone.page.setViewport(PHONE);
      await sleep(300);
      // Enter is OK: the pet has the name, the field and the panel go.
      await phone.page.keyboard.press('Enter');
      dump = await phone.until('the name', (d) => d.name === typed && !d.panels.includes('name'), 5);
      await phone.waitFor('the page\'s field gone', () => !document.querySelector('input.hoglet-field:not([hidden])'), 3);
      assert.notStrictEqual(await phone.quiet(() => document.activeElement.tagName), 'INPUT', 'the keyboard stays open');
    });

    await step('phone: a transfer code can be pasted into the code panel', async () => {
      await phone.browser.defaultBrowserContext().overridePermissions(server.base, ['clipboard-read', 'clipboard-write', 'clipboard-sanitized-write']);
      await phone.script('press data_transfer_get');
      await phone.script('frames 2');
      await phone.waitFor('the code field', () => !!document.querySelector('input.hoglet-field:not([hidden])'));
      const [field] = await phone.fields();
      assert.strictEqual(field.placeholder, (await phone.script('dump')).panelTexts.code.Hint);
      await phone.tapBox(field);
      await phone.page.evaluate(() => navigator.clipboard.writeText('ABCD-EFGH-JKMN\n'));  // copied with its line break
      await phone.page.keyboard.down('Control');
      await phone.page.keyboard.press('KeyV', {commands: ['paste']});
      await phone.page.keyboard.up('Control');
      const dump = await phone.script('dump');
      assert.strictEqual(dump.panelTexts.code.Text, 'ABCD-EFGH-JKMN');
      assert.strictEqual((await phone.fields())[0].value, 'ABCD-EFGH-JKMN');
      await phone.screenshot('phone-code-en.png');
      await phone.script('panel-click cancel');
      await phone.until('the code panel closed', (d) => !d.panels.includes('code'), 3);
      await phone.waitFor('the page\'s field gone', () => !document.querySelector('input.hoglet-field:not([hidden])'), 3);
    });

    let linkCode = '';
    await step('phone: the upload dialog shows the restore link as a QR code', async () => {
      await phone.script('press data_transfer_add');
      await phone.script('frames 2');
      await phone.script('panel-click ok');
      const shown = await phone.until('the QR code', (d) => d.transfer.qr, 10);
      const link = shown.transfer.qr;
      assert.ok(link.startsWith(server.base + '/play#restore='), link);
      linkCode = link.slice((server.base + '/play#restore=').length);
      assert.ok(shown.dialog.msg.includes(linkCode));
      await sleep(300);
      await phone.screenshot('phone-qr-en.png');
      assert.deepStrictEqual(readQrCodes(path.join(out, 'phone-qr-en.png')), [link], 'the QR code on the page does not read back');
      await phone.script('panel-click close');
    });

    await step('the restore link opens the game and offers the restore', async () => {
      const linked = await player('linked', {phone: true});
      await linked.open(server.base + '/play#restore=' + linkCode);
      assert.strictEqual(await linked.quiet(() => location.hash), '', 'the code stays in the address');
      assert.ok(linked.page.url().endsWith('/play'), linked.page.url());
      await linked.closeDialogs();
      const offer = await linked.until('the restore offer', (d) => d.dialog && d.dialog.question, 10);
      assert.strictEqual(offer.dialog.msg, text('RESTORE_LINK_CONFIRM', 'en'));
      await linked.screenshot('phone-restore-offer-en.png');
      await linked.tap('ok');
      await linked.until('the code panel', (d) => d.panels.includes('code'), 5);
      await linked.waitFor('the code in the page\'s field', (c) => {
        const f = document.querySelector('input.hoglet-field:not([hidden])');
        return f && f.value === c;
      }, 5, linkCode);
      // OK there restores (Enter in the field).
      await linked.tapBox((await linked.fields())[0]);
      await linked.page.keyboard.press('Enter');
      await linked.until('the restore', (d) => d.dialog && d.dialog.msg === text('DIALOG_DATA_INPUT_SUCCESS', 'en'), 10);
      await linked.script('panel-click close');
      const restored = await linked.until('the pet of the link', (d) => d.name === '日本한中', 10);
      assert.strictEqual(restored.prefs.firstSaveDate, (await phone.script('dump')).prefs.firstSaveDate);
    });

    await step('one tab at a time: a second tab waits, takes over, and the first saves and says so', async () => {
      const tab = await player('phone-second-tab', {phone: true}, phone);
      await tab.page.goto(server.base + '/hoglet.html?lang=en', {waitUntil: 'load'});
      const waiting = await tab.waitFor('the other-tab message', () => {
        const m = document.getElementById('message');
        return !m.hidden && document.getElementById('message-title').textContent;
      }, 15);
      assert.strictEqual(waiting, text('WEB_OTHER_TAB', 'en'));
      assert.strictEqual((await tab.message()).button, text('WEB_PLAY_HERE', 'en'));
      await sleep(1500);
      assert.strictEqual(await tab.quiet(() => !!window.hogletMainScene || !!Module.calledRun), false, 'a second game started');
      await tab.screenshot('phone-other-tab-en.png');

      // The first tab plays on; what it holds in memory only must reach the second tab.
      await phone.script('prefs-set tabProbe int 41');
      await tab.tapElement('#message-button');
      const moved = await phone.waitFor('the first tab saying it stopped', () => {
        const m = document.getElementById('message');
        return !m.hidden && document.getElementById('message-text').textContent;
      }, 10);
      assert.strictEqual(moved, text('WEB_MOVED', 'en'));
      assert.strictEqual((await phone.message()).canvasHidden, true);
      assert.strictEqual(await phone.audioState(), 'suspended');
      await tab.mainScene();
      const there = await tab.script('dump');
      assert.strictEqual(there.prefs.tabProbe, 41, 'the second tab did not get the first one\'s save');
      assert.strictEqual(there.name, '日本한中');
      await phone.screenshot('phone-moved-en.png');

      // A tab that does not answer at once (its page busy) keeps the game until it does: the new tab
      // says so and waits; nothing is taken from it by force, so nothing is written twice.
      await tab.script('prefs-set busyProbe int 9');
      await tab.quiet(() => { setTimeout(() => { const until = Date.now() + 12000; while (Date.now() < until) { /* busy */ } }, 50); });
      await sleep(200);
      await phone.tapElement('#message-button');  // "Play here": the reload asks for the game
      const noAnswer = await phone.waitFor('the no-answer message', () => {
        const m = document.getElementById('message');
        return !m.hidden && document.getElementById('message-text').textContent;
      }, 10).then(() => phone.waitFor('no answer', (t) => document.getElementById('message-text').textContent === t && t, 10,
                                      text('WEB_NO_ANSWER', 'en')));
      assert.strictEqual(noAnswer, text('WEB_NO_ANSWER', 'en'));
      assert.strictEqual(await phone.quiet(() => !!window.hogletMainScene), false);
      await phone.mainScene();
      const back = await phone.script('dump');
      assert.strictEqual(back.prefs.busyProbe, 9, 'the busy tab\'s save did not come first');
      assert.strictEqual((await tab.message()).text, text('WEB_MOVED', 'en'));
      await tab.close();
    });

    await step('phone: a photo stays in IndexedDB for the album and is handed to the share sheet', async () => {
      // The share sheet of a phone: this Chromium has none, so the page's call is recorded.
      await phone.quiet(() => {
        window.hogletShared = [];
        navigator.canShare = (data) => !!(data && data.files && data.files.length);
        navigator.share = (data) => {
          const f = data.files[0];
          return f.arrayBuffer().then((bytes) => {
            window.hogletShared.push({name: f.name, type: f.type, size: f.size, head: Array.from(new Uint8Array(bytes.slice(0, 8)))});
          });
        };
      });
      await phone.closeDialogs();
      await phone.tap('picture');
      await phone.until('the permission prompt', (d) => d.panels.includes('permission'), 5);
      await sleep(400);  // the prompt slides in
      await phone.tap('allow');  // a real tap: the share sheet needs the page's user activation
      const shared = await phone.waitFor('the share sheet', () => window.hogletShared.length && window.hogletShared, 10);
      assert.strictEqual(shared.length, 1);
      assert.ok(/^\d+\.png$/.test(shared[0].name), shared[0].name);
      assert.strictEqual(shared[0].type, 'image/png');
      assert.deepStrictEqual(shared[0].head, [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
      assert.ok(shared[0].size > 10000, 'a tiny photo');
      const photo = shared[0].name;
      const end = Date.now() + 5000;
      let kept;
      while (Date.now() < end) {
        kept = (await phone.storedInIndexedDb('', '/photos')).names;
        if (kept.some((n) => n.endsWith('/' + photo)) && kept.some((n) => n.endsWith('/' + photo + '.json'))) break;
        await sleep(200);
      }
      assert.ok(kept.some((n) => n.endsWith('/' + photo + '.json')), 'the photo and its note are not in IndexedDB: ' + kept);
      assert.ok(!(await phone.storedInIndexedDb('', '/hoglet')).names.some((n) => n.endsWith('.png')), 'photos among the saves');

      // A reload: the album still has it, with its note.
      await phone.open(null, true);
      await phone.closeDialogs();
      await phone.script('press album');
      const album = await phone.until('the album', (d) => d.album.page && d.album.page.shown.length >= 1, 5);
      const entry = album.album.page.shown.find((p) => p.file === photo);
      assert.ok(entry, 'the photo is not in the album: ' + JSON.stringify(album.album.page));
      assert.strictEqual(entry.day, 1);
      await sleep(500);
      await phone.screenshot('phone-album-en.png');
      await phone.script('panel-click close');
    });

    await step('phone: the privacy policy and the user agreement open as pages served with the game', async () => {
      await phone.closeDialogs();
      for (const [button, page, title] of [['policy', 'privacy.html', 'Privacy policy'], ['user', 'agreement.html', 'agreement']]) {
        if (!(await phone.script('dump')).panels.includes('menu')) {
          await phone.tap('menu');
          await phone.until('the menu', (d) => d.panels.includes('menu'), 3);
          await sleep(400);  // the menu slides in
        }
        const opened = phone.browser.waitForTarget((t) => t.url() === server.base + '/pages/' + page, {timeout: 5000});
        await phone.tap(button);
        const target = await opened;
        const tab = await target.page();
        await tab.waitForFunction(() => document.readyState === 'complete');
        assert.ok((await tab.title()).includes(title), await tab.title());
        await tab.close();
      }
      await phone.script('press menu_close');
    });

    await step('a notice picture from another site loads through the game\'s own server', async () => {
      const picture = encodePng(160, 100, (x, y) => [x, y * 2, 200]);
      otherSite = await startOtherSite(picture);
      const noticeServer = await startServer('notices', [{lang: 'en', id: 'web-1', text: 'A picture from elsewhere',
                                                          image: otherSite.base + '/notice.png'}]);
      servers.push(noticeServer);
      const reader = await player('notice-reader', {phone: true});
      await reader.open(noticeServer.base + '/hoglet.html?lang=en');
      const shown = await reader.until('the notice with its picture', (d) => d.noticeDialog && d.noticeDialog.pictureBytes > 0, 15);
      assert.strictEqual(shown.noticeDialog.pictureBytes, picture.length);
      assert.strictEqual(shown.noticeDialog.text, 'A picture from elsewhere');
      assert.ok(otherSite.asked.length >= 1 && otherSite.asked.every((a) => a.agent === 'hoglet-server'),
                'the picture was not fetched by the server: ' + JSON.stringify(otherSite.asked));
      await reader.closeDialogs();  // the welcome came over it
      await sleep(500);
      assert.ok((await reader.script('dump')).noticeDialog, 'the notice went with the welcome');
      await reader.screenshot('phone-notice-en.png');
    });

    await step('phone: quitting shows a clean end screen with "play again"', async () => {
      await phone.closeDialogs();
      await phone.script('press quit');
      await phone.until('the exit panel', (d) => d.panels.includes('exit'), 3);
      await phone.tap('exit');
      const end = await phone.waitFor('the end screen', () => !document.getElementById('message').hidden, 5).then(() => phone.message());
      assert.deepStrictEqual(end, {title: text('WEB_ENDED', 'en'), text: text('WEB_ENDED_MORE', 'en'),
                                   button: text('WEB_PLAY_AGAIN', 'en'), canvasHidden: true});
      assert.strictEqual(await phone.audioState(), 'suspended', 'the music plays on after quitting');
      const shot = await phone.screenshot('phone-end-en.png');
      // Nothing of the game's last frame: only the message card on its background.
      assert.ok(look(shot, 0, 0, shot.width, Math.round(shot.height * 0.2)).colours < 40, 'the game is still drawn');
      // The game is free again: a tab opened now plays at once, with the save the quit wrote.
      const next = await player('phone-after-quit', {phone: true}, phone);
      await next.open(server.base + '/hoglet.html?lang=en');
      assert.strictEqual(await next.message(), null);
      assert.strictEqual((await next.script('dump')).name, '日本한中');
      await next.close();
      // "Play again" reloads: the main scene is the new page's, not the old one's before it goes.
      await Promise.all([phone.page.waitForNavigation({waitUntil: 'load'}), phone.tapElement('#message-button')]);
      await phone.mainScene();
      assert.strictEqual((await phone.script('dump')).name, '日本한中');
    });

    await step('the phone\'s flows in all five languages', async () => {
      for (const lang of LANGUAGES) {
        const p = await player('tour-' + lang, {phone: true});
        await p.open(server.base + '/hoglet.html?lang=' + LOCALE[lang]);
        assert.strictEqual((await p.script('dump')).lang, lang);
        await p.tap('close');
        await p.closeDialogs();
        await p.screenshot(`tour-${lang}-home.png`);
        await p.script('press name');
        await p.script('frames 2');
        await p.waitFor('the name field', () => !!document.querySelector('input.hoglet-field:not([hidden])'));
        await p.tapBox((await p.fields())[0]);
        await p.cdp.send('Input.insertText', {text: 'Momo'});
        await p.screenshot(`tour-${lang}-name.png`);
        await p.page.keyboard.press('Enter');
        await p.until('the name', (d) => d.name === 'Momo', 5);
        await p.script('press data_transfer_get');
        await p.script('frames 10');
        await p.screenshot(`tour-${lang}-code.png`);
        await p.script('panel-click cancel');
        await p.script('press data_transfer_add');
        await p.script('frames 2');
        await p.script('panel-click ok');
        const qr = await p.until('the QR code', (d) => d.transfer.qr, 10);
        await sleep(300);
        await p.screenshot(`tour-${lang}-qr.png`);
        assert.deepStrictEqual(readQrCodes(path.join(out, `tour-${lang}-qr.png`)), [qr.transfer.qr], lang + ': QR');
        await p.script('panel-click close');

        const tab = await player(`tour-${lang}-tab`, {phone: true}, p);
        await tab.page.goto(server.base + '/hoglet.html', {waitUntil: 'load'});
        await tab.waitFor('the other-tab message', () => !document.getElementById('message').hidden, 15);
        assert.deepStrictEqual(await tab.message(), {title: text('WEB_OTHER_TAB', lang), text: text('WEB_OTHER_TAB_MORE', lang),
                                                     button: text('WEB_PLAY_HERE', lang), canvasHidden: true}, lang);
        assert.strictEqual(await tab.quiet(() => document.documentElement.lang), LOCALE[lang]);
        await tab.screenshot(`tour-${lang}-other-tab.png`);
        await tab.tapElement('#message-button');
        await p.waitFor('the moved message', () => !document.getElementById('message').hidden, 10);
        assert.deepStrictEqual(await p.message(), {title: text('APP_TITLE_SHORT', lang), text: text('WEB_MOVED', lang),
                                                   button: text('WEB_PLAY_HERE', lang), canvasHidden: true}, lang);
        await p.screenshot(`tour-${lang}-moved.png`);
        await tab.mainScene();
        await tab.closeDialogs();
        await tab.script('press quit');
        await tab.until('the exit panel', (d) => d.panels.includes('exit'), 3);
        await tab.tap('exit');
        await tab.waitFor('the end screen', () => !document.getElementById('message').hidden, 5);
        assert.deepStrictEqual(await tab.message(), {title: text('WEB_ENDED', lang), text: text('WEB_ENDED_MORE', lang),
                                                     button: text('WEB_PLAY_AGAIN', lang), canvasHidden: true}, lang);
        await tab.screenshot(`tour-${lang}-end.png`);
        await tab.close();
        await p.close();
      }
    });

    // ---- an installable app, small and fast ---------------------------------------------------------
    await step('the page is an installable app: manifest, icons, favicon, link preview', async () => {
      const page = (await fetchRaw(server.base + '/hoglet.html')).body.toString('utf8');
      const attr = (re) => { const m = re.exec(page); assert.ok(m, 'not in the page: ' + re); return m[1]; };
      assert.ok(attr(/<meta name="description" content="([^"]{50,})"/).includes('Hoglet'));
      for (const p of ['og:title', 'og:description', 'og:image']) attr(new RegExp(`<meta property="${p}" content="([^"]+)"`));
      assert.ok(!/user-scalable=no|maximum-scale/.test(page), 'the viewport forbids zooming');
      const manifest = JSON.parse((await fetchRaw(server.base + '/' + attr(/<link rel="manifest" href="([^"]+)"/))).body);
      assert.strictEqual(manifest.name, 'Hoglet');
      assert.strictEqual(manifest.display, 'standalone');
      assert.strictEqual(manifest.orientation, 'portrait');
      assert.ok(/^#[0-9a-f]{6}$/.test(manifest.theme_color), manifest.theme_color);
      assert.strictEqual(attr(/<meta name="theme-color" content="([^"]+)"/), manifest.theme_color);
      const sizes = [];
      for (const icon of manifest.icons) {
        const got = await fetchRaw(server.base + '/' + icon.src);
        assert.strictEqual(got.status, 200, icon.src);
        assert.strictEqual(got.headers['content-type'], icon.type, icon.src);
        if (icon.type === 'image/png') {
          const png = decodePng(got.body);
          assert.strictEqual(`${png.width}x${png.height}`, icon.sizes, icon.src);
          sizes.push(png.width);
        }
      }
      assert.ok(Math.max(...sizes) >= 512 && sizes.some((w) => w >= 144 && w < 512), 'icons: ' + sizes);
      for (const icon of page.matchAll(/<link rel="(?:icon|apple-touch-icon)" href="([^"]+)"/g))
        assert.strictEqual((await fetchRaw(server.base + '/' + icon[1])).status, 200, icon[1]);
      assert.strictEqual((await fetchRaw(server.base + '/' + attr(/<meta property="og:image" content="([^"]+)"/))).status, 200);
    });

    await step('the page runs under its strict Content-Security-Policy, and a reload adds no history entry', async () => {
      const p = await player('strict', {phone: true});
      await p.page.evaluateOnNewDocument(() => {
        window.hogletViolations = [];
        document.addEventListener('securitypolicyviolation', (e) => window.hogletViolations.push(e.violatedDirective + ' ' + e.blockedURI));
      });
      await p.open(server.base + '/hoglet.html?lang=en');
      await p.closeDialogs();
      await p.tap('food');
      await p.until('a pellet', (d) => d.pellets >= 1, 5);
      assert.deepStrictEqual(await p.quiet(() => window.hogletViolations), []);
      // The policy holds: an inline script would not run.
      const ran = await p.quiet(() => new Promise((resolve) => {
        const script = document.createElement('script');
        script.textContent = 'window.hogletInlineRan = true;';
        document.body.appendChild(script);
        setTimeout(() => resolve(!!window.hogletInlineRan || window.hogletViolations.length), 200);
      }));
      assert.strictEqual(ran, 1, 'an inline script ran, or broke no rule');
      const entries = await p.quiet(() => history.length);
      await p.open(null, true);
      await p.open(null, true);
      assert.strictEqual(await p.quiet(() => history.length), entries, 'each load added a history entry');
      await p.page.goBack();  // the page's own entry: the back key, and the page stays
      await p.until('the exit panel', (d) => d.panels.includes('exit'), 5);
      p.consoleErrors = p.consoleErrors.filter((e) => !/Content Security Policy/.test(e));  // the inline script's
      await p.close();
    });

    await step('offline: a reload brings the game back from the service worker; storage kept is asked for', async () => {
      const p = await player('offline', {phone: true});
      await p.page.evaluateOnNewDocument(() => {
        window.hogletAskedToPersist = 0;
        if (navigator.storage && navigator.storage.persist) {
          const persist = navigator.storage.persist.bind(navigator.storage);
          navigator.storage.persist = () => { window.hogletAskedToPersist++; return persist(); };
        }
      });
      await p.open(server.base + '/hoglet.html?lang=en');
      await p.closeDialogs();
      await p.script('press name');
      await p.script('frames 2');
      await p.script('input Offline');
      await p.script('panel-click ok');
      await p.until('the name', (d) => d.name === 'Offline', 5);
      await p.waitFor('the worker with the files', () => navigator.serviceWorker.ready.then((r) => !!r.active).then(async (active) => {
        const keys = await caches.keys();
        return active && keys.length === 1 && (await (await caches.open(keys[0])).keys()).length > 5;
      }), 30);
      assert.ok(await p.quiet(() => window.hogletAskedToPersist) >= 1 || await p.quiet(() => navigator.storage.persisted()),
                'navigator.storage.persist() was not asked');
      await sleep(1000);  // IndexedDB takes the saved file
      await p.page.setOfflineMode(true);
      await p.open(null, true);
      assert.strictEqual((await p.script('dump')).name, 'Offline');
      assert.ok(await p.quiet(() => !!navigator.serviceWorker.controller), 'the page did not come from the worker');
      await p.screenshot('offline.png');
      await p.page.setOfflineMode(false);
      // Offline, the game's server calls failed as they should.
      p.consoleErrors = p.consoleErrors.filter((e) => !/ERR_INTERNET_DISCONNECTED/.test(e));
      await p.close();
    });

    await step('a new build is picked up on the next load, never half of one', async () => {
      // A second build: the same files and one changed script, finished as the build finishes them.
      const copy = fs.mkdtempSync(path.join(work, 'build-'));
      for (const name of fs.readdirSync(webRoot)) {
        if (name === '.cmake' || name === '.test-shots') continue;
        fs.cpSync(path.join(webRoot, name), path.join(copy, name), {recursive: true});
      }
      const first = await startServer('builds', [], {root: copy});
      const p = await player('builds', {phone: true});
      await p.open(first.base + '/hoglet.html?lang=en');
      const cacheNames = () => p.quiet(() => navigator.serviceWorker.ready.then(() => caches.keys()));
      // The worker fetches and keeps the whole build (megabytes) before it is ready; on a machine of two
      // busy cores that took over 30 s, so these waits allow two minutes.
      await p.waitFor('the first build kept', () => navigator.serviceWorker.ready.then((r) => !!r.active), 120);
      const before = await cacheNames();
      await stopServer(first);
      fs.appendFileSync(path.join(copy, 'hoglet.js'), '\nwindow.hogletSecondBuild = true;\n');
      childProcess.execFileSync('/usr/bin/python3', [path.join(__dirname, '../../tools/web/finish_page.py'), '--out', copy]);
      const second = await startServer('builds-2', [], {root: copy, port: first.port});
      servers.push(second);
      await p.open(null, true);  // the first build, from the worker, which finds the new one
      assert.strictEqual(await p.quiet(() => !!window.hogletSecondBuild), false, 'the new build ran before it was kept whole');
      await p.waitFor('the new build kept', (old) => caches.keys().then((k) => k.length === 1 && k[0] !== old), 120, before[0]);
      await p.open(null, true);
      assert.strictEqual(await p.quiet(() => !!window.hogletSecondBuild), true, 'the next load is still the old build');
      await p.close();
      fs.rmSync(copy, {recursive: true, force: true});  // its server has read it
    });

    await step('the first load is small: Ogg sounds, brotli with its own ETags', async () => {
      for (const name of ['hoglet.wasm', 'hoglet.data', 'hoglet.js', 'hoglet.html']) {
        const br = await fetchRaw(server.base + '/' + name, {'Accept-Encoding': 'gzip, deflate, br'});
        const gz = await fetchRaw(server.base + '/' + name, {'Accept-Encoding': 'gzip'});
        assert.strictEqual(br.headers['content-encoding'], 'br', name);
        assert.deepStrictEqual(zlib.brotliDecompressSync(br.body), zlib.gunzipSync(gz.body), name);
        assert.notStrictEqual(br.headers.etag, gz.headers.etag, name);
        assert.ok(br.body.length < gz.body.length, name + ': brotli is not smaller');
        const again = await fetchRaw(server.base + '/' + name, {'Accept-Encoding': 'gzip, deflate, br', 'If-None-Match': br.headers.etag});
        assert.strictEqual(again.status, 304, name);
      }
      const p = await player('small', {phone: true});
      let wire = 0;
      await p.cdp.send('Network.enable');
      p.cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
      await p.open(server.base + '/hoglet.html?lang=en');
      console.log(`     first load on the wire: ${(wire / 1e6).toFixed(2)} MB`);
      assert.ok(wire <= 2.5e6, `the first load is ${wire} bytes`);
      // The sounds came as Ogg Vorbis and are the game's WAV files again.
      const sounds = await p.quiet(() => ['BGM', 'SE'].flatMap((d) => FS.readdir('/assets/Audio/' + d).filter((n) => n[0] !== '.')
        .map((n) => [n, String.fromCharCode(...FS.readFile('/assets/Audio/' + d + '/' + n).subarray(0, 4))])));
      assert.ok(sounds.length >= 10 && sounds.every(([n, magic]) => n.endsWith('.wav') && magic === 'RIFF'), JSON.stringify(sounds));
      await p.close();
    });

    await step('a download bar with figures while the game loads', async () => {
      const p = await player('slow', {phone: true});
      await p.page.evaluateOnNewDocument(() => {
        window.hogletBar = [];
        document.addEventListener('DOMContentLoaded', () => {
          const figures = document.getElementById('loading-figures');
          new MutationObserver(() => window.hogletBar.push([figures.textContent, document.getElementById('loading-fill').style.width]))
            .observe(figures, {childList: true, characterData: true, subtree: true});
        });
      });
      await p.cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 20, downloadThroughput: 1.5e6, uploadThroughput: 1e6});
      await p.page.goto(server.base + '/hoglet.html?lang=en', {waitUntil: 'domcontentloaded'});
      await sleep(400);
      assert.strictEqual(await p.quiet(() => document.getElementById('loading').hidden), false);
      await p.screenshot('phone-download.png');
      await p.mainScene();
      await p.cdp.send('Network.emulateNetworkConditions', {offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1});
      const bar = await p.quiet(() => window.hogletBar);
      const figures = bar.map(([t]) => /^(\d+\.\d) \/ (\d+\.\d) MB$/.exec(t)).filter(Boolean);
      assert.ok(figures.length >= 3, 'the figures did not move: ' + JSON.stringify(bar));
      const done = figures.map((m) => Number(m[1]));
      assert.ok(done.every((d, i) => i === 0 || d >= done[i - 1]), 'the figures went back: ' + JSON.stringify(bar));
      const last = figures[figures.length - 1];
      assert.strictEqual(last[1], last[2], 'the bar did not reach its end: ' + JSON.stringify(bar));
      assert.ok(Number(last[2]) > 0.5 && Number(last[2]) < 2.5, 'the total: ' + last[2]);
      assert.strictEqual(await p.quiet(() => document.getElementById('loading').hidden), true, 'the bar stays over the game');
      await p.close();
    });

    await step('the canvas has its shown size times the density up to 2; landscape on the themed background', async () => {
      const p = await player('sizes', {phone: true});
      await p.open(server.base + '/hoglet.html?lang=en');
      // (All with touch: puppeteer reloads the page when that changes.)
      const cases = [
        {width: 390, height: 844, deviceScaleFactor: 3, density: 2},
        {width: 540, height: 960, deviceScaleFactor: 1, density: 1},
        {width: 1080, height: 1920, deviceScaleFactor: 1, density: 1},
        {width: 540, height: 960, deviceScaleFactor: 1.5, density: 1.5},
        {width: 844, height: 390, deviceScaleFactor: 3, density: 2},
      ];
      for (const c of cases) {
        await p.page.setViewport({...c, hasTouch: true, isMobile: true});
        await p.script('frames 2');
        await sleep(300);
        const box = await p.canvasBox();
        const pixels = await p.quiet(() => [canvas.width, canvas.height]);
        const label = JSON.stringify(c) + ' ' + JSON.stringify(box) + ' ' + pixels;
        assert.ok(Math.abs(pixels[0] - box.width * c.density) <= 2 && Math.abs(pixels[1] - box.height * c.density) <= 2, label);
        // Full height (landscape) or full width (portrait), centred.
        assert.ok(Math.abs(box.height - Math.min(c.height, c.width * 960 / 540)) <= 1, label);
        assert.ok(Math.abs(box.x - (c.width - box.width) / 2) <= 1, label);
      }
      // Landscape: the frame at full height, the game's sky beside it (not black bars).
      await p.closeDialogs();
      const shot = await p.screenshot('phone-landscape.png');
      for (const x of [5, shot.width - 5]) {
        const [r, g, b] = shot.pixel(x, Math.round(shot.height / 2));
        assert.ok(b > 150 && b > r && g > r, `not the themed background at x=${x}: ${[r, g, b]}`);
      }
      await p.tapBox(await p.css((await p.control('food')).screen));
      await p.until('a pellet in landscape', (d) => d.pellets >= 1, 5);
      await p.close();
    });

    if (process.env.HOGLET_WEB_MEASURE) {
      await step('measured: the start on a throttled phone, with Fast 4G, on a desktop; Lighthouse', async () => {
        process.argv.push('--runs', process.env.HOGLET_WEB_MEASURE_RUNS || '3');
        if (process.env.HOGLET_LIGHTHOUSE) process.argv.push('--lighthouse', process.env.HOGLET_LIGHTHOUSE);
        if (process.env.HOGLET_WEB_BASELINE) process.argv.push('--baseline', process.env.HOGLET_WEB_BASELINE);
        await require('./measure').main();
      });
    }

    // The game's own error lines (the phone-side stand-ins log some by design) are shown, not failed.
    for (const p of players) {
      const distinct = [...new Set(p.gameErrors.map((l) => l.slice(0, 100)))];
      if (distinct.length) console.log(`     ${p.name}: game log errors:\n       ` + distinct.join('\n       '));
    }
    await step('no console errors', async () => {
      for (const p of players.splice(0).reverse()) await p.close();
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
    for (const p of players.reverse()) { try { if (p.browser && !p.tabOf) await p.browser.close(); } catch (e) { /* already gone */ } }
    for (const s of servers) s.child.kill('SIGTERM');
    if (otherSite) otherSite.server.close();
  }
}

main().catch((error) => {
  console.error('web tests: FAILED: ' + (error && error.stack || error));
  process.exit(1);
});
