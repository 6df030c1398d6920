/*
 * Turns layout marks into passes over a tree of objects. A mark climbs to its layout root and
 * waits in one shared state; once drained, each root that is still active is rebuilt by gathering
 * its subtree into a flat list and running the four passes over it, then placing the rectangles
 * below it. The shared state also lists the roots whose passes are running, which is how marks and
 * nested rebuilds of those same roots are dropped. Marks on other roots made meanwhile join the
 * next round of the same drain.
 */
#include "platform/ui/LayoutRebuilder.h"

#include "platform/core/Widget.h"
#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIBehaviour.h"

#include <algorithm>

namespace {

// Shared by all calls. Pending roots are held by Ref, since a root may be destroyed before its
// turn, and are looked up again through Get().
struct State {
  std::vector<Ref<RectTransform>> pending;
  std::vector<RectTransform*> rebuilding;  // roots whose passes are running (nested rebuilds)
  std::uint64_t rebuilt = 0;
};

State& S() {
  static State s;
  return s;
}

bool HasEnabled(const Widget* w, bool (*test)(const UIBehaviour*)) {
  for (const auto& c : w->components())
    if (const UIBehaviour* ub = UIBehaviour::From(c.get());
        ub && !ub->IsDestroyed() && ub->isActiveAndEnabled() && test(ub))
      return true;
  return false;
}

bool IsGroup(const UIBehaviour* c) { return c->isLayoutGroup(); }
bool IsController(const UIBehaviour* c) { return c->layoutController() != nullptr; }

// Climbs while each next parent has an enabled group and stops at the first that has none. With
// groups on A and B in A > B > C, a mark on C yields A; if B's group is disabled, the climb ends
// at C, which is a root only if it has an enabled controller itself.
RectTransform* LayoutRoot(RectTransform* rect) {
  RectTransform* root = rect;
  for (RectTransform* p = rect->parentRect(); p && HasEnabled(p->widget(), IsGroup); p = p->parentRect()) root = p;
  if (root == rect && !HasEnabled(rect->widget(), IsController)) return nullptr;
  return root;
}

/// One object of the tree a rebuild walks, with its layout components found once.
struct Entry {
  RectTransform* rect = nullptr;
  std::vector<ILayoutElement*> elements;
  std::vector<ILayoutController*> selfControllers, controllers;
  bool hasGroup = false;
  std::vector<int> children;
};

// Appends the object and then its subtree depth first, so the root is entry 0. Entries are reached
// by index because the recursion grows `out`, which may move them.
void Gather(RectTransform* rect, std::vector<Entry>& out) {
  const int index = static_cast<int>(out.size());
  out.emplace_back();
  out[index].rect = rect;
  Widget* w = rect->widget();
  bool anyGroup = false;
  for (const auto& c : w->components()) {
    UIBehaviour* ub = UIBehaviour::From(c.get());
    if (!ub || ub->IsDestroyed()) continue;
    if (ub->isLayoutGroup()) anyGroup = true;  // even a disabled one lets the inputs through
    if (!ub->isActiveAndEnabled()) continue;
    if (ILayoutElement* e = ub->layoutElement()) out[index].elements.push_back(e);
    if (ILayoutController* l = ub->layoutController()) {
      if (ub->isLayoutSelfController())
        out[index].selfControllers.push_back(l);
      else
        out[index].controllers.push_back(l);
    }
  }
  out[index].hasGroup = anyGroup;
  // Valid only until the first recursive call below.
  const Entry& e = out[index];
  // Below an object without layout components neither pass goes on: a layout further down
  // is a root of its own.
  if (e.elements.empty() && !e.hasGroup && e.selfControllers.empty() && e.controllers.empty()) return;
  for (Transform* t : w->transform().children()) {
    Widget* cw = t->widget();
    if (!cw->activeInHierarchy()) continue;
    RectTransform* crt = RectTransform::Of(cw);
    if (!crt) continue;
    const int child = static_cast<int>(out.size());
    Gather(crt, out);
    // Indexed afresh: the Gather above may have reallocated the vector.
    out[index].children.push_back(child);
  }
}

// Input pass, leaves up: the children's sizes must be ready before this object's elements sum
// them. It turns back at an object with neither an element nor a group, even if that object has
// controllers.
template <typename F>
void Calculate(std::vector<Entry>& tree, int i, F&& f) {
  Entry& e = tree[i];
  if (e.elements.empty() && !e.hasGroup) return;
  for (int c : e.children) Calculate(tree, c, f);
  for (ILayoutElement* el : tree[i].elements) f(*el);
}

// Placing pass, root down: an object settles its own size, then places its children, and only then
// do the children place theirs. An object without controllers ends the walk on its branch.
template <typename F>
void Control(std::vector<Entry>& tree, int i, F&& f) {
  Entry& e = tree[i];
  if (e.selfControllers.empty() && e.controllers.empty()) return;
  for (ILayoutController* c : e.selfControllers) f(*c);
  for (ILayoutController* c : tree[i].controllers) f(*c);
  for (int c : tree[i].children) Control(tree, c, f);
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(RectTransform* rect) {
  if (!rect || rect->IsDestroyed()) return;
  RectTransform* root = LayoutRoot(rect);
  if (!root) return;
  State& s = S();
  // A pass's own size changes do not rebuild the root it is laying out.
  if (std::find(s.rebuilding.begin(), s.rebuilding.end(), root) != s.rebuilding.end()) return;
  for (const auto& r : s.pending)
    if (r.Get() == root) return;
  s.pending.emplace_back(root);
}

// Gathers once and uses the same raw pointers for all four passes, so the components found must
// stay alive until the last one ends. A nested call for a root already running returns at once.
void LayoutRebuilder::Rebuild(RectTransform* root) {
  State& s = S();
  if (std::find(s.rebuilding.begin(), s.rebuilding.end(), root) != s.rebuilding.end()) return;
  s.rebuilding.push_back(root);
  std::vector<Entry> tree;
  Gather(root, tree);
  Calculate(tree, 0, [](ILayoutElement& e) { e.CalculateLayoutInputHorizontal(); });
  Control(tree, 0, [](ILayoutController& c) { c.SetLayoutHorizontal(); });
  Calculate(tree, 0, [](ILayoutElement& e) { e.CalculateLayoutInputVertical(); });
  Control(tree, 0, [](ILayoutController& c) { c.SetLayoutVertical(); });
  ++s.rebuilt;
  // Children whose rectangles follow a resized parent by their anchors are placed now; the
  // size changes they hear may mark other roots.
  ApplySubtree(root);
  // Removed only after ApplySubtree, so that size changes heard during placement cannot mark this
  // root again.
  std::erase(s.rebuilding, root);
}

// Starts at the given rect without climbing to its layout root. A mark already pending for it
// stays and is handled by RebuildMarked later.
void LayoutRebuilder::ForceRebuildLayoutImmediate(RectTransform* root) {
  if (!root || root->IsDestroyed()) return;
  Rebuild(root);
}

// Works in rounds: marks made while a batch runs land in the emptied pending list and form the
// next batch. Two roots that keep marking each other run three times each, then move to `later`,
// which lets the loop end.
void LayoutRebuilder::RebuildMarked() {
  State& s = S();
  if (s.pending.empty() || !s.rebuilding.empty()) return;
  std::vector<std::pair<RectTransform*, int>> counts;
  std::vector<Ref<RectTransform>> later;
  while (!s.pending.empty()) {
    // Outer roots first: their passes may size the inner ones.
    std::vector<Ref<RectTransform>> batch;
    batch.swap(s.pending);
    // Depth counts the transforms up to the top. A root destroyed meanwhile gets depth 0, sorts
    // first and is skipped below; equal depths keep their marking order.
    std::stable_sort(batch.begin(), batch.end(), [](const Ref<RectTransform>& a, const Ref<RectTransform>& b) {
      auto depth = [](const RectTransform* r) {
        int d = 0;
        for (const Transform* t = r ? r->transform() : nullptr; t; t = t->parent()) ++d;
        return d;
      };
      return depth(a.Get()) < depth(b.Get());
    });
    for (auto& ref : batch) {
      RectTransform* root = ref.Get();
      // The mark of an inactive root is used up here without a rebuild.
      if (!root || !root->widget()->activeInHierarchy()) continue;
      auto it = std::find_if(counts.begin(), counts.end(), [root](const auto& p) { return p.first == root; });
      if (it == counts.end()) {
        counts.emplace_back(root, 0);
        it = counts.end() - 1;
      }
      if (it->second >= kMaxRebuildsPerRoot) {
        later.push_back(ref);
        continue;
      }
      ++it->second;
      Rebuild(root);
    }
  }
  // Pending is empty at this point, so the test weeds out roots deferred more than once.
  for (auto& r : later)
    if (std::none_of(s.pending.begin(), s.pending.end(), [&](const auto& p) { return p.Get() == r.Get(); }))
      s.pending.push_back(r);
}

bool LayoutRebuilder::isRebuilding() { return !S().rebuilding.empty(); }

size_t LayoutRebuilder::pendingCount() { return S().pending.size(); }

std::uint64_t LayoutRebuilder::rebuildCount() { return S().rebuilt; }

// The running list is cleared too: an entry left in it would make RebuildMarked return early.
void LayoutRebuilder::Clear() {
  S().pending.clear();
  S().rebuilding.clear();
}

// Walks with its own stack and hands each parent's rectangle down, which spares every element the
// climb through its parents. A branch ends at an inactive object or one without a RectTransform.
void LayoutRebuilder::ApplySubtree(RectTransform* rect) {
  if (!rect) return;
  rect->Apply();
  struct Item {
    Transform* t;
    Rect parentRect;
  };
  std::vector<Item> stack;
  const Rect r = rect->rect();
  for (Transform* c : rect->transform()->children()) stack.push_back({c, r});
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    Widget* w = it.t->widget();
    if (!w->activeInHierarchy()) continue;
    RectTransform* rt = RectTransform::Of(w);
    if (!rt) continue;
    rt->ApplyInParent(it.parentRect, true);
    // Computed after ApplyInParent, so fields written by a size change handler already count for
    // the children.
    const Rect own = rt->RectInParent(it.parentRect);
    for (Transform* c : it.t->children()) stack.push_back({c, own});
  }
}
