#include "level/PlatformCollision.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/physics/MeshCollider.h"

#include <cmath>
#include <memory>

REGISTER_COMPONENT(PlatformCollision) {
  t.Field("topCollision", &PlatformCollision::topCollision);
  t.Field("maxAngle", &PlatformCollision::maxAngle);
}

void PlatformCollision::Start() {
  // 1. The faces to sort out.
  auto* collider = GetComponent<MeshCollider>();
  if (!collider || !collider->sharedMesh) {
    Log::Error("PlatformCollision needs a MeshCollider");
    return;
  }
  const Mesh& mesh = *collider->sharedMesh;
  const std::vector<std::uint32_t> triangles = mesh.AllTriangles();
  // 2. Which faces stay: those whose world normal leans towards the kept side by more than this.
  const float threshold = std::cos(maxAngle);
  const Vector3 side = topCollision ? Vector3{0, 1, 0} : Vector3{0, -1, 0};
  const Transform* t = transform();
  std::vector<std::uint32_t> kept;
  kept.reserve(triangles.size());
  for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
    const std::uint32_t i0 = triangles[i], i1 = triangles[i + 1], i2 = triangles[i + 2];
    if (i0 >= mesh.vertices.size() || i1 >= mesh.vertices.size() || i2 >= mesh.vertices.size()) continue;
    const Vector3 p0 = t->TransformPoint(mesh.vertices[i0]);
    const Vector3 p1 = t->TransformPoint(mesh.vertices[i1]);
    const Vector3 p2 = t->TransformPoint(mesh.vertices[i2]);
    const Vector3 cross = glm::cross(p2 - p1, p0 - p1);
    const float length = glm::length(cross);
    // A face without area looks nowhere; it goes.
    if (!(length > 0)) continue;
    if (glm::dot(cross / length, side) <= threshold) continue;
    kept.insert(kept.end(), {i0, i1, i2});
  }
  // 3. The new collision mesh: the same local vertices with the kept faces only.
  auto platform = std::make_shared<Mesh>();
  platform->vertices = mesh.vertices;
  platform->subMeshes.push_back(std::move(kept));
  collider->SetSharedMesh(std::move(platform));
}
