#include "level/Critter.h"

#include "framework/services/GameEngineAudio.h"
#include "level/Bomb.h"
#include "level/Bridge.h"
#include "level/CritterExploder.h"
#include "level/Explodable.h"
#include "level/Game.h"
#include "level/GameEngineAnimatedCharacter.h"
#include "level/Layers.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/RequireReference.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <set>
#include <string>

REGISTER_COMPONENT(Critter) {
  t.Field("character", &Critter::character);
  t.Field("collisionCollider", &Critter::collisionCollider);
  t.Field("groundCheckSphereCollider", &Critter::groundCheckSphereCollider);
  t.Field("blockDistance", &Critter::blockDistance);
  t.Field("layerMaskGround", &Critter::layerMaskGround);
  t.Field("moveSpeed", &Critter::moveSpeed);
  t.Field("screenPositionOffset", &Critter::screenPositionOffset);
  t.Field("checkWalkOverOffset", &Critter::checkWalkOverOffset);
  t.Field("rotateVector", &Critter::rotateVector);
  t.Field("explodeParticleOffset", &Critter::explodeParticleOffset);
  t.Field("halfExtents", &Critter::halfExtents);
  t.Field("colliderBlockTrigger", &Critter::colliderBlockTrigger);
  t.Field("blockLayerMask", &Critter::blockLayerMask);
  t.Field("exploder", &Critter::exploder);
  t.Field("templateExplosion", &Critter::templateExplosion);
  t.Field("templateBlood", &Critter::templateBlood);
  t.Field("templateBomb", &Critter::templateBomb);
  t.Field("audioSource", &Critter::audioSource);
  t.Field("clipOhOh", &Critter::clipOhOh);
  t.Field("clipExplosion", &Critter::clipExplosion);
  t.Field("clipPain1", &Critter::clipPain1);
  t.Field("clipPain2", &Critter::clipPain2);
  t.Field("clipThrow", &Critter::clipThrow);
  t.Field("clipJump", &Critter::clipJump);
  t.Field("clipCountdown", &Critter::clipCountdown);
  t.Field("clipGoal", &Critter::clipGoal);
  t.Field("clipBridgeTake", &Critter::clipBridgeTake);
  t.Field("clipBridgePut", &Critter::clipBridgePut);
  t.Field("clipRush", &Critter::clipRush);
  t.Field("clipStop", &Critter::clipStop);
  t.Field("physicsBlock", &Critter::physicsBlock);
  t.Field("freezeXOnBlock", &Critter::freezeXOnBlock);
  t.Field("allowedWalkDirections", &Critter::allowedWalkDirections);
  t.Field("allowShadow", &Critter::allowShadow);
  t.Field("templateBridge", &Critter::templateBridge);
  t.Field("bridgesToBuild", &Critter::bridgesToBuild);
  t.Field("shadow", &Critter::shadow);
  t.Field("freeFallXVelocityReduceFactor", &Critter::freeFallXVelocityReduceFactor);
  t.Field("ability", &Critter::ability);
  t.Operation("Walk", &Critter::Walk);
  t.Operation("Turn", &Critter::Turn);
  t.Operation("Stop", &Critter::Stop);
  t.Operation("Idle", &Critter::Idle);
  t.Operation("FreezeX", &Critter::FreezeX);
  t.Operation("CancelWalkOver", &Critter::CancelWalkOver);
  t.Operation("AllowWalkDirections", &Critter::AllowWalkDirections);
  t.Operation("AllowShadow", &Critter::AllowShadow);
  t.Operation("EnableRagdoll", &Critter::EnableRagdoll);
  t.Operation("SayOuch", &Critter::SayOuch);
  t.Operation("SayOhOh", &Critter::SayOhOh);
  t.Operation("GoalReached", &Critter::GoalReached);
  t.Operation("OnGoalReached", &Critter::OnGoalReached);
  t.Operation("OnGrounded", &Critter::OnGrounded);
  t.Operation("CancelExplode", &Critter::CancelExplode);
  t.Operation("Block", &Critter::Block);
  t.Operation("Bridge", &Critter::Bridge);
  t.Operation("Rush", &Critter::Rush);
  t.Operation("Jump", &Critter::Jump);
  t.Operation("TakeBridge", &Critter::TakeBridge);
  t.Operation("PutBridge", &Critter::PutBridge);
  t.Operation("OnJumpFinished", &Critter::OnJumpFinished);
  t.Operation("Explode", &Critter::Explode);
  t.Operation("PlayCountdown", &Critter::PlayCountdown);
  t.Operation("DoExplode", &Critter::DoExplode);
  t.Operation("ThrowBomb", &Critter::ThrowBomb);
  t.Operation("CreateBomb", &Critter::CreateBomb);
  t.Operation("PositionBombOnHand", &Critter::PositionBombOnHand);
  t.Operation("TossBomb", &Critter::TossBomb);
}

