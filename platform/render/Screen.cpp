/*
 * Keeps the screen's state in variables shared by the whole program, which setters overwrite and
 * getters read. The safe area and display mode are worked out from the current size until a
 * rectangle or mode with positive dimensions is set.
 */
#include "platform/render/Screen.h"

namespace {
int gWidth = 1280;
int gHeight = 720;
float gDpi = 96;
Rect gSafe{};
bool gFull = false;
Resolution gDisplay{};
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }
ScreenOrientation Screen::orientation() {
  // A square screen counts as landscape.
  return gWidth >= gHeight ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}
float Screen::dpi() { return gDpi; }
Rect Screen::safeArea() {
  if (gSafe.width <= 0 || gSafe.height <= 0) return Rect{0, 0, static_cast<float>(gWidth), static_cast<float>(gHeight)};
  return gSafe;
}
bool Screen::fullScreen() { return gFull; }
void Screen::SetSize(int w, int h) {
  // Zero and negative sizes become 1, so both dimensions stay positive for code that divides by
  // them.
  gWidth = w > 0 ? w : 1;
  gHeight = h > 0 ? h : 1;
}
void Screen::SetDpi(float dpi) { gDpi = dpi; }
void Screen::SetSafeArea(const Rect& r) { gSafe = r; }
void Screen::SetFullScreen(bool f) { gFull = f; }
Resolution Screen::currentResolution() {
  if (gDisplay.width <= 0 || gDisplay.height <= 0) return Resolution{gWidth, gHeight, 60};
  return gDisplay;
}
void Screen::SetCurrentResolution(const Resolution& r) { gDisplay = r; }
