#pragma once
// What a test of the web page may ask the running game (the browser build only): where a shown
// object is on the screen, and the screen itself. The page (web/page.js) asks through
// window.crittersProbe, once the window has opened:
//   crittersProbe.widget("MenuCanvas/MenuMain/Buttons/Play") -> {x, y, width, height} in pixels
//       (bottom-left origin) or null while the object is not shown;
//   crittersProbe.screen() -> {width, height, safeArea: {x, y, width, height}, paused, quality}.

class PageProbe {
 public:
  /// Tells the page that the probe answers (the window does, when it opens).
  static void Publish();
};