Critter::Critter() { checkNextStepColliders.fill(nullptr); }

// ---------------------------------------------------------------------------------------
// Creation and first run

void Critter::Awake() {
  // Everything a spawner or the level controller may touch right after creation is set
  // here, so the first run never overwrites an ability or a countdown given in between.
  animator = GetComponent<Animator>();
  body = GetComponent<Rigidbody>();
  // The level controller is optional: a critter also walks in a scene without one.
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  if (!CheckReferences()) {
    widget()->SetActive(false);
    return;
  }
  walkSpeed_ = std::fabs(moveSpeed.x);
  if (bridgesToBuild <= 0) {
    if (FirstWarningFor(widget()->Path()))
      Log::Warning("Critter: \"{}\" has bridgesToBuild {}; it builds no bridge", widget()->Path(), bridgesToBuild);
    bridgesToBuild = 0;
  }
  ability = Ability::Walker;
  exploder->SetActive(false);
  prevX = -1000;
  cntNoXChanges = 0;
}

bool Critter::CheckReferences() const {
  return RequireReferences(*this, "body (a Rigidbody on the critter)", body, "animator (an Animator on the critter)",
                           animator, "character", character, "collisionCollider", collisionCollider,
                           "groundCheckSphereCollider", groundCheckSphereCollider, "colliderBlockTrigger",
                           colliderBlockTrigger, "exploder", exploder, "templateExplosion", templateExplosion,
                           "templateBlood", templateBlood, "templateBomb", templateBomb, "templateBridge",
                           templateBridge, "audioSource", audioSource, "shadow", shadow, "physicsBlock", physicsBlock,
                           "clipOhOh", clipOhOh, "clipExplosion", clipExplosion, "clipPain1", clipPain1, "clipPain2",
                           clipPain2, "clipThrow", clipThrow, "clipJump", clipJump, "clipCountdown", clipCountdown,
                           "clipGoal", clipGoal, "clipBridgeTake", clipBridgeTake, "clipBridgePut", clipBridgePut,
                           "clipRush", clipRush, "clipStop", clipStop) &&
         (!character || RequireReferences(*this, "character's transformLeftHand", character->transformLeftHand,
                                          "character's transformRightHand", character->transformRightHand));
}

bool Critter::FirstWarningFor(const std::string& path) {
  // Every critter of a template says the same: once per run is enough.
  static std::set<std::string> warned;
  return warned.insert(path).second;
}

void Critter::Start() { FirstRun(); }

void Critter::FirstRun() {
  if (firstRunDone_) return;
  firstRunDone_ = true;
  groundCheckSphereCollider->widget()->SetActive(false);
}

bool Critter::IsRagdoll() const { return character->isRagdoll; }

void Critter::FireTrigger(const char* trigger) { animator->SetTrigger(trigger); }

// ---------------------------------------------------------------------------------------
// Simple operations

Vector3 Critter::GetScreenPosition() const {
  Camera* cam = Camera::main();
  Vector3 p = transform()->position() + screenPositionOffset;
  return cam ? cam->WorldToScreenPoint(p) : p;
}

