#pragma once
// A scroll rect that keeps its view steady when its content grows: record the content's
// height before adding to it, then apply the record afterwards, and what was in view stays
// in view (a running drag too).

#include "platform/ui/ScrollRect.h"

class GameEngineScrollRect : public ScrollRect {
 public:
  /// The content's height now (canvas units); 0 without content.
  float RecordScroll() const;
  /// When the content is taller than the scroll rect, moves it (and the position a running
  /// drag measures from) up by how much it grew since `height` was recorded.
  void ApplyScroll(float height);
};
