#pragma once
// The sizes an element asks of the layout that places it: minimum, preferred and flexible
// width and height (-1: not set, the element's own content decides), whether the layout
// leaves it out, and the priority among several size sources on one object. It only holds
// the values; the layout groups read them.

#include "platform/ui/UIBehaviour.h"

class LayoutElement : public UIBehaviour {
 public:
  bool ignoreLayout = false;
  /// Canvas units; -1 not set.
  float minWidth = -1;
  float minHeight = -1;
  float preferredWidth = -1;
  float preferredHeight = -1;
  /// Share of the leftover space relative to the siblings; -1 not set.
  float flexibleWidth = -1;
  float flexibleHeight = -1;
  int layoutPriority = 1;
};
