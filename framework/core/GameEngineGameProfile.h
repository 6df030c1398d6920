#pragma once
// The development profile: switches for development builds that the framework services read
// (a debug build sends no analytics, ads log their decisions, test ads...). Its values are set
// on the template object "GameProfile"; the game's class derives from
// GameEngineGameProfile<T> (the game's GameProfile adds nothing of its own).
//
// Framework services do not know the game's class: they read the switches through
// GameEngineGameProfileBase::Current(), which the game points at its profile once with
// SetProvider (from a static initialiser). Without a provider the first profile found in
// the loaded scenes is used, and none at all means every switch is off.

#include "framework/core/GameEngineSingleton.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class GameEngineGameProfileBase : public GameEngineSingletonBase {
 public:
  bool isDebugBuild = false;
  bool showInGameDebugPanel = false;
  bool isExperimentalBuild = false;
  bool debugChatIgnoreDevStatus = false;
  bool debugSeasons = false;
  bool debugAIPath = false;
  /// Frames per second inside an editor.
  std::int32_t limitFPSInEditor = 60;
  bool debugIncomingRPC = false;
  bool debugIncomingRPCLocal = false;
  bool debugOutgoingRPC = false;
  bool debugSendSerialize = false;
  bool debugPropertiesChange = false;
  bool disableAnalytics = false;
  bool debugAnalytics = false;
  bool sendAnalyticsInEditorMode = false;
  bool disableAttribution = false;
  bool debugAds = false;
  bool showTestAds = false;
  bool simulateAndroidTV = false;
  bool simulateOfflineMode = false;
  bool simulatePlayfabError = false;
  bool presentationMode = false;

  /// The build define that makes a debug build: a build configuration whose `buildDefines`
  /// list it (separated by ';', ',' or blanks) turns `isDebugBuild` on when the profile is made.
  static constexpr const char* kDebugDefine = "DEBUG";
  /// Whether `buildDefines` lists `define`.
  static bool DefinesContain(const std::string& buildDefines, std::string_view define);

  /// Turns `isDebugBuild` on in a build configured with the debug define.
  void Awake() override;

  /// The development profile of this run (made on first use); null when there is none.
  static GameEngineGameProfileBase* Current();
  /// Tells the framework how to reach the game's profile.
  static void SetProvider(std::function<GameEngineGameProfileBase*()> provider);
};

template <typename T>
class GameEngineGameProfile : public GameEngineSingleton<T, GameEngineGameProfileBase> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameProfile"};
};
