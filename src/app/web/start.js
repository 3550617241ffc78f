// Starts the game's download once the page has shown its first picture (the title and the
// download bar): the module and the assets are 1.8 MB, and a request for them that starts before
// the first paint counts, for the browser's own measures of a page's load, as holding that paint
// up. The page itself loads this as its one script; tools/web/finish_page.py puts it in place of
// the runtime's own script tag.
(function () {
  'use strict';
  var started = false;
  function start() {
    if (started) return;
    started = true;
    var script = document.createElement('script');
    script.src = 'hoglet.js';
    script.async = true;
    document.body.appendChild(script);
  }
  // A hidden page (a tab opened in the background) paints nothing: it starts at once. A shown one
  // starts when the browser reports its first contentful paint as shown (or after half a second,
  // where it reports none).
  if (document.visibilityState === 'hidden') {
    start();
    return;
  }
  if (typeof PerformanceObserver === 'function') {
    try {
      new PerformanceObserver(function (list, observer) {
        if (list.getEntries().some(function (e) { return e.name === 'first-contentful-paint'; })) {
          observer.disconnect();
          setTimeout(start, 0);
        }
      }).observe({type: 'paint', buffered: true});
    } catch (e) { /* no paint entries: the timer below */ }
  }
  setTimeout(start, 500);
})();
