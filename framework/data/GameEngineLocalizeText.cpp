#include "framework/data/GameEngineLocalizeText.h"

#include "framework/data/GameEngineLocalization.h"
#include "framework/data/ReflectedText.h"

REGISTER_COMPONENT(GameEngineLocalizeText) {}

void GameEngineLocalizeText::Awake() {
  Component* label = ReflectedText::FindText(widget(), this);
  if (!label) return;
  auto text = ReflectedText::Get(label);
  GameEngineLocalization* localization = GameEngineLocalization::Instance();
  if (!text || !localization) return;
  ReflectedText::Set(label, localization->Translate(*text));
}
