/*
 * Sets the spinner's drawing order once on waking, then turns its picture each frame.
 */
#include "framework/core/GameEnginePanelSpinner.h"

#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/core/Widget.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(GameEnginePanelSpinner) {
  t.Field("labelText", &GameEnginePanelSpinner::labelText);
  t.Field("image", &GameEnginePanelSpinner::image);
  t.Field("sortOrder", &GameEnginePanelSpinner::sortOrder);
  t.Field("canvas", &GameEnginePanelSpinner::canvas);
}

void GameEnginePanelSpinner::Awake() {
  // Zero returns before the canvas is touched, so both sorting fields stay as loaded.
  if (sortOrder == 0) return;
  if (Canvas* c = canvas.Get()) {
    c->overrideSorting = true;
    c->sortingOrder = sortOrder;
  }
}

void GameEnginePanelSpinner::Update() {
  // One turn a second, clockwise on screen, also while the game is paused.
  if (Image* picture = image.Get()) picture->transform()->Rotate(Vector3{0, 0, -360.0f * Time::unscaledDeltaTime()});
}
