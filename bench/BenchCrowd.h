#pragma once
// A headless level of walking critters, shared by the level and the physics benchmarks.

#include "bench/BenchSupport.h"

#include <string>

class Engine;
class Game;

/// A wide floor with low steps to climb and walls to turn at, and `count` critters on it in
/// one row at z 0 as levels put them, half of them turned, settled for 30 frames.
class BenchCrowd {
 public:
  explicit BenchCrowd(int count);
  /// Empty when the level loaded, else why not.
  const std::string& error() const { return error_; }
  Engine& engine() { return bench_.engine(); }
  Game* game() const { return game_; }

 private:
  BenchEngine bench_;
  Game* game_ = nullptr;
  std::string error_;
};
