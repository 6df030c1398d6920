#pragma once
// The look of one of the local ad network's test ads (made from the templates
// "AdNetworkInterstitial", "AdNetworkRewarded", "AdNetworkBanner"): the texts it fills in and
// the buttons the player presses.

#include "platform/core/Component.h"

class Text;
class Widget;

class AdNetworkView : public Component {
 public:
  /// "TEST AD" and the placement's id.
  Ref<Text> labelTitle;
  /// The video's seconds left, or "Close" once the card can be closed.
  Ref<Text> labelCountdown;
  /// Shown once the ad can be closed.
  Ref<Widget> buttonClose;
  /// The video's skip button.
  Ref<Widget> buttonSkip;

  void OnClose();
  void OnSkip();
};
