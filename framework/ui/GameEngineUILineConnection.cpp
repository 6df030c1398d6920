/*
 * Draws a straight line by rebuilding its mesh from the current places of both ends. Update marks
 * the mesh dirty each frame, which makes the toolkit call OnPopulateMesh; that method works out
 * the end points, keeps them in `positions` and hands them to DrawLine.
 */
#include "framework/ui/GameEngineUILineConnection.h"

#include "framework/ui/GameEngineUIVertexHelper.h"
#include "platform/core/Widget.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineUILineConnection) {
  t.Base<GameEngineUIShape>();
  t.Field("from", &GameEngineUILineConnection::from);
  t.Field("to", &GameEngineUILineConnection::to);
  t.Field("Width", &GameEngineUILineConnection::Width);
  t.Field("positions", &GameEngineUILineConnection::positions);
  t.Operation("Redraw", &GameEngineUILineConnection::Redraw);
}

namespace {

/// Half the smaller side of the end's rectangle, scaled: how far its image reaches.
float ImageReach(const RectTransform& end) {
  // An end of 80 by 40 at scale 1 reaches 20, whatever the line's direction.
  const Vector2 size = end.size();
  const Vector3 scale = end.transform()->localScale();
  return std::min(size.x * scale.x, size.y * scale.y) * 0.5f;
}

}  // namespace

void GameEngineUILineConnection::OnEnable() {
  GameEngineUIShape::OnEnable();
  positions.assign(2, Vector2(0));
}

void GameEngineUILineConnection::Update() { SetVerticesDirty(); }

bool GameEngineUILineConnection::ToIsActive(const RectTransform& end) const {
  return end.widget()->activeInHierarchy();
}

void GameEngineUILineConnection::OnPopulateMesh(VertexHelper& vh) {
  // Clearing comes before the early return, so a missing or inactive end leaves no old line
  // behind.
  vh.Clear();
  InitCorners();
  const RectTransform* a = from.Get();
  const RectTransform* b = to.Get();
  if (!a || !b || !a->widget()->activeInHierarchy() || !ToIsActive(*b)) return;
  // The ends' centres in the line's own space.
  const Transform* self = transform();
  const Vector2 p1(self->InverseTransformPoint(a->transform()->position()));
  const Vector2 p2(self->InverseTransformPoint(b->transform()->position()));
  Vector2 start = p1, end = p2;
  // Between two images the line runs from edge to edge.
  const float d = glm::length(p2 - p1);
  // Ends 100 apart with reaches of 20 and 30 give a line from 20 to 70. Ends at the same point are
  // left alone, as the division needs a distance.
  if (d > 0 && a->widget()->GetComponent<Image>() && b->widget()->GetComponent<Image>()) {
    start = p1 + (p2 - p1) * (ImageReach(*a) / d);
    end = p2 + (p1 - p2) * (ImageReach(*b) / d);
  }
  positions = {start, end};
  GameEngineUIVertexHelper::DrawLine(vh, positions, Width, color);
}
