#pragma once
// A level-building helper: folds the mesh colliders below an object into one collider mesh on
// the object itself, welds vertices that lie close together and removes the triangles hidden
// inside the combined solid. The game never calls it while a level plays; `critters-level
// combine` runs it on a loaded level and writes the result back into the level's files.
//
// The combined collider (the one on this component's object) is never folded into itself and
// stays enabled; the colliders that went into it are disabled, and a new combination folds
// the same colliders again, so running it twice gives the same mesh.

#include "platform/core/Component.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/RaycastHit.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class MeshCollider;

class GameEngineMeshColliderCombine : public Component {
 public:
  /// The objects whose colliders went into the last combination; an entry stays empty for an
  /// ignored collider.
  std::vector<Ref<Widget>> combinedGameOjects;
  /// Name given to the cleaned mesh.
  std::string meshName = "Combined_Meshes";
  /// Where to look for colliders; none means this object.
  Ref<Widget> searchRoot;
  /// Material of the combined collider when this object has no mesh collider yet.
  std::shared_ptr<PhysicMaterial> material;
  /// Colliders left out of the combination (and those at the same local position).
  std::vector<Ref<MeshCollider>> IgnoreMeshColliders;
  /// Welding distance in local units.
  float mergeVerticesThreshold = 0.1f;

  /// What welding did to a mesh.
  struct MergeResult {
    int verticesBefore = 0;
    int verticesAfter = 0;
    /// Triangles that lost their area to the welding and were dropped.
    int degenerateDropped = 0;
  };

  /// Builds the combined collider mesh from the candidates (FindEnabledMeshes).
  void CombineMeshes();
  /// Welds the combined mesh's vertices with mergeVerticesThreshold and logs the saving.
  MergeResult MergeVertices();
  /// Welds the vertices of any mesh: each vertex goes to the first kept position within
  /// `threshold`; triangles left with a repeated corner are dropped.
  static MergeResult MergeVertices(Mesh& mesh, float threshold);
  /// Removes the triangles enclosed by the combined solid; true when the count changed.
  bool RemoveHiddenTrianglesFromInside();
  /// Enables or disables the colliders of combinedGameOjects (never the combined one).
  void ToggleMeshCollider(bool e);
  /// The mesh colliders below the search root (the combined one left out); with a material,
  /// only the non-convex ones of that material.
  std::vector<MeshCollider*> FindEnabledMeshes(const std::shared_ptr<PhysicMaterial>& onlyOfThisMaterial) const;
  /// Whether a collider is to be left out of the combination.
  bool checkIgnoreList(const MeshCollider* go) const;
  /// Whether a ray from `start` met the triangle `hit` names from behind; false for a hit
  /// whose triangle is not in `triangles`. `vertices` are this object's local ones.
  bool IsBackFace(const Vector3& start, const std::vector<Vector3>& vertices,
                  const std::vector<std::uint32_t>& triangles, const RaycastHit& hit) const;
  /// Whether the nearest of several hits is a back face; false for none.
  bool IsBackFace(const Vector3& start, const std::vector<Vector3>& vertices,
                  const std::vector<std::uint32_t>& triangles, const std::vector<RaycastHit>& hits) const;
  /// Index of material `n` in `l`, or −1.
  static int Contains(const std::vector<std::shared_ptr<PhysicMaterial>>& l, const std::shared_ptr<PhysicMaterial>& n);

  /// The percentage of `before` that `before − after` is, truncated; 0 when `before` is 0.
  static int PercentSaved(int before, int after);
};
