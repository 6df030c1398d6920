#pragma once
// The captions the main menu and the options show for the two settings they change: the audio
// switch ("AUDIO ON" / "AUDIO OFF") and the graphics quality ("QUALITY\nLOW", "...MEDIUM",
// "...HIGH"). The texts are the keys of the translation table; the labels show them in the
// player's language.

#include <optional>
#include <string_view>

class Text;

class MenuCaptions {
 public:
  static constexpr std::string_view kAudioOn = "AUDIO ON";
  static constexpr std::string_view kAudioOff = "AUDIO OFF";
  static constexpr std::string_view kQualityLow = "QUALITY\nLOW";
  static constexpr std::string_view kQualityMedium = "QUALITY\nMEDIUM";
  static constexpr std::string_view kQualityHigh = "QUALITY\nHIGH";

  /// The audio caption: off when all audio is muted.
  static std::string_view Audio(bool muteAllAudio) { return muteAllAudio ? kAudioOff : kAudioOn; }
  /// The quality caption of a quality preset (0 Low, 1 Medium, 2 High); none for any other.
  static std::optional<std::string_view> Quality(int qualityLevel);

  /// Shows the audio service's state on `label` (nothing without a label or the service).
  static void RefreshAudio(Text* label);
  /// Shows the quality service's level on `label`; a level without a caption leaves it.
  static void RefreshQuality(Text* label);
};
