#include "level/TrapDoor.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/core/Time.h"

#include <cmath>

REGISTER_COMPONENT(TrapDoor) {
  t.Field("rotateBy", &TrapDoor::rotateBy);
  t.Field("rotateSpeed", &TrapDoor::rotateSpeed);
  t.Operation("OnTriggered", &TrapDoor::OnTriggered);
}

void TrapDoor::Awake() {
  // Taken here, not at the first frame: a switch may wake a door that waited switched off and
  // start it before it has run once.
  audioSource = GetComponent<AudioSource>();
  RequireReference(*this, "audioSource", audioSource);
}

void TrapDoor::Start() { destinationRotation = transform()->localEulerAngles() + Vector3{0, 0, rotateBy}; }

void TrapDoor::OnTriggered() {
  if (isTriggered) return;
  isTriggered = true;
  if (audioSource) audioSource->Play();
}

void TrapDoor::Update() {
  if (!isTriggered || isFinished) return;
  const float step = rotateSpeed * Time::deltaTime();
  rotationDone += step;
  if (rotationDone > std::abs(rotateBy)) {
    transform()->SetLocalEulerAngles(destinationRotation);
    isFinished = true;
    return;
  }
  rotator = {0, 0, rotateBy < 0 ? -step : step};
  transform()->Rotate(rotator);
}
