#pragma once
// A critter: a small walking figure driven by the physics world in a side view. It walks
// along x, climbs over low steps, turns at walls, falls off ledges, and carries out the job
// (ability) the player gives it. Every physics step runs one step function: ground check,
// walk-over watch, the ability's motion, fall damping, the stuck check and the choice of
// collision detection. Contacts decide between climbing and turning, and deadly objects
// end it.

#include "level/Ability.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <array>
#include <memory>

class Animator;
class AudioClip;
class AudioSource;
class Bomb;
class CapsuleCollider;
class Collider;
class Game;
class GameEngineAnimatedCharacter;
class PhysicMaterial;
class Rigidbody;
class SphereCollider;

enum class FacingDirection : int { Left = 0, Right = 1 };
enum class AllowedWalkDirection : int { Left = 0, Right = 1, Both = 2 };

template <>
struct EnumNames<FacingDirection> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, FacingDirection>> List() {
    return {{"Left", FacingDirection::Left}, {"Right", FacingDirection::Right}};
  }
};
template <>
struct EnumNames<AllowedWalkDirection> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, AllowedWalkDirection>> List() {
    return {{"Left", AllowedWalkDirection::Left},
            {"Right", AllowedWalkDirection::Right},
            {"Both", AllowedWalkDirection::Both}};
  }
};

class Critter : public Component {
 public:
  static constexpr float RUSH_SPEED_MULTIPLIER = 2.25f;
  static constexpr float RUSH_TIME = 1.05f;
  /// An obstacle that reaches no higher than this above the feet is climbed over.
  static constexpr float MAX_WALK_OVER_HEIGHT = 0.425f;
  static constexpr float FIGURINE_HEIGHT = 1.3f;
  /// Upward speed while climbing over an obstacle, units per second.
  static constexpr float kWalkOverSpeedY = 5.0f;
  /// A contact must lie more than this above the feet to count as an obstacle.
  static constexpr float AUTO_WALK_OVER_HEIGHT = 0.1f;
  /// Upward speed at the start of a jump, units per second.
  static constexpr float kJumpOffSpeedY = 4.35f;

  // Level data and state, in declared order.
  Ref<GameEngineAnimatedCharacter> character;
  Ref<CapsuleCollider> collisionCollider;
  Ref<SphereCollider> groundCheckSphereCollider;
  bool isGrounded = false;
  /// Length of the ray that watches the obstacle during a walk-over.
  float blockDistance = 0.35f;
  int layerMaskGround = 0;
  /// The velocity the critter drives itself with, units per second.
  Vector3 moveSpeed{2, 0, 0};
  Vector3 screenPositionOffset{0, 0.6f, 0};
  Vector3 checkWalkOverOffset{0, 0.007f, 0};
  /// Degrees turned on each Turn().
  Vector3 rotateVector{0, 180, 0};
  Vector3 explodeParticleOffset{0, 1, 0};
  Vector3 halfExtents{0.05f, 0.4375f, 0.05f};
  Ref<Collider> colliderBlockTrigger;
  int blockLayerMask = 0;
  Ref<Widget> exploder;
  TemplateRef templateExplosion;
  TemplateRef templateBlood;
  TemplateRef templateBomb;
  Ref<AudioSource> audioSource;
  std::shared_ptr<AudioClip> clipOhOh, clipExplosion, clipPain1, clipPain2, clipThrow, clipJump, clipCountdown,
      clipGoal, clipBridgeTake, clipBridgePut, clipRush, clipStop;
  std::shared_ptr<PhysicMaterial> physicsBlock;
  Animator* animator = nullptr;
  Rigidbody* body = nullptr;
  float timeBeforeRushEnd = 0;
  float nonGroundedTime = 0;
  bool isFalling = false;
  bool isThroughGroundPlane = false;
  bool freezeXOnBlock = true;
  AllowedWalkDirection allowedWalkDirections = AllowedWalkDirection::Both;
  Ref<Bomb> bomb;
  FacingDirection facingDirection = FacingDirection::Right;
  bool walkingOverObstacle = false;
  Ref<Collider> walkingOverCollider;
  bool reachedGoal = false;
  Ref<Game> game;
  float prevX = -1000;
  int cntNoXChanges = 0;
  bool allowShadow = true;
  TemplateRef templateBridge;
  int bridgesToBuild = 7;
  int bridgesToBuildLeft = 0;
  Ref<Widget> bridgeHand;
  Ref<Widget> shadow;
  float yJumpStart = 0;
  float freeFallXVelocityReduceFactor = 0.9f;
  std::array<Collider*, 16> checkNextStepColliders{};
  Ability ability = Ability::Walker;
  /// Spawn order in the level, from 0 (-1 until a spawner reports it).
  int spawnId = -1;

  Critter();

  // Operations.
  /// Screen point (pixels, depth in world units) of position + screenPositionOffset.
  Vector3 GetScreenPosition() const;
  void Walk(bool setWalkState);
  void Turn();
  void Stop();
  void Idle();
  void FreezeX(bool freeze);
  void CancelWalkOver();
  void AllowWalkDirections(AllowedWalkDirection directions) { allowedWalkDirections = directions; }
  void AllowShadow(bool allow) { allowShadow = allow; }
  void EnableRagdoll();
  void SayOuch();
  void SayOhOh();
  void GoalReached(bool required);
  void OnGoalReached();
  void OnGrounded();
  /// True when the countdown object exists and is active.
  bool IsExploding() const;
  /// Switches the countdown object off if it is on.
  void CancelExplode();
  bool IsRagdoll() const;

  // Abilities.
  /// Makes the critter a blocker (the argument is not used).
  void Block(bool block);
  /// Starts or continues bridge building (also 0.4 s after each piece is laid).
  void Bridge();
  void Rush();
  void Jump();
  /// Animation events of the bridge-building and jump animations.
  void TakeBridge();
  void PutBridge();
  void OnJumpFinished();
  /// Starts the countdown; with `immediately` it ends in the next frame.
  void Explode(bool immediately);
  void PlayCountdown();
  /// The critter bursts.
  void DoExplode();
  void ThrowBomb();
  /// Hooks of the throw animation state.
  void CreateBomb();
  void PositionBombOnHand();
  void TossBomb();

  /// Plays one of the critter's sounds once on its audio source.
  void PlayClip(const std::shared_ptr<AudioClip>& clip);

  /// Fires a trigger of the critter's animator (when it has one).
  void FireTrigger(const char* trigger);

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void LateUpdate() override;
  void OnCollisionEnter(const Collision& collision) override;

 private:
  void FirstRun();
  void StepAbility(float dt);
  void WalkOverWatch();
  void EndWalkOver();
  bool DecideWalkOverOrTurn();
  bool WillCollideInNextStep();
  void StuckCheck();
  void UpdateCollisionDetection();
  void KeepBridgeOnHand();
  float BodyRadius() const;
  void PlaceBlood(const Vector3& at);
  bool firstRunDone_ = false;
  /// A walk-over halved the x speed and its end will double it again; a walk, stop or idle
  /// during the climb sets its own speed and drops this.
  bool pendingWalkOverDoubling_ = false;
};
