#pragma once
// Reads and writes the text of a UI control through the type registry: a control's text is
// its registered string field "text", and an input field's placeholder is the control its
// field "placeholder" refers to. The UI toolkit has no input field class yet, so the input
// field localization works with any control of that shape this way.

#include <optional>
#include <string>
#include <string_view>

class Component;
class Widget;

class ReflectedText {
 public:
  /// The control's "text" field; none when it has no such text field.
  static std::optional<std::string> Get(const Component* control);
  /// Sets the control's "text" field; false when it has none.
  static bool Set(Component* control, const std::string& text);
  /// The first component of `w` other than `except` with a "text" field; null when none.
  static Component* FindText(const Widget* w, const Component* except = nullptr);
  /// The component a reference field of `control` points at; null when none.
  static Component* Referenced(const Component* control, std::string_view field);
};
