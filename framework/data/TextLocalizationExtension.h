#pragma once
// Sets a translated text on a UI label from code:
//
//   TextLocalizationExtension::SetLocalizedText(labelTitle, "Level {0}", {"3"});

#include <string>
#include <string_view>
#include <vector>

class Text;

class TextLocalizationExtension {
 public:
  /// The label's text becomes Translate(text, parameters); nothing for no label. A format
  /// error of the translation is raised to the caller.
  static void SetLocalizedText(Text* component, std::string_view text, const std::vector<std::string>& parameters = {});
};
