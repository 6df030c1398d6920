/*
 * Turns the animator's progress through the open and close states into the Open, Opened, Close and
 * Closed steps of the menu on the same object.
 */
#include "framework/core/GameEngineMenuAnimationBehaviour.h"

#include "framework/core/GameEngineMenu.h"
#include "platform/animation/Animator.h"

REGISTER_STATE_BEHAVIOUR(GameEngineMenuAnimationBehaviourOpen);
REGISTER_STATE_BEHAVIOUR(GameEngineMenuAnimationBehaviourClose);

namespace {
GameEngineMenu* MenuOf(Animator& animator) { return animator.GetComponent<GameEngineMenu>(); }
}  // namespace

void GameEngineMenuAnimationBehaviourOpen::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
  // Reset on each entry, so a reopened menu reports Opened again.
  didOpen = false;
  animator.SetBool("DidOpen", false);
  if (GameEngineMenu* menu = MenuOf(animator)) menu->RunOpen();
}

void GameEngineMenuAnimationBehaviourOpen::OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int) {
  // normalizedTime is 0.5 halfway and 1 after one full play; didOpen keeps later frames from
  // reporting again.
  if (didOpen || stateInfo.normalizedTime < 1) return;
  // Marked first: the opened hook may close the menu again at once.
  didOpen = true;
  animator.SetBool("DidOpen", true);
  if (GameEngineMenu* menu = MenuOf(animator)) menu->RunOpened();
}

void GameEngineMenuAnimationBehaviourClose::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
  if (GameEngineMenu* menu = MenuOf(animator)) menu->RunClose();
}

void GameEngineMenuAnimationBehaviourClose::OnStateExit(Animator& animator, const AnimatorStateInfo&, int) {
  // Does nothing when the manager has already finished this cycle.
  if (GameEngineMenu* menu = MenuOf(animator)) menu->RunClosed();
}
