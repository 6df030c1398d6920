#pragma once
// A marker on a node of a navigatable list (GameEngineNavigatableContent): names the control
// that stands for the node when neighbours are written. This one answers the node's own
// selectable; derived markers may answer another.

#include "platform/ui/UIBehaviour.h"

class Selectable;

class GameEngineFocusableSelect : public UIBehaviour {
 public:
  /// The control that stands for this node (`ifActiveOnly` is not used here).
  virtual Selectable* GetFocusable(bool ifActiveOnly);
};
