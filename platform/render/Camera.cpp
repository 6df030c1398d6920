#include "platform/render/Camera.h"

#include "platform/core/Engine.h"
#include "platform/render/Screen.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

REGISTER_COMPONENT(Camera) {
  t.Field("fieldOfView", &Camera::fieldOfView);
  t.Field("nearClipPlane", &Camera::nearClipPlane);
  t.Field("farClipPlane", &Camera::farClipPlane);
  t.Field("orthographic", &Camera::orthographic);
  t.Field("orthographicSize", &Camera::orthographicSize);
  t.Field("aspect", &Camera::aspectOverride);
  t.Field("depth", &Camera::depth);
  t.Field("clearFlags", &Camera::clearFlags);
  t.Field("backgroundColor", &Camera::backgroundColor);
  t.Field("cullingMask", &Camera::cullingMask);
  t.Field("depthTextureMode", &Camera::depthTextureMode);
}

namespace {
std::vector<Camera*>& Cameras() {
  static std::vector<Camera*> c;
  return c;
}
}  // namespace

const std::vector<Camera*>& Camera::allCameras() { return Cameras(); }

void Camera::OnEnable() {
  if (std::find(Cameras().begin(), Cameras().end(), this) == Cameras().end()) Cameras().push_back(this);
}

void Camera::OnDisable() { std::erase(Cameras(), this); }

Camera* Camera::main() {
  for (Camera* c : Cameras())
    if (c->widget()->CompareTag("MainCamera")) return c;
  return nullptr;
}

float Camera::aspect() const {
  if (aspectOverride > 0) return aspectOverride;
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

Matrix4 Camera::projectionMatrix() const {
  if (orthographic) {
    float h = orthographicSize, w = orthographicSize * aspect();
    return glm::orthoLH_NO(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspectiveLH_NO(fieldOfView * Math::kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Matrix4 Camera::worldToCameraMatrix() const {
  // The camera's own frame without scale: right, up, forward.
  const Transform& t = *transform();
  Matrix4 m = glm::translate(Matrix4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  return glm::inverse(m);
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
  Vector4 clip = projectionMatrix() * view;
  if (clip.w == 0) clip.w = 1e-6f;
  Vector3 ndc = Vector3(clip) / clip.w;
  if (orthographic) ndc = Vector3(clip);
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, view.z};
}

Vector3 Camera::WorldToScreenPoint(const Vector3& world) const {
  Vector3 v = WorldToViewportPoint(world);
  return {v.x * static_cast<float>(Screen::width()), v.y * static_cast<float>(Screen::height()), v.z};
}

Vector3 Camera::ScreenToWorldPoint(const Vector3& screen) const {
  Ray r = ScreenPointToRay({screen.x, screen.y});
  // The ray's direction has length 1; depth is measured along forward.
  float along = glm::dot(r.direction, transform()->forward());
  if (orthographic || along <= 0) return r.origin + transform()->forward() * screen.z;
  return r.GetPoint(screen.z / along);
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
  float nx = screen.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f;
  float ny = screen.y / static_cast<float>(Screen::height()) * 2.0f - 1.0f;
  const Transform& t = *transform();
  if (orthographic) {
    Vector3 origin = t.position() + t.right() * (nx * orthographicSize * aspect()) + t.up() * (ny * orthographicSize);
    return {origin, t.forward()};
  }
  float tanHalf = std::tan(fieldOfView * Math::kDeg2Rad * 0.5f);
  Vector3 dirView(nx * tanHalf * aspect(), ny * tanHalf, 1.0f);
  Vector3 dir = glm::normalize(t.rotation() * dirView);
  return {t.position(), dir};
}
