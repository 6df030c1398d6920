#include "level/Mover.h"

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/core/Time.h"

REGISTER_COMPONENT(Mover) {
  t.Field("destinationPosition", &Mover::destinationPosition);
  t.Field("movementTime", &Mover::movementTime);
  t.Field("clipDone", &Mover::clipDone);
  t.Operation("OnTriggered", &Mover::OnTriggered);
}

void Mover::Awake() {
  startPosition = transform()->position();
  // Taken here, not at the first frame: a switch may wake a mover that waited switched off and
  // start it before it has run once.
  audioSource = GetComponent<AudioSource>();
  RequireReference(*this, "audioSource", audioSource);
}

void Mover::OnTriggered() {
  if (isTriggered) return;
  isTriggered = true;
  if (audioSource) audioSource->Play();
}

void Mover::Update() {
  if (!isTriggered || isFinished) return;
  timePassed += Time::deltaTime();
  const float t = movementTime > 0 ? Math::Clamp01(timePassed / movementTime) : 1.0f;
  transform()->SetPosition(startPosition + (destinationPosition - startPosition) * t);
  if (timePassed < movementTime) return;
  // Arrived: exactly at the destination, with the closing sound.
  transform()->SetPosition(destinationPosition);
  isFinished = true;
  if (!audioSource) return;
  audioSource->Stop();
  if (clipDone) {
    audioSource->loop = false;
    audioSource->PlayOneShot(clipDone);
  }
}
