#pragma once
// One input event of a replay, by frame (see LevelRunner for the lines they are read from).

#include <cstdint>
#include <string>

struct ReplayEvent {
  std::uint64_t frame = 0;
  enum class Kind { Down, Up, Key, Click } kind = Kind::Down;
  float x = 0, y = 0;
  std::string key;
  /// The object a click event presses (a name, or a path "Root/Child").
  std::string target;
};
