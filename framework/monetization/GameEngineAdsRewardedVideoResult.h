#pragma once
#include <cstdint>

/// How a rewarded video requested through GameEngineAds ended.
enum class GameEngineAdsRewardedVideoResult : std::int32_t {
  /// Shown and not watched to the end.
  Aborted = 0,
  /// Reserved; the ads never report it.
  Error = 1,
  /// No video could be shown.
  NoVideo = 2,
  /// Watched to the end.
  Finished = 3,
};
