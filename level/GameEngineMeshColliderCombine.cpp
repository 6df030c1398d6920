#include "level/GameEngineMeshColliderCombine.h"

#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/physics/MeshCollider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Mesh.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <unordered_map>

REGISTER_COMPONENT(GameEngineMeshColliderCombine) {
  t.Field("combinedGameOjects", &GameEngineMeshColliderCombine::combinedGameOjects);
  t.Field("meshName", &GameEngineMeshColliderCombine::meshName);
  t.Field("searchRoot", &GameEngineMeshColliderCombine::searchRoot);
  t.Field("material", &GameEngineMeshColliderCombine::material);
  t.Field("IgnoreMeshColliders", &GameEngineMeshColliderCombine::IgnoreMeshColliders);
  t.Field("mergeVerticesThreshold", &GameEngineMeshColliderCombine::mergeVerticesThreshold);
  t.Operation("CombineMeshes", &GameEngineMeshColliderCombine::CombineMeshes);
  t.Operation("MergeVertices", [](GameEngineMeshColliderCombine& c, const Args&) { c.MergeVertices(); });
  t.Operation("RemoveHiddenTrianglesFromInside", &GameEngineMeshColliderCombine::RemoveHiddenTrianglesFromInside);
  t.Operation("ToggleMeshCollider", &GameEngineMeshColliderCombine::ToggleMeshCollider);
}

namespace {

/// How far the geometry moves away from the rest of the level while its triangles vote.
const Vector3 kAwayFromLevel{999, 999, 999};
/// Probe rays: their length, how far from the triangle they start, the layers they see.
constexpr float kProbeLength = 99;
constexpr float kProbeStart = 0.01f;
constexpr int kProbeLayers = 0xffff;
/// The nearer of a front and a back hit within this distance counts as the back one.
constexpr float kBackFaceTie = 0.001f;

/// A mesh with `vertices` and the one triangle list `triangles`, named `name`, without
/// texture coordinates, its normals computed from the triangles.
std::shared_ptr<Mesh> Rebuilt(const std::string& name, std::vector<Vector3> vertices,
                              std::vector<std::uint32_t> triangles) {
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  mesh->vertices = std::move(vertices);
  mesh->subMeshes.push_back(std::move(triangles));
  mesh->RecalculateNormals();
  return mesh;
}

/// The unit normal of a triangle, (p1 − p0) × (p2 − p0); zero for one without area.
Vector3 FaceNormal(const Vector3& p0, const Vector3& p1, const Vector3& p2) {
  const Vector3 n = glm::cross(p1 - p0, p2 - p0);
  const float length = glm::length(n);
  return length > 1e-12f ? n / length : Vector3(0);
}

/// Restores the back-face setting of ray casts and the object's position when it goes out of
/// scope, however the vote ends.
class VoteSetup {
 public:
  explicit VoteSetup(Transform& t)
      : transform_(t), position_(t.position()), backFaces_(Physics::queriesHitBackfaces()) {}
  ~VoteSetup() {
    transform_.SetPosition(position_);
    Physics::SetQueriesHitBackfaces(backFaces_);
  }
  VoteSetup(const VoteSetup&) = delete;
  VoteSetup& operator=(const VoteSetup&) = delete;
  const Vector3& position() const { return position_; }

 private:
  Transform& transform_;
  Vector3 position_;
  bool backFaces_;
};

/// Kept positions on a grid of cells one welding distance wide, so that welding a large mesh
/// looks at the neighbouring cells only.
class WeldGrid {
 public:
  explicit WeldGrid(float threshold) : threshold_(threshold), cell_(threshold > 0 ? threshold : 1.0f) {}

  /// The first kept position within the welding distance of `p`, or −1.
  int FirstWithin(const std::vector<Vector3>& kept, const Vector3& p) const {
    if (threshold_ < 0) return -1;
    const Key k = KeyOf(p);
    int best = -1;
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        for (int dz = -1; dz <= 1; ++dz) {
          auto it = cells_.find(Key{k.x + dx, k.y + dy, k.z + dz});
          if (it == cells_.end()) continue;
          for (int i : it->second)
            if ((best < 0 || i < best) && glm::distance(kept[static_cast<std::size_t>(i)], p) <= threshold_) best = i;
        }
    return best;
  }
  void Add(const Vector3& p, int index) { cells_[KeyOf(p)].push_back(index); }

