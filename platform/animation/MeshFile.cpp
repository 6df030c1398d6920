/*
 * Turns mesh documents into meshes and back, and registers the loader that finds them by name.
 * Reading runs in a fixed order because later parts are checked against earlier ones: triangle
 * indices need the vertex count, and bone weights need the bind poses. Each Scope marks the key or
 * index being read, so a failure can name its entry. The finished mesh must pass its own validity
 * check before missing normals are computed.
 */
#include "platform/animation/MeshFile.h"

#include "platform/animation/AnimationFileReader.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFormat.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include <cmath>
#include <optional>

using nlohmann::json;
using Scope = AnimationFileReader::Scope;

namespace {

// An absent key gives an empty list, which is how the optional parts stay optional. The inner loop
// takes N numbers without checking, so it relies on Numbers being told the count.
template <typename V, size_t N>
std::vector<V> ReadVectors(const json& doc, const char* key, AnimationFileReader& r) {
  std::vector<V> out;
  if (!doc.contains(key)) return out;
  Scope s(r, key);
  const json& a = doc[key];
  r.Array(a);
  out.reserve(a.size());
  for (size_t i = 0; i < a.size(); ++i) {
    Scope e(r, i);
    std::vector<float> f = r.Numbers(a[i], N);
    V v;
    for (size_t k = 0; k < N; ++k) v[static_cast<int>(k)] = f[k];
    out.push_back(v);
  }
  return out;
}

// Sixteen numbers are the bind pose itself, stored column by column. An object gives the bone's
// rest placement instead, which is inverted: with only position [0, 2, 0] the result moves points
// by (0, -2, 0), so a vertex at the bone lands on the origin. Parts left out count as no move, no
// turn and scale 1.
Matrix4 ReadBindPose(const json& j, AnimationFileReader& r) {
  if (j.is_array()) {
    std::vector<float> f = r.Numbers(j, 16);
    return glm::make_mat4(f.data());
  }
  // The bone's rest placement in the mesh's space; the bind pose undoes it.
  r.Object(j, {"position", "rotation", "scale"});
  Vector3 p(0), s(1);
  Quaternion q = Math::Identity();
  if (j.contains("position")) {
    Scope k(r, "position");
    auto f = r.Numbers(j["position"], 3);
    p = {f[0], f[1], f[2]};
  }
  if (j.contains("rotation")) {
    Scope k(r, "rotation");
    auto f = r.Numbers(j["rotation"]);
    // The file writes w last while the Quaternion constructor takes it first, hence f[3] in front.
    // Any other length is normalised, so [0, 0, 0, 2] is the identity; four zeros describe no
    // rotation and fail.
    if (f.size() == 3)
      q = Math::Euler(f[0], f[1], f[2]);
    else if (f.size() == 4 && (f[0] != 0 || f[1] != 0 || f[2] != 0 || f[3] != 0))
      q = glm::normalize(Quaternion(f[3], f[0], f[1], f[2]));
    else
      r.Fail("a rotation is [x, y, z] (Euler degrees) or a quaternion [x, y, z, w]");
  }
  if (j.contains("scale")) {
    Scope k(r, "scale");
    auto f = r.Numbers(j["scale"], 3);
    s = {f[0], f[1], f[2]};
    // A zero on one axis would flatten the rest matrix, which then has no inverse.
    if (s.x == 0 || s.y == 0 || s.z == 0) r.Fail("a bone's scale cannot be 0");
  }
  // Read from the right: a point is scaled, then turned, then moved.
  Matrix4 rest = glm::translate(Matrix4(1.0f), p) * glm::mat4_cast(q) * glm::scale(Matrix4(1.0f), s);
  return glm::inverse(rest);
}

}  // namespace

