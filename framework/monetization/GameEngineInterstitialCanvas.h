#pragma once
// The game's placeholder for a full-screen ad, with one close button. Closing it counts as an
// interstitial shown (the pacing starts again from now).

#include "framework/monetization/GameEngineAdOverlay.h"

class GameEngineInterstitialCanvas : public GameEngineAdOverlay {
 public:
  void OnClick();
  void Awake() override;
};
