#pragma once
// The game's version, stated once: the project version in the top CMakeLists.txt. The game's
// and the store tool's --version print it, the build configuration carries it (unless a
// configuration names its own), the start event reports it and the save game records it.

#include <string_view>

class Version {
 public:
  /// The game's version, "1.0.0".
  static std::string_view Game();
};