std::shared_ptr<Mesh> MeshFile::FromJson(const json& doc, AnimationFileReader& r) {
  r.Object(doc, {"vertices", "normals", "uv", "colors", "subMeshes", "triangles", "boneWeights", "bindPoses"});
  auto mesh = std::make_shared<Mesh>();
  {
    // This scope closes before ReadVectors opens its own for the same key, so the key does not
    // appear twice in the path.
    Scope s(r, "vertices");
    r.Require(doc, "vertices");
  }
  mesh->vertices = ReadVectors<Vector3, 3>(doc, "vertices", r);
  mesh->normals = ReadVectors<Vector3, 3>(doc, "normals", r);
  mesh->uv = ReadVectors<Vector2, 2>(doc, "uv", r);
  if (doc.contains("colors")) {
    Scope s(r, "colors");
    const json& a = doc["colors"];
    r.Array(a);
    for (size_t i = 0; i < a.size(); ++i) {
      Scope e(r, i);
      if (!a[i].is_array() || (a[i].size() != 3 && a[i].size() != 4)) r.Fail("a colour is [r, g, b] or [r, g, b, a]");
      auto f = r.Numbers(a[i]);
      // A colour without alpha is opaque: [1, 0, 0] becomes (1, 0, 0, 1).
      mesh->colors.emplace_back(f[0], f[1], f[2], f.size() == 4 ? f[3] : 1.0f);
    }
  }
  if (doc.contains("subMeshes") && doc.contains("triangles"))
    r.Fail("a mesh has either \"subMeshes\" or \"triangles\"");
  // "triangles" is the one sub-mesh of a mesh written without sub-meshes.
  const bool single = doc.contains("triangles");
  if (doc.contains("subMeshes") || single) {
    const char* key = single ? "triangles" : "subMeshes";
    Scope s(r, key);
    // Wrapping the single list in an array lets one loop serve both forms. The wrapper must
    // outlive `subs`, which only refers to it.
    const json one = single ? json::array({doc["triangles"]}) : json();
    const json& subs = single ? one : doc["subMeshes"];
    r.Array(subs);
    for (size_t i = 0; i < subs.size(); ++i) {
      std::optional<Scope> e;
      // A "triangles" list has no sub-mesh level in the document, so no index is added to the path
      // for it.
      if (!single) e.emplace(r, i);
      r.Array(subs[i]);
      std::vector<std::uint32_t> tris;
      for (size_t k = 0; k < subs[i].size(); ++k) {
        Scope ke(r, k);
        const json& v = subs[i][k];
        // The range is checked on the wide signed value before the cast, since -1 cast to 32 bits
        // would become a huge index. With 4 vertices, 0 to 3 pass.
        if (!v.is_number_integer() || v.get<long long>() < 0 ||
            v.get<long long>() >= static_cast<long long>(mesh->vertices.size()))
          r.Fail("a triangle index is a vertex number from 0 to " + std::to_string(mesh->vertices.size()) + " - 1");
        tris.push_back(static_cast<std::uint32_t>(v.get<long long>()));
      }
      if (tris.size() % 3 != 0) r.Fail("a sub-mesh lists whole triangles (three indices each)");
      mesh->subMeshes.push_back(std::move(tris));
    }
  }
  if (doc.contains("bindPoses")) {
    Scope s(r, "bindPoses");
    const json& a = doc["bindPoses"];
    r.Array(a);
    for (size_t i = 0; i < a.size(); ++i) {
      Scope e(r, i);
      mesh->bindPoses.push_back(ReadBindPose(a[i], r));
    }
  }
  if (doc.contains("boneWeights")) {
    Scope s(r, "boneWeights");
    const json& a = doc["boneWeights"];
    r.Array(a);
    for (size_t i = 0; i < a.size(); ++i) {
      Scope e(r, i);
      // Bones and weights alternate: [0, 3, 2, 1] gives bone 0 weight 3 and bone 2 weight 1, which
      // the division by their sum 4 turns into 0.75 and 0.25.
      auto f = r.Numbers(a[i]);
      if (f.empty() || f.size() % 2 != 0 || f.size() > 8)
        r.Fail("a vertex's bone weights are 1 to 4 pairs [bone, weight, ...]");
      BoneWeight bw;
      float sum = 0;
      for (size_t k = 0; k < f.size() / 2; ++k) {
        const float bone = f[2 * k], weight = f[2 * k + 1];
        // Bone numbers arrive as floats like the weights, so 1.5 has to be refused before the cast
        // would cut it to 1.
        if (bone < 0 || bone != std::floor(bone)) r.Fail("a bone is a number from 0");
        if (static_cast<size_t>(bone) >= mesh->bindPoses.size())
          r.Fail("bone " + std::to_string(static_cast<int>(bone)) + " has no bind pose (there are " +
                 std::to_string(mesh->bindPoses.size()) + ")");
        if (weight < 0) r.Fail("a bone weight cannot be negative");
        bw.bone[k] = static_cast<int>(bone);
        bw.weight[k] = weight;
        sum += weight;
      }
      // Weights that are all 0 stay 0 instead of being divided by 0; skinning then lets the vertex
      // follow the object.
      if (sum > 0)
        for (float& w : bw.weight) w /= sum;
      mesh->boneWeights.push_back(bw);
    }
  }
  std::string why;
  if (!mesh->IsValid(&why)) r.Fail(why);
  // Without triangles there is nothing to compute normals from, so the list stays empty.
  if (mesh->normals.empty() && !mesh->subMeshes.empty()) mesh->RecalculateNormals();
  return mesh;
}

