#include "platform/ui/UISystem.h"

#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/render/RenderSystem.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/ExecuteEvents.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/Mask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

#include <algorithm>
#include <unordered_map>

namespace {
UISystem* gUi = nullptr;
[[maybe_unused]] const int kUiSystem =
    RegisterEngineSystem("ui", 800, [](Engine& e) { return std::make_unique<UISystem>(e); });

std::uint64_t Mix(std::uint64_t h, std::uint64_t v) { return h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2)); }

/// What the tree walk depends on in one object: its components and what is switched on.
std::uint64_t ComponentSignature(const Widget* w) {
  std::uint64_t h = w->activeInHierarchy() ? 1 : 2;
  // Destroyed components leave the list, which changes the pointers mixed in.
  for (const auto& c : w->components()) h = Mix(h, reinterpret_cast<std::uintptr_t>(c.get()) + (c->enabled() ? 1 : 0));
  return h;
}

/// Its children, in order, and whether each is switched on.
std::uint64_t ChildSignature(const Widget* w) {
  std::uint64_t h = 3;
  for (const Transform* t : w->transform().children()) {
    h = Mix(h, reinterpret_cast<std::uintptr_t>(t));
    h = Mix(h, t->widget()->activeSelf() ? 5 : 7);
  }
  return h;
}

Rect Intersect(const Rect& a, const Rect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.xMax(), b.xMax()), y1 = std::min(a.yMax(), b.yMax());
  return Rect{x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(const Rect& r, const Vector2& p) { return p.x >= r.x && p.y >= r.y && p.x <= r.xMax() && p.y <= r.yMax(); }

/// The screen box around a rect transform as it was last placed, a pixel larger all round.
Rect ScreenBox(const RectTransform& rt) {
  const Rect r = rt.placedRect();
  const Matrix4& m = rt.transform()->localToWorldMatrix();
  Vector2 lo(1e30f), hi(-1e30f);
  for (const Vector2 c :
       {Vector2(r.x, r.y), Vector2(r.x, r.yMax()), Vector2(r.xMax(), r.y), Vector2(r.xMax(), r.yMax())}) {
    const Vector2 w(m * Vector4(c, 0, 1));
    lo = glm::min(lo, w);
    hi = glm::max(hi, w);
  }
  return Rect{lo.x - 1, lo.y - 1, hi.x - lo.x + 2, hi.y - lo.y + 2};
}

}  // namespace

UISystem::UISystem(Engine& engine) : engine_(engine) {
  gUi = this;
  LayoutRebuilder::Clear();
}

UISystem::~UISystem() {
  // Systems are being torn down: reach the render system through its own pointer, which it
  // clears when it goes.
  if (RenderSystem* r = RenderSystem::Get()) r->RemoveOverlaySource(this);
  if (gUi == this) gUi = nullptr;
  LayoutRebuilder::Clear();
}

UISystem* UISystem::Get() { return gUi; }

