#pragma once
// A bomb thrown by a critter: carried in the hand, kicked, rolls, and after a 3-second fuse
// destroys breakable scenery and blows up the critters within 1.5 units.

#include "platform/core/Component.h"

#include <memory>

class AudioClip;
class AudioSource;
class Collider;
class Rigidbody;

class Bomb : public Component {
 public:
  /// Reach of the explosion, world units.
  static constexpr float kBombAffectRadius = 1.5f;

  Ref<Rigidbody> body;
  bool isArmed = false;
  float timeBeforeExplode = 3;
  bool isDetonated = false;
  TemplateRef templateExplosion;
  /// The fuse sound.
  Ref<AudioSource> audioSource;
  Ref<Collider> collider;
  std::shared_ptr<AudioClip> clipExplosion;
  /// The bomb hit something beside it: seam smoothing stops for good.
  bool collidedWithWall = false;
  int collisionCountInFrame = 0;
  Vector3 prevSpeed{0};
  Vector3 lastContactPoint{0};
  Ref<Widget> lastCollisionObject;

  void Arm();
  void EnableCollider(bool enable);
  void Kick(const Vector3& force);
  void Detonate();

  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;
};
