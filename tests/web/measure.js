// How fast the web game starts, measured as a phone player meets it: headless Chromium, a phone of
// 390x844 at DPR 3 with 4x CPU throttling, each load in a fresh profile (empty caches) against the
// page served by hoglet-server --web-root on loopback.
//
//   node tests/web/measure.js --server build/src/server/hoglet-server --web-root build-web [--runs 3]
//        [--baseline OTHER-BUILD] [--lighthouse DIR]
//   (DIR holds node_modules/lighthouse: npm i -E lighthouse@12.2.3 --prefix DIR)
//
// Prints, for each: the home screen (the main scene's first frame, ms after navigation) on the
// phone, the same with "Fast 4G" network emulation, the game's first drawn frame on a desktop
// viewport (540x960, no throttling), the bytes on the wire of a first load, and with --lighthouse
// Lighthouse 12's mobile scores. The test run (run.js) calls it with HOGLET_WEB_MEASURE=1.
'use strict';
const childProcess = require('child_process');
const fs = require('fs');
const os = require('os');
const path = require('path');
const puppeteer = require('puppeteer-core');

function option(name, fallback) {
  const i = process.argv.indexOf(name);
  return i >= 0 && i + 1 < process.argv.length ? process.argv[i + 1] : fallback;
}
const chromium = process.env.HOGLET_CHROMIUM || '/usr/bin/chromium';
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true};
const DESKTOP = {width: 540, height: 960};
// Chrome DevTools' "Fast 4G": 9 Mbit/s down, 1.5 Mbit/s up, 60 ms round trips (times DevTools'
// own factors for a packet-level link).
const FAST_4G = {offline: false, downloadThroughput: 9e6 / 8 * 0.9, uploadThroughput: 1.5e6 / 8 * 0.9, latency: 60 * 2.75};

function startServer(serverBinary, webRoot, work) {
  return new Promise((resolve, reject) => {
    const child = childProcess.spawn(serverBinary, ['--listen', '127.0.0.1:0', '--db', path.join(work, 'measure.db'),
                                                    '--web-root', webRoot], {stdio: ['ignore', 'pipe', 'pipe']});
    let said = '';
    child.stdout.on('data', (chunk) => {
      said += chunk;
      const m = /listening on 127\.0\.0\.1:(\d+)/.exec(said);
      if (m) resolve({child, base: `http://127.0.0.1:${m[1]}`});
    });
    child.stderr.on('data', () => {});
    child.on('exit', (code) => reject(new Error('hoglet-server ended with ' + code + ': ' + said)));
  });
}

