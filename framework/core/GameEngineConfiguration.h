#pragma once
// A singleton that holds a copy of the active build configuration and logs which one it is
// when made. Nothing in this game asks for it; the application core keeps its own.

#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/core/GameEngineSingleton.h"

class GameEngineConfiguration : public GameEngineSingleton<GameEngineConfiguration> {
 public:
  static inline const TemplateAttribute templateAttribute{};

  GameEngineBuildConfiguration buildConfiguration;

  void Awake() override;
};
