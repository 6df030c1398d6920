#pragma once
// What the game's own full-screen ad placeholders share (GameEngineInterstitialCanvas,
// GameEngineRewardedCanvas): while one is up it takes the selection and the input of the
// menu in front and silences the game; whichever way it goes (one of its buttons, or the
// scene it lives in ending) it gives the selection back, lets the menu take input as it did
// before, and sets the volume the player's audio settings ask for (a muted player stays
// muted). Giving back is safe to repeat.

#include "platform/core/Component.h"

class CanvasGroup;
class Widget;

class GameEngineAdOverlay : public Component {
 public:
  // Fields in declared order.
  /// The control that was selected when the overlay came up.
  Ref<Widget> lastSelectedWidget;
  /// Whether the menu in front took input when the overlay came up.
  bool wasInteractable = false;

  /// Whether the overlay still holds the game (taken and not yet given back).
  bool holding() const { return holding_; }

  void OnDestroy() override;

 protected:
  /// Remembers the selection and the menu's input, silences the game, tells the ads service.
  void Take();
  /// Gives everything back as it was (once; later calls do nothing).
  void GiveBack();

 private:
  Ref<CanvasGroup> menuGroup_;
  bool holding_ = false;
};