void Critter::Walk(bool setWalkState) {
  if (setWalkState) ability = Ability::Walker;
  moveSpeed.x = transform()->right().x > 0 ? walkSpeed_ : -walkSpeed_;
  pendingWalkOverDoubling_ = false;  // the speed is what Walk means, even during a climb
  FireTrigger("Walk");
}

void Critter::Turn() {
  // 1. A critter restricted to one direction keeps going that way.
  if (moveSpeed.x < 0 && allowedWalkDirections == AllowedWalkDirection::Left) return;
  if (moveSpeed.x > 0 && allowedWalkDirections == AllowedWalkDirection::Right) return;
  // 2. Reverse; the countdown text turns too so that it stays readable.
  float old = moveSpeed.x;
  moveSpeed.x = -moveSpeed.x;
  facingDirection = old <= 0 ? FacingDirection::Right : FacingDirection::Left;
  transform()->Rotate(rotateVector, true);
  exploder->SendMessage("TurnText");
}

void Critter::Stop() {
  if (ability == Ability::Jump) return;
  moveSpeed.x = 0;
  pendingWalkOverDoubling_ = false;
  Vector3 v = body->velocity();
  body->SetVelocity({0, v.y, v.z});
}

void Critter::Idle() {
  Stop();
  FireTrigger("Idle");
}

void Critter::FreezeX(bool freeze) {
  if (freeze)
    body->constraints |= RigidbodyConstraints::FreezePositionX;
  else
    body->constraints &= ~RigidbodyConstraints::FreezePositionX;
}

void Critter::CancelWalkOver() { EndWalkOver(); }

void Critter::EnableRagdoll() {
  character->EnableRagdoll();
  // The body collider goes with the first death (a second one finds it gone).
  if (collisionCollider) Destroy(collisionCollider.Get());
  SayOuch();
  body->constraints = RigidbodyConstraints::None;
}

void Critter::SayOuch() {
  // One of two pain sounds, each with equal chance.
  PlayClip(Random::Range(0, 2) == 0 ? clipPain1 : clipPain2);
}

void Critter::SayOhOh() { PlayClip(clipOhOh); }

void Critter::GoalReached(bool required) {
  reachedGoal = true;
  Invoke("OnGoalReached", kGoalVanishDelay);
  if (game) {
    game->OnCrittersGoalReached(this, required);
    game->OnCrittersDeactivate(this);
  }
  moveSpeed.x = 0;
  body->SetVelocity({0, moveSpeed.y, moveSpeed.z});
  PlayClip(clipGoal);
}

void Critter::OnGoalReached() { widget()->SetActive(false); }

void Critter::OnGrounded() {
  isThroughGroundPlane = true;
  CancelExplode();
  if (collisionCollider) Destroy(collisionCollider.Get());
}

bool Critter::IsExploding() const { return exploder->activeSelf(); }

void Critter::CancelExplode() {
  if (exploder->activeSelf()) exploder->SetActive(false);
}

// ---------------------------------------------------------------------------------------
// The step function, every physics step

void Critter::FixedUpdate() {
  if (IsRagdoll()) return;
  const float dt = Time::fixedDeltaTime();

  // 1. Ground check: any ground collider overlapping the ground-check sphere.
  const Transform& t = groundCheckSphereCollider->widget()->transform();
  Vector3 s = t.lossyScale();
  float radius = groundCheckSphereCollider->radius * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  isGrounded = Physics::CheckSphere(t.TransformPoint(groundCheckSphereCollider->center), radius, layerMaskGround,
                                    QueryTriggerInteraction::Ignore);
  if (isGrounded) {
    if (isFalling) {
      isFalling = false;
      FireTrigger("Walk");
    }
    nonGroundedTime = 0;
  } else {
    nonGroundedTime += dt;
  }

  // 2. Walk-over watch.
  WalkOverWatch();

  // 3. The ability's motion.
  StepAbility(dt);

  // 4. A falling critter loses 10 % of its x speed per step (by default).
  Vector3 v = body->velocity();
  if (isFalling) {
    v.x *= freeFallXVelocityReduceFactor;
    body->SetVelocity(v);
  }
  // 5. Fall speed is capped.
  if (v.y < -kMaxFallSpeed) {
    v.y = -kMaxFallSpeed;
    body->SetVelocity(v);
  }

  // 6. Stuck check.
  StuckCheck();

  // 7. Collision detection.
  UpdateCollisionDetection();
}

