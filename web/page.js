// The page's side of the game, run before the module starts.
//  - The save folder lives in the browser's IndexedDB: it is loaded before the game starts
//    (the game writes through to it after every save).
//  - The command line comes from the address: index.html?args=--scene%20Level_4 passes
//    "--scene Level_4"; the safe-area insets of the screen (a notch, rounded corners) are
//    passed as --safe-area in canvas pixels.
//  - What the game prints goes to the console and to the page's log element, where a test
//    can read it.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var saveFolder = '/home/web_user/.local/share';

  function safeArea() {
    var probe = document.getElementById('safe-area');
    if (!probe) return null;
    var s = getComputedStyle(probe);
    var ratio = window.devicePixelRatio || 1;
    var px = function (v) { return Math.round((parseFloat(v) || 0) * ratio); };
    var insets = [px(s.paddingLeft), px(s.paddingTop), px(s.paddingRight), px(s.paddingBottom)];
    return insets.some(function (v) { return v > 0; }) ? insets.join(',') : null;
  }

  var args = [];
  var query = new URLSearchParams(window.location.search);
  if (query.has('args')) args = query.get('args').split(' ').filter(function (a) { return a.length > 0; });
  var insets = safeArea();
  if (insets && args.indexOf('--safe-area') < 0) args.push('--safe-area', insets);
  Module.arguments = args;

  function show(line) {
    var log = document.getElementById('log');
    if (log) log.textContent += line + '\n';
  }
  Module.print = function (text) { console.log(text); show(text); };
  Module.printErr = function (text) { console.warn(text); show(text); };

  Module.canvas = document.getElementById('canvas');
  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    // The game opens its window on the page's canvas.
    ENV.SDL_VIDEODRIVER = 'emscripten';
    FS.mkdirTree(saveFolder);
    FS.mount(IDBFS, {}, saveFolder);
    addRunDependency('save folder');
    FS.syncfs(true, function (error) {
      if (error) console.warn('the stored game cannot be read', error);
      removeRunDependency('save folder');
    });
  });
  // The frames the page has run, for a test that touches by frame.
  window.crittersFrame = function () { return Browser.mainLoop.currentFrameNumber; };
  // For a test that touches by frame: `callback(frame)` runs right before the game runs its
  // frame number `frame` (the first is 1), so what it sends to the canvas reaches that very
  // frame, as a replay's event of that frame would. (An animation-frame callback runs after
  // or before the game's frame as the browser orders them, and a touch sent from it lands a
  // frame late.)
  window.crittersBeforeFrame = function (callback) {
    Module.preMainLoop = function () { callback(Browser.mainLoop.currentFrameNumber); };
  };
  // When the game's first frame was drawn, in milliseconds since the page started.
  var watchFirstFrame = function () {
    if (Browser.mainLoop.currentFrameNumber >= 1) window.crittersFirstFrameMs = performance.now();
    else requestAnimationFrame(watchFirstFrame);
  };
  requestAnimationFrame(watchFirstFrame);
})();
