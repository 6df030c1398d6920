#pragma once
// The build settings: a component on the template object "GameEngineBuildSettings" that
// holds every build configuration and names the active one. The storage key of the save
// game is a build setting too (an environment variable CRITTERS_STORAGE_KEY overrides it;
// see GameEngineStorage::StorageKey).

#include "framework/core/GameEngineBuildConfiguration.h"
#include "platform/core/Component.h"

#include <string>
#include <vector>

class GameEngineBuildSettings : public Component {
 public:
  std::string activeConfigurationName;
  std::vector<GameEngineBuildConfiguration> configurations;
  /// Kept for the build tooling; not read at run time.
  GameEngineBuildConfiguration activeConfiguration;
  /// The 32-character key of the save game. Secret: never logged.
  std::string storageKey;

  /// The component of the template "GameEngineBuildSettings"; null when it is missing.
  static GameEngineBuildSettings* getTemplate();
  /// The first configuration named like `activeConfigurationName`; null when none is.
  const GameEngineBuildConfiguration* GetActiveConfiguration() const;
};
