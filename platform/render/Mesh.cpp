/*
 * Supplies the mesh operations that need a walk over the data: joining sub-meshes, computing
 * normals and bounds, and checking consistency. Normals are summed per vertex across all
 * sub-meshes, so shared vertices come out smooth.
 */
#include "platform/render/Mesh.h"

#include <algorithm>
#include <atomic>

UniqueId::UniqueId() {
  // Counting starts at 1, so 0 is not handed out; the atomic keeps ids distinct across threads.
  static std::atomic<std::uint64_t> next{1};
  value_ = next++;
}

std::vector<std::uint32_t> Mesh::AllTriangles() const {
  std::vector<std::uint32_t> out;
  for (const auto& s : subMeshes) out.insert(out.end(), s.begin(), s.end());
  return out;
}

void Mesh::RecalculateNormals() {
  normals.assign(vertices.size(), Vector3(0));
  for (const auto& s : subMeshes)
    for (size_t i = 0; i + 2 < s.size(); i += 3) {
      std::uint32_t a = s[i], b = s[i + 1], c = s[i + 2];
      if (a >= vertices.size() || b >= vertices.size() || c >= vertices.size()) continue;
      // Left unnormalised on purpose: its length is twice the triangle's area, which gives larger
      // triangles more weight in the sum.
      Vector3 n = glm::cross(vertices[b] - vertices[a], vertices[c] - vertices[a]);
      normals[a] += n;
      normals[b] += n;
      normals[c] += n;
    }
  for (auto& n : normals) {
    float len = glm::length(n);
    // Vertices without a usable triangle have a sum near zero, and dividing by that length would
    // give NaN, so they point up.
    n = len > 1e-12f ? n / len : Vector3(0, 1, 0);
  }
  MarkChanged();
}

std::pair<Vector3, Vector3> Mesh::Bounds() const {
  if (vertices.empty()) return {Vector3(0), Vector3(0)};
  Vector3 lo = vertices.front(), hi = vertices.front();
  for (const auto& v : vertices) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  return {lo, hi};
}

// Empty attribute lists pass, since they mean the attribute is absent.
bool Mesh::IsValid(std::string* why) const {
  auto fail = [why](const char* m) {
    if (why) *why = m;
    return false;
  };
  for (const auto& s : subMeshes) {
    if (s.size() % 3 != 0) return fail("a sub-mesh holds a partial triangle");
    for (auto i : s)
      if (i >= vertices.size()) return fail("a triangle index is out of range");
  }
  if (!normals.empty() && normals.size() != vertices.size()) return fail("normals do not match the vertices");
  if (!colors.empty() && colors.size() != vertices.size()) return fail("colours do not match the vertices");
  if (!uv.empty() && uv.size() != vertices.size()) return fail("texture coordinates do not match the vertices");
  if (!boneWeights.empty() && boneWeights.size() != vertices.size())
    return fail("bone weights do not match the vertices");
  return true;
}
