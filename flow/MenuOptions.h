#pragma once
// The options: the audio switch and the graphics quality (Low, Medium, High and round again;
// the render resolution stays), each button showing its current setting. Back (or Escape)
// returns to the menu the options were opened from. The ads button switches between
// personalised ads and ads that are not (the answer to the question of the first start).

#include "flow/Menu.h"

class Text;

class MenuOptions : public Menu {
 public:
  // Fields, in declared order.
  Ref<Text> labelQuality;
  Ref<Text> labelAudio;
  /// Caption of the ads button; may be absent.
  Ref<Text> labelAdsConsent;

  /// Captions of the ads button.
  static constexpr const char* kAdsPersonalised = "ADS: PERSONALISED";
  static constexpr const char* kAdsNotPersonalised = "ADS: NOT PERSONALISED";

  /// Shows the current audio and quality settings on the buttons.
  void RefreshCaptions();

  void OnQualityClicked();
  void OnAudioClicked();
  void OnBackClicked();
  /// Switches personalised ads on or off (stored and handed to the ad network at once).
  void OnAdsConsentClicked();

  /// Automatic play: back.
  void UpdateAutoplay() override;
  void OnMenuOpen() override;
  void Update() override;
};
