/*
 * Awake starts the quality service first, so the preset passed on reflects stored or default
 * choices.
 */
#include "framework/services/GameEngineOnQuality.h"

#include "framework/services/GameEngineQuality.h"

REGISTER_COMPONENT(GameEngineOnQuality) {}

void GameEngineOnQuality::Awake() {
  GameEngineQuality::Initialize();
  OnQuality(GameEngineQuality::GetQualityLevelEnum());
}

void GameEngineOnQuality::OnQuality(QualityLevel) {}
