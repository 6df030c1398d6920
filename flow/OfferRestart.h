#pragma once
// Tells the player when a level can no longer be won and offers to play it again: once the
// level controller finds fewer critters alive and still to come than the goals still need, a
// dialog asks whether to restart. Restart plays the level again from its start; play on closes
// the dialog and lets the level run to its end. When the level ends the summary takes over
// and closes an offer still up.

#include "platform/core/Component.h"

class Dialog;
class Game;

class OfferRestart : public Component {
 public:
  static constexpr const char* kTitle = "TOO FEW CRITTERS LEFT";
  static constexpr const char* kText =
      "Not enough critters are left to reach the goals. This level can no longer be won.";
  static constexpr const char* kRestartButton = "TRY AGAIN";
  static constexpr const char* kPlayOnButton = "PLAY ON";

  /// The level controller (the object "Game" when not set).
  Ref<Game> game;
  /// The dialog template the offer is made from.
  TemplateRef templateDialog;

  /// The offer while it is up (null before, and once it has gone).
  Dialog* dialog() const { return dialog_.Get(); }

  void Awake() override;

 private:
  void OnCannotBeWon();
  Ref<Dialog> dialog_;
};
