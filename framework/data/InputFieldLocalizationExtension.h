#pragma once
// Sets translated texts on a UI input field from code: its text, or the text of its
// placeholder label (the control its "placeholder" field refers to).

#include <string_view>

class Component;

class InputFieldLocalizationExtension {
 public:
  /// The field's text becomes Translate(text); nothing for no input field.
  static void SetLocalizedText(Component* component, std::string_view text);
  /// The placeholder's text becomes Translate(text); nothing for no input field or placeholder.
  static void SetLocalizedPlaceHolder(Component* component, std::string_view text);
};
