/*
 * Awake takes the label's current text as the look-up key and writes the result back.
 */
#include "framework/data/GameEngineLocalizeText.h"

#include "framework/data/GameEngineLocalization.h"
#include "platform/ui/Text.h"

REGISTER_COMPONENT(GameEngineLocalizeText) {}

void GameEngineLocalizeText::Awake() {
  Text* label = GetComponent<Text>();
  if (!label) return;
  // Without the service the label keeps its key text.
  if (GameEngineLocalization* localization = GameEngineLocalization::Instance())
    label->SetText(localization->Translate(label->text));
}
