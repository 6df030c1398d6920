/*
 * On waking, looks up the active build configuration through the settings template and keeps its
 * own copy.
 */
#include "framework/core/GameEngineConfiguration.h"

#include "framework/core/GameEngineBuildSettings.h"
#include "platform/core/Log.h"

REGISTER_COMPONENT(GameEngineConfiguration) {}

void GameEngineConfiguration::Awake() {
  GameEngineBuildSettings* settings = GameEngineBuildSettings::getTemplate();
  const GameEngineBuildConfiguration* active = settings ? settings->GetActiveConfiguration() : nullptr;
  if (!active) {
    Log::Error("GameEngineConfiguration: Build error. No configuration active or missing. Built with: '{}'",
               settings ? settings->activeConfigurationName : std::string());
    // The member keeps its defaults here, so its configurationName still reads "New
    // configuration".
    return;
  }
  // Copying by value means later edits to the template do not show up here.
  buildConfiguration = *active;
  Log::Info("GameEngineConfiguration: Active build configuration: {}", buildConfiguration.configurationName);
}
