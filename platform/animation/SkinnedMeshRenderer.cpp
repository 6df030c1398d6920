/*
 * Deforms a mesh by its bones along two separate paths. Code that needs the shape asks for skinned
 * vertices, normals or a baked mesh, which are computed here and kept until a version number or
 * pointer shows that something changed. Drawing uses matrices instead: WillRender picks a level of
 * detail for one camera, and GetGeometry then hands out that mesh with the bone matrices, so the
 * two must run in that order for each camera. The size that WillRender measures comes from
 * bounds(), which estimates from bone positions without skinning.
 */
#include "platform/animation/SkinnedMeshRenderer.h"

#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Screen.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

REGISTER_COMPONENT(SkinnedMeshRenderer) {
  t.Base<Renderer>();
  t.Field("sharedMesh", &SkinnedMeshRenderer::sharedMesh);
  t.Field("bones", &SkinnedMeshRenderer::bones);
  t.Field("rootBone", &SkinnedMeshRenderer::rootBone);
  t.Field("lowDetailMesh", &SkinnedMeshRenderer::lowDetailMesh);
  t.Field("lowDetailBelowPixels", &SkinnedMeshRenderer::lowDetailBelowPixels);
  t.Field("mediumDetailMesh", &SkinnedMeshRenderer::mediumDetailMesh);
  t.Field("mediumDetailBelowPixels", &SkinnedMeshRenderer::mediumDetailBelowPixels);
}

// Compares the present state with the snapshot Skin took; skinVersion_ 0 means it never ran. A
// change to the mesh's contents is noticed only through its version.
bool SkinnedMeshRenderer::Stale() const {
  if (skinVersion_ == 0) return true;
  if (sharedMesh.get() != skinnedMesh_ || (sharedMesh && sharedMesh->version != meshVersion_)) return true;
  if (transform()->version() != selfVersion_) return true;
  if (bones.size() != boneIds_.size()) return true;
  for (size_t i = 0; i < bones.size(); ++i) {
    const Widget* b = bones[i].Get();
    // Comparing the pointers also catches a bone that has gone or been replaced. A bone missing
    // both times has no version to compare.
    if (b != boneIds_[i]) return true;
    if (b && b->transform().version() != boneVersions_[i]) return true;
  }
  return false;
}

