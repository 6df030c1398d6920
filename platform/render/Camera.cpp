/*
 * Keeps a list of the enabled cameras and turns a camera's settings and transform into the
 * matrices and rays that map between world, viewport and screen. OnEnable and OnDisable maintain
 * the list that main() searches. A point on its way to the screen passes through the view matrix
 * and then the projection matrix, both kept between calls and made again when their inputs differ.
 * The way back builds a ray straight from the transform and uses neither matrix.
 */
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
  // The search keeps a camera from being listed twice when it is enabled again without a disable
  // in between.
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
  const ProjectionInputs in{orthographic, orthographicSize, fieldOfView, aspect(), nearClipPlane, farClipPlane};
  // The settings are public fields that change without notice, so the inputs are gathered and
  // compared on each call.
  if (projectionValid_ && in == projectionInputs_) return projection_;
  if (in.orthographic) {
    // Size 5 with aspect 2 gives a view 10 high and 20 wide.
    float h = in.size, w = in.size * in.aspect;
    projection_ = glm::orthoLH_NO(-w, w, -h, h, in.nearClipPlane, in.farClipPlane);
  } else {
    projection_ = glm::perspectiveLH_NO(in.fieldOfView * Math::kDeg2Rad, in.aspect, in.nearClipPlane, in.farClipPlane);
  }
  projectionInputs_ = in;
  projectionValid_ = true;
  return projection_;
}

Matrix4 Camera::worldToCameraMatrix() const {
  // The camera's own frame without scale: right, up, forward; made again once it moved.
  const Transform& t = *transform();
  const std::uint64_t version = t.version();
  if (worldToCameraValid_ && version == worldToCameraVersion_) return worldToCamera_;
  Matrix4 m = glm::translate(Matrix4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  worldToCamera_ = glm::inverse(m);
  worldToCameraVersion_ = version;
  worldToCameraValid_ = true;
  return worldToCamera_;
}

Vector3 Camera::WorldToViewportPoint(const Vector3& world) const {
  Vector4 view = worldToCameraMatrix() * Vector4(world, 1.0f);
  Vector4 clip = projectionMatrix() * view;
  // In perspective, a point in the camera's own plane has w 0; a tiny value avoids the division by
  // zero.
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
  // Off the axis the ray must run further than the depth: with `along` 0.5, depth 10 lies 20 along
  // the ray. An orthographic ray already runs forward.
  if (orthographic || along <= 0) return r.origin + transform()->forward() * screen.z;
  return r.GetPoint(screen.z / along);
}

Ray Camera::ScreenPointToRay(const Vector2& screen) const {
  // On a screen 800 pixels wide, x 0 gives -1, 400 gives 0 and 800 gives 1.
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
