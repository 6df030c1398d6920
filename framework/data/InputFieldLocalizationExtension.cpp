/*
 * Translates a string through the localization service, or keeps it as given when there is no
 * service, and uses ReflectedText to write it into a control or its placeholder.
 */
#include "framework/data/InputFieldLocalizationExtension.h"

#include "framework/data/GameEngineLocalization.h"
#include "framework/data/ReflectedText.h"

namespace {

std::string Translated(std::string_view text) {
  GameEngineLocalization* localization = GameEngineLocalization::Instance();
  return localization ? localization->Translate(text) : std::string(text);
}

}  // namespace

void InputFieldLocalizationExtension::SetLocalizedText(Component* component, std::string_view text) {
  // Get returns an optional, so a field holding an empty text still passes.
  if (!component || !ReflectedText::Get(component)) return;
  ReflectedText::Set(component, Translated(text));
}

void InputFieldLocalizationExtension::SetLocalizedPlaceHolder(Component* component, std::string_view text) {
  Component* placeholder = ReflectedText::Referenced(component, "placeholder");
  if (!placeholder || !ReflectedText::Get(placeholder)) return;
  ReflectedText::Set(placeholder, Translated(text));
}
