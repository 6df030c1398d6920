#pragma once
// A mesh deformed by bones that are ordinary scene objects (an animator or a ragdoll moves
// them). Skinning runs on the CPU, on demand: the skinned positions and normals are
// recomputed when the mesh, a bone or this object has moved since the last call, so the
// renderer and tests read them whenever they need them.
//
// Vertex i follows the bones of mesh.boneWeights[i]: its world position is the weighted
// sum of bone.localToWorld * bindPose * vertex over its bones (linear blend skinning). A
// mesh without bone weights follows this object rigidly; a bone that is missing or has no
// bind pose holds its vertices where this object's rest pose puts them.
//
// As a renderer it hands the graphics card the bone matrices, which skins the mesh there; its
// bounds come from the bones. The skinning on the CPU (SkinnedVertices) is for code and tests
// that need the deformed shape.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class SkinnedMeshRenderer : public Renderer {
 public:
  /// The mesh with its bone weights and bind poses (shared, never changed here).
  std::shared_ptr<Mesh> sharedMesh;
  /// Bone i of the mesh's weights and bind poses.
  std::vector<Ref<Widget>> bones;
  /// The top of the skeleton (for the renderer's culling; skinning does not need it).
  Ref<Widget> rootBone;
  /// A coarser mesh of the same bones and bind poses, drawn instead of sharedMesh by a camera
  /// on whose picture the figure is less than `lowDetailBelowPixels` pixels tall (its bounds'
  /// largest side). 0 pixels, no such mesh or one of other bones: always sharedMesh. The
  /// shadow is cast by the next coarser mesh than the one drawn, where there is one.
  std::shared_ptr<Mesh> lowDetailMesh;
  float lowDetailBelowPixels = 0;
  /// Likewise a mesh between the two, drawn below `mediumDetailBelowPixels` pixels (and at or
  /// above the low mesh's threshold when there is one).
  std::shared_ptr<Mesh> mediumDetailMesh;
  float mediumDetailBelowPixels = 0;

  /// Skinned vertex positions in world space, one per mesh vertex. Draw them with an
  /// identity model matrix.
  const std::vector<Vector3>& SkinnedVertices();
  /// Skinned unit normals in world space; empty when the mesh has no normals.
  const std::vector<Vector3>& SkinnedNormals();
  /// World-space bounds (min, max) of the skinned vertices.
  std::pair<Vector3, Vector3> SkinnedBounds();
  /// Copies the mesh into `out` with the skinned positions and normals in this object's
  /// local space.
  void BakeMesh(Mesh& out);
  /// Increases whenever the skinned vertices were recomputed (to know when to upload).
  std::uint64_t skinVersion() const { return skinVersion_; }

  /// One matrix per bone: the bone's local-to-world times its bind pose (what the graphics
  /// card skins with).
  const std::vector<Matrix4>& SkinMatrices();

  /// Chooses the mesh this camera draws (the figure's size on its picture).
  void WillRender(const Camera& camera) override;
  bool GetGeometry(RenderGeometry& out) override;
  ::Bounds bounds() override;
  /// Whether the last camera that drew this chose the low-detail (medium-detail) mesh.
  bool drawsLowDetail() const { return detail_ == Detail::Low; }
  bool drawsMediumDetail() const { return detail_ == Detail::Medium; }
  /// How tall the figure was on that camera's picture, pixels (its bounds' largest side; 0
  /// when not measured).
  float pixelsTall() const { return pixelsTall_; }

 private:
  bool Stale() const;
  void Skin();
  /// Whether `coarse` may be drawn instead of the mesh, below `belowPixels` pixels.
  bool CanStandIn(const std::shared_ptr<Mesh>& coarse, float belowPixels) const;

  std::vector<Vector3> vertices_, normals_;
  std::vector<Matrix4> skinMatrices_;
  // How far a vertex lies from its main bone at rest (for bounds from the bones).
  const Mesh* reachMesh_ = nullptr;
  std::uint64_t reachVersion_ = ~0ull;
  float reach_ = 0;
  std::uint64_t skinVersion_ = 0;
  // What the last skinning was made from.
  const Mesh* skinnedMesh_ = nullptr;
  std::uint64_t meshVersion_ = 0;
  std::uint64_t selfVersion_ = 0;
  std::vector<const Widget*> boneIds_;
  std::vector<std::uint64_t> boneVersions_;
  bool warnedBindPoses_ = false;
  enum class Detail { Full, Medium, Low };
  Detail detail_ = Detail::Full;
  float pixelsTall_ = 0;
};
