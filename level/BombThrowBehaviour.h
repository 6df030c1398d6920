#pragma once
// Hook on the critter's throw animation state: makes the bomb when the state is entered,
// keeps it between the hands, tosses it past 0.725 of the state, and lets the critter walk
// on when the state is left.

#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Object.h"

class Critter;

class BombThrowBehaviour : public StateMachineBehaviour {
 public:
  bool isCreated = false;
  bool isThrown = false;
  Ref<Critter> critter;

  void OnStateEnter(Animator& animator, const AnimatorStateInfo& info, int layer) override;
  void OnStateUpdate(Animator& animator, const AnimatorStateInfo& info, int layer) override;
  void OnStateExit(Animator& animator, const AnimatorStateInfo& info, int layer) override;
};
