#pragma once
// A perspective (or orthographic) camera looking along its forward axis (+z).
// Screen points: pixels from the bottom left of the screen, z = depth in world units in
// front of the camera.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

struct Ray {
  Vector3 origin{0};
  Vector3 direction{0, 0, 1};  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };

class Camera : public Component {
 public:
  /// Vertical field of view, degrees.
  float fieldOfView = 60;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  bool orthographic = false;
  /// Half the vertical size of the view when orthographic.
  float orthographicSize = 5;
  /// Width / height; 0 follows the screen.
  float aspectOverride = 0;
  /// Draw order among cameras (lower first).
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.19f, 0.3f, 0.47f, 1};
  /// Layers this camera draws (bit per layer).
  int cullingMask = -1;

  /// The first enabled camera on an active object tagged "MainCamera".
  static Camera* main();
  /// Every enabled camera on an active object.
  static const std::vector<Camera*>& allCameras();

  void OnEnable() override;
  void OnDisable() override;

  float aspect() const;
  Matrix4 projectionMatrix() const;
  Matrix4 worldToCameraMatrix() const;

  Vector3 WorldToScreenPoint(const Vector3& world) const;
  Vector3 ScreenToWorldPoint(const Vector3& screen) const;
  Vector3 WorldToViewportPoint(const Vector3& world) const;
  Ray ScreenPointToRay(const Vector2& screen) const;
};
