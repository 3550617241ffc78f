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
  function letterbox() {
    var scale = Math.min(window.innerWidth / 540, window.innerHeight / 960);
    canvas.style.width = Math.floor(540 * scale) + 'px';
    canvas.style.height = Math.floor(960 * scale) + 'px';
  }
  window.addEventListener('resize', letterbox);
  window.addEventListener('orientationchange', letterbox);
  letterbox();
  canvas.addEventListener('contextmenu', function (event) { event.preventDefault(); });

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
  Module.setStatus = function (text) {
    status.textContent = text ? text.replace(/\(.*\)/, '') : '';
    status.style.display = text ? 'block' : 'none';
  };
  Module.onRuntimeInitialized = function () { status.style.display = 'none'; };
  // The main scene's first frame: when, on the page's clock (ms since navigation), and how long
  // after the game's own start.
  Module.onHogletMainScene = function (sinceStart) {
    window.hogletMainScene = {at: performance.now(), sinceStart: sinceStart};
  };

  // ---- hidden or left, the app pauses (and writes its saves back); shown again, it resumes -----
  function visibility(hidden) {
    if (Module._hoglet_page_hidden && Module.calledRun) Module._hoglet_page_hidden(hidden ? 1 : 0);
  }
  document.addEventListener('visibilitychange', function () { visibility(document.hidden); });
  window.addEventListener('pagehide', function () { visibility(true); });
  window.addEventListener('pageshow', function (event) { if (event.persisted) visibility(document.hidden); });

  // ---- the browser's back button or gesture is the game's back key; the page stays where it is --
  history.pushState({hoglet: true}, '');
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
