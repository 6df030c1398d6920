/*
 * Listens for the level's report that it cannot be won and puts up one dialog with two choices.
 * The dialog is made from the template, gets its texts and button handlers, and is pushed only
 * when complete. dialog_ marks an offer as up, and both handlers clear it.
 */
#include "flow/OfferRestart.h"

#include "flow/Dialog.h"
#include "framework/core/GameEngineMenuManager.h"
#include "framework/data/TextLocalizationExtension.h"
#include "level/Game.h"
#include "platform/core/Widget.h"

REGISTER_COMPONENT(OfferRestart) {
  t.Field("game", &OfferRestart::game);
  t.Field("templateDialog", &OfferRestart::templateDialog);
}

void OfferRestart::Awake() {
  if (!game)
    if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  Game* level = game.Get();
  if (!level) return;
  // Owned by this component: the subscription ends with it. (When the level ends, the summary
  // takes the front and closes an offer still up.)
  level->cannotBeWonEvent.Subscribe([this] { OnCannotBeWon(); }, this);
}

void OfferRestart::OnCannotBeWon() {
  GameEngineMenuManager* manager = GameEngineMenuManager::Find();
  // A repeated report while the offer is up is ignored. After "PLAY ON" dialog_ is null, so a
  // further report would bring a new offer.
  if (dialog_ || !manager) return;
  Dialog* d = Dialog::Make(templateDialog);
  if (!d) return;
  using Localized = TextLocalizationExtension;
  Localized::SetLocalizedText(d->labelTitle.Get(), kTitle);
  Localized::SetLocalizedText(d->labelText.Get(), kText);
  Localized::SetLocalizedText(d->labelButtonLeft.Get(), kRestartButton);
  Localized::SetLocalizedText(d->labelButtonRight.Get(), kPlayOnButton);
  d->onLeftButton = [this] {
    // Cleared before Restart, so the old offer no longer counts when the level starts over.
    dialog_ = nullptr;
    if (Game* level = game.Get()) level->Restart();
  };
  d->onRightButton = [this] { dialog_ = nullptr; };
  d->initialSelectedWidget = d->panelButtonLeft;
  dialog_ = d;
  manager->PushMenu(d);
}