 private:
  struct Key {
    long long x, y, z;
    bool operator==(const Key&) const = default;
  };
  struct KeyHash {
    std::size_t operator()(const Key& k) const {
      return std::hash<long long>()(k.x * 73856093LL ^ k.y * 19349663LL ^ k.z * 83492791LL);
    }
  };
  Key KeyOf(const Vector3& p) const {
    return {static_cast<long long>(std::floor(p.x / cell_)), static_cast<long long>(std::floor(p.y / cell_)),
            static_cast<long long>(std::floor(p.z / cell_))};
  }

  float threshold_;
  float cell_;
  std::unordered_map<Key, std::vector<int>, KeyHash> cells_;
};

}  // namespace

std::vector<MeshCollider*> GameEngineMeshColliderCombine::FindEnabledMeshes(
    const std::shared_ptr<PhysicMaterial>& onlyOfThisMaterial) const {
  const Widget* start = searchRoot ? searchRoot.Get() : widget();
  const MeshCollider* output = GetComponent<MeshCollider>();
  std::vector<MeshCollider*> found;
  for (MeshCollider* c : start->GetComponentsInChildren<MeshCollider>()) {
    // The combined collider is the result, never a piece of it.
    if (c == output) continue;
    if (onlyOfThisMaterial && (c->convex || c->sharedMaterial != onlyOfThisMaterial)) continue;
    found.push_back(c);
  }
  return found;
}

bool GameEngineMeshColliderCombine::checkIgnoreList(const MeshCollider* go) const {
  if (!go || IgnoreMeshColliders.empty()) return false;
  const Vector3 at = go->transform()->localPosition();
  for (const Ref<MeshCollider>& listed : IgnoreMeshColliders) {
    const MeshCollider* c = listed.Get();
    if (c && (c == go || c->transform()->localPosition() == at)) return true;
  }
  return false;
}

int GameEngineMeshColliderCombine::Contains(const std::vector<std::shared_ptr<PhysicMaterial>>& l,
                                            const std::shared_ptr<PhysicMaterial>& n) {
  for (std::size_t i = 0; i < l.size(); ++i)
    if (l[i] == n) return static_cast<int>(i);
  return -1;
}

int GameEngineMeshColliderCombine::PercentSaved(int before, int after) {
  if (before <= 0) return 0;
  return static_cast<int>(static_cast<long long>(before - after) * 100 / before);
}

void GameEngineMeshColliderCombine::CombineMeshes() {
  // 1. The collider that takes the combined mesh; a new one gets the component's material.
  MeshCollider* output = GetComponent<MeshCollider>();
  if (!output) {
    output = widget()->AddComponent<MeshCollider>();
    output->sharedMaterial = material;
  }
  // 2. The candidates, of the output's material.
  const std::vector<MeshCollider*> candidates = FindEnabledMeshes(output->sharedMaterial);
  combinedGameOjects.assign(candidates.size(), Ref<Widget>());
  // 3. Every candidate's triangles in this object's space, in the order found, as one list.
  const Matrix4 worldToLocal = transform()->worldToLocalMatrix();
  std::vector<Vector3> vertices;
  std::vector<std::uint32_t> triangles;
  for (std::size_t i = 0; i < candidates.size(); ++i) {
    MeshCollider* c = candidates[i];
    if (checkIgnoreList(c) || !c->sharedMesh) continue;
    const Mesh& m = *c->sharedMesh;
    std::string why;
    if (!m.IsValid(&why)) {
      Log::Warning("GameEngineMeshColliderCombine: the mesh of \"{}\" is broken ({}); it is left out",
                   c->widget()->name, why);
      continue;
    }
    const Matrix4 toHere = worldToLocal * c->transform()->localToWorldMatrix();
    const auto base = static_cast<std::uint32_t>(vertices.size());
    for (const Vector3& v : m.vertices) vertices.push_back(Vector3(toHere * Vector4(v, 1.0f)));
    // A mirroring placement turns faces inside out; two corners swap to keep them facing out.
    const bool mirrored = glm::determinant(glm::mat3(toHere)) < 0;
    for (const auto& sub : m.subMeshes)
      for (std::size_t k = 0; k + 2 < sub.size(); k += 3) {
        triangles.push_back(base + sub[k]);
        triangles.push_back(base + sub[k + (mirrored ? 2 : 1)]);
        triangles.push_back(base + sub[k + (mirrored ? 1 : 2)]);
      }
    combinedGameOjects[i] = Ref<Widget>(c->widget());
  }
  // 4. The pieces stop colliding on their own; the combined collider stays on.
  ToggleMeshCollider(false);
  output->SetEnabled(true);
  // 5. The combined mesh goes to the output collider.
  output->SetSharedMesh(Rebuilt("MeshCollider Combine Instance", std::move(vertices), std::move(triangles)));
}