void Critter::StepAbility(float dt) {
  switch (ability) {
    case Ability::Walker:
      if (isGrounded) {
        body->SetVelocity(moveSpeed);
      } else if (nonGroundedTime > kFallingAfter && !isFalling) {
        FireTrigger("Falling");
        isFalling = true;
      }
      break;
    case Ability::Blocker: {
      Vector3 v = body->velocity();
      body->SetVelocity({0, v.y, v.z});
      break;
    }
    case Ability::Bridge:
      KeepBridgeOnHand();
      if (isGrounded) body->SetVelocity(moveSpeed);
      break;
    case Ability::Rush:
      timeBeforeRushEnd -= dt;
      if (timeBeforeRushEnd <= 0) Walk(true);
      if (isGrounded) body->SetVelocity(moveSpeed);
      break;
    case Ability::Jump:
      if (moveSpeed.y < 0 && isGrounded) {
        ability = Ability::Walker;
        moveSpeed.y = 0;
      } else {
        moveSpeed.y = std::max(moveSpeed.y - dt * kJumpGravity, -kMaxJumpFallSpeed);
      }
      if (isFalling && transform()->position().y < yJumpStart - kJumpFarFall) {
        Vector3 v = body->velocity();
        body->SetVelocity({v.x, moveSpeed.y, v.z});
      } else {
        body->SetVelocity(moveSpeed);
      }
      break;
    case Ability::Explode:
    case Ability::Bomb:
    case Ability::Nuke:
    case Ability::Speed:
      break;
  }
}

void Critter::WalkOverWatch() {
  if (!walkingOverObstacle) return;
  Vector3 origin = transform()->position() + checkWalkOverOffset;
  Vector3 dir = moveSpeed.x > 0 ? Vector3(1, 0, 0) : Vector3(-1, 0, 0);
  RaycastHit hit;
  bool hitSomething =
      Physics::Raycast(origin, dir, hit, blockDistance, blockLayerMask, QueryTriggerInteraction::Ignore);
  if (!hitSomething || hit.collider != walkingOverCollider.Get()) EndWalkOver();
  body->SetVelocity(moveSpeed);
}

void Critter::EndWalkOver() {
  // The climb is over: full speed again, unless something changed the speed meanwhile
  // (a walk, stop or idle during the climb sets what it means; a rush keeps the doubling).
  if (!walkingOverObstacle) return;
  moveSpeed.y = 0;
  walkingOverObstacle = false;
  if (pendingWalkOverDoubling_) moveSpeed.x *= 2;
  pendingWalkOverDoubling_ = false;
  walkingOverCollider.Reset();
}

bool Critter::DecideWalkOverOrTurn() {
  bool before = walkingOverObstacle;
  if (WillCollideInNextStep()) {
    Turn();
  } else if (!walkingOverObstacle) {
    moveSpeed.y = kWalkOverSpeedY;
    moveSpeed.x *= 0.5f;
    walkingOverObstacle = true;
    pendingWalkOverDoubling_ = true;
    body->SetVelocity(moveSpeed);
  }
  return !before && walkingOverObstacle;
}

float Critter::BodyRadius() const {
  // After a death or a fall through the ground plane the body collider is gone.
  if (!collisionCollider) return kBodyRadiusWithoutCollider;
  Vector3 s = collisionCollider->widget()->transform().lossyScale();
  return collisionCollider->radius * std::max(std::fabs(s.x), std::fabs(s.z));
}

