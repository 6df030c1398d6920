#pragma once
// An invisible graphic that only catches touches inside its rectangle (a larger touch area,
// a blocker over a panel).

#include "platform/ui/Graphic.h"

class GameEngineUIRaycastTarget : public Graphic {
 public:
  void OnPopulateMesh(VertexHelper& vh) override { vh.Clear(); }
};
