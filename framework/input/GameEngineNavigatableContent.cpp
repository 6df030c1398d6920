/*
 * Links the focusable controls of a list or grid so that focus can move between neighbouring
 * nodes. RebuildNavigation is the full pass: it collects the active children of the content into
 * the node list, then treats them as a plain list or as a grid, depending on whether the content
 * carries a flow layout group. The index overloads check the range and resolve the target through
 * GetFocusable, then hand over to the RectTransform overloads, which write to the focusables
 * inside the node. The node list is a snapshot, so it has to be rebuilt after children are added,
 * removed, reordered or toggled.
 */
#include "framework/input/GameEngineNavigatableContent.h"

#include "framework/input/GameEngineFocusable.h"
#include "framework/input/GameEngineFocusableSelect.h"
#include "framework/ui/GameEngineFlowLayoutGroup.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineNavigatableContent) {
  t.Base<UIBehaviour>();
  t.Field("content", &GameEngineNavigatableContent::content);
  t.Field("focusableNodes", &GameEngineNavigatableContent::focusableNodes);
  t.Operation("RebuildFocusableNodesList", &GameEngineNavigatableContent::RebuildFocusableNodesList);
  t.Operation("RebuildNavigation", &GameEngineNavigatableContent::RebuildNavigation);
}

namespace {

/// Every active focusable in the node and below it.
template <typename F>
void ForFocusablesInNode(RectTransform* rect, F&& f) {
  // Node() yields null for an index outside the list, so such a node ends here without effect.
  if (!rect) return;
  for (GameEngineFocusable* focusable : rect->widget()->GetComponentsInChildren<GameEngineFocusable>()) f(*focusable);
}

/// Integer remainder with the sign of the dividend, as the grid rule counts columns.
int GridMod(int a, int c) { return a % c; }

}  // namespace

void GameEngineNavigatableContent::Awake() {
  if (!content) Log::Error("Warning: content of GameEngineNavigatableContent not set");
}

RectTransform* GameEngineNavigatableContent::Node(int index) const {
  return InList(index) ? focusableNodes[static_cast<size_t>(index)].Get() : nullptr;
}

Selectable* GameEngineNavigatableContent::GetFocusable(RectTransform* rect) {
  if (!rect) return nullptr;
  // A marker decides alone: even when it answers null, the node's own selectable is not tried.
  if (GameEngineFocusableSelect* marker = rect->widget()->GetComponent<GameEngineFocusableSelect>())
    return marker->GetFocusable(false);
  return rect->widget()->GetComponent<Selectable>();
}

void GameEngineNavigatableContent::SetNavigationUp(RectTransform* rect, Selectable* next) {
  ForFocusablesInNode(rect, [next](GameEngineFocusable& f) { f.SetNavigationUp(next); });
}
void GameEngineNavigatableContent::SetNavigationDown(RectTransform* rect, Selectable* next) {
  ForFocusablesInNode(rect, [next](GameEngineFocusable& f) { f.SetNavigationDown(next); });
}
void GameEngineNavigatableContent::SetNavigationLeft(RectTransform* rect, Selectable* next) {
  ForFocusablesInNode(rect, [next](GameEngineFocusable& f) { f.SetNavigationLeft(next); });
}
void GameEngineNavigatableContent::SetNavigationRight(RectTransform* rect, Selectable* next) {
  ForFocusablesInNode(rect, [next](GameEngineFocusable& f) { f.SetNavigationRight(next); });
}

void GameEngineNavigatableContent::SetNavigationDown(int from, int to) {
  // This check leaves the ends of a plain list untouched: for the last node, i + 1 equals the list
  // size, and the call returns before a null neighbour is written.
  if (!InList(from) || !InList(to)) return;
  SetNavigationDown(Node(from), GetFocusable(Node(to)));
}
void GameEngineNavigatableContent::SetNavigationUp(int from, int to) {
  if (!InList(from) || !InList(to)) return;
  SetNavigationUp(Node(from), GetFocusable(Node(to)));
}
void GameEngineNavigatableContent::SetNavigationDown(int from, Selectable* selectable) {
  if (!InList(from)) return;
  SetNavigationDown(Node(from), selectable);
}
void GameEngineNavigatableContent::SetNavigationUp(int from, Selectable* selectable) {
  if (!InList(from)) return;
  SetNavigationUp(Node(from), selectable);
}
void GameEngineNavigatableContent::SetNavigationDown(Selectable* selectable, int to) {
  GameEngineFocusable* f = selectable ? selectable->GetComponent<GameEngineFocusable>() : nullptr;
  if (!f || !InList(to)) return;
  f->SetNavigationDown(GetFocusable(Node(to)));
}
void GameEngineNavigatableContent::SetNavigationUp(Selectable* selectable, int to) {
  GameEngineFocusable* f = selectable ? selectable->GetComponent<GameEngineFocusable>() : nullptr;
  if (!f || !InList(to)) return;
  f->SetNavigationUp(GetFocusable(Node(to)));
}

void GameEngineNavigatableContent::RebuildFocusableNodesList() {
  focusableNodes.clear();
  RectTransform* c = content.Get();
  if (!c) return;
  // Inactive children and those without a RectTransform are skipped, so a node's index can be
  // lower than its sibling index.
  for (Transform* t : c->transform()->children())
    if (t->widget()->activeSelf())
      if (RectTransform* rt = RectTransform::Of(t->widget())) focusableNodes.emplace_back(rt);
}

void GameEngineNavigatableContent::RebuildNavigation() {
  // 1. The nodes.
  RebuildFocusableNodesList();
  const int n = static_cast<int>(focusableNodes.size());
  const GameEngineFlowLayoutGroup* grid =
      content ? content->widget()->GetComponent<GameEngineFlowLayoutGroup>() : nullptr;
  // 2. A plain list: down to the next node, up to the previous one.
  if (!grid) {
    for (int i = 0; i < n; ++i) {
      SetNavigationDown(i, i + 1);
      SetNavigationUp(i, i - 1);
    }
    return;
  }
  // 3. A grid of the layout's columns.
  const int c = grid->columnCount;
  // GridMod would divide by zero with no columns.
  if (c <= 0) return;
  for (int i = 0; i < n; ++i) {
    RectTransform* node = Node(i);
    // With 3 columns and 8 nodes, node 1 gets max(0, 1 - 3) = 0 above it, and node 6 gets min(7, 6
    // + 3) = 7 below it.
    SetNavigationUp(node, GetFocusable(Node(std::max(0, i - c))));
    SetNavigationDown(node, GetFocusable(Node(std::min(n - 1, i + c))));
    // The remainder grows from i to i + 1 except where a row wraps. With 3 columns, node 1
    // compares 2 > 1 and is linked; node 2 compares 0 > 2 and keeps the neighbour it had.
    if (GridMod(i + 1, c) > GridMod(i, c)) SetNavigationRight(node, GetFocusable(Node(std::min(n - 1, i + 1))));
    // Node 0 has the dividend -1: with 3 columns the remainder -1 is below 0, so it is linked to
    // max(0, -1) = 0, itself. With 1 column both remainders are 0 and nothing is written.
    if (GridMod(i - 1, c) < GridMod(i, c)) SetNavigationLeft(node, GetFocusable(Node(std::max(0, i - 1))));
  }
}
