#pragma once
// The mesh file format, "meshes/<Name>.json": vertices, optional normals, texture
// coordinates and colours, triangle lists per sub-mesh, and for skinned meshes the bone
// weights of every vertex and the bind pose of every bone (docs/animation.md).
// Loading a mesh by name (a Mesh field in scene data, or Resources::Load<Mesh>) reads it.

#include "platform/render/Mesh.h"

#include <nlohmann/json.hpp>

#include <memory>

class AnimationFileReader;

class MeshFile {
 public:
  /// Builds a mesh from its document; throws LoadError naming the file and entry.
  /// Normals are computed from the triangles when the file gives none; bone weights are
  /// scaled to add up to 1.
  static std::shared_ptr<Mesh> FromJson(const nlohmann::json& doc, AnimationFileReader& reader);
  /// The document for a mesh (bind poses as matrices); FromJson reads it back unchanged.
  static nlohmann::json ToJson(const Mesh& mesh);
};
