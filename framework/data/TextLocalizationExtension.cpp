#include "framework/data/TextLocalizationExtension.h"

#include "framework/data/GameEngineLocalization.h"
#include "framework/data/ReflectedText.h"

void TextLocalizationExtension::SetLocalizedText(Component* component, std::string_view text,
                                                 const std::vector<std::string>& parameters) {
  if (!component || !ReflectedText::Get(component)) return;
  GameEngineLocalization* localization = GameEngineLocalization::Instance();
  ReflectedText::Set(component, localization ? localization->Translate(text, parameters) : std::string(text));
}
