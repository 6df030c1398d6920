#pragma once
// The dots after "LOADING": ".", "..", "..." and round again, one step every half second of
// real time (the loading screen runs while the game may be paused).

#include "platform/core/Component.h"

#include <cstdint>

class Text;

class LoadingDots : public Component {
 public:
  /// The label showing the dots; its own object's text when not set.
  Ref<Text> text;
  /// Dots shown now, 1 to 3.
  std::int32_t dots = 1;

  /// One step on: a dot more, or back to one after three.
  void UpdateDots();

  void Start() override;
};
