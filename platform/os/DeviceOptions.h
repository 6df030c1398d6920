#pragma once
// What the command line (or the environment) says about the device the game runs as: couch
// mode, where the desktop stands in for a TV box (`--tv`, or CRITTERS_TV=1), and a simulated
// safe area, the part of the screen left free by a notch or rounded corners
// (`--safe-area L,T,R,B`, insets in pixels from the left, top, right and bottom edges).
// The app hands both over through EngineOptions::extra ("tv", "safe-area").

#include "platform/core/EngineOptions.h"
#include "platform/render/Screen.h"

#include <string>

/// Safe-area insets from the four screen edges, pixels.
struct SafeAreaInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const SafeAreaInsets&) const = default;
};

class DeviceOptions {
 public:
  /// Couch mode: extra["tv"] is "1" or "true", or the environment variable CRITTERS_TV is "1".
  static bool TelevisionMode(const EngineOptions& options);
  /// The simulated insets of extra["safe-area"]; false when none is given or it does not parse.
  static bool SafeArea(const EngineOptions& options, SafeAreaInsets& out);

  /// Reads "L,T,R,B" (four numbers of pixels, none negative); false with `error` otherwise.
  static bool ParseSafeArea(const std::string& text, SafeAreaInsets& out, std::string& error);
  /// Whether the insets leave some of a screen of that size (pixels) free.
  static bool Fits(const SafeAreaInsets& insets, int width, int height);
  /// The free rectangle of a screen of that size (pixels, bottom-left origin, y up).
  static Rect SafeAreaRect(const SafeAreaInsets& insets, int width, int height);
};
