/*
 * The first mesh() call replaces sharedMesh itself with a private copy, so later readers of
 * sharedMesh see the edits.
 */
#include "platform/render/MeshFilter.h"

#include "platform/render/Primitives.h"

REGISTER_COMPONENT(MeshFilter) { t.Field("mesh", &MeshFilter::sharedMesh); }

Mesh* MeshFilter::mesh() {
  if (!ownsMesh_) {
    sharedMesh = sharedMesh ? std::make_shared<Mesh>(*sharedMesh) : std::make_shared<Mesh>();
    sharedMesh->MarkChanged();
    ownsMesh_ = true;
  }
  return sharedMesh.get();
}