// One load in a fresh browser: when the page saw the game's first frame and its main scene, and
// the bytes that came over the wire.
async function load(base, {viewport, cpu = 1, network = null}) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'hoglet-measure-'));
  const args = ['--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=document-user-activation-required'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({executablePath: chromium, headless: true, args, userDataDir: profile});
  try {
    const page = await browser.newPage();
    await page.setViewport(viewport);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    if (cpu > 1) await cdp.send('Emulation.setCPUThrottlingRate', {rate: cpu});
    if (network) await cdp.send('Network.emulateNetworkConditions', network);
    let wire = 0;
    cdp.on('Network.loadingFinished', (e) => { wire += e.encodedDataLength; });
    await page.goto(base + '/hoglet.html?lang=en', {waitUntil: 'load', timeout: 120000});
    await page.waitForFunction(() => !!window.hogletMainScene, {timeout: 120000, polling: 100});
    const times = await page.evaluate(() => ({
      firstFrame: window.hogletFirstFrame ? Math.round(window.hogletFirstFrame.at) : null,
      home: Math.round(window.hogletMainScene.at)}));
    return {...times, wire};
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

function summary(values) {
  const sorted = values.filter((v) => v !== null).sort((a, b) => a - b);
  if (!sorted.length) return 'n/a';
  return `median ${sorted[Math.floor(sorted.length / 2)]} ms (${sorted[0]}–${sorted[sorted.length - 1]})`;
}

async function lighthouse(dir, url) {
  const cli = path.join(dir, 'node_modules', 'lighthouse', 'cli', 'index.js');
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'hoglet-lh-'));
  const report = path.join(folder, 'report.json');
  const flags = ['--headless=new', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'];
  if (process.getuid && process.getuid() === 0) flags.push('--no-sandbox');
  childProcess.execFileSync(process.execPath, [cli, url, '--quiet', '--output=json', '--output-path=' + report,
                                               '--chrome-flags=' + flags.join(' ')],
                            {env: {...process.env, CHROME_PATH: chromium}, stdio: ['ignore', 'ignore', 'inherit']});
  const lhr = JSON.parse(fs.readFileSync(report, 'utf8'));
  fs.rmSync(folder, {recursive: true, force: true});
  const score = (c) => Math.round(lhr.categories[c].score * 100);
  const ms = (a) => Math.round(lhr.audits[a].numericValue);
  return {performance: score('performance'), accessibility: score('accessibility'),
          bestPractices: score('best-practices'), seo: score('seo'),
          fcp: ms('first-contentful-paint'), lcp: ms('largest-contentful-paint'), tbt: ms('total-blocking-time'),
          si: ms('speed-index'), cls: lhr.audits['cumulative-layout-shift'].numericValue,
          lcpElement: ((lhr.audits['largest-contentful-paint-element'].details || {}).items || [])
            .flatMap((i) => (i.items || [])).map((i) => i.node && i.node.snippet).filter(Boolean)[0] || null,
          longTasks: ((lhr.audits['long-tasks'].details || {}).items || []).slice(0, 5).map((t) => Math.round(t.duration)),
          failed: Object.values(lhr.categories).flatMap((c) => c.auditRefs)
            .filter((r) => r.weight > 0 && lhr.audits[r.id].score !== null && lhr.audits[r.id].score < 1)
            .map((r) => r.id)};
}

// One round of loads of one build: the phone, the phone on Fast 4G, the desktop.
async function round(server) {
  const phone = await load(server.base, {viewport: PHONE, cpu: 4});
  const phone4g = await load(server.base, {viewport: PHONE, cpu: 4, network: FAST_4G});
  const desktop = await load(server.base, {viewport: DESKTOP});
  return {phoneHome: phone.home, phoneFast4gHome: phone4g.home, desktopFirstFrame: desktop.firstFrame,
          desktopHome: desktop.home, wire: phone.wire};
}

// With --baseline DIR (another build, e.g. the one before a change) both builds are measured, a
// round of each in turn, so that the machine's load weighs on both alike.
async function main() {
  const serverBinary = path.resolve(option('--server', 'build/src/server/hoglet-server'));
  const webRoot = path.resolve(option('--web-root', 'build-web'));
  const baseline = option('--baseline', '');
  const runs = Number(option('--runs', '3'));
  const lighthouseDir = option('--lighthouse', process.env.HOGLET_LIGHTHOUSE || '');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'hoglet-measure-'));
  const builds = [{label: 'this build', root: webRoot}];
  if (baseline) builds.push({label: 'baseline', root: path.resolve(baseline)});
  for (const b of builds) b.server = await startServer(serverBinary, b.root, fs.mkdtempSync(path.join(work, 'db-')));
  const results = {};
  try {
    for (const b of builds) b.rounds = [];
    for (let i = 0; i < runs; i++) for (const b of builds) b.rounds.push(await round(b.server));
    for (const b of builds) {
      const r = {};
      for (const key of ['phoneHome', 'phoneFast4gHome', 'desktopFirstFrame', 'desktopHome'])
        r[key] = summary(b.rounds.map((x) => x[key]));
      r.firstLoadOnTheWire = (b.rounds[0].wire / 1e6).toFixed(2) + ' MB';
      if (lighthouseDir) r.lighthouse = await lighthouse(lighthouseDir, b.server.base + '/hoglet.html');
      results[b.label] = r;
      console.log(`     ${b.label} (${b.root}), ${runs} runs:`);
      console.log('       phone (390x844 DPR 3, 4x CPU), home screen: ' + r.phoneHome);
      console.log('       the same with Fast 4G, home screen: ' + r.phoneFast4gHome);
      console.log('       desktop (540x960), first frame: ' + r.desktopFirstFrame + '; home screen: ' + r.desktopHome);
      console.log('       first load on the wire: ' + r.firstLoadOnTheWire);
      if (r.lighthouse) console.log('       Lighthouse (mobile): ' + JSON.stringify(r.lighthouse));
    }
  } finally {
    for (const b of builds) b.server.child.kill('SIGTERM');
    fs.rmSync(work, {recursive: true, force: true});
  }
  return results;
}

module.exports = {main, lighthouse, startServer};
if (require.main === module) {
  main().catch((error) => {
    console.error('measure: FAILED: ' + (error && error.stack || error));
    process.exit(1);
  });
}
