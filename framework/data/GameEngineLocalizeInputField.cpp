/*
 * Handles the field as a plain Component through ReflectedText, so Awake needs no concrete input
 * field type.
 */
#include "framework/data/GameEngineLocalizeInputField.h"

#include "framework/data/GameEngineLocalization.h"
#include "framework/data/ReflectedText.h"

REGISTER_COMPONENT(GameEngineLocalizeInputField) {}

void GameEngineLocalizeInputField::Awake() {
  Component* field = ReflectedText::FindText(widget(), this);
  if (!field) return;
  auto text = ReflectedText::Get(field);
  GameEngineLocalization* localization = GameEngineLocalization::Instance();
  // Without a readable text or the service, the field stays as it was.
  if (!text || !localization) return;
  ReflectedText::Set(field, localization->Translate(*text));
}
