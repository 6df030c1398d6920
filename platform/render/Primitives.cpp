/*
 * Builds the engine's basic meshes from two helpers: flat faces are quads with one normal, round
 * bodies are a profile turned about the y axis. Both helpers append indices to sub-mesh 0, so a
 * mesh must come from NewMesh, which creates that sub-mesh. The shape functions make a new mesh at
 * every call, while Named keeps what it built and gives all callers the same object.
 */
#include "platform/render/Primitives.h"

#include "platform/core/Resources.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <map>

namespace {

void AddQuad(Mesh& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n) {
  // a b c d counter-clockwise seen from the front (the side `n` points to).
  auto base = static_cast<std::uint32_t>(m.vertices.size());
  // `base` was read before this insert, so it is the index of `a`: the first quad gets triangles 0
  // 2 1 and 0 3 2, the second 4 6 5 and 4 7 6. Corners are not shared between quads, so each face
  // keeps its flat normal and its full 0..1 uv.
  m.vertices.insert(m.vertices.end(), {a, b, c, d});
  m.normals.insert(m.normals.end(), {n, n, n, n});
  m.uv.insert(m.uv.end(), {Vector2(0, 0), Vector2(1, 0), Vector2(1, 1), Vector2(0, 1)});
  auto& t = m.subMeshes[0];
  // The frame is left-handed: front faces wind clockwise as seen.
  t.insert(t.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}

std::shared_ptr<Mesh> NewMesh(const char* name) {
  auto m = std::make_shared<Mesh>();
  m->name = name;
  m->subMeshes.resize(1);
  return m;
}

/// A surface of revolution about y from a profile of (radius, y) points, bottom to top.
void Revolve(Mesh& m, const std::vector<Vector2>& profile, const std::vector<Vector2>& normals, int segments) {
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  const auto rows = static_cast<std::uint32_t>(profile.size());
  // The last column repeats the positions of the first with u = 1; joining back to column 0 would
  // run the texture backwards across the last strip.
  for (int s = 0; s <= segments; ++s) {
    float a = Math::kPi * 2.0f * static_cast<float>(s) / static_cast<float>(segments);
    float ca = std::cos(a), sa = std::sin(a);
    for (std::uint32_t r = 0; r < rows; ++r) {
      m.vertices.emplace_back(profile[r].x * ca, profile[r].y, profile[r].x * sa);
      Vector3 n(normals[r].x * ca, normals[r].y, normals[r].x * sa);
      // Normalizing a zero vector would give NaN, hence the fixed upward normal.
      m.normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : Vector3(0, 1, 0));
      // The division by rows - 1 needs a profile of at least two points.
      m.uv.emplace_back(static_cast<float>(s) / static_cast<float>(segments),
                        static_cast<float>(r) / static_cast<float>(rows - 1));
    }
  }
  auto& t = m.subMeshes[0];
  for (int s = 0; s < segments; ++s)
    for (std::uint32_t r = 0; r + 1 < rows; ++r) {
      // i0 and i1 are the same row in neighbouring columns. With 17 rows, s = 1 and r = 0 give 17
      // and 34, so the triangles are 17 18 34 and 34 18 35.
      std::uint32_t i0 = base + static_cast<std::uint32_t>(s) * rows + r, i1 = i0 + rows;
      t.insert(t.end(), {i0, i0 + 1, i1, i1, i0 + 1, i1 + 1});
    }
}

}  // namespace

