#pragma once
// A marker on a singleton class: its instance is made from the template object stored among
// the app's resources under `Name()`, or under the class name when the name is empty.
//
// C++ has no attributes that can be read at run time, so a class carries the marker as a
// static member named `templateAttribute` (derived classes inherit it):
//
//   class GameEngineStorage : public GameEngineSingleton<GameEngineStorage> {
//    public:
//     static inline const TemplateAttribute templateAttribute{"GameEngineStorage"};
//   };

#include <concepts>
#include <string>
#include <utility>

class TemplateAttribute {
 public:
  TemplateAttribute() = default;
  explicit TemplateAttribute(std::string name) : _name(std::move(name)) {}

  /// The template's name; empty means "the class name".
  const std::string& Name() const { return _name; }

 private:
  std::string _name;
};

/// True for classes that carry the marker.
template <typename T>
concept HasTemplateAttribute = requires {
  { T::templateAttribute } -> std::convertible_to<const TemplateAttribute&>;
};
