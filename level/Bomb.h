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
  /// Seconds from arming to the explosion.
  static constexpr float kFuseTime = 3;
  /// Spin given by a kick, radians per second, drawn between these.
  static constexpr float kKickSpinMin = 10;
  static constexpr float kKickSpinMax = 50;
  /// Seam smoothing: a contact counts as under the bomb within this x distance and as level
  /// with the previous contact within this y distance (units); the bomb keeps this share of
  /// its x speed over the seam.
  static constexpr float kSeamUnderX = 0.175f;
  static constexpr float kSeamLevelY = 0.025f;
  static constexpr float kSeamSpeedKept = 0.9f;
  /// Seconds the explosion effect lasts, and until the burst bomb is removed.
  static constexpr float kEffectLifetime = 5;
  static constexpr float kRemoveDelay = 2.5f;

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

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;
};
