#pragma once
// What the command line (or the environment) says about the device the game runs as: couch
// mode, where the desktop stands in for a TV box (`--tv`, or CRITTERS_TV=1), and a simulated
// safe area, the part of the screen left free by a notch or rounded corners
// (`--safe-area L,T,R,B`, insets in pixels from the left, top, right and bottom edges).
// The command line parses both once into EngineOptions (televisionMode, safeArea).

#include "platform/core/EngineOptions.h"
#include "platform/core/SafeAreaInsets.h"
#include "platform/render/Screen.h"

#include <string>

class DeviceOptions {
 public:
  /// Couch mode: the options ask for it, or the environment variable CRITTERS_TV is "1".
  static bool TelevisionMode(const EngineOptions& options);

  /// Reads "L,T,R,B" (four numbers of pixels, none negative); false with `error` otherwise.
  static bool ParseSafeArea(const std::string& text, SafeAreaInsets& out, std::string& error);
  /// Whether the insets leave some of a screen of that size (pixels) free.
  static bool Fits(const SafeAreaInsets& insets, int width, int height);
  /// The free rectangle of a screen of that size (pixels, bottom-left origin, y up).
  static Rect SafeAreaRect(const SafeAreaInsets& insets, int width, int height);
};
