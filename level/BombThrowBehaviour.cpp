/*
 * Ties the critter's bomb calls to the animation state; the toss is checked before the placing, so
 * a released bomb isn't pulled back to the hands.
 */
#include "level/BombThrowBehaviour.h"

#include "level/Critter.h"
#include "platform/animation/Animator.h"

REGISTER_STATE_BEHAVIOUR(BombThrowBehaviour);

void BombThrowBehaviour::OnStateEnter(Animator& animator, const AnimatorStateInfo&, int) {
  isCreated = false;
  isThrown = false;
  critter = animator.GetComponent<Critter>();
  if (!critter) return;
  critter->CreateBomb();
  isCreated = true;
}

void BombThrowBehaviour::OnStateUpdate(Animator&, const AnimatorStateInfo& info, int) {
  if (!critter) return;
  if (!isThrown && info.normalizedTime > 0.725f) {
    critter->TossBomb();
    isThrown = true;
  }
  if (isCreated && !isThrown) critter->PositionBombOnHand();
}

void BombThrowBehaviour::OnStateExit(Animator&, const AnimatorStateInfo&, int) {
  if (!critter) return;
  // ThrowBomb froze x; unless this is lifted, the walk speed couldn't move the body.
  critter->FreezeX(false);
  critter->Walk(true);
}
