// The page around the game, second part: one tab plays at a time, and the saves and photos live in
// IndexedDB.
//
// One tab. Every tab of the game on this site shares one save; two games writing it would each
// overwrite the other's (the later writer silently winning). So a tab plays only while it holds the
// Web Lock below. A second tab finds it taken and says so, with a button that takes the game over:
// the playing tab hears of it (a BroadcastChannel message), saves as if the player had left it,
// waits for IndexedDB to hold the save, stops and says so, and lets the lock go; the new tab then
// loads that save. The lock is never taken by force: a tab that does not answer (its page busy) could
// still write afterwards, so the new tab says so and waits, starting as soon as the other answers or
// is closed. A browser without Web Locks plays without this guard.
//
// Storage. The data folder /hoglet (prefs.db) is loaded from IndexedDB before the game starts and
// written back after each save; the photos folder /photos, apart from it, is loaded while the game
// starts (no photo is written before it is in) and written back after each photo. Each folder is
// written back on its own, so a save never waits for the photos and never writes their folder
// before it is loaded.
(function () {
  'use strict';
  var hoglet = Module.hoglet;
  var SAVES = '/hoglet';
  var PHOTOS = '/photos';
  var LOCK = 'hoglet.game' + SAVES;
  var TAKE_OVER = 'hoglet.takeOver';
  var ANSWER_SECONDS = 5;  // how long a playing tab has to save and let go before the new tab says so
  var channel = typeof BroadcastChannel === 'function' ? new BroadcastChannel(LOCK) : null;
  var letGo = null;  // ends the held lock
  var asking = 0;  // the timer of this tab's request for the game, while it waits for an answer
  var writable = true;  // false once the game went to another tab: nothing more is written from here

  // ---- IndexedDB --------------------------------------------------------------------------------
  // Each folder syncs one write at a time; a write asked for while one runs follows it, so the last
  // state always lands. `whenWritten` waits for the folder to be idle.
  function Folder(path) {
    this.path = path;
    this.mount = null;
    this.loaded = false;
    this.running = false;
    this.again = false;
    this.waiting = [];
  }
  Folder.prototype.open = function (onLoaded) {
    var self = this;
    FS.mkdir(this.path);
    this.mount = FS.mount(IDBFS, {}, this.path).mount;
    IDBFS.syncfs(this.mount, true, function (error) {
      if (error) console.warn('hoglet: cannot read ' + self.path + ' from IndexedDB: ' + error);
      self.loaded = true;
      onLoaded();
    });
  };
  Folder.prototype.write = function () {
    var self = this;
    if (!this.loaded || !writable) return;
    if (this.running) {
      this.again = true;
      return;
    }
    this.running = true;
    IDBFS.syncfs(this.mount, false, function (error) {
      self.running = false;
      if (error) console.warn('hoglet: writing ' + self.path + ' to IndexedDB failed: ' + error);
      else if (self.onWritten) self.onWritten();
      if (self.again) {
        self.again = false;
        self.write();
        return;
      }
      var waiting = self.waiting.splice(0);
      waiting.forEach(function (done) { done(); });
    });
  };
  Folder.prototype.whenWritten = function (done) {
    if (this.running) this.waiting.push(done);
    else done();
  };

  var saves = new Folder(SAVES);
  var photos = new Folder(PHOTOS);
  saves.onWritten = function () { if (Module.onHogletSynced) Module.onHogletSynced(); };
  hoglet.syncSaves = function () { saves.write(); };
  hoglet.syncPhotos = function () { photos.write(); };
  hoglet.photosLoaded = false;

  function openStorage(ready) {
    saves.open(ready);
    photos.open(function () { hoglet.photosLoaded = true; });
  }

  // ---- one tab at a time ------------------------------------------------------------------------
  function hold(granted) {
    return new Promise(function (resolve) {
      // The answer came: the timer must not say later that none did (a page kept busy runs it late,
      // possibly after the game has moved on again).
      clearTimeout(asking);
      asking = 0;
      letGo = resolve;
      hoglet.playing = true;
      granted();
    });
  }

  // The lock, held until the game ends here.
  function request(options, granted, refused) {
    return navigator.locks.request(LOCK, options, function (lock) {
      if (!lock) return refused();
      return hold(granted);
    }).catch(function (error) { console.warn("hoglet: the tab lock failed: " + error); });
  }

  // Lets the game go once what this tab wrote is in IndexedDB; nothing more is written from here.
  function letItGo() {
    var release = letGo;
    letGo = null;
    hoglet.playing = false;
    saves.whenWritten(function () {
      photos.whenWritten(function () {
        writable = false;
        release();
      });
    });
  }

  // The tab playing: another tab asks for the game. The game saves and stops first (its save is the
  // write letItGo waits for).
  function handOver() {
    if (!letGo) return;
    hoglet.playing = false;
    if (Module._hoglet_page_stop) Module._hoglet_page_stop(1);
    else hoglet.ended('elsewhere');
    if (letGo) letItGo();
  }
  // The player quit here (the game has saved): the game is free for another tab (one waiting
  // starts; one opened later plays at once), this one keeping its end screen.
  hoglet.quitHere = function () {
    if (letGo) letItGo();
  };
  if (channel) {
    channel.onmessage = function (event) {
      if (event.data && event.data.type === 'take-over') handOver();
    };
  }

  // This tab waits for the lock, starting the game when it comes (the other tab closed, or let go).
  function wait(granted) {
    request({}, function () {
      hoglet.hideMessage();
      granted();
    }, function () {});
  }

  // This tab asks for the game: the playing tab saves and lets go (and the wait above ends).
  function askForIt() {
    var asked = Date.now();
    hoglet.showMessage(hoglet.text('APP_TITLE_SHORT'), hoglet.text('WEB_WAITING'), '', null);
    if (channel) channel.postMessage({type: 'take-over'});
    clearTimeout(asking);
    asking = setTimeout(function () {
      asking = 0;
      if (letGo || hoglet.playing || hoglet.stopped || Date.now() - asked < ANSWER_SECONDS * 1000) return;
      hoglet.showMessage(hoglet.text('APP_TITLE_SHORT'), hoglet.text('WEB_NO_ANSWER'), '', null);
    }, ANSWER_SECONDS * 1000);
  }

  // A tab that finds the game playing elsewhere: it says so and waits; its button asks for the game.
  function playingElsewhere(granted) {
    hoglet.showMessage(hoglet.text('WEB_OTHER_TAB'), hoglet.text('WEB_OTHER_TAB_MORE'), hoglet.text('WEB_PLAY_HERE'),
                       askForIt);
    wait(granted);
  }

  // "Play here" on a tab whose game ended: the reload takes the game over at once.
  hoglet.playHereAfterReload = function () {
    try { sessionStorage.setItem(TAKE_OVER, '1'); } catch (e) { /* then it asks again */ }
    location.reload();
  };

  function acquire(granted) {
    if (!navigator.locks) {
      granted();
      return;
    }
    var wanted = false;
    try {
      wanted = sessionStorage.getItem(TAKE_OVER) === '1';
      sessionStorage.removeItem(TAKE_OVER);
    } catch (e) { /* no session storage: ask as usual */ }
    if (wanted) {
      wait(granted);
      askForIt();
      return;
    }
    request({ifAvailable: true}, granted, function () { playingElsewhere(granted); });
  }

  // The game waits for the lock and then for its saves.
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    addRunDependency('hoglet-saves');
    acquire(function () {
      openStorage(function () { removeRunDependency('hoglet-saves'); });
    });
  });
})();
