/*
 * Each frame measures the distance to the listening point, turns it into a factor and writes
 * factor times volume straight to the source, replacing whatever volume was set there. Start must
 * have found the source first; without one, Update does nothing.
 */
#include "framework/services/GameEngineAudioSourceDistance.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(GameEngineAudioSourceDistance) {
  t.Field("volume", &GameEngineAudioSourceDistance::volume);
  t.Field("useMainCameraAsTarget", &GameEngineAudioSourceDistance::useMainCameraAsTarget);
  t.Field("target", &GameEngineAudioSourceDistance::target);
  t.Field("minDistance", &GameEngineAudioSourceDistance::minDistance);
  t.Field("maxDistance", &GameEngineAudioSourceDistance::maxDistance);
}

float GameEngineAudioSourceDistance::Factor(float d, float mn, float mx) {
  // Equal distances leave no span to scale over: a hard cut-off instead of a division by zero.
  if (!(mx > mn)) return d <= mn ? 1.0f : 0.0f;
  // With distances 1 and 10, d = 4 gives 1 - 3/9 = 0.667; the clamp holds nearer points at 1 and
  // farther ones at 0.
  return 1.0f - (1.0f - 0.0f) / (mx - mn) * (std::clamp(d, mn, mx) - mn);
}

void GameEngineAudioSourceDistance::Start() {
  audioSource = GetComponent<AudioSource>();
  if (AudioSource* s = audioSource.Get()) s->spatialBlend = 0;
  mainCamera = Camera::main();
}

void GameEngineAudioSourceDistance::Update() {
  AudioSource* s = audioSource.Get();
  if (!s) return;
  Vector3 point(0);
  if (useMainCameraAsTarget) {
    if (!mainCamera) mainCamera = Camera::main();  // a camera may come later; until then the origin
    if (Camera* c = mainCamera.Get()) point = c->transform()->position();
  } else if (Widget* t = target.Get()) {
    point = t->transform().position();
  }
  const float d = glm::length(transform()->position() - point);
  const float v = Factor(d, minDistance, maxDistance) * volume;
  // The clamp alone would let a NaN through, so anything not finite becomes silence.
  s->volume = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}
