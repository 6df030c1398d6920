#include "platform/ui/UISystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

#include <algorithm>

namespace {
UISystem* gUi = nullptr;
[[maybe_unused]] const int kUiSystem = RegisterEngineSystem("ui", 800, [](Engine& e) { return std::make_unique<UISystem>(e); });
}  // namespace

UISystem::UISystem(Engine& engine) : engine_(engine) { gUi = this; }

UISystem::~UISystem() {
  // Systems are being torn down: reach the render system through its own pointer, which it
  // clears when it goes.
  if (RenderSystem* r = RenderSystem::Get()) r->RemoveOverlaySource(this);
  if (gUi == this) gUi = nullptr;
}

UISystem* UISystem::Get() { return gUi; }

void UISystem::CollectRoots() {
  roots_.clear();
  for (Canvas* c : Canvas::All())
    if (c->enabled() && c->widget()->activeInHierarchy() && c->isRootCanvas()) roots_.push_back(c);
  std::stable_sort(roots_.begin(), roots_.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
}

void UISystem::Walk(Canvas* root, bool layout) {
  // Depth first in sibling order; a nested canvas that sorts on its own is drawn as a root.
  std::vector<Widget*> stack{root->widget()};
  while (!stack.empty()) {
    Widget* w = stack.back();
    stack.pop_back();
    if (!w->activeInHierarchy()) continue;
    if (w != root->widget())
      if (Canvas* c = w->GetComponent<Canvas>(); c && c->enabled() && c->overrideSorting) continue;
    if (layout)
      if (RectTransform* rt = w->GetComponent<RectTransform>(); rt && rt->Apply())
        for (const auto& comp : w->components())
          if (auto* ub = dynamic_cast<UIBehaviour*>(comp.get()); ub && ub->isActiveAndEnabled()) ub->OnRectTransformDimensionsChange();
    for (const auto& comp : w->components())
      if (auto* g = dynamic_cast<Graphic*>(comp.get()); g && g->isActiveAndEnabled()) graphics_.push_back(g);
    const auto& kids = w->transform().children();
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->widget());
  }
}

void UISystem::UpdateLayout() {
  CollectRoots();
  graphics_.clear();
  for (Canvas* c : roots_) {
    if (CanvasScaler* s = c->GetComponent<CanvasScaler>(); s && s->enabled()) s->Handle();
    c->FitToScreen();
    Walk(c, true);
  }
}

void UISystem::Layout() {
  // The render system is made after this one: join it on the first frame.
  if (RenderSystem* r = RenderSystem::Get()) r->AddOverlaySource(this);
  UpdateLayout();
  const float dt = static_cast<float>(engine_.clock().deltaTime), udt = static_cast<float>(engine_.clock().unscaledDeltaTime);
  for (Graphic* g : graphics_) g->UpdateTint(dt, udt);
  for (Selectable* s : Selectable::allSelectables()) s->UpdateState();
  if (EventSystem* es = EventSystem::current()) es->Process();
}

void UISystem::Raycast(const Vector2& p, std::vector<RaycastResult>& out) {
  for (auto it = graphics_.rbegin(); it != graphics_.rend(); ++it) {
    Graphic* g = *it;
    if (!g->raycastTarget || !g->isActiveAndEnabled() || g->IsDestroyed()) continue;
    if (!CanvasGroup::AllowsRaycasts(g->widget())) continue;
    if (!g->Raycast(p)) continue;
    out.push_back({g->widget(), g, p});
  }
}

void UISystem::AppendOverlay(std::vector<const OverlayBatch*>& out) {
  // Events may have switched things on or off: collect again, without placing.
  CollectRoots();
  graphics_.clear();
  for (Canvas* c : roots_) Walk(c, false);
  batchCount_ = 0;
  triangles_ = 0;
  OverlayBatch* cur = nullptr;
  for (Graphic* g : graphics_) {
    const float alpha = CanvasGroup::EffectiveAlpha(g->widget());
    if (alpha <= 0) continue;
    const VertexHelper& vh = g->Mesh();
    if (vh.indices().empty()) continue;
    const Texture* tex = g->mainTexture();
    if (!cur || cur->texture != tex) {
      if (batchCount_ == batches_.size()) batches_.emplace_back();
      cur = &batches_[batchCount_++];
      cur->texture = tex;
      cur->vertices.clear();
      cur->indices.clear();
      cur->clip = false;
    }
    const Matrix4& m = g->transform()->localToWorldMatrix();
    Color tint = g->tint();
    tint.a *= alpha;
    const auto base = static_cast<std::uint32_t>(cur->vertices.size());
    for (const UIVertex& v : vh.vertices()) {
      UIVertex o = v;
      o.position = Vector3(m * Vector4(v.position, 1));
      o.color = v.color * tint;
      cur->vertices.push_back(o);
    }
    for (std::uint32_t i : vh.indices()) cur->indices.push_back(base + i);
    triangles_ += vh.indices().size() / 3;
  }
  for (size_t i = 0; i < batchCount_; ++i) out.push_back(&batches_[i]);
}
