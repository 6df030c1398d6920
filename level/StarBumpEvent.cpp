#include "level/StarBumpEvent.h"

#include "level/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"

REGISTER_COMPONENT(StarBumpEvent) { t.Operation("ChangeImage", &StarBumpEvent::ChangeImage); }

void StarBumpEvent::Awake() {
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  RequireReference(*this, "game (the level controller on the object \"Game\")", game);
}

void StarBumpEvent::ChangeImage() {
  // An animation event on the running star, which must stay visible: without its level
  // (reported when it woke) the event does nothing.
  if (game) game->ChangeImage();
}