std::shared_ptr<Mesh> Primitives::Cube() {
  auto m = NewMesh("Cube");
  const float h = 0.5f;
  AddQuad(*m, {-h, -h, -h}, {h, -h, -h}, {h, h, -h}, {-h, h, -h}, {0, 0, -1});  // front (toward the camera)
  AddQuad(*m, {h, -h, h}, {-h, -h, h}, {-h, h, h}, {h, h, h}, {0, 0, 1});       // back
  AddQuad(*m, {-h, -h, h}, {-h, -h, -h}, {-h, h, -h}, {-h, h, h}, {-1, 0, 0});  // left
  AddQuad(*m, {h, -h, -h}, {h, -h, h}, {h, h, h}, {h, h, -h}, {1, 0, 0});       // right
  AddQuad(*m, {-h, h, -h}, {h, h, -h}, {h, h, h}, {-h, h, h}, {0, 1, 0});       // top
  AddQuad(*m, {-h, -h, h}, {h, -h, h}, {h, -h, -h}, {-h, -h, -h}, {0, -1, 0});  // bottom
  return m;
}

std::shared_ptr<Mesh> Primitives::Sphere(int segments, int rings) {
  auto m = NewMesh("Sphere");
  std::vector<Vector2> p, n;
  for (int r = 0; r <= rings; ++r) {
    // The angle climbs from -90 to 90 degrees: with 16 rings, r = 8 gives 0, the equator at radius
    // 0.5.
    float a = -Math::kPi / 2 + Math::kPi * static_cast<float>(r) / static_cast<float>(rings);
    p.emplace_back(0.5f * std::cos(a), 0.5f * std::sin(a));
    n.emplace_back(std::cos(a), std::sin(a));
  }
  Revolve(*m, p, n, segments);
  return m;
}

std::shared_ptr<Mesh> Primitives::Capsule(int segments, int rings) {
  auto m = NewMesh("Capsule");
  std::vector<Vector2> p, n;
  for (int r = 0; r <= rings; ++r) {  // lower half sphere
    float a = -Math::kPi / 2 + Math::kPi / 2 * static_cast<float>(r) / static_cast<float>(rings);
    p.emplace_back(0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a));
    n.emplace_back(std::cos(a), std::sin(a));
  }
  // Row 0 repeats the equator one unit higher, at y = 0.5 instead of -0.5, and the strip between
  // the two equators becomes the straight wall.
  for (int r = 0; r <= rings; ++r) {  // upper half sphere
    float a = Math::kPi / 2 * static_cast<float>(r) / static_cast<float>(rings);
    p.emplace_back(0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a));
    n.emplace_back(std::cos(a), std::sin(a));
  }
  Revolve(*m, p, n, segments);
  return m;
}

std::shared_ptr<Mesh> Primitives::Cylinder(int segments) {
  auto m = NewMesh("Cylinder");
  // Each rim point appears twice, once with the cap's normal and once with the wall's, which keeps
  // the edge sharp; the strip between the twins has no area.
  Revolve(*m, {{0, -1}, {0.5f, -1}, {0.5f, -1}, {0.5f, 1}, {0.5f, 1}, {0, 1}},
          {{0, -1}, {0, -1}, {1, 0}, {1, 0}, {0, 1}, {0, 1}}, segments);
  return m;
}

std::shared_ptr<Mesh> Primitives::Plane() {
  auto m = NewMesh("Plane");
  AddQuad(*m, {-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}, {0, 1, 0});
  return m;
}

std::shared_ptr<Mesh> Primitives::Quad() {
  auto m = NewMesh("Quad");
  AddQuad(*m, {-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}, {0, 0, -1});
  return m;
}

std::shared_ptr<Mesh> Primitives::Named(const std::string& name) {
  static std::map<std::string, std::shared_ptr<Mesh>> made;
  if (auto it = made.find(name); it != made.end()) return it->second;
  std::shared_ptr<Mesh> m;
  if (name == "Cube")
    m = Cube();
  else if (name == "Sphere")
    m = Sphere();
  else if (name == "Capsule")
    m = Capsule();
  else if (name == "Cylinder")
    m = Cylinder();
  else if (name == "Plane")
    m = Plane();
  else if (name == "Quad")
    m = Quad();
  // Unknown names are not stored, so asking for them does not grow the map.
  if (m) made[name] = m;
  return m;
}