// The snapshot is taken before the early return, so a renderer without a mesh also counts as up to
// date and is not skinned again on each call.
void SkinnedMeshRenderer::Skin() {
  ++skinVersion_;
  skinnedMesh_ = sharedMesh.get();
  meshVersion_ = sharedMesh ? sharedMesh->version : 0;
  selfVersion_ = transform()->version();
  boneIds_.resize(bones.size());
  boneVersions_.resize(bones.size());
  for (size_t i = 0; i < bones.size(); ++i) {
    const Widget* b = bones[i].Get();
    boneIds_[i] = b;
    boneVersions_[i] = b ? b->transform().version() : 0;
  }
  vertices_.clear();
  normals_.clear();
  if (!sharedMesh) return;
  const Mesh& m = *sharedMesh;
  const Matrix4& self = transform()->localToWorldMatrix();

  // One skinning matrix per bone, and its normal matrix.
  const size_t boneCount = std::max(bones.size(), m.bindPoses.size());
  // Reported once per renderer, since skinning can run every frame. A mesh without weights does
  // not use the bones, so a mismatch there is not mentioned.
  if (bones.size() != m.bindPoses.size() && !m.boneWeights.empty() && !warnedBindPoses_) {
    warnedBindPoses_ = true;
    Log::Warning("SkinnedMeshRenderer: \"{}\": mesh \"{}\" has {} bind poses for {} bones", widget()->name, m.name,
                 m.bindPoses.size(), bones.size());
  }
  // Every slot starts as this object's own matrix and keeps it when the bone or its bind pose is
  // missing. With 3 bones and 2 bind poses there are 3 matrices, and the third is `self`.
  std::vector<Matrix4> skin(boneCount, self);
  for (size_t i = 0; i < boneCount; ++i)
    if (i < bones.size() && i < m.bindPoses.size())
      if (const Widget* b = bones[i].Get()) skin[i] = b->transform().localToWorldMatrix() * m.bindPoses[i];
  std::vector<glm::mat3> normalSkin(boneCount);
  // Normals need the inverse transpose to stay perpendicular under uneven scale: stretching x by 2
  // halves the normal's x.
  for (size_t i = 0; i < boneCount; ++i) normalSkin[i] = glm::inverseTranspose(glm::mat3(skin[i]));
  const glm::mat3 selfNormal = glm::inverseTranspose(glm::mat3(self));

  // A weight or normal list of another length than the vertices is treated as absent as a whole.
  const bool weighted = m.boneWeights.size() == m.vertices.size();
  const bool hasNormals = m.normals.size() == m.vertices.size();
  vertices_.resize(m.vertices.size());
  if (hasNormals) normals_.resize(m.vertices.size());
  for (size_t v = 0; v < m.vertices.size(); ++v) {
    const Vector4 p(m.vertices[v], 1.0f);
    Vector3 pos(0), nrm(0);
    float total = 0;
    if (weighted) {
      const BoneWeight& bw = m.boneWeights[v];
      for (size_t k = 0; k < 4; ++k) {
        const float w = bw.weight[k];
        const int b = bw.bone[k];
        // Skipped slots add nothing to `total`, so it holds only the weight that was really
        // applied.
        if (w <= 0 || b < 0 || static_cast<size_t>(b) >= boneCount) continue;
        pos += w * Vector3(skin[static_cast<size_t>(b)] * p);
        if (hasNormals) nrm += w * (normalSkin[static_cast<size_t>(b)] * m.normals[v]);
        total += w;
      }
    }
    if (total <= 0) {
      // No usable weight: the vertex stays with this object.
      pos = Vector3(self * p);
      if (hasNormals) nrm = selfNormal * m.normals[v];
    } else if (total < 0.999f || total > 1.001f) {
      // Makes up for skipped or unscaled weights: if 0.5 and 0.3 were applied, the sum is divided
      // by 0.8, or the vertex would be pulled towards the world origin. The normal needs no such
      // step because it is scaled to length 1 below.
      pos /= total;
    }
    vertices_[v] = pos;
    if (hasNormals) {
      const float len = glm::length(nrm);
      // Normals from opposed bones can cancel out; straight up then replaces a division by almost
      // 0.
      normals_[v] = len > 1e-12f ? nrm / len : Vector3(0, 1, 0);
    }
  }
}

// The reference is to the kept list, whose contents change when a later call has to skin again.
const std::vector<Vector3>& SkinnedMeshRenderer::SkinnedVertices() {
  if (Stale()) Skin();
  return vertices_;
}

const std::vector<Vector3>& SkinnedMeshRenderer::SkinnedNormals() {
  if (Stale()) Skin();
  return normals_;
}

// Exact, at the price of skinning, where bounds() only estimates. With no vertices both corners
// are the object's position.
std::pair<Vector3, Vector3> SkinnedMeshRenderer::SkinnedBounds() {
  const auto& v = SkinnedVertices();
  if (v.empty()) return {transform()->position(), transform()->position()};
  Vector3 lo = v.front(), hi = v.front();
  for (const Vector3& p : v) {
    lo = glm::min(lo, p);
    hi = glm::max(hi, p);
  }
  return {lo, hi};
}

void SkinnedMeshRenderer::BakeMesh(Mesh& out) {
  const auto& v = SkinnedVertices();
  const auto& n = SkinnedNormals();
  if (sharedMesh) {
    out.colors = sharedMesh->colors;
    out.uv = sharedMesh->uv;
    out.subMeshes = sharedMesh->subMeshes;
  }
  // The vertices already hold the deformed pose, so keeping weights and bind poses would let it be
  // applied a second time.
  out.boneWeights.clear();
  out.bindPoses.clear();
  const Matrix4 toLocal = transform()->worldToLocalMatrix();
  const glm::mat3 toLocalNormal = glm::inverseTranspose(glm::mat3(toLocal));
  out.vertices.resize(v.size());
  for (size_t i = 0; i < v.size(); ++i) out.vertices[i] = Vector3(toLocal * Vector4(v[i], 1.0f));
  out.normals.resize(n.size());
  for (size_t i = 0; i < n.size(); ++i) out.normals[i] = glm::normalize(toLocalNormal * n[i]);
  out.MarkChanged();
}

