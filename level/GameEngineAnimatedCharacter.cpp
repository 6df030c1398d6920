/*
 * Switches a figure between two states: driven by an outside animator, or left to physics as a
 * ragdoll. Awake gathers the ragdoll bodies into one list and puts the figure in the animated
 * state; EnableAnimation and EnableRagdoll then walk that same list to freeze or release the
 * bodies. InstantiateCharacter clones the whole widget and gives the copy its animator and its
 * delegate, which EnableRagdoll later calls for each body it releases.
 */
#include "level/GameEngineAnimatedCharacter.h"

#include "platform/animation/Animator.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneFormat.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

// The quoted names are the keys under which fields and operations are registered, so renaming a
// member here means keeping its string in step with whatever refers to it. The body list, the
// state flags and the delegate are not registered; they are filled at run time.
REGISTER_COMPONENT(GameEngineAnimatedCharacter) {
  t.Field("bonePelvis", &GameEngineAnimatedCharacter::bonePelvis);
  t.Field("boneLeftHips", &GameEngineAnimatedCharacter::boneLeftHips);
  t.Field("boneLeftKnee", &GameEngineAnimatedCharacter::boneLeftKnee);
  t.Field("boneLeftFoot", &GameEngineAnimatedCharacter::boneLeftFoot);
  t.Field("boneRightHips", &GameEngineAnimatedCharacter::boneRightHips);
  t.Field("boneRightKnee", &GameEngineAnimatedCharacter::boneRightKnee);
  t.Field("boneRightFoot", &GameEngineAnimatedCharacter::boneRightFoot);
  t.Field("boneLeftArm", &GameEngineAnimatedCharacter::boneLeftArm);
  t.Field("boneLeftElbow", &GameEngineAnimatedCharacter::boneLeftElbow);
  t.Field("boneLeftHand", &GameEngineAnimatedCharacter::boneLeftHand);
  t.Field("boneRightArm", &GameEngineAnimatedCharacter::boneRightArm);
  t.Field("boneRightElbow", &GameEngineAnimatedCharacter::boneRightElbow);
  t.Field("boneRightHand", &GameEngineAnimatedCharacter::boneRightHand);
  t.Field("boneMiddleSpine", &GameEngineAnimatedCharacter::boneMiddleSpine);
  t.Field("boneHead", &GameEngineAnimatedCharacter::boneHead);
  t.Field("bodyPelvis", &GameEngineAnimatedCharacter::bodyPelvis);
  t.Field("bodyLeftHips", &GameEngineAnimatedCharacter::bodyLeftHips);
  t.Field("bodyLeftKnee", &GameEngineAnimatedCharacter::bodyLeftKnee);
  t.Field("bodyRightHips", &GameEngineAnimatedCharacter::bodyRightHips);
  t.Field("bodyRightKnee", &GameEngineAnimatedCharacter::bodyRightKnee);
  t.Field("bodyLeftArm", &GameEngineAnimatedCharacter::bodyLeftArm);
  t.Field("bodyLeftElbow", &GameEngineAnimatedCharacter::bodyLeftElbow);
  t.Field("bodyRightArm", &GameEngineAnimatedCharacter::bodyRightArm);
  t.Field("bodyRightElbow", &GameEngineAnimatedCharacter::bodyRightElbow);
  t.Field("bodyMiddleSpine", &GameEngineAnimatedCharacter::bodyMiddleSpine);
  t.Field("bodyHead", &GameEngineAnimatedCharacter::bodyHead);
  t.Field("transformLeftHand", &GameEngineAnimatedCharacter::transformLeftHand);
  t.Field("transformRightHand", &GameEngineAnimatedCharacter::transformRightHand);
  t.Field("transformLeftFoot", &GameEngineAnimatedCharacter::transformLeftFoot);
  t.Field("transformRightFoot", &GameEngineAnimatedCharacter::transformRightFoot);
  t.Field("meshRenderer", &GameEngineAnimatedCharacter::meshRenderer);
  t.Field("parentAnimator", &GameEngineAnimatedCharacter::parentAnimator);
  t.Operation("EnableAnimation", &GameEngineAnimatedCharacter::EnableAnimation);
  t.Operation("EnableRagdoll", &GameEngineAnimatedCharacter::EnableRagdoll);
}

