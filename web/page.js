// The page's side of the game, run before the module starts.
//  - The save folder lives in the browser's IndexedDB: it is loaded before the game starts
//    (the game writes through to it after every save).
//  - The command line comes from the address: index.html?args=--scene%20Level_4 passes
//    "--scene Level_4".
//  - The safe area of the screen (a notch, rounded corners) is measured in CSS pixels whenever
//    the page resizes or the phone turns; the game reads it from Module.safeAreaInsets when
//    Module.safeAreaVersion changes.
//  - Browsers start sound only after the player has touched the page: every touch, click or key
//    resumes the game's sound while the browser holds it back.
//  - What the game prints goes to the console and to the page's log element, where a test
//    can read it.
var Module = typeof Module !== 'undefined' ? Module : {};
(function () {
  var saveFolder = '/home/web_user/.local/share';

  // Left, top, right, bottom, CSS pixels (the probe's padding is the screen's safe-area insets).
  function measureSafeArea() {
    var probe = document.getElementById('safe-area');
    if (!probe) return;
    var s = getComputedStyle(probe);
    var px = function (v) { return Math.max(0, parseFloat(v) || 0); };
    var insets = [px(s.paddingLeft), px(s.paddingTop), px(s.paddingRight), px(s.paddingBottom)];
    var old = Module.safeAreaInsets;
    if (old && old.every(function (v, i) { return v === insets[i]; })) return;
    Module.safeAreaInsets = insets;
    Module.safeAreaVersion = (Module.safeAreaVersion | 0) + 1;
  }
  // Measured at once and again at the next frame: some browsers update the insets after the event.
  function safeAreaChanged() {
    measureSafeArea();
    requestAnimationFrame(measureSafeArea);
  }
  measureSafeArea();
  window.addEventListener('resize', safeAreaChanged);
  window.addEventListener('orientationchange', safeAreaChanged);
  if (window.screen && screen.orientation && screen.orientation.addEventListener)
    screen.orientation.addEventListener('change', safeAreaChanged);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', safeAreaChanged);

  var args = [];
  var query = new URLSearchParams(window.location.search);
  if (query.has('args')) args = query.get('args').split(' ').filter(function (a) { return a.length > 0; });
  Module.arguments = args;

  // The sound: the game's audio contexts start suspended until a user gesture. Emscripten tries
  // once, on the first touchstart, which is not a gesture that may start sound; these events are,
  // and they keep trying for as long as a context is held back (a phone may suspend it again).
  function resumeSound() {
    if (typeof AL === 'undefined' || !AL.contexts) return;
    for (var id in AL.contexts) {
      var ctx = AL.contexts[id] && AL.contexts[id].audioCtx;
      if (!ctx || ctx.state === 'running' || ctx.state === 'closed') continue;
      var resumed = ctx.resume();
      if (resumed && resumed.catch) resumed.catch(function () {});
    }
  }
  ['touchend', 'pointerup', 'mousedown', 'click', 'keydown'].forEach(function (type) {
    document.addEventListener(type, resumeSound, true);
  });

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
  // What a test may ask the running game, once its window is open (platform/os/PageProbe.cpp).
  var ask = function (name, args) {
    if (!Module.probeReady) return undefined;
    var types = args.map(function () { return 'string'; });
    return JSON.parse(Module.ccall(name, 'string', types, args));
  };
  window.crittersProbe = {
    widget: function (path) { return ask('critters_probe_widget', [path]); },
    screen: function () { return ask('critters_probe_screen', []); },
  };
  // The frames the page has run, for a test that touches by frame.
  window.crittersFrame = function () { return Browser.mainLoop.currentFrameNumber; };
  // The time the game's frames took in the page (milliseconds, and how many frames), the
  // browser's own drawing of the canvas aside.
  window.crittersFrameWork = { ms: 0, frames: 0 };
  var frameStart = 0;
  // For a test that touches by frame: a callback that runs right before the game runs its frame
  // number `frame` (the first is 1), so what it sends to the canvas reaches that very frame, as
  // a replay's event of that frame would. (An animation-frame callback runs after or before the
  // game's frame as the browser orders them, and a touch sent from it lands a frame late.)
  var beforeFrame = null;
  window.crittersBeforeFrame = function (callback) { beforeFrame = callback; };
  Module.preMainLoop = function () {
    if (beforeFrame) beforeFrame(Browser.mainLoop.currentFrameNumber);
    frameStart = performance.now();
  };
  Module.postMainLoop = function () {
    window.crittersFrameWork.ms += performance.now() - frameStart;
    window.crittersFrameWork.frames += 1;
  };
  // When the game's first frame was drawn, in milliseconds since the page started.
  var watchFirstFrame = function () {
    if (Browser.mainLoop.currentFrameNumber >= 1) window.crittersFirstFrameMs = performance.now();
    else requestAnimationFrame(watchFirstFrame);
  };
  requestAnimationFrame(watchFirstFrame);
})();
