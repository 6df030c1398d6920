#include "platform/render/Renderer.h"

#include "platform/core/Widget.h"
#include "platform/render/RenderSystem.h"

#include <algorithm>

namespace {
std::vector<Renderer*>& List() {
  static std::vector<Renderer*> list;
  return list;
}
/// Places of disabled renderers in the list, closed up when the list is next read.
size_t& Holes() {
  static size_t holes = 0;
  return holes;
}
}  // namespace

bool Renderer::isVisible() const {
  // A headless run builds its frame only when asked: ask, so the answer is this frame's.
  if (RenderSystem* r = RenderSystem::Get()) r->frame();
  return visible_;
}

REGISTER_COMPONENT(Renderer) {
  t.Field("materials", &Renderer::sharedMaterials);
  t.Field("castShadows", &Renderer::castShadows);
  t.Field("receiveShadows", &Renderer::receiveShadows);
  t.Field("sortingOrder", &Renderer::sortingOrder);
}

Renderer::~Renderer() {
  if (slot_ != SIZE_MAX) OnDisable();
}

const std::vector<Renderer*>& Renderer::All() {
  auto& l = List();
  if (Holes() > 0) {
    // Closing up keeps the enable order; one pass for all the renderers disabled since the
    // last read (a scene's unload disables thousands).
    std::erase(l, nullptr);
    for (size_t i = 0; i < l.size(); ++i) l[i]->slot_ = i;
    Holes() = 0;
  }
  return l;
}

void Renderer::OnEnable() {
  if (slot_ != SIZE_MAX) return;
  slot_ = List().size();
  List().push_back(this);
}

void Renderer::OnDisable() {
  if (slot_ == SIZE_MAX) return;
  List()[slot_] = nullptr;
  ++Holes();
  slot_ = SIZE_MAX;
  visible_ = false;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> m) {
  if (sharedMaterials.empty())
    sharedMaterials.push_back(std::move(m));
  else
    sharedMaterials[0] = std::move(m);
  ownsMaterial_ = false;
}

Material* Renderer::material() {
  if (!ownsMaterial_) {
    auto src = sharedMaterial() ? sharedMaterial() : Material::Default();
    auto copy = std::make_shared<Material>(*src);
    copy->name = src->name + " (Instance)";
    if (sharedMaterials.empty())
      sharedMaterials.push_back(copy);
    else
      sharedMaterials[0] = copy;
    ownsMaterial_ = true;
  }
  return sharedMaterials[0].get();
}

Bounds Renderer::LocalBounds(const Mesh& m) {
  if (m.uid() != boundsUid_ || m.version != boundsVersion_) {
    auto [lo, hi] = m.Bounds();
    localBounds_ = Bounds::FromMinMax(lo, hi);
    boundsUid_ = m.uid();
    boundsVersion_ = m.version;
  }
  return localBounds_;
}

Bounds Renderer::bounds() {
  RenderGeometry g;
  if (!GetGeometry(g) || !g.mesh) return {transform()->position(), Vector3(0)};
  Bounds local;
  if (g.vertices) {
    if (g.vertices->empty()) return {transform()->position(), Vector3(0)};
    Vector3 lo = g.vertices->front(), hi = lo;
    for (const auto& v : *g.vertices) {
      lo = glm::min(lo, v);
      hi = glm::max(hi, v);
    }
    local = Bounds::FromMinMax(lo, hi);
  } else {
    local = LocalBounds(*g.mesh);
  }
  if (g.worldSpace) return local;
  // Transform the box: centre moves, extents take the absolute rotated axes.
  const Matrix4& m = transform()->localToWorldMatrix();
  Vector3 c = Vector3(m * Vector4(local.center, 1));
  Vector3 e(0);
  for (int i = 0; i < 3; ++i) e += glm::abs(Vector3(m[i])) * local.extents[i];
  return Bounds::FromCenterExtents(c, e);
}