// Empty optional lists are left out, matching how FromJson treats absent keys. Triangles go out as
// "subMeshes" even when there is just one.
json MeshFile::ToJson(const Mesh& m) {
  auto vecs = [](const auto& list, int n) {
    json a = json::array();
    for (const auto& v : list) {
      json e = json::array();
      for (int i = 0; i < n; ++i) e.push_back(v[i]);
      a.push_back(std::move(e));
    }
    return a;
  };
  json doc;
  doc["vertices"] = vecs(m.vertices, 3);
  if (!m.normals.empty()) doc["normals"] = vecs(m.normals, 3);
  if (!m.uv.empty()) doc["uv"] = vecs(m.uv, 2);
  if (!m.colors.empty()) {
    json a = json::array();
    for (const Color& c : m.colors) a.push_back({c.r, c.g, c.b, c.a});
    doc["colors"] = std::move(a);
  }
  if (!m.subMeshes.empty()) doc["subMeshes"] = m.subMeshes;
  if (!m.bindPoses.empty()) {
    json a = json::array();
    for (const Matrix4& b : m.bindPoses) {
      json e = json::array();
      // The numbers go out in glm's memory order, the same order in which ReadBindPose takes them.
      const float* f = glm::value_ptr(b);
      for (int i = 0; i < 16; ++i) e.push_back(f[i]);
      a.push_back(std::move(e));
    }
    doc["bindPoses"] = std::move(a);
  }
  if (!m.boneWeights.empty()) {
    json a = json::array();
    for (const BoneWeight& bw : m.boneWeights) {
      json e = json::array();
      // The first pair is written even at weight 0, because FromJson refuses a vertex without
      // pairs. Later slots appear only when they carry weight.
      for (int k = 0; k < 4; ++k)
        if (k == 0 || bw.weight[static_cast<size_t>(k)] > 0) {
          e.push_back(bw.bone[static_cast<size_t>(k)]);
          e.push_back(bw.weight[static_cast<size_t>(k)]);
        }
      a.push_back(std::move(e));
    }
    doc["boneWeights"] = std::move(a);
  }
  return doc;
}

// Runs during static initialisation. The error string stays unused because a bad document is
// reported by an exception from the reader.
[[maybe_unused]] static const int kMeshLoader = RegisterAssetLoader(
    typeid(Mesh),
    JsonAssetLoader("meshes",
                    [](const nlohmann::json& doc, const std::string& file, std::string&) -> std::shared_ptr<Asset> {
                      AnimationFileReader r(file);
                      return MeshFile::FromJson(doc, r);
                    }));
