#pragma once
// What one frame draws, built on the CPU by the render system and handed to a back end (the
// GL renderer, or nothing in a headless run). Tests read it to check what would be drawn.

#include "platform/core/Math.h"
#include "platform/render/Camera.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/Screen.h"

#include <cstdint>
#include <vector>

class Renderer;

/// A vertex of the screen overlay (UI): position in screen pixels (bottom-left origin).
struct UIVertex {
  Vector3 position{0};
  Color color = Color::White();
  Vector2 uv0{0};
};

/// Triangles of the overlay that share a texture, drawn in order after the 3D scene.
struct OverlayBatch {
  const Texture* texture = nullptr;  // null: white
  std::vector<UIVertex> vertices;
  std::vector<std::uint32_t> indices;
  /// Pixels outside this rectangle are not drawn (when `clip` is set).
  bool clip = false;
  Rect clipRect;
};

/// Something that adds overlay batches to every frame (the UI).
class OverlaySource {
 public:
  virtual ~OverlaySource() = default;
  virtual void AppendOverlay(std::vector<const OverlayBatch*>& out) = 0;
};

/// One sub-mesh of one renderer with its material.
struct DrawItem {
  Renderer* renderer = nullptr;
  const Mesh* mesh = nullptr;
  const std::vector<Vector3>* vertices = nullptr;  // replaces the mesh's positions when set
  const std::vector<Vector3>* normals = nullptr;
  std::uint64_t deformVersion = 0;
  /// Bone matrices for skinning by the graphics card (the mesh's bone weights say which).
  const std::vector<Matrix4>* skin = nullptr;
  int subMesh = 0;
  const Material* material = nullptr;
  Matrix4 model{1.0f};
  /// Distance from the camera to the bounds' centre, world units.
  float distance = 0;
  bool receiveShadows = true;
  int sortingOrder = 0;
};

struct CameraView {
  Camera* camera = nullptr;
  Matrix4 view{1.0f}, projection{1.0f}, viewProjection{1.0f};
  Vector3 position{0};
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color background;
  std::vector<DrawItem> opaque;       // sorted by material and mesh (instancing runs)
  std::vector<DrawItem> transparent;  // sorted back to front
};

struct FrameLight {
  bool present = false;
  /// Direction the light travels, unit length.
  Vector3 direction{0, -1, 0};
  Color color = Color::White();
  float intensity = 1;
  bool shadows = false;
  bool softShadows = false;
  float shadowStrength = 0.6f;
  float shadowBias = 0.05f;
  Matrix4 shadowViewProjection{1.0f};
};

struct RenderFrame {
  int width = 0, height = 0;
  std::vector<CameraView> views;
  FrameLight light;
  /// Shadow casters seen from the light (opaque only).
  std::vector<DrawItem> shadowCasters;
  RenderSettings settings;
  QualitySettings quality;
  std::vector<const OverlayBatch*> overlay;
  /// Renderers looked at and left out by the view test this frame.
  int culled = 0;
};
