/*
 * Moves a platform vertically, once, from where it stands to a set height. Awake measures the box
 * used for breaking scenery, Start picks the arrival test, and OnTriggered releases Update, which
 * does nothing before that or after arrival. Update keeps its own running position and writes it
 * to the transform before checking for scenery, so the check sees the new place.
 */
#include "level/Elevator.h"

#include "level/Explodable.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/core/Time.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"

#include <cmath>
#include <span>

REGISTER_COMPONENT(Elevator) {
  t.Field("destinationY", &Elevator::destinationY);
  t.Field("movementSpeed", &Elevator::movementSpeed);
  t.Field("clipDone", &Elevator::clipDone);
  t.Field("destroyExplodables", &Elevator::destroyExplodables);
  t.Field("audioSourceExplosion", &Elevator::audioSourceExplosion);
  t.Field("explodableLayerMask", &Elevator::explodableLayerMask);
  t.Operation("OnTriggered", &Elevator::OnTriggered);
}

void Elevator::Awake() {
  audioSourceElevator = GetComponent<AudioSource>();
  // The result is ignored on purpose of running silently: each later use of the source checks it
  // for null.
  RequireReference(*this, "audioSourceElevator", audioSourceElevator);
  // The breaking box is the lift's own box as it stands in the world: a cube scaled to a wide,
  // flat platform checks the platform's size, not a unit cube.
  auto* box = GetComponent<BoxCollider>();
  if (box) {
    // A box of size 1 scaled to 4 by 0.5 gives half extents 2 and 0.25. The absolute value keeps
    // them positive under a mirrored scale. They are taken once, so later scaling does not change
    // them.
    const Vector3 scale = transform()->lossyScale();
    halfExtents = {std::abs(box->size.x * scale.x) * 0.5f, std::abs(box->size.y * scale.y) * 0.5f,
                   std::abs(box->size.z * scale.z) * 0.5f};
  } else if (destroyExplodables) {
    RequireReference(*this, "BoxCollider", box);
  }
  if (destroyExplodables) RequireReference(*this, "audioSourceExplosion", audioSourceExplosion);
}

void Elevator::Start() {
  nextPosition = transform()->position();
  // This only selects the arrival test; the motion follows the sign of movementSpeed, so the two
  // must agree.
  direction = destinationY < nextPosition.y ? ElevatorDirection::Down : ElevatorDirection::Up;
}

void Elevator::OnTriggered() {
  if (isTriggered) return;
  isTriggered = true;
  if (audioSourceElevator) audioSourceElevator->Play();
}

void Elevator::Update() {
  if (!isTriggered || isFinished) return;
  // 1. Move by the signed speed.
  const float d = movementSpeed * Time::deltaTime();
  nextPosition.y += d;
  movedYSinceLastExplosionCheck += d;
  // 2. Arrival, exactly at the destination.
  const bool arrived =
      direction == ElevatorDirection::Up ? nextPosition.y >= destinationY : nextPosition.y <= destinationY;
  if (arrived) {
    // A step may overshoot: at speed 5 a 0.02 s frame goes from 2.95 to 3.05, and a destination of
    // 3 pulls it back.
    nextPosition.y = destinationY;
    isFinished = true;
    if (audioSourceElevator) {
      audioSourceElevator->Stop();
      if (clipDone) {
        audioSourceElevator->loop = false;
        audioSourceElevator->PlayOneShot(clipDone);
      }
    }
  }
  // 3. Place it.
  transform()->SetPosition(nextPosition);
  // 4. Break what it ran into, each half height of travel up or down.
  if (destroyExplodables && std::abs(movedYSinceLastExplosionCheck) >= halfExtents.y) {
    BreakScenery();
    // With a half height of 0.25 and steps of 0.1, the check runs on every third frame, at 0.3;
    // the extra 0.05 is not carried over.
    movedYSinceLastExplosionCheck = 0;
  }
}

void Elevator::BreakScenery() {
  const int found = Physics::OverlapBoxNonAlloc(transform()->position(), halfExtents, std::span(checkColliders),
                                                Math::Identity(), explodableLayerMask, QueryTriggerInteraction::Ignore);
  // Only the first `found` entries belong to this query; the rest of the array may hold pointers
  // from earlier checks.
  for (int i = 0; i < found; ++i) {
    Collider* c = checkColliders[static_cast<size_t>(i)];
    if (!c) continue;
    auto* explodable = c->widget()->GetComponent<Explodable>();
    if (!explodable) continue;
    explodable->DoExplode();
    if (audioSourceExplosion) audioSourceExplosion->Play();
  }
}