// Rebuilt on each call into one reused list, so an earlier reference sees the new values. The rule
// for missing bones matches the one in Skin and must stay so, or the drawn figure and the CPU's
// would differ.
const std::vector<Matrix4>& SkinnedMeshRenderer::SkinMatrices() {
  skinMatrices_.clear();
  if (!sharedMesh) return skinMatrices_;
  const Mesh& m = *sharedMesh;
  const Matrix4& self = transform()->localToWorldMatrix();
  const size_t count = std::max(bones.size(), m.bindPoses.size());
  skinMatrices_.assign(count, self);
  for (size_t i = 0; i < count; ++i)
    if (i < bones.size() && i < m.bindPoses.size())
      if (const Widget* b = bones[i].Get()) skinMatrices_[i] = b->transform().localToWorldMatrix() * m.bindPoses[i];
  return skinMatrices_;
}

// The negated comparison turns away a threshold of 0, a negative one and NaN alike.
bool SkinnedMeshRenderer::CanStandIn(const std::shared_ptr<Mesh>& coarse, float belowPixels) const {
  // A coarser mesh must be skinned by the same matrices: same bind poses, every vertex weighted.
  if (!(belowPixels > 0) || !coarse || !sharedMesh) return false;
  const Mesh& c = *coarse;
  return !c.vertices.empty() && c.boneWeights.size() == c.vertices.size() &&
         c.bindPoses.size() == sharedMesh->bindPoses.size() &&
         sharedMesh->boneWeights.size() == sharedMesh->vertices.size();
}

void SkinnedMeshRenderer::WillRender(const Camera& camera) {
  // Reset first, so that each early return below leaves the full mesh and a size of 0.
  detail_ = Detail::Full;
  pixelsTall_ = 0;
  const bool low = CanStandIn(lowDetailMesh, lowDetailBelowPixels);
  const bool medium = CanStandIn(mediumDetailMesh, mediumDetailBelowPixels);
  if (!low && !medium) return;
  // 1. The figure's size: the largest side of its bounds.
  const ::Bounds b = bounds();
  // Extents are half sizes, hence the factor 2.
  const float size = 2 * std::max({b.extents.x, b.extents.y, b.extents.z});
  // 2. The picture's height in world units at the figure's depth, and in pixels (the scene
  //    may be drawn at a fraction of the screen's size).
  float viewHeight = 2 * camera.orthographicSize;
  // An orthographic size of 5 shows 10 units at any depth. In perspective the visible height grows
  // with depth: at depth 10 and a 60 degree field of view it is 2 * 10 * tan(30°), about 11.5
  // units.
  if (!camera.orthographic) {
    const Transform& eye = *camera.transform();
    const float depth = glm::dot(b.center - eye.position(), eye.forward());
    // At or before the near plane the projected size means nothing, so the full mesh stays.
    if (depth <= camera.nearClipPlane) return;
    viewHeight = 2 * depth * std::tan(glm::radians(camera.fieldOfView) * 0.5f);
  }
  if (!(viewHeight > 0)) return;
  // A screen 1080 high at render scale 0.5 gives 540 pixels; a figure of 2 units in a view of 10
  // is then 108 pixels tall.
  const float pixels =
      static_cast<float>(Screen::height()) * std::clamp(QualitySettings::Current().renderScale, 0.25f, 1.0f);
  // 3. The coarsest mesh whose threshold the figure stays under.
  pixelsTall_ = size / viewHeight * pixels;
  // Low is tested first so that it wins when both thresholds apply. With thresholds 50 and 150,
  // 108 pixels picks medium and 40 picks low.
  if (low && pixelsTall_ < lowDetailBelowPixels)
    detail_ = Detail::Low;
  else if (medium && pixelsTall_ < mediumDetailBelowPixels)
    detail_ = Detail::Medium;
}

