#pragma once
// An invisible graphic that only catches touches: the touch area of a button (larger than
// its picture, or a button without one). It makes no triangles, so nothing is drawn.

#include "platform/ui/Graphic.h"

class GameEngineButtonHitArea : public Graphic {
 public:
  void OnPopulateMesh(VertexHelper& vh) override;
};
