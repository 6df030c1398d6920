#include "level/StarBumpEvent.h"

#include "level/Game.h"
#include "platform/core/Engine.h"

REGISTER_COMPONENT(StarBumpEvent) { t.Operation("ChangeImage", &StarBumpEvent::ChangeImage); }

void StarBumpEvent::Awake() {
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
}

void StarBumpEvent::ChangeImage() {
  if (game) game->ChangeImage();
}
