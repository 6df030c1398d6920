#pragma once
// The screen the game draws to: the window, or the virtual screen of a headless run.
// Sizes in pixels; screen points have their origin at the bottom left, y up.

#include "platform/core/Math.h"

enum class ScreenOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
  float xMax() const { return x + width; }
  float yMax() const { return y + height; }
  bool Contains(const Vector2& p) const { return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height; }
};

/// A display mode: size in pixels and refresh rate in hertz.
struct Resolution {
  int width = 0, height = 0, refreshRate = 0;
  bool operator==(const Resolution&) const = default;
};

class Screen {
 public:
  static int width();
  static int height();
  /// Landscape when wider than high, else portrait.
  static ScreenOrientation orientation();
  /// Dots per inch; 0 when unknown.
  static float dpi();
  /// The part of the screen not covered by notches or bars (pixels, bottom-left origin).
  static Rect safeArea();
  static bool fullScreen();
  /// The display's own mode (its native size, not the window's); headless, or before a
  /// window has told it, the virtual screen at 60 Hz.
  static Resolution currentResolution();

  /// Set by the window or the headless run.
  static void SetSize(int w, int h);
  static void SetDpi(float dpi);
  /// A zero-size rectangle means the whole screen.
  static void SetSafeArea(const Rect& r);
  static void SetFullScreen(bool f);
  /// Set by the window from the display it opened on; a zero size means "not known".
  static void SetCurrentResolution(const Resolution& r);
};
