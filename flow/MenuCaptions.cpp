/*
 * Turns the audio and quality settings into captions on a label. Both refresh methods read the
 * service at the moment of the call, so a label needs another refresh after its setting changes.
 */
#include "flow/MenuCaptions.h"

#include "framework/data/TextLocalizationExtension.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineQuality.h"
#include "platform/ui/Text.h"

std::optional<std::string_view> MenuCaptions::Quality(int qualityLevel) {
  switch (qualityLevel) {
    case 0:
      return kQualityLow;
    case 1:
      return kQualityMedium;
    case 2:
      return kQualityHigh;
    default:
      return std::nullopt;
  }
}

void MenuCaptions::RefreshAudio(Text* label) {
  if (!label) return;
  GameEngineAudio* audio = GameEngineAudio::Instance();
  if (!audio) return;
  TextLocalizationExtension::SetLocalizedText(label, Audio(audio->muteAllAudio()));
}

// The enum value is used as a plain number, so its order has to match the cases in Quality.
void MenuCaptions::RefreshQuality(Text* label) {
  if (!label) return;
  // The preset as the engine holds it: a preset outside the three has no caption.
  if (std::optional<std::string_view> caption = Quality(static_cast<int>(GameEngineQuality::GetQualityLevelEnum())))
    TextLocalizationExtension::SetLocalizedText(label, *caption);
}
