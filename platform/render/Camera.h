#pragma once
// A perspective (or orthographic) camera looking along its forward axis (+z).
// Screen points: pixels from the bottom left of the screen, z = depth in world units in
// front of the camera.

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Math.h"

#include <cstdint>
#include <vector>

struct Ray {
  Vector3 origin{0};
  Vector3 direction{0, 0, 1};  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClearFlags { Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4 };
/// Extra textures a camera renders besides its picture (bit flags).
enum class DepthTextureMode { None = 0, Depth = 1 };

template <>
struct EnumNames<DepthTextureMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, DepthTextureMode>> List() {
    return {{"None", DepthTextureMode::None}, {"Depth", DepthTextureMode::Depth}};
  }
};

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
  /// Asks for the scene's depth as a texture, for effects that read it.
  DepthTextureMode depthTextureMode = DepthTextureMode::None;
  bool HasDepthTexture() const {
    return (static_cast<int>(depthTextureMode) & static_cast<int>(DepthTextureMode::Depth)) != 0;
  }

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

 private:
  /// The matrices last made and what they were made from: many points a frame go through
  /// one camera that seldom moves.
  struct ProjectionInputs {
    bool orthographic;
    float size, fieldOfView, aspect, nearClipPlane, farClipPlane;
    bool operator==(const ProjectionInputs&) const = default;
  };
  mutable Matrix4 worldToCamera_{1.0f};
  mutable std::uint64_t worldToCameraVersion_ = 0;
  mutable bool worldToCameraValid_ = false;
  mutable Matrix4 projection_{1.0f};
  mutable ProjectionInputs projectionInputs_{};
  mutable bool projectionValid_ = false;
};