bool SkinnedMeshRenderer::GetGeometry(RenderGeometry& out) {
  if (!sharedMesh || sharedMesh->vertices.empty()) return false;
  // The pointers are tested again because a coarse mesh may have been cleared since the choice was
  // made.
  out.mesh = detail_ == Detail::Low && lowDetailMesh         ? lowDetailMesh.get()
             : detail_ == Detail::Medium && mediumDetailMesh ? mediumDetailMesh.get()
                                                             : sharedMesh.get();
  out.worldSpace = true;
  if (sharedMesh->boneWeights.size() == sharedMesh->vertices.size()) {
    // The matrices are built from sharedMesh's bind poses and also serve the coarse meshes. The
    // pointer leads to the member list, which the next SkinMatrices call rewrites.
    out.skin = &SkinMatrices();
    // The shadow is cast by the next coarser mesh there is.
    const bool low = CanStandIn(lowDetailMesh, lowDetailBelowPixels);
    const bool medium = CanStandIn(mediumDetailMesh, mediumDetailBelowPixels);
    // A full figure casts the medium mesh's shadow, or the low one's if medium cannot stand in; a
    // medium figure casts the low one's. For a low figure shadowMesh is left as it came.
    if (detail_ == Detail::Full && medium)
      out.shadowMesh = mediumDetailMesh.get();
    else if (detail_ != Detail::Low && low)
      out.shadowMesh = lowDetailMesh.get();
    return true;
  }
  // Without weights the mesh follows this object rigidly.
  out.worldSpace = false;
  return true;
}

::Bounds SkinnedMeshRenderer::bounds() {
  if (!sharedMesh || sharedMesh->vertices.empty()) return ::Bounds(transform()->position(), Vector3(0));
  const Mesh& m = *sharedMesh;
  // Without weights or bones the figure is rigid, and the base class's bounds apply.
  if (m.boneWeights.size() != m.vertices.size() || bones.empty()) return Renderer::bounds();
  // At rest, every vertex lies within `reach_` of its main bone; the bones' placement now,
  // grown by that, holds the figure (the renderer's culling needs no exact box).
  if (reachMesh_ != &m || reachVersion_ != m.version) {
    // The reach depends only on the mesh at rest, so it is computed once per mesh and version
    // instead of at every call.
    reachMesh_ = &m;
    reachVersion_ = m.version;
    reach_ = 0;
    for (size_t v = 0; v < m.vertices.size(); ++v) {
      const BoneWeight& w = m.boneWeights[v];
      size_t best = 0;
      for (size_t k = 1; k < 4; ++k)
        if (w.weight[k] > w.weight[best]) best = k;
      const int b = w.bone[best];
      if (b < 0 || static_cast<size_t>(b) >= m.bindPoses.size()) continue;
      // Inverting the bind pose gives the bone's rest placement, whose fourth column is its
      // position. A bind pose moving by (0, -2, 0) puts the bone at (0, 2, 0), and a vertex at (0,
      // 2.5, 0) has a reach of 0.5.
      const Vector3 bonePos(glm::inverse(m.bindPoses[static_cast<size_t>(b)])[3]);
      reach_ = std::max(reach_, glm::length(m.vertices[v] - bonePos));
    }
  }
  // The box starts inside out, so the first bone sets both corners; if no bone exists it stays
  // that way, which the test after the loop detects.
  Vector3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
  for (const auto& r : bones)
    if (const Widget* b = r.Get()) {
      const Vector3 p = b->transform().position();
      lo = glm::min(lo, p);
      hi = glm::max(hi, p);
    }
  if (lo.x > hi.x) return ::Bounds(transform()->position(), Vector3(0));
  const Vector3 s = transform()->lossyScale();
  // The reach is in mesh units and has to follow the object's scale. The largest axis is used
  // without its sign, since mirroring makes a scale negative: reach 0.5 at scale (1, -3, 2) grows
  // the box by 1.5.
  const float grow = reach_ * std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)});
  return ::Bounds::FromMinMax(lo - Vector3(grow), hi + Vector3(grow));
}
