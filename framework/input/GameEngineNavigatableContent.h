#pragma once
// Writes the focus neighbours of a list or grid in one go: the direct children of `content`
// are the nodes; every GameEngineFocusable in a node (and below it) gets the neighbours.
//
// A plain list links each node down to the next and up to the previous one (the first node's
// up and the last node's down lists are left as they were). A content with a flow layout
// group is a grid of its computed column count c: up to i - c (the first row to node 0),
// down to i + c (past the end: the last node), right to i + 1 except in the last column (the
// last node of an incomplete row to itself), left to i - 1 except in the first column (node 0
// to itself). The scroll views derive from this class.

#include "platform/ui/UIBehaviour.h"

#include <vector>

class RectTransform;
class Selectable;

class GameEngineNavigatableContent : public UIBehaviour {
 public:
  /// The container whose direct children are the nodes.
  Ref<RectTransform> content;
  /// The active direct children of `content`, in sibling order.
  std::vector<Ref<RectTransform>> focusableNodes;

  /// The node's marker answer when it has one, else the node's own selectable.
  virtual Selectable* GetFocusable(RectTransform* rect);
  /// Sets that neighbour on every active GameEngineFocusable in the node and below it.
  virtual void SetNavigationUp(RectTransform* rect, Selectable* next);
  virtual void SetNavigationDown(RectTransform* rect, Selectable* next);
  virtual void SetNavigationLeft(RectTransform* rect, Selectable* next);
  virtual void SetNavigationRight(RectTransform* rect, Selectable* next);
  /// Node `from` to node `to`'s focusable; nothing unless both are in the list.
  virtual void SetNavigationDown(int from, int to);
  virtual void SetNavigationUp(int from, int to);
  /// Node `from` to a given control; nothing when `from` is outside the list.
  virtual void SetNavigationDown(int from, Selectable* selectable);
  virtual void SetNavigationUp(int from, Selectable* selectable);
  /// A control with a GameEngineFocusable to node `to`'s focusable.
  virtual void SetNavigationDown(Selectable* selectable, int to);
  virtual void SetNavigationUp(Selectable* selectable, int to);
  virtual void RebuildFocusableNodesList();
  /// Rebuilds the node list and writes every neighbour (see above).
  virtual void RebuildNavigation();

  void Awake() override;

 private:
  bool InList(int index) const { return index >= 0 && index < static_cast<int>(focusableNodes.size()); }
  RectTransform* Node(int index) const;
};
