#pragma once
// One entry of the configured newsfeed: what it shows (a landscape and a portrait picture,
// downloaded once and cached under the "Newsfeed" folder), where a tap leads, and the
// pictures once loaded.

#include "platform/render/Texture.h"

#include <memory>
#include <optional>
#include <string>

class GameEngineNewsfeedFeed {
 public:
  // Fields in declared order.
  /// Always true for an entry that was kept.
  bool isEnabled = true;
  /// "Name" of the entry ("Unknown" when missing); used in event names.
  std::string name = "Unknown";
  /// "ImageLocalFileNameLandscape": the configured cache file name.
  std::optional<std::string> imageLocalFileNameLandscape;
  /// The cache file of the landscape picture (the name made safe below the cache folder).
  std::optional<std::string> imageLocalFilePathLandscape;
  std::optional<std::string> imageLocalFileNamePortrait;
  std::optional<std::string> imageLocalFilePathPortrait;
  /// "ImageURLLandscape": where the landscape picture is downloaded from.
  std::optional<std::string> imageUrlLandscape;
  std::optional<std::string> imageUrlPortrait;
  /// "Link": opened when the picture is tapped.
  std::string linkUrl;
  /// "LinkAnalytics": requested in the background when the picture is tapped.
  std::optional<std::string> linkAnalyticsUrl;
  std::shared_ptr<Texture> imageTextureLandscape;
  std::shared_ptr<Texture> imageTexturePortrait;
};