void UISystem::CollectRoots() {
  previousRoots_.swap(roots_);
  roots_.clear();
  for (Canvas* c : Canvas::All())
    if (c->enabled() && c->widget()->activeInHierarchy() && c->isRootCanvas()) roots_.push_back(c);
  std::stable_sort(roots_.begin(), roots_.end(),
                   [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // A canvas that became or stopped being a root changes the trees of the others.
  bool same = roots_.size() == previousRoots_.size();
  for (size_t i = 0; same && i < roots_.size(); ++i)
    same = std::find(previousRoots_.begin(), previousRoots_.end(), roots_[i]) != previousRoots_.end();
  if (!same) {
    trees_.clear();
    graphicsValid_ = false;
  }
}

std::uint64_t UISystem::Signature(const Widget* w) { return Mix(ComponentSignature(w), ChildSignature(w)); }

UISystem::Tree& UISystem::TreeFor(Canvas* root) {
  for (auto& t : trees_)
    if (t->canvas.Get() == root) return *t;
  trees_.push_back(std::make_unique<Tree>());
  trees_.back()->canvas = root;
  return *trees_.back();
}

bool UISystem::TreeValid(const Tree& tree) const {
  if (tree.nodes.empty()) return false;
  for (const Node& n : tree.nodes) {
    const Widget* w = n.widget.Get();
    if (!w || !w->activeInHierarchy() || Signature(w) != n.signature) return false;
  }
  return true;
}

void UISystem::BuildTree(Tree& tree) {
  ++treeRebuilds_;
  graphicsValid_ = false;
  tree.batchesValid = false;
  // Children signatures seen before, to tell the objects whose children changed.
  std::unordered_map<const Widget*, std::uint64_t> before;
  for (const Node& n : tree.nodes)
    if (const Widget* w = n.widget.Get()) before[w] = n.childSignature;
  tree.nodes.clear();
  tree.drawn.clear();

  Canvas* root = tree.canvas.Get();
  struct Item {
    Widget* w;
    int parent;
  };
  std::vector<Item> stack{{root->widget(), -1}};
  std::vector<int> childrenChanged;
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    Widget* w = it.w;
    if (!w->activeInHierarchy()) continue;
    Node n;
    n.widget = w;
    n.parent = it.parent;
    for (const auto& c : w->components()) {
      Component* comp = c.get();
      if (comp->IsDestroyed()) continue;
      if (!n.rect)
        if (auto* rt = dynamic_cast<RectTransform*>(comp)) n.rect = rt;
      if (!comp->enabled()) continue;
      if (auto* ub = dynamic_cast<UIBehaviour*>(comp)) n.behaviours.push_back(ub);
      if (!n.canvas)
        if (auto* cv = dynamic_cast<Canvas*>(comp)) n.canvas = cv;
      if (!n.group)
        if (auto* g = dynamic_cast<CanvasGroup*>(comp)) n.group = g;
      if (!n.mask)
        if (auto* m = dynamic_cast<RectMask2D*>(comp)) n.mask = m;
    }
    // A nested canvas that sorts on its own is drawn as a root of its own.
    if (w != root->widget() && n.canvas && n.canvas->overrideSorting) continue;
    n.childSignature = ChildSignature(w);
    n.signature = Mix(ComponentSignature(w), n.childSignature);
    const int index = static_cast<int>(tree.nodes.size());
    auto seen = before.find(w);
    if (seen != before.end() && seen->second != n.childSignature) childrenChanged.push_back(index);
    for (UIBehaviour* b : n.behaviours)
      if (auto* g = dynamic_cast<Graphic*>(b)) tree.drawn.push_back({g, Ref<Graphic>(g), index, {}});
    tree.nodes.push_back(std::move(n));
    const auto& kids = w->transform().children();
    for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({(*k)->widget(), index});
  }
  // Groups hear about children that came, went or moved (after the tree is complete, so
  // what they do sees it).
  for (int i : childrenChanged) {
    std::vector<UIBehaviour*> bs = tree.nodes[static_cast<size_t>(i)].behaviours;
    for (UIBehaviour* b : bs)
      if (!b->IsDestroyed() && b->isActiveAndEnabled()) b->OnTransformChildrenChanged();
  }
}

void UISystem::Sync(Tree& tree) {
  for (size_t i = 0; i < tree.nodes.size(); ++i) {
    Node& n = tree.nodes[i];
    const Node* p = n.parent >= 0 ? &tree.nodes[static_cast<size_t>(n.parent)] : nullptr;
    // Placing, top down (a parent before its children).
    if (n.rect) {
      if (p && p->rect) {
        n.rect->ApplyInParent(p->rectValue, true);
        n.rectValue = n.rect->RectInParent(p->rectValue);
      } else {
        n.rect->Apply();
        n.rectValue = n.rect->rect();
      }
    }
    // Canvas groups combine down the tree.
    float alpha = p ? p->alpha : 1;
    bool interactable = p ? p->interactable : true, raycasts = p ? p->raycasts : true;
    if (CanvasGroup* g = n.group) {
      if (g->ignoreParentGroups) {
        alpha = g->alpha;
        interactable = g->interactable;
        raycasts = g->blocksRaycasts;
      } else {
        alpha *= g->alpha;
        interactable = interactable && g->interactable;
        raycasts = raycasts && g->blocksRaycasts;
      }
    }
    // A tree walked again tells its components once, as a change may have come with it.
    const bool groupChanged = !n.groupsKnown || interactable != n.interactable || raycasts != n.raycasts;
    n.alpha = alpha;
    n.interactable = interactable;
    n.raycasts = raycasts;
    n.groupsKnown = true;
    for (size_t k = 0; k < n.behaviours.size(); ++k) {
      UIBehaviour* b = n.behaviours[k];
      if (!b->enabled()) continue;
      if (groupChanged) b->OnCanvasGroupChanged();
      b->DetectChanges();
    }
  }
}

void UISystem::Combine(Tree& tree) {
  for (Node& n : tree.nodes) {
    const Node* p = n.parent >= 0 ? &tree.nodes[static_cast<size_t>(n.parent)] : nullptr;
    n.clip = p ? p->clip : false;
    n.clipRect = p ? p->clipRect : Rect{};
    n.hideOwnGraphic = false;
    if (n.mask && n.rect) {
      const Rect r = n.rect->screenRect();
      n.clipRect = n.clip ? Intersect(n.clipRect, r) : r;
      n.clip = true;
      if (auto* m = dynamic_cast<Mask*>(n.mask)) n.hideOwnGraphic = !m->showMaskGraphic;
    }
  }
}

void UISystem::Refresh() {
  // A component that asks for a refresh while one runs (a scroll rect measuring itself) gets
  // the one under way.
  if (refreshing_) return;
  refreshing_ = true;
  refreshedFrame_ = engine_.clock().frameCount;
  refreshedEvents_ = ExecuteEvents::dispatchCount();
  CollectRoots();
  for (Canvas* c : roots_) {
    if (CanvasScaler* s = c->GetComponent<CanvasScaler>(); s && s->enabled()) s->Handle();
    c->FitToScreen();
  }
  std::erase_if(trees_, [&](const std::unique_ptr<Tree>& t) {
    return !t->canvas || std::find(roots_.begin(), roots_.end(), t->canvas.Get()) == roots_.end();
  });
  for (Canvas* c : roots_) {
    Tree& t = TreeFor(c);
    if (!TreeValid(t)) BuildTree(t);
    Sync(t);
  }
  LayoutRebuilder::RebuildMarked();
  for (Canvas* c : roots_) Combine(TreeFor(c));
  if (!graphicsValid_) {
    graphics_.clear();
    for (Canvas* c : roots_)
      for (const Drawn& d : TreeFor(c).drawn) graphics_.push_back(d.graphic);
    graphicsValid_ = true;
  }
  refreshing_ = false;
}

void UISystem::UpdateLayout() { Refresh(); }

void UISystem::Layout() {
  // The render system is made after this one: join it on the first frame.
  if (RenderSystem* r = RenderSystem::Get()) r->AddOverlaySource(this);
  Refresh();
  const float dt = static_cast<float>(engine_.clock().deltaTime),
              udt = static_cast<float>(engine_.clock().unscaledDeltaTime);
  for (Graphic* g : graphics_) g->UpdateTint(dt, udt);  // the trees were checked just now
  const auto& selectables = Selectable::allSelectables();
  for (size_t i = 0; i < selectables.size(); ++i) selectables[i]->UpdateState();
  // What the handlers do is picked up before drawing.
  if (EventSystem* es = EventSystem::current()) es->Process();
}

void UISystem::Raycast(const Vector2& p, std::vector<RaycastResult>& out) {
  for (auto r = roots_.rbegin(); r != roots_.rend(); ++r) {
    Tree& tree = TreeFor(*r);
    for (auto it = tree.drawn.rbegin(); it != tree.drawn.rend(); ++it) {
      Graphic* g = it->alive.Get();
      if (!g || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
      const Node& n = tree.nodes[static_cast<size_t>(it->node)];
      if (!n.raycasts) continue;
      if (n.clip && !Inside(n.clipRect, p)) continue;
      // A quick look at the screen box of the placed rectangle before the exact test.
      if (n.rect && !Inside(ScreenBox(*n.rect), p)) continue;
      if (!g->Raycast(p)) continue;
      out.push_back({g->widget(), g, p});
    }
  }
}

void UISystem::BuildBatches(Tree& tree) {
  bool dirty = !tree.batchesValid;
  for (Drawn& d : tree.drawn) {
    Graphic* g = d.graphic;
    const Node& n = tree.nodes[static_cast<size_t>(d.node)];
    DrawKey k;
    // The tree is current: its graphics are there, on active objects.
    k.hidden = n.alpha <= 0 || n.hideOwnGraphic || !g->enabled();
    if (!k.hidden) {
      g->Mesh(nullptr, false);
      k.mesh = g->meshVersion();
      k.placement = g->transform()->version();
      k.color = g->tint();
      k.color.a *= n.alpha;
      k.texture = g->mainTexture();
      k.clip = n.clip;
      k.clipRect = n.clipRect;
    }
    if (!(k == d.key)) {
      d.key = k;
      dirty = true;
    }
  }
  if (!dirty) return;
  ++batchRebuilds_;
  tree.batchesValid = true;
  tree.batchCount = 0;
  tree.triangles = 0;
  OverlayBatch* cur = nullptr;
  for (const Drawn& d : tree.drawn) {
    if (d.key.hidden) continue;
    Graphic* g = d.graphic;
    const VertexHelper& vh = g->Mesh(nullptr, false);
    if (vh.indices().empty()) continue;
    if (!cur || cur->texture != d.key.texture || cur->clip != d.key.clip ||
        (d.key.clip && !(cur->clipRect == d.key.clipRect))) {
      if (tree.batchCount == tree.batches.size()) tree.batches.emplace_back();
      cur = &tree.batches[tree.batchCount++];
      cur->texture = d.key.texture;
      cur->vertices.clear();
      cur->indices.clear();
      cur->clip = d.key.clip;
      cur->clipRect = d.key.clipRect;
    }
    const Matrix4& m = g->transform()->localToWorldMatrix();
    const Color tint = d.key.color;
    const auto base = static_cast<std::uint32_t>(cur->vertices.size());
    for (const UIVertex& v : vh.vertices()) {
      UIVertex o = v;
      o.position = Vector3(m * Vector4(v.position, 1));
      o.color = v.color * tint;
      cur->vertices.push_back(o);
    }
    for (std::uint32_t i : vh.indices()) cur->indices.push_back(base + i);
    tree.triangles += vh.indices().size() / 3;
  }
}

void UISystem::AppendOverlay(std::vector<const OverlayBatch*>& out) {
  // Event handlers may have changed things since the layout phase (or there was none).
  if (refreshedFrame_ != engine_.clock().frameCount || refreshedEvents_ != ExecuteEvents::dispatchCount()) Refresh();
  triangles_ = 0;
  for (Canvas* c : roots_) {
    Tree& t = TreeFor(c);
    BuildBatches(t);
    triangles_ += t.triangles;
    for (size_t i = 0; i < t.batchCount; ++i) out.push_back(&t.batches[i]);
  }
}
