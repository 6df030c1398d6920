#pragma once
// One input event of a replay, by frame (see LevelRunner for the lines they are read from).

#include <cstdint>
#include <string>

struct ReplayEvent {
  std::uint64_t frame = 0;
  enum class Kind { Down, Up, Key, Click, Button, Axis, Move } kind = Kind::Down;
  /// Keys and controller buttons: a tap (down, and up a frame later), or one side of it.
  enum class State { Tap, Down, Up } state = State::Tap;
  float x = 0, y = 0;
  /// The key, the controller button ("a", "dpad up") or the axis ("leftx").
  std::string key;
  /// An axis value, -1..1.
  float value = 0;
  /// The object a click event presses (a name, or a path "Root/Child").
  std::string target;
};