namespace {
// Switches every collider on the body's own widget, since one body may carry several. The body
// must not be null; both callers check first.
void SetColliderEnabled(Rigidbody* body, bool enabled) {
  for (Collider* c : body->widget()->GetComponents<Collider>()) c->SetEnabled(enabled);
}
}  // namespace

void GameEngineAnimatedCharacter::Awake() {
  isRagdoll = false;
  isAnimated = true;
  // The list is a snapshot of the body fields, so a field reassigned after Awake is not picked up.
  // Unset fields stay in it as null entries, which the loops skip.
  ragdollBodyParts = {bodyPelvis,    bodyLeftHips, bodyLeftKnee,   bodyRightHips,   bodyRightKnee, bodyLeftArm,
                      bodyLeftElbow, bodyRightArm, bodyRightElbow, bodyMiddleSpine, bodyHead};
  EnableAnimation();
}

void GameEngineAnimatedCharacter::EnableAnimation() {
  // 1. The outside animator drives the figure again.
  if (parentAnimator) parentAnimator->SetEnabled(true);
  // 2. Every ragdoll body rests, carried by its bone.
  for (auto& b : ragdollBodyParts) {
    Rigidbody* body = b.Get();
    if (!body) continue;
    // EnableRagdoll sets no velocity itself, so motion left from an earlier fall is cleared here.
    body->SetVelocity(Vector3(0));
    body->SetAngularVelocity(Vector3(0));
    body->isKinematic = true;
    SetColliderEnabled(body, false);
  }
  // 3. The ragdoll skeleton is hidden.
  isRagdoll = false;
  isAnimated = true;
  if (bonePelvis) bonePelvis->SetActive(false);
}

void GameEngineAnimatedCharacter::EnableRagdoll() {
  isRagdoll = true;
  // The pelvis is shown before the loop, undoing the last step of EnableAnimation, so the skeleton
  // is active when its bodies are released.
  if (bonePelvis) bonePelvis->SetActive(true);
  // An animator still running would go on posing the bones against the physics.
  if (parentAnimator) parentAnimator->SetEnabled(false);
  for (auto& b : ragdollBodyParts) {
    Rigidbody* body = b.Get();
    if (!body) continue;
    body->isKinematic = false;
    SetColliderEnabled(body, true);
    // The delegate is called once per existing body, after that body is dynamic and its colliders
    // are on. With all 11 entries set it gets 11 calls; with only bodyHead unset it gets 10.
    if (characterDelegate) characterDelegate->EnableRagdollForBody(body, this);
  }
}

// Clones this component's own widget, so the instance it is called on serves as the template.
// Animator, delegate and parent may each be null.
GameEngineAnimatedCharacter* GameEngineAnimatedCharacter::InstantiateCharacter(
    Transform* parent, IGameEngineAnimatedCharacter* animatedCharacterInterface, const Vector3& position,
    const Quaternion& rotation, Animator* animator) {
  if (animator) animator->SetEnabled(false);
  Widget* copy = Instantiate(widget(), position, rotation, parent);
  if (parent) copy->transform().SetAsFirstSibling();
  auto* character = copy->GetComponent<GameEngineAnimatedCharacter>();
  if (!character) return nullptr;
  character->parentAnimator = animator;
  if (animator) {
    animator->SetEnabled(true);
    // The copy's bones are new objects, so the animator has to bind to the hierarchy again before
    // it can move them.
    animator->Rebind();
  }
  // Set only after cloning, so the delegate hears of ragdoll switches made from here on.
  character->characterDelegate = animatedCharacterInterface;
  return character;
}
