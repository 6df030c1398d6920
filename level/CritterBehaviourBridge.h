#pragma once
// Hook on the critter's bridge-building state: notes when the state is past 0.7.

#include "platform/animation/StateMachineBehaviour.h"

class CritterBehaviourBridge : public StateMachineBehaviour {
 public:
  bool placedBridge = false;

  void OnStateEnter(Animator&, const AnimatorStateInfo&, int) override { placedBridge = false; }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& info, int) override {
    if (info.normalizedTime > 0.7f && !placedBridge) placedBridge = true;
  }
};