bool Critter::WillCollideInNextStep() {
  if (isThroughGroundPlane) return false;
  Vector3 p = transform()->position();
  float r = BodyRadius();
  Vector3 centre(moveSpeed.x >= 0 ? p.x + r : p.x - r, p.y + MAX_WALK_OVER_HEIGHT + halfExtents.y, p.z);
  int n = Physics::OverlapBoxNonAlloc(centre, halfExtents, checkNextStepColliders, Math::Identity(), blockLayerMask,
                                      QueryTriggerInteraction::Ignore);
  for (int i = 0; i < n; ++i) {
    Collider* c = checkNextStepColliders[static_cast<size_t>(i)];
    if (!c) continue;
    // A bridge piece that lets this critter pass through is no obstacle.
    ::Bridge* piece = c->widget()->GetComponent<::Bridge>();
    if (!piece || !piece->IsCritterColliderIgnored(collisionCollider.Get())) return true;
  }
  return false;
}

void Critter::StuckCheck() {
  // 1. Count steps without movement in x, only while the critter means to move.
  bool counts = moveSpeed.x != 0 &&
                (ability == Ability::Walker || ability == Ability::Bridge || ability == Ability::Rush) &&
                (isGrounded || std::fabs(body->velocity().y) < kStuckVerticalSpeed);
  if (counts) {
    float x = transform()->position().x;
    if (std::fabs(x - prevX) < kStuckMoveX)
      ++cntNoXChanges;
    else
      cntNoXChanges = 0;
    prevX = x;
  } else {
    cntNoXChanges = 0;
  }
  // 2. The first walk of a seven-piece bridge is watched closely.
  const bool firstBridgeWalk =
      ability == Ability::Bridge && bridgesToBuildLeft == kFirstBridgeWalkPiecesLeft && moveSpeed.x != 0;
  const int threshold = firstBridgeWalk ? kStuckStepsFirstBridgeWalk : kStuckSteps;
  // 3. Stuck: climb or turn (again every step until it moves).
  if (cntNoXChanges > threshold) DecideWalkOverOrTurn();
}

void Critter::UpdateCollisionDetection() {
  float v = glm::length(body->velocity());
  CollisionDetectionMode mode = (v > kContinuousDetectionSpeed || isFalling) ? CollisionDetectionMode::Continuous
                                                                             : CollisionDetectionMode::Discrete;
  if (body->collisionDetectionMode != mode) body->collisionDetectionMode = mode;
}

void Critter::KeepBridgeOnHand() {
  if (ability != Ability::Bridge || !bridgeHand || !bridgeHand->activeInHierarchy()) return;
  const Transform& hand = character->transformRightHand->transform();
  bridgeHand->transform().SetPositionAndRotation(hand.position(), hand.rotation());
}

// ---------------------------------------------------------------------------------------
// Every frame

void Critter::Update() {
  if (reachedGoal) transform()->SetLocalScale(transform()->localScale() * kGoalShrinkPerFrame);
  if (IsRagdoll()) return;
  KeepBridgeOnHand();
  const bool show = isGrounded && allowShadow;
  if (shadow->activeSelf() != show) shadow->SetActive(show);
  if (transform()->position().y < kOutOfWorldY) {
    if (game) game->OnCrittersDeactivate(this);
    widget()->SetActive(false);
  }
}

void Critter::LateUpdate() {
  KeepBridgeOnHand();
  if (reachedGoal) transform()->Rotate({0, kGoalSpinSpeed * Time::deltaTime(), 0}, true);
}

// ---------------------------------------------------------------------------------------
// Contacts

void Critter::PlaceBlood(const Vector3& at) {
  Destroy(Instantiate(templateBlood.Root(), at, Math::Identity()), kBloodLifetime);
}

