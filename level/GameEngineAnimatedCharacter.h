#pragma once
// The figure of a critter: a skinned model driven by an animator, or, after death, a ragdoll
// of up to eleven physics bodies. Exposes the hand and foot bones that carried things
// (bridge pieces, bombs) follow.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

#include <array>

class Animator;
class Rigidbody;
class GameEngineAnimatedCharacter;

/// Told about every ragdoll body that has just become physical.
class IGameEngineAnimatedCharacter {
 public:
  virtual ~IGameEngineAnimatedCharacter() = default;
  virtual void EnableRagdollForBody(Rigidbody* body, GameEngineAnimatedCharacter* character) = 0;
};

class GameEngineAnimatedCharacter : public Component {
 public:
  // Bones (level data). The pelvis' object is shown only while the character is a ragdoll.
  Ref<Widget> bonePelvis, boneLeftHips, boneLeftKnee, boneLeftFoot, boneRightHips, boneRightKnee, boneRightFoot,
      boneLeftArm, boneLeftElbow, boneLeftHand, boneRightArm, boneRightElbow, boneRightHand, boneMiddleSpine, boneHead;
  // The ragdoll bodies (each with a collider); any may be empty.
  Ref<Rigidbody> bodyPelvis, bodyLeftHips, bodyLeftKnee, bodyRightHips, bodyRightKnee, bodyLeftArm, bodyLeftElbow,
      bodyRightArm, bodyRightElbow, bodyMiddleSpine, bodyHead;
  // Attachment points for carried objects.
  Ref<Widget> transformLeftHand, transformRightHand, transformLeftFoot, transformRightFoot;
  /// The eleven bodies in the order of the fields above, filled when created.
  std::array<Ref<Rigidbody>, 11> ragdollBodyParts;
  /// The figure's renderer object.
  Ref<Widget> meshRenderer;
  /// An outside animator that drives this character, or none.
  Ref<Animator> parentAnimator;
  bool isRagdoll = false;
  bool isAnimated = true;
  IGameEngineAnimatedCharacter* characterDelegate = nullptr;

  void Awake() override;

  /// Back to the animated figure: bodies kinematic and their colliders off.
  virtual void EnableAnimation();
  /// The figure becomes a ragdoll: bodies physical, colliders on, the animator off.
  virtual void EnableRagdoll();
  /// Copies this character's object at a place under `parent`, driven by `animator`.
  virtual GameEngineAnimatedCharacter* InstantiateCharacter(Transform* parent,
                                                            IGameEngineAnimatedCharacter* animatedCharacterInterface,
                                                            const Vector3& position, const Quaternion& rotation,
                                                            Animator* animator);
};
