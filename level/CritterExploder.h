#pragma once
// The countdown over a critter's head, on a child object that is switched off while no
// countdown runs. Counts down while active, freezes the critter 0.6 s before the end, ticks
// at every whole second and lets the critter burst at 0.

#include "platform/core/Component.h"

class Critter;
class TextMesh;

class CritterExploder : public Component {
 public:
  /// Seconds before the burst at which the critter stops and says oh-oh.
  static constexpr float kOhOhTime = 0.6f;

  Ref<Critter> critter;
  Ref<TextMesh> textMesh;
  /// Seconds until the explosion.
  float timeLeft = 5;
  int timeLeftSeconds = 0;
  bool playedOhOh = false;
  bool exploded = false;
  /// The first counting frame ticks and shows the number whatever it is.
  bool firstChange = true;

  /// Turns the text by 180 degrees about the vertical (the critter turned).
  void TurnText();
  void ExplodeImmediately() { timeLeft = 0; }

  void Awake() override;
  void Update() override;
};
