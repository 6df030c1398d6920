#pragma once
// A critter: a small walking figure driven by the physics world in a side view. It walks
// along x, climbs over low steps, turns at walls, falls off ledges, and carries out the job
// (ability) the player gives it. Every physics step runs one step function: ground check,
// walk-over watch, the ability's motion, fall damping, the stuck check and the choice of
// collision detection. Contacts decide between climbing and turning, and deadly objects
// end it.
//
// Everything a critter is made of comes from its template; a critter that misses a piece
// (see docs/levels.md) logs what is missing and switches itself off: it never plays.

#include "level/Ability.h"
#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

#include <array>
#include <memory>
#include <string>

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
  /// Speed factor of a rushing critter.
  static constexpr float RUSH_SPEED_MULTIPLIER = 2.25f;
  /// Seconds a rush lasts.
  static constexpr float RUSH_TIME = 1.05f;
  /// An obstacle that reaches no higher than this above the feet is climbed over, units.
  static constexpr float MAX_WALK_OVER_HEIGHT = 0.425f;
  /// Height of the figure, units: top of the obstacle box, head-contact line.
  static constexpr float FIGURINE_HEIGHT = 1.3f;
  /// Upward speed while climbing over an obstacle, units per second.
  static constexpr float kWalkOverSpeedY = 5.0f;
  /// A contact must lie more than this above the feet to count as an obstacle, units.
  static constexpr float AUTO_WALK_OVER_HEIGHT = 0.1f;
  /// Upward speed at the start of a jump, units per second.
  static constexpr float kJumpOffSpeedY = 4.35f;

  /// Walking speed of the template's `moveSpeed` unless the data sets another, units per second.
  static constexpr float kDefaultWalkSpeed = 2;
  /// Vertical acceleration during a jump, units per second squared (downwards), and the
  /// fastest fall it leads to, units per second.
  static constexpr float kJumpGravity = 4.5f;
  static constexpr float kMaxJumpFallSpeed = 5;
  /// A jump that has fallen more than this below its start no longer drives the fall, units.
  static constexpr float kJumpFarFall = 3;
  /// Fastest fall of any critter, units per second.
  static constexpr float kMaxFallSpeed = 9;
  /// Seconds in the air after which a walker starts falling.
  static constexpr float kFallingAfter = 0.1f;
  /// Below this height a critter has left the world, units.
  static constexpr float kOutOfWorldY = -10;
  /// A contact counts as ahead when it lies more than this before the critter's x, units.
  static constexpr float kContactAheadX = 0.1f;
  /// A jumping critter's contact within this x distance is above or below it, not beside, units.
  static constexpr float kJumpSideContactX = 0.125f;
  /// Stuck check: moving less than this in x, with a vertical speed below this, counts as not
  /// moving (units, units per second); the steps allowed before deciding, and the fewer ones
  /// on the walk between the first and second piece of a bridge.
  static constexpr float kStuckMoveX = 0.01f;
  static constexpr float kStuckVerticalSpeed = 0.01f;
  static constexpr int kStuckSteps = 5;
  static constexpr int kStuckStepsFirstBridgeWalk = 2;
  /// Pieces left during the walk between the first and second piece of a seven-piece bridge.
  static constexpr int kFirstBridgeWalkPiecesLeft = 6;
  /// Above this speed (units per second) collision detection is continuous.
  static constexpr float kContinuousDetectionSpeed = 6;
  /// Spin and shrink in a goal: degrees per second of game time, scale kept per frame, and the
  /// seconds until the critter is gone.
  static constexpr float kGoalSpinSpeed = 3240;
  static constexpr float kGoalShrinkPerFrame = 0.9f;
  static constexpr float kGoalVanishDelay = 0.3f;
  /// Seconds a blood effect stays.
  static constexpr float kBloodLifetime = 3.5f;
  /// A bridge piece is laid this far ahead of the feet, units; the builder walks on for this
  /// many seconds before the next one.
  static constexpr float kBridgePieceAhead = 0.9f;
  static constexpr float kBridgeWalkTime = 0.4f;
  /// A critter's explosion breaks scenery within this distance, units (a bomb has its own).
  static constexpr float kExplodeAffectRadius = 2;
  /// Seconds the explosion effect lasts.
  static constexpr float kExplosionLifetime = 5;
  /// A blocker pinned in x gets this drag.
  static constexpr float kBlockerDrag = 1;
  /// Radius used for the obstacle box once the body collider is gone, units (the template's).
  static constexpr float kBodyRadiusWithoutCollider = 0.25f;
  /// The force of a throw, forwards and upwards (the bomb's mass makes it a speed).
  static constexpr float kBombKickForward = 1100;
  static constexpr float kBombKickUp = 1250;

  // Level data and state, in declared order.
  Ref<GameEngineAnimatedCharacter> character;
  Ref<CapsuleCollider> collisionCollider;
  Ref<SphereCollider> groundCheckSphereCollider;
  bool isGrounded = false;
  /// Length of the ray that watches the obstacle during a walk-over.
  float blockDistance = 0.35f;
  int layerMaskGround = 0;
  /// The velocity the critter drives itself with, units per second. Its x as set in the data
  /// is the critter's walking speed.
  Vector3 moveSpeed{kDefaultWalkSpeed, 0, 0};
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
  /// Bridge pieces per Bridge ability; 0 or less builds none.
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

  /// Walking speed, units per second: the data's `moveSpeed` x, taken when the critter is made.
  float walkSpeed() const { return walkSpeed_; }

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
  /// Logs every reference the template must supply and lacks; true when none is missing.
  bool CheckReferences() const;
  /// True the first time a critter of this path asks: a template's copies warn once per run.
  static bool FirstWarningFor(const std::string& path);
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
  float walkSpeed_ = kDefaultWalkSpeed;
  /// A walk-over halved the x speed and its end will double it again; a walk, stop or idle
  /// during the climb sets its own speed and drops this.
  bool pendingWalkOverDoubling_ = false;
};
