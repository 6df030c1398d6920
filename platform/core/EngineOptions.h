#pragma once
// How an engine is set up: headless or windowed, frame time, folders, screen.

#include <map>
#include <string>
#include <vector>

struct EngineOptions {
  /// No window, no GL, no sound device; a fixed frame time so runs are reproducible.
  bool headless = true;
  /// Frame time of a headless run, seconds.
  double frameTime = 1.0 / 60.0;
  /// Physics step length, seconds.
  double fixedDeltaTime = 0.02;
  /// Persistent data and cache folders go below this when set (tests always set it);
  /// otherwise the XDG folders are used.
  std::string dataDir;
  /// Extra content folders, searched in this order before the built-in one.
  std::vector<std::string> contentDirs;
  /// Use the built-in content folder as the last place to search.
  bool builtInContent = true;
  /// Virtual screen of a headless run (a window's size when windowed).
  int screenWidth = 1280;
  int screenHeight = 720;
  /// Options of later systems, by name (e.g. "audio-out").
  std::map<std::string, std::string> extra;
};
