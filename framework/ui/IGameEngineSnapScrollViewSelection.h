#pragma once
// Tells a snap scroll view which of its items is selected, so its select buttons can move to
// the neighbouring item. Implemented by a component set as the list's `selectionInterface`.

class GameEngineSnapScrollView;

class IGameEngineSnapScrollViewSelection {
 public:
  virtual ~IGameEngineSnapScrollViewSelection() = default;
  /// The child index of the selected item of `snapScrollView`; -1 for none.
  virtual int GameEngineSnapScrollViewGetSelectedIndex(GameEngineSnapScrollView* snapScrollView) = 0;
};
