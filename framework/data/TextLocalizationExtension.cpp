/*
 * Gives the label the translation built with the parameters or, without a localization service,
 * the raw text, where a mark such as {0} stays unfilled.
 */
#include "framework/data/TextLocalizationExtension.h"

#include "framework/data/GameEngineLocalization.h"
#include "platform/ui/Text.h"

void TextLocalizationExtension::SetLocalizedText(Text* component, std::string_view text,
                                                 const std::vector<std::string>& parameters) {
  if (!component) return;
  GameEngineLocalization* localization = GameEngineLocalization::Instance();
  component->SetText(localization ? localization->Translate(text, parameters) : std::string(text));
}
