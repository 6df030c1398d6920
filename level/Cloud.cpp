#include "level/Cloud.h"

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/RequireReference.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "platform/render/Renderer.h"
#include "platform/render/Screen.h"

#include <cmath>
#include <numbers>

REGISTER_COMPONENT(Cloud) {}

void Cloud::Awake() {
  move = {Random::Range(0.0f, 0.2f) + 0.1f, 0, 0};
  renderer = GetComponent<Renderer>();
  camera = Camera::main();
}

void Cloud::Start() {
  // A camera placed after the cloud in the scene is switched on only after the cloud's creation.
  if (!camera) camera = Camera::main();
  RequireReferences(*this, "renderer", renderer, "camera", camera);
}

float Cloud::VisibleWidth() const {
  if (!camera) return 0;
  const float halfFov = camera->fieldOfView * 0.5f * std::numbers::pi_v<float> / 180.0f;
  return (transform()->position().z - camera->transform()->position().z) * 2.0f * std::tan(halfFov) * camera->aspect();
}

void Cloud::Update() {
  // 1. Drift.
  Vector3 p = transform()->position() + move * Time::deltaTime();
  transform()->SetPosition(p);
  if (!camera || !renderer) return;
  // 2. The view's width at the cloud's depth and the cloud's own width.
  const float w = VisibleWidth();
  const float s = renderer->bounds().size().x;
  // 3. Past the right edge: back in at the left border.
  const Vector3 leftEdge = camera->WorldToScreenPoint({p.x - s * 0.5f, p.y, p.z});
  if (leftEdge.x > static_cast<float>(Screen::width()) && move.x > 0) {
    p.x -= w + s;
    transform()->SetPosition(p);
  }
}