void Critter::OnCollisionEnter(const Collision& collision) {
  if (IsRagdoll()) return;
  Widget* other = collision.widget;
  if (!other) return;
  // Deadly and erasing contacts act even without contact points (at the critter's own
  // position then); everything else needs a point.
  const bool hasPoint = collision.contactCount() > 0;
  const Vector3 p = hasPoint ? collision.contacts.front().point : transform()->position();

  // 1. Moving platforms carry critters and are no obstacle.
  if (other->CompareTag("Moveable")) return;

  // 2. Deadly.
  if (other->CompareTag("Finish")) {
    character->EnableRagdoll();
    if (collisionCollider) Destroy(collisionCollider.Get());
    SayOuch();
    PlaceBlood(p);
    if (game) game->OnCrittersDeactivate(this);
    return;
  }
  // 3. Erasing.
  if (other->CompareTag("Erase")) {
    if (game) game->OnCrittersDeactivate(this);
    PlaceBlood(p);
    Destroy(widget());
    return;
  }
  if (!hasPoint) return;

  // 4. Anything else.
  const Vector3 pos = transform()->position();
  const float r = BodyRadius();
  if (moveSpeed.y > 0 && p.y > pos.y + FIGURINE_HEIGHT - r) {
    // Head contact: the climb ends; a jump ends and turns unless the contact is overhead.
    EndWalkOver();
    if (ability == Ability::Jump) {
      moveSpeed.y = 0;
      Walk(true);
      if (std::fabs(pos.x - p.x) <= kJumpSideContactX) return;
    }
    Turn();
  } else if (isGrounded) {
    // On the ground, something ahead above the feet: climb or turn.
    bool ahead = (moveSpeed.x > 0 && p.x > pos.x + kContactAheadX) || (moveSpeed.x < 0 && p.x < pos.x - kContactAheadX);
    if (p.y > pos.y + AUTO_WALK_OVER_HEIGHT && ahead) {
      if (DecideWalkOverOrTurn()) walkingOverCollider.Reset(collision.collider);
    }
  } else if (ability == Ability::Jump && std::fabs(pos.x - p.x) > kJumpSideContactX) {
    // In the air: a jumping critter hits something beside it.
    moveSpeed.y = 0;
    Walk(true);
    Turn();
  }
}

// ---------------------------------------------------------------------------------------
// Sounds

void Critter::PlayClip(const std::shared_ptr<AudioClip>& clip) { audioSource->PlayOneShot(clip); }

// ---------------------------------------------------------------------------------------
// Abilities: block, bridge, rush, jump

void Critter::Block(bool /*block*/) {
  // 1. Only a walker becomes a blocker.
  if (ability != Ability::Walker) return;
  // 2. Stand still, turn the others.
  ability = Ability::Blocker;
  FireTrigger("Block");
  colliderBlockTrigger->widget()->SetActive(true);
  colliderBlockTrigger->SetEnabled(true);
  Stop();
  PlayClip(clipStop);
  if (collisionCollider) collisionCollider->sharedMaterial = physicsBlock;
  // 3. Pinned in x.
  if (freezeXOnBlock) {
    FreezeX(true);
    body->drag = kBlockerDrag;
  }
}

void Critter::Bridge() {
  if (bridgesToBuildLeft == 0) bridgesToBuildLeft = bridgesToBuild;
  // A critter with no pieces to lay walks on.
  if (bridgesToBuildLeft <= 0) {
    bridgesToBuildLeft = 0;
    Walk(true);
    return;
  }
  ability = Ability::Bridge;
  FireTrigger("Bridge");
  Stop();
}

void Critter::TakeBridge() {
  // The piece in the hand is only a picture: no colliders, no piece logic.
  Widget* piece = Instantiate(templateBridge.Root(), Vector3(0), Math::Identity());
  bridgeHand = piece;
  piece->transform().SetLocalScale(Vector3(0));
  for (Collider* c : piece->GetComponentsInChildren<Collider>(true)) Destroy(c);
  for (::Bridge* b : piece->GetComponentsInChildren<::Bridge>(true)) Destroy(b);
  piece->transform().SetParent(transform(), false);
  if (auto* anim = piece->GetComponent<Animator>()) anim->SetEnabled(true);
  KeepBridgeOnHand();
  PlayClip(clipBridgeTake);
}

