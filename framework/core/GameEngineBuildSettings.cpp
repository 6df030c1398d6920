/*
 * Finds the build settings component on its template, then picks the active configuration by
 * comparing names. Both lookups report failure with null, so callers must test each result.
 */
#include "framework/core/GameEngineBuildSettings.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

REGISTER_COMPONENT(GameEngineBuildSettings) {
  t.Field("activeConfigurationName", &GameEngineBuildSettings::activeConfigurationName);
  t.Field("configurations", &GameEngineBuildSettings::configurations);
  t.Field("activeConfiguration", &GameEngineBuildSettings::activeConfiguration);
  t.Field("storageKey", &GameEngineBuildSettings::storageKey);
}

GameEngineBuildSettings* GameEngineBuildSettings::getTemplate() {
  if (!Engine::HasCurrent()) return nullptr;
  Resources& res = Engine::Current().resources();
  std::string error;
  auto t = res.LoadTemplateOrError("GameEngineBuildSettings", error);
  if (!t || !t->root) {
    Log::Error("GameEngineBuildSettings: {}", error);
    return nullptr;
  }
  return t->root->GetComponent<GameEngineBuildSettings>();
}

const GameEngineBuildConfiguration* GameEngineBuildSettings::GetActiveConfiguration() const {
  for (const auto& c : configurations)
    if (c.configurationName == activeConfigurationName) return &c;
  // The pointer returned above refers into the configurations vector, so adding or removing
  // entries can leave it dangling. Null also covers an empty list.
  return nullptr;
}
