// The page around the game, first part: the canvas and its place, the game's command line (the
// language and a restore link from the address), the game's log, its pause when the page is hidden,
// the back button, sound on the first tap, photos handed to the player, pages in a new tab, the
// page's own texts in the game's language and its message screen (another tab, the end).
// Linked into hoglet.js before the runtime (--pre-js, see cmake/Web.cmake), so the page runs no
// inline script; the markup and the look are src/app/web/shell.html. storage.js (the one tab that
// plays, the saves and photos in IndexedDB) and fields.js (text fields over the canvas) follow.
(function () {
  'use strict';
  var hoglet = Module.hoglet = Module.hoglet || {};
  var canvas = document.getElementById('canvas');
  var status = document.getElementById('status');

  // ---- the canvas: the game's 540x960 portrait frame, as large as the viewport allows ----------
  // In landscape the frame keeps the full height, the rest is the page's themed background. The
  // canvas has as many pixels as it is shown with, times the screen's density up to 2: crisp on a
  // large monitor, and on a phone (density 3) less than half the pixels to draw of density 3, which
  // an eye at a phone's distance does not miss. SDL2 sizes the canvas by emscripten's "device pixel
  // ratio", which the page answers with hoglet.pixelRatio() (src/app/web/library.js); the game is
  // told to size it again whenever the shown size or the density changes.
  var MAX_DENSITY = 2;
  var shownWidth = 540;
  function letterbox() {
    var scale = Math.min(window.innerWidth / 540, window.innerHeight / 960);
    shownWidth = Math.max(1, Math.floor(540 * scale));
    canvas.style.width = shownWidth + 'px';
    canvas.style.height = Math.max(1, Math.floor(960 * scale)) + 'px';
    if (Module._hoglet_canvas_resized && Module.calledRun && !hoglet.stopped) Module._hoglet_canvas_resized();
    // SDL2 sets the canvas's CSS size to its window's when it resizes the canvas: the page's wins.
    canvas.style.width = shownWidth + 'px';
    canvas.style.height = Math.max(1, Math.floor(960 * scale)) + 'px';
  }
  hoglet.pixelRatio = function () {
    return shownWidth / 540 * Math.min(window.devicePixelRatio || 1, MAX_DENSITY);
  };
  window.addEventListener('resize', letterbox);
  window.addEventListener('orientationchange', letterbox);
  letterbox();
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

  // ---- the download, with its figures ---------------------------------------------------------
  // The page's three big files: the script (already here when this runs), the WebAssembly and the
  // assets. The bar counts what has arrived of the last two against their sizes on the wire, which
  // the build writes into the page (data-bytes: the module's and the assets' bytes as sent
  // compressed, and the module's bytes unpacked, which is what its stream counts).
  var loading = document.getElementById('loading');
  var sizes = (loading && loading.getAttribute('data-bytes') || '').split(',').map(Number);
  var progress = {wasm: 0, data: 0};  // each as a share of its file
  function showProgress() {
    if (!loading || loading.hidden) return;
    var wasmWire = sizes[0] || 0, dataWire = sizes[1] || 0;
    var total = wasmWire + dataWire;
    var done = progress.wasm * wasmWire + progress.data * dataWire;
    var share = total > 0 ? done / total : (progress.wasm + progress.data) / 2;
    document.getElementById('loading-fill').style.width = (100 * Math.min(1, share)).toFixed(1) + '%';
    document.getElementById('loading-bar').setAttribute('aria-valuenow', String(Math.round(100 * share)));
    if (total > 0) {
      // The text node itself changes, not the element's content: a node taken out of the page
      // would no longer count as painted for the browser's measures of the load.
      var figures = document.getElementById('loading-figures');
      var text = (done / 1e6).toFixed(1) + ' / ' + (total / 1e6).toFixed(1) + ' MB';
      if (figures.firstChild && figures.firstChild.nodeType === 3) figures.firstChild.data = text;
      else figures.textContent = text;
    }
  }
  hoglet.hideLoading = function () { if (loading) loading.hidden = true; };
  // The module streams into the compiler as it arrives (compiled while it downloads); its bytes are
  // counted on the way.
  Module.instantiateWasm = function (imports, done) {
    var unpacked = sizes[2] || 0;
    var counted = 0;
    fetch('hoglet.wasm', {credentials: 'same-origin'}).then(function (response) {
      if (!response.ok) throw new Error('hoglet.wasm: ' + response.status);
      var body = response.body;
      if (body && typeof TransformStream === 'function' && unpacked > 0) {
        body = body.pipeThrough(new TransformStream({transform: function (chunk, controller) {
          counted += chunk.byteLength;
          progress.wasm = Math.min(1, counted / unpacked);
          showProgress();
          controller.enqueue(chunk);
        }}));
        response = new Response(body, {headers: {'Content-Type': 'application/wasm'}});
      }
      return WebAssembly.instantiateStreaming(response, imports);
    }).then(function (result) {
      progress.wasm = 1;
      showProgress();
      done(result.instance, result.module);
    }).catch(function (error) {
      console.error('hoglet: the game could not load: ' + error);
      Module.setStatus(hoglet.text('WEB_LOAD_FAILED'));
    });
    return {};
  };

  // ---- the sounds: Ogg Vorbis on the wire, WAV for the game -----------------------------------
  // The assets carry the sounds as Ogg Vorbis (a tenth of their size as WAV). The browser decodes
  // them, off the page's main thread and faster than code of ours could, and each becomes the WAV
  // file the desktop has (same name, .wav), before the game starts; the .ogg is not kept.
  Module.noImageDecoding = true;  // the game decodes its own pictures
  Module.noAudioDecoding = true;
  Module.preloadPlugins = Module.preloadPlugins || [];
  function vorbisRate(bytes) {
    // The identification header right after the first page's header: ..."vorbis", version,
    // channels, rate (little-endian). 22050 when it is not there.
    var at = 27 + bytes[26];
    if (bytes.length < at + 16 || bytes[at] !== 1) return 22050;
    return bytes[at + 12] | bytes[at + 13] << 8 | bytes[at + 14] << 16 | bytes[at + 15] << 24;
  }
  function wavOf(buffer) {
    var channels = buffer.numberOfChannels, frames = buffer.length, rate = buffer.sampleRate;
    var out = new DataView(new ArrayBuffer(44 + frames * channels * 2));
    var text = function (at, s) { for (var i = 0; i < s.length; i++) out.setUint8(at + i, s.charCodeAt(i)); };
    text(0, 'RIFF'); out.setUint32(4, 36 + frames * channels * 2, true); text(8, 'WAVE');
    text(12, 'fmt '); out.setUint32(16, 16, true); out.setUint16(20, 1, true); out.setUint16(22, channels, true);
    out.setUint32(24, rate, true); out.setUint32(28, rate * channels * 2, true);
    out.setUint16(32, channels * 2, true); out.setUint16(34, 16, true);
    text(36, 'data'); out.setUint32(40, frames * channels * 2, true);
    var samples = new Int16Array(out.buffer, 44);  // little-endian, as WAV wants, on every browser's machine
    for (var c = 0; c < channels; c++) {
      var data = buffer.getChannelData(c);
      for (var f = 0, at = c; f < frames; f++, at += channels) {
        var v = data[f];
        samples[at] = v >= 1 ? 0x7fff : v <= -1 ? -0x8000 : v * 0x8000;
      }
    }
    return new Uint8Array(out.buffer);
  }
  Module.preloadPlugins.unshift({
    canHandle: function (name) { return /^\/assets\/Audio\/.*\.ogg$/.test(name); },
    handle: function (bytes, name, onload, onerror) {
      var Offline = window.OfflineAudioContext || window.webkitOfflineAudioContext;
      var wav = name.replace(/\.ogg$/, '.wav');
      var keep = function (data) {
        var slash = wav.lastIndexOf('/');
        FS.createDataFile(wav.slice(0, slash), wav.slice(slash + 1), data, true, true, true);
        onload(new Uint8Array(0));
        FS.unlink(name);  // the game looks for .ogg first: only the .wav is left
      };
      if (!Offline) {
        console.warn('hoglet: this browser cannot decode ' + name + '; the game plays without it');
        onload(new Uint8Array(0));
        FS.unlink(name);
        return;
      }
      var copy = bytes.slice().buffer;  // decodeAudioData takes its buffer away
      new Offline(1, 1, vorbisRate(bytes)).decodeAudioData(copy).then(function (buffer) {
        keep(wavOf(buffer));
      }, function (error) {
        console.warn('hoglet: cannot decode ' + name + ' (' + error + '); the game plays without it');
        onload(new Uint8Array(0));
        FS.unlink(name);
      });
    }
  });

  // ---- the page's texts, in the game's language -----------------------------------------------
  // The game tells the page its language whenever it changes, and the page keeps it for the next
  // load (a second tab, the end screen after a reload); before the game has ever run, the address's
  // ?lang= or the browser's language choose, as the game itself would.
  var LANGUAGES = ['en', 'ja', 'ko', 'tc', 'sc'];
  var HTML_LANG = {en: 'en', ja: 'ja', ko: 'ko', tc: 'zh-Hant', sc: 'zh-Hans'};
  var query = new URLSearchParams(location.search);

  function fromLocale(tag) {
    var parts = String(tag || '').toLowerCase().replace(/_/g, '-').split('-');
    if (parts[0] === 'ja' || parts[0] === 'ko') return parts[0];
    if (parts[0] !== 'zh') return 'en';
    if (parts.indexOf('hans') > 0 || parts.indexOf('cn') > 0 || parts.indexOf('sg') > 0) return 'sc';
    return 'tc';
  }
  hoglet.language = function () {
    try {
      var kept = localStorage.getItem('hoglet.language');
      if (LANGUAGES.indexOf(kept) >= 0) return kept;
    } catch (e) { /* storage refused: the address or the browser decide */ }
    return fromLocale(query.get('lang') || navigator.language);
  };
  hoglet.rememberLanguage = function (code) {
    if (LANGUAGES.indexOf(code) < 0) return;
    try { localStorage.setItem('hoglet.language', code); } catch (e) { /* kept for this load only */ }
    document.documentElement.lang = HTML_LANG[code];
  };
  hoglet.text = function (key) {
    var texts = (Module.hogletTexts || {})[key];
    if (!texts) return key;
    return texts[hoglet.language()] || texts.en;
  };
  document.documentElement.lang = HTML_LANG[hoglet.language()];

  // ---- the message screen: a card with a title, a line and one button -------------------------
  hoglet.showMessage = function (title, text, button, action) {
    var screen = document.getElementById('message');
    document.getElementById('message-title').textContent = title;
    document.getElementById('message-text').textContent = text;
    var press = document.getElementById('message-button');
    press.textContent = button;
    press.onclick = action;
    press.hidden = !button;
    canvas.hidden = true;
    status.style.display = 'none';
    screen.hidden = false;
  };
  hoglet.hideMessage = function () {
    document.getElementById('message').hidden = true;
    canvas.hidden = false;
  };

  // The game has ended in this tab: "quit" (the player quit) or "elsewhere" (another tab took it
  // over). The canvas goes (its last frame would still show the last dialog) with the sound.
  hoglet.stopped = false;
  hoglet.ended = function (why) {
    hoglet.stopped = true;
    if (hoglet.fields) hoglet.fields({panel: 0, fields: []});
    if (why === 'elsewhere') {
      hoglet.showMessage(hoglet.text('APP_TITLE_SHORT'), hoglet.text('WEB_MOVED'), hoglet.text('WEB_PLAY_HERE'),
                         function () { hoglet.playHereAfterReload(); });
    } else {
      if (hoglet.quitHere) hoglet.quitHere();
      hoglet.showMessage(hoglet.text('WEB_ENDED'), hoglet.text('WEB_ENDED_MORE'), hoglet.text('WEB_PLAY_AGAIN'),
                         function () { location.reload(); });
    }
  };

  // ---- the game's command line ------------------------------------------------------------------
  // The address may choose the language (?lang=ja) and carry a restore link's code
  // (/play#restore=CODE, the desktop's QR code); nothing else of the game's settings comes from a
  // link. The code leaves the address at once: it is not kept in the history or offered again on a
  // reload.
  var args = ['--data-dir', '/hoglet'];
  var lang = query.get('lang');
  if (lang && /^[A-Za-z]{2,3}([-_][A-Za-z0-9]{2,8})*$/.test(lang)) args.push('--lang', lang);
  if (location.hash.indexOf('#restore=') === 0) {
    var code = location.hash.slice('#restore='.length);
    if (/^[A-Za-z0-9-]{1,64}$/.test(code)) args.push('--restore-link', location.origin + '/play#restore=' + code);
    else console.warn('hoglet: not a restore link; ignored');
    history.replaceState(history.state, '', location.pathname + location.search);
  }

  // The game's log, as the desktop writes it to stderr: its errors and warnings as the console's
  // warnings (console errors are the page's own: scripts, loads, the browser), the rest as plain lines.
  function logLine(text) {
    if (text.indexOf('[error]') === 0 || text.indexOf('[warning]') === 0) console.warn(text);
    else console.log(text);
  }

  Module.canvas = canvas;
  Module.arguments = args;
  Module.print = function (text) { console.log(text); };
  Module.printErr = logLine;
  // The runtime's status lines: the assets' download ("Downloading data... (12/34)") moves the bar;
  // an error (nothing else comes) is shown.
  Module.setStatus = function (text) {
    var figures = /\((\d+)\/(\d+)\)/.exec(text || '');
    if (figures) {
      progress.data = Number(figures[2]) > 0 ? Math.min(1, Number(figures[1]) / Number(figures[2])) : 0;
      showProgress();
      return;
    }
    if (!text || /^(Downloading|Running|Preparing)/.test(text)) return;
    status.textContent = text;
    status.style.display = 'block';
  };
  Module.onRuntimeInitialized = function () {
    progress.wasm = progress.data = 1;
    showProgress();
  };
  // The main scene's first frame: when, on the page's clock (ms since navigation), and how long
  // after the game's own start.
  Module.onHogletMainScene = function (sinceStart) {
    window.hogletMainScene = {at: performance.now(), sinceStart: sinceStart};
    hoglet.hideLoading();
    setTimeout(installApp, 0);
  };

  // ---- an app that works offline -----------------------------------------------------------------
  // Once the game runs (not before: it would compete with the game's own download), the service
  // worker (sw.js) keeps this build's files for the next loads, offline ones included, and the
  // browser is asked to keep the site's storage (the saves, the album) even when space runs short.
  // A new build is picked up by the worker's update at the next load; the game then runs the new
  // build from the load after, never half of one and half of the other.
  function installApp() {
    if ('serviceWorker' in navigator && window.isSecureContext) {
      navigator.serviceWorker.register('sw.js').then(function (registration) {
        hoglet.serviceWorker = registration;
        // This page has all of its build: a newer build's worker may take over now (for the next
        // load), once it has all of its own.
        var takeOver = function (worker) {
          if (!worker) return;
          var ready = function () { if (worker.state === 'installed') worker.postMessage('hoglet:take-over'); };
          worker.addEventListener('statechange', ready);
          ready();
        };
        takeOver(registration.waiting || registration.installing);
        registration.addEventListener('updatefound', function () { takeOver(registration.installing); });
      }).catch(function (error) {
        console.warn('hoglet: no offline copy (' + error + ')');
      });
    }
    if (navigator.storage && navigator.storage.persist) {
      navigator.storage.persisted().then(function (already) {
        return already || navigator.storage.persist();
      }).then(function (kept) {
        hoglet.storagePersisted = kept;
      }).catch(function () { /* kept as long as the browser sees fit */ });
    }
  }
  // The game's very first frame (the loading screen): the bar and its figures go.
  Module.onHogletFirstFrame = function () {
    window.hogletFirstFrame = {at: performance.now()};
    hoglet.hideLoading();
  };

  // ---- hidden or left, the app pauses (and writes its saves back); shown again, it resumes -----
  function visibility(hidden) {
    if (Module._hoglet_page_hidden && Module.calledRun) Module._hoglet_page_hidden(hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () { visibility(document.hidden); });
  window.addEventListener('pagehide', function () { visibility(true); });
  window.addEventListener('pageshow', function (event) { if (event.persisted) visibility(document.hidden); });

  // ---- the browser's back button or gesture is the game's back key; the page stays where it is --
  // The page keeps one entry of its own above the one it was opened with. A reload finds it there
  // (the history keeps each entry's state) and adds none: reloading does not make the back button
  // take more presses to leave.
  if (!(history.state && history.state.hoglet)) history.pushState({hoglet: true}, '');
  window.addEventListener('popstate', function () {
    history.pushState({hoglet: true}, '');
    if (Module._hoglet_back && Module.calledRun && !hoglet.stopped) Module._hoglet_back();
  });

  // ---- keys go to the game while the page has them; the canvas takes the focus on a touch ------
  canvas.addEventListener('pointerdown', function () {
    canvas.focus();
    if (typeof Notification !== 'undefined' && Notification.permission === 'default' && !hoglet.askedToNotify) {
      hoglet.askedToNotify = true;
      Notification.requestPermission().catch(function () {});
    }
  });

  // ---- sound on the first tap -------------------------------------------------------------------
  // A browser lets a page's audio start only from a gesture it counts as one: a key, a click, the
  // end of a touch or a lifted pointer, never the start of a touch (which emscripten's own resume
  // listens to, and the game's touch handling then keeps the click from following). Every such
  // gesture resumes a suspended sound until it runs; a hidden or ended page stays quiet.
  function resumeSound() {
    var context = Module.SDL2 && Module.SDL2.audioContext;
    if (!context || context.state === 'running' || context.state === 'closed') return;
    if (document.hidden || hoglet.stopped) return;
    context.resume().catch(function () { /* not a gesture the browser accepts: the next one */ });
  }
  ['touchend', 'pointerup', 'click', 'keydown', 'mousedown'].forEach(function (type) {
    document.addEventListener(type, resumeSound, true);
  });

  // ---- a photo, handed to the player ------------------------------------------------------------
  // It stays in the page's storage for the album either way. On a phone the share sheet offers it
  // (saving it to the phone's pictures among the choices); elsewhere, or where sharing is refused,
  // it downloads as a PNG file named as on the desktop.
  function download(data, name) {
    var url = URL.createObjectURL(new Blob([data], {type: 'image/png'}));
    var link = document.createElement('a');
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(function () { URL.revokeObjectURL(url); }, 10000);
  }
  hoglet.offerPhoto = function (path, name) {
    var data = FS.readFile(path);
    var phone = window.matchMedia && window.matchMedia('(pointer: coarse)').matches;
    var file = typeof File === 'function' ? new File([data], name, {type: 'image/png'}) : null;
    if (phone && file && navigator.share && navigator.canShare && navigator.canShare({files: [file]})) {
      navigator.share({files: [file], title: hoglet.text('APP_TITLE_SHORT')}).catch(function (error) {
        if (error && error.name === 'AbortError') return;  // the player closed the share sheet
        download(data, name);
      });
      return;
    }
    download(data, name);
  };
})();