GameEngineMeshColliderCombine::MergeResult GameEngineMeshColliderCombine::MergeVertices(Mesh& mesh, float threshold) {
  MergeResult result;
  result.verticesBefore = static_cast<int>(mesh.vertices.size());
  // 1. The kept positions, in the order of the vertices, and where each vertex went.
  std::vector<Vector3> kept;
  std::vector<std::uint32_t> target(mesh.vertices.size());
  WeldGrid grid(threshold);
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vector3& p = mesh.vertices[i];
    const int at = grid.FirstWithin(kept, p);
    if (at >= 0) {
      target[i] = static_cast<std::uint32_t>(at);
      continue;
    }
    target[i] = static_cast<std::uint32_t>(kept.size());
    grid.Add(p, static_cast<int>(kept.size()));
    kept.push_back(p);
  }
  // 2. The triangles re-pointed; one that has lost a corner to its neighbour is dropped.
  std::vector<std::uint32_t> triangles;
  for (const auto& sub : mesh.subMeshes)
    for (std::size_t k = 0; k + 2 < sub.size(); k += 3) {
      const std::uint32_t corner[3] = {sub[k], sub[k + 1], sub[k + 2]};
      std::uint32_t a = 0, b = 0, c = 0;
      bool inRange = true;
      for (int j = 0; j < 3; ++j) inRange = inRange && corner[j] < target.size();
      if (!inRange) {
        ++result.degenerateDropped;
        continue;
      }
      a = target[corner[0]];
      b = target[corner[1]];
      c = target[corner[2]];
      if (a == b || b == c || a == c) {
        ++result.degenerateDropped;
        continue;
      }
      triangles.insert(triangles.end(), {a, b, c});
    }
  // 3. The mesh holds the kept positions and triangles only.
  const std::string name = mesh.name;
  const std::uint64_t version = mesh.version;
  mesh = std::move(*Rebuilt(name, std::move(kept), std::move(triangles)));
  mesh.version = version;
  mesh.MarkChanged();
  result.verticesAfter = static_cast<int>(mesh.vertices.size());
  return result;
}

GameEngineMeshColliderCombine::MergeResult GameEngineMeshColliderCombine::MergeVertices() {
  MeshCollider* own = GetComponent<MeshCollider>();
  if (!own || !own->sharedMesh) {
    Log::Warning("GameEngineMeshColliderCombine: \"{}\" has no combined mesh to weld", widget()->name);
    return {};
  }
  // The collider's mesh may be shared with others: the welded one is a copy of its own.
  auto welded = std::make_shared<Mesh>(*own->sharedMesh);
  const MergeResult r = MergeVertices(*welded, mergeVerticesThreshold);
  own->SetSharedMesh(std::move(welded));
  // Two lines (the log shows one message per line).
  Log::Info("Verts reduced from {} to {}", r.verticesBefore, r.verticesAfter);
  Log::Info("Removed {} Verts ({}%)", r.verticesBefore - r.verticesAfter,
            PercentSaved(r.verticesBefore, r.verticesAfter));
  return r;
}

bool GameEngineMeshColliderCombine::IsBackFace(const Vector3& start, const std::vector<Vector3>& vertices,
                                               const std::vector<std::uint32_t>& triangles,
                                               const RaycastHit& hit) const {
  // A hit on another collider, or one naming no triangle of this mesh, says nothing.
  if (hit.triangleIndex < 0) return false;
  const auto first = static_cast<std::size_t>(hit.triangleIndex) * 3;
  if (first + 2 >= triangles.size()) return false;
  for (std::size_t k = first; k < first + 3; ++k)
    if (triangles[k] >= vertices.size()) return false;
  const Transform* t = transform();
  const Vector3 a = t->TransformPoint(vertices[triangles[first]]);
  const Vector3 b = t->TransformPoint(vertices[triangles[first + 1]]);
  const Vector3 c = t->TransformPoint(vertices[triangles[first + 2]]);
  const Vector3 m = FaceNormal(a, b, c);
  const Vector3 towards = hit.point - start;
  const float length = glm::length(towards);
  if (!(length > 0)) return false;
  return glm::dot(towards / length, m) > 0;
}

