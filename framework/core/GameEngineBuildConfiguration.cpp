/*
 * Copies a chosen subset of one build configuration into another; fields not assigned here, such
 * as buildDefines and the leaderboard ids, keep the destination's values.
 */
#include "framework/core/GameEngineBuildConfiguration.h"

void GameEngineBuildConfiguration::Copy(const GameEngineBuildConfiguration& from) {
  configurationName = from.configurationName;
  buildTarget = from.buildTarget;
  appName = from.appName;
  appDisplayName = from.appDisplayName;
  appStoreID = from.appStoreID;
  appStoreURL = from.appStoreURL;
  bundleID = from.bundleID;
  storeLinkSchemes = from.storeLinkSchemes;
  gameVersion = from.gameVersion;
  gameVersionMultiplayerBase = from.gameVersionMultiplayerBase;
  appConfigFile = from.appConfigFile;
  bundleVersionCode = from.bundleVersionCode;
  cloudProjectId = from.cloudProjectId;
  IsPatchDownloadSupported = from.IsPatchDownloadSupported;
  IsAchievementSupported = from.IsAchievementSupported;
  // From here the getters' answers are stored, which fixes the source's device state into the
  // record: a stored true read on an Android TV arrives as false and stays false.
  IsMoreGamesSupported = from.moreGamesSupported();
  IsTouchSupported = from.touchSupported();
  IsMouseSupported = from.mouseSupported();
  IsKeyboardSupported = from.keyboardSupported();
  IsVideoSupported = from.videosSupported();
  IsRatingSupported = from.ratingSupported();
  IsLeaderboardSupported = from.leaderboardsSupported();
}
