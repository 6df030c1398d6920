#pragma once
// The options: the audio switch and the graphics quality (Low, Medium, High and round again;
// the render resolution stays), each button showing its current setting. Back (or Escape)
// returns to the menu the options were opened from.

#include "flow/Menu.h"

class Text;

class MenuOptions : public Menu {
 public:
  // Fields, in declared order.
  Ref<Text> labelQuality;
  Ref<Text> labelAudio;

  /// Shows the current audio and quality settings on the buttons.
  void RefreshCaptions();

  void OnQualityClicked();
  void OnAudioClicked();
  void OnBackClicked();

  /// Automatic play: back.
  void UpdateAutoplay() override;
  void OnMenuOpen() override;
  void Update() override;
};