bool GameEngineMeshColliderCombine::IsBackFace(const Vector3& start, const std::vector<Vector3>& vertices,
                                               const std::vector<std::uint32_t>& triangles,
                                               const std::vector<RaycastHit>& hits) const {
  if (hits.empty()) return false;
  float nearestBack = 999, nearestFront = 999;
  for (const RaycastHit& h : hits) {
    const float d = glm::distance(start, h.point);
    float& nearest = IsBackFace(start, vertices, triangles, h) ? nearestBack : nearestFront;
    nearest = std::min(nearest, d);
  }
  return nearestFront >= nearestBack - kBackFaceTie;
}

bool GameEngineMeshColliderCombine::RemoveHiddenTrianglesFromInside() {
  // 1. Nothing to do without a sound mesh; nothing has been changed yet.
  MeshCollider* own = GetComponent<MeshCollider>();
  if (!own || !own->sharedMesh || own->sharedMesh->vertices.empty()) return false;
  std::string why;
  if (!own->sharedMesh->IsValid(&why)) {
    Log::Warning("GameEngineMeshColliderCombine: the combined mesh of \"{}\" is broken ({}); nothing removed",
                 widget()->name, why);
    return false;
  }
  const std::vector<Vector3> vertices = own->sharedMesh->vertices;
  const std::vector<std::uint32_t> triangles = own->sharedMesh->AllTriangles();
  const int before = static_cast<int>(triangles.size() / 3);
  std::vector<std::uint32_t> keptTriangles;
  {
    // 2. Rays see back faces, and the geometry stands away from the rest of the level, until
    //    the vote is over (the setting and the position come back however it ends).
    VoteSetup setup(*transform());
    Physics::SetQueriesHitBackfaces(true);
    transform()->SetPosition(setup.position() + kAwayFromLevel);
    // 3. The collider uses exactly these triangles while they vote.
    own->SetSharedMesh(Rebuilt(meshName + " (Temp)", vertices, triangles));
    own->SetEnabled(true);
    // 4. A triangle all four of whose probes run into back faces of this mesh is inside it.
    const Transform* t = transform();
    for (std::size_t k = 0; k + 2 < triangles.size(); k += 3) {
      const Vector3 p0 = t->TransformPoint(vertices[triangles[k]]);
      const Vector3 p1 = t->TransformPoint(vertices[triangles[k + 1]]);
      const Vector3 p2 = t->TransformPoint(vertices[triangles[k + 2]]);
      const Vector3 n = FaceNormal(p0, p1, p2);
      int backHits = 0;
      if (n != Vector3(0)) {
        const Vector3 c = (p0 + p1 + p2) / 3.0f;
        const std::array<Vector3, 4> probes = {c + (p0 - c) * 0.9f, c + (p1 - c) * 0.9f, c + (p2 - c) * 0.9f, c};
        for (const Vector3& probe : probes) {
          const Vector3 start = probe + n * kProbeStart;
          std::vector<RaycastHit> hits =
              Physics::RaycastAll(start, n, kProbeLength, kProbeLayers, QueryTriggerInteraction::Ignore);
          // Only this mesh's own triangles vote; whatever else still stands near it does not.
          std::erase_if(hits, [own](const RaycastHit& h) { return h.collider != own; });
          if (IsBackFace(start, vertices, triangles, hits)) ++backHits;
        }
      }
      if (backHits <= 3) keptTriangles.insert(keptTriangles.end(), {triangles[k], triangles[k + 1], triangles[k + 2]});
    }
  }
  // 5. The cleaned mesh, at the geometry's own place again.
  const int after = static_cast<int>(keptTriangles.size() / 3);
  own->SetSharedMesh(Rebuilt(meshName, vertices, std::move(keptTriangles)));
  // 6. The saving.
  Log::Info("Triangles reduced from {} to {}", before, after);
  return before != after;
}

void GameEngineMeshColliderCombine::ToggleMeshCollider(bool e) {
  const MeshCollider* output = GetComponent<MeshCollider>();
  for (const Ref<Widget>& w : combinedGameOjects) {
    if (!w) continue;
    for (MeshCollider* c : w->GetComponents<MeshCollider>())
      if (c != output) {
        c->SetEnabled(e);
        break;
      }
  }
}
