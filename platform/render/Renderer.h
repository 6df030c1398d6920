#pragma once
// Base of everything drawn in the 3D scene. A renderer hands the render system a mesh (its
// topology, colours, texture coordinates and sub-meshes) and, optionally, vertex positions
// and normals of its own that replace the mesh's (a skinned mesh deformed on the CPU, a
// particle system's quads). Sub-mesh i is drawn with material i (the last one repeats).
//
// Enabled renderers on active objects are kept in one list, so drawing a frame never walks
// the object tree. A new kind of renderer derives from Renderer and implements GetGeometry.

#include "platform/core/Bounds.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <memory>
#include <vector>

class Camera;

/// What a renderer draws this frame.
struct RenderGeometry {
  const Mesh* mesh = nullptr;
  /// Replace the mesh's positions and normals when set (same count as the mesh's vertices).
  const std::vector<Vector3>* vertices = nullptr;
  const std::vector<Vector3>* normals = nullptr;
  /// Changes whenever `vertices` or `normals` change (uploads are skipped otherwise).
  std::uint64_t deformVersion = 0;
  /// The vertices are in world space already (the object's transform is not applied).
  bool worldSpace = false;
  /// Skinning on the graphics card: one matrix per bone (bone local-to-world times its bind
  /// pose), applied to the mesh by its bone weights. Set with worldSpace.
  const std::vector<Matrix4>* skin = nullptr;
  /// A coarser mesh of the same sub-meshes (and bones) for the shadow map, where detail
  /// shows less; null: `mesh`.
  const Mesh* shadowMesh = nullptr;
};

class Renderer : public Component {
 public:
  ~Renderer() override;

  /// Materials by sub-mesh (scene data: "materials": ["Grass", "Rock"]).
  std::vector<std::shared_ptr<Material>> sharedMaterials;
  bool castShadows = true;
  bool receiveShadows = true;
  /// Draw order among transparent renderers at the same distance.
  int sortingOrder = 0;

  std::shared_ptr<Material> sharedMaterial() const {
    return sharedMaterials.empty() ? nullptr : sharedMaterials.front();
  }
  void SetSharedMaterial(std::shared_ptr<Material> m);
  /// This renderer's own copy of its first material, made on first use, so changing it
  /// touches no other object.
  Material* material();

  /// Called once per camera before GetGeometry (renderers that face the camera).
  virtual void WillRender(const Camera&) {}
  /// Fills `out`; false when there is nothing to draw.
  virtual bool GetGeometry(RenderGeometry& out) = 0;
  /// World-space bounds of what it draws.
  virtual Bounds bounds();
  /// True when it was drawn by a camera in the last frame.
  bool isVisible() const;

  void OnEnable() override;
  void OnDisable() override;

  /// Every enabled renderer on an active object, in the order they were enabled.
  static const std::vector<Renderer*>& All();

 protected:
  /// Bounds of a mesh in local space, cached by mesh and version.
  Bounds LocalBounds(const Mesh& m);

 private:
  friend class RenderSystem;
  bool visible_ = false;
  size_t slot_ = SIZE_MAX;
  std::uint64_t boundsUid_ = 0, boundsVersion_ = ~0ull;
  Bounds localBounds_;
  bool ownsMaterial_ = false;
};