void Critter::PutBridge() {
  // 1. A real piece just ahead, resting on the level of the feet.
  const Widget* tmpl = templateBridge.Root();
  float boxHeight = 0;
  if (auto* b = tmpl->GetComponent<::Bridge>(); b && b->colliderBox)
    boxHeight = b->colliderBox->size.y * tmpl->transform().localScale().y;
  Vector3 at = transform()->position() + Vector3(kBridgePieceAhead * transform()->right().x, 0.5f * boxHeight, 0);
  Instantiate(tmpl, at, Math::Identity());
  // 2. One piece less; walk on, still building, or as a walker after the last.
  bool last = bridgesToBuildLeft == 1;
  --bridgesToBuildLeft;
  if (last) {
    Walk(true);
  } else {
    Walk(false);
    Invoke("Bridge", kBridgeWalkTime);
  }
  // 3. The hand is empty.
  if (bridgeHand) Destroy(bridgeHand.Get());
  bridgeHand.Reset();
  PlayClip(clipBridgePut);
}

void Critter::Rush() {
  PlayClip(clipRush);
  ability = Ability::Rush;
  moveSpeed.x *= RUSH_SPEED_MULTIPLIER;
  timeBeforeRushEnd = RUSH_TIME;
  FireTrigger("Run");
}

void Critter::Jump() {
  PlayClip(clipJump);
  moveSpeed.y = kJumpOffSpeedY;
  ability = Ability::Jump;
  yJumpStart = transform()->position().y;
  FireTrigger("Jump");
}

void Critter::OnJumpFinished() {
  if (isFalling) return;
  isFalling = true;
  FireTrigger("Falling");
}

// ---------------------------------------------------------------------------------------
// Explosions and bombs

void Critter::Explode(bool immediately) {
  // A countdown that runs already goes on where it is.
  if (!exploder->activeSelf()) exploder->SetActive(true);
  if (immediately)
    if (auto* e = exploder->GetComponent<CritterExploder>()) e->ExplodeImmediately();
}

void Critter::PlayCountdown() { PlayClip(clipCountdown); }

void Critter::DoExplode() {
  // 1. The bang, through the audio service.
  if (auto* audio = GameEngineAudio::Instance()) audio->PlayOneShot(clipExplosion, false, 1);
  // 2. The critter is gone.
  widget()->SetActive(false);
  // 3. The effect.
  Vector3 at = transform()->position();
  Destroy(Instantiate(templateExplosion.Root(), at + explodeParticleOffset, Math::Identity()), kExplosionLifetime);
  // 4. Breakable scenery nearby bursts too.
  Explodable::BurstAllNear(at, kExplodeAffectRadius);
  // 5. The level forgets it.
  if (game) game->OnCrittersDeactivate(this);
  // 6. A bomb in the hand goes with it.
  if (bomb) Destroy(bomb->widget());
  bomb.Reset();
}

void Critter::ThrowBomb() {
  if (ability != Ability::Walker) return;
  ability = Ability::Bomb;
  FreezeX(true);
  Stop();
  FireTrigger("Throw");
}

void Critter::CreateBomb() {
  Widget* w = Instantiate(templateBomb.Root(), character->transformLeftHand->transform().position(), Math::Identity());
  w->transform().SetLocalScale(Vector3(0));
  // A bomb that could not be set up has switched itself off: the hand stays empty.
  bomb = w->activeSelf() ? w->GetComponent<::Bomb>() : nullptr;
  if (bomb) bomb->Arm();
}

void Critter::PositionBombOnHand() {
  if (!bomb) return;
  Vector3 l = character->transformLeftHand->transform().position();
  Vector3 r = character->transformRightHand->transform().position();
  bomb->transform()->SetPosition((l + r) * 0.5f);
}

void Critter::TossBomb() {
  if (!bomb) return;
  bomb->EnableCollider(true);
  const float forward = facingDirection == FacingDirection::Right ? kBombKickForward : -kBombKickForward;
  bomb->Kick({forward, kBombKickUp, 0});
  PlayClip(clipThrow);
  bomb.Reset();
}
