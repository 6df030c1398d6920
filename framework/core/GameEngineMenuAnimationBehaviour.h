#pragma once
// The two state behaviours of a menu's animator controller, which drive the menu's cycle
// (see GameEngineMenu): the open state carries GameEngineMenuAnimationBehaviourOpen, the
// close state GameEngineMenuAnimationBehaviourClose. Controller files name them.

#include "platform/animation/StateMachineBehaviour.h"

class GameEngineMenu;

/// On entering the open state the menu is Open; once the state has played through it is
/// Opened, and "DidOpen" turns true.
class GameEngineMenuAnimationBehaviourOpen : public StateMachineBehaviour {
 public:
  /// The open state has played once in this pass.
  bool didOpen = false;

  void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};

/// On entering the close state the menu is Close; on leaving it (toward "Closed") Closed.
class GameEngineMenuAnimationBehaviourClose : public StateMachineBehaviour {
 public:
  void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
  void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) override;
};
