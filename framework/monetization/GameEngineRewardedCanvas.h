#pragma once
// The game's placeholder for a rewarded video: complete (watched to the end) or abort. While
// the game plays itself, each frame completes it with a chance of 5 % and otherwise aborts
// it with a chance of 5 %.

#include "framework/monetization/GameEngineAdOverlay.h"

class GameEngineRewardedCanvas : public GameEngineAdOverlay {
 public:
  void OnClickComplete();
  void OnClickAbort();
  void Awake() override;
  void Update() override;

 private:
  void End(bool completed);
};
