#pragma once
// Holds the mesh of an object, for its MeshRenderer (and mesh colliders). Scene data names a
// built-in mesh ("Cube", "Sphere", ...) or a mesh asset ("meshes/<Name>.json").

#include "platform/core/Component.h"
#include "platform/render/Mesh.h"

#include <memory>

class MeshFilter : public Component {
 public:
  /// The mesh, shared with every object that uses it.
  std::shared_ptr<Mesh> sharedMesh;
  /// This object's own copy of the mesh, made on first use, so changing it touches no other.
  Mesh* mesh();

 private:
  bool ownsMesh_ = false;
};
