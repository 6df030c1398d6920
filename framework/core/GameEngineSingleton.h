#pragma once
// The access pattern of every framework service: one component on one scene object, made
// the first time anybody asks for it through `Instance()` and kept across scene loads.
//
//   class GameEngineStorage : public GameEngineSingleton<GameEngineStorage> { ... };
//   GameEngineStorage::Instance()->Save(true, false);
//
// Making the instance, in order: a component of the class already in the loaded scenes (more
// than one is a broken set-up and raises an error); an object named like the class, or like
// the class plus "(Clone)"; the template object named by the class's TemplateAttribute; a new
// empty object named like the class. The component is added when the object has none. Unless
// the class carries SceneLoadShouldDestroyInstance the object then lives across scene loads.
// The component's Awake (its start-up code) has run when Instance returns.
//
// Once the app quits no instance is made any more: Instance returns null with a warning.
//
// A service with its own base class (the development profile) passes it as `Base`; it must
// derive from GameEngineSingletonBase.

#include "framework/core/SceneLoadShouldDestroyInstance.h"
#include "framework/core/TemplateAttribute.h"
#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"

#include <string>
#include <type_traits>
#include <vector>

class Widget;

/// What every singleton shares, whatever its class.
class GameEngineSingletonBase : public Component {
 public:
  /// Whether `U` carries a TemplateAttribute.
  template <typename U>
  static bool IsTemplateAttributeDefined() {
    return HasTemplateAttribute<U>;
  }
  /// The name in `U`'s TemplateAttribute; empty when it has none (or an empty name).
  template <typename U>
  static std::string GetTemplateAttributeName() {
    if constexpr (HasTemplateAttribute<U>)
      return U::templateAttribute.Name();
    else
      return {};
  }
  /// Whether `U` carries SceneLoadShouldDestroyInstance.
  template <typename U>
  static bool IsSceneLoadShouldDestroyInstanceAttributeDefined() {
    return HasSceneLoadShouldDestroyInstance<U>;
  }

  /// True once the app quits (the running engine has begun to quit).
  static bool quitting();

 protected:
  /// Logs the warning of a request made while the app quits.
  static void WarnRequestedWhileQuitting(const std::string& className);
  /// Logs and raises the error of more than one instance in the loaded scenes.
  [[noreturn]] static void RaiseTooMany(const std::string& className, std::size_t count);
  /// Steps 3 to 5 of making an instance: an object to put the component on. Objects made here
  /// are built outside the running scenes, so nothing of them wakes before the component is
  /// known as the instance; `PlaceInstance` then moves them in.
  static Widget* FindOrMakeObject(const std::string& className, bool hasTemplate, const std::string& templateName);
  /// Moves an object made by FindOrMakeObject into the running scenes (waking it), or marks
  /// a found one to survive scene loads.
  static void PlaceInstance(Widget* w, bool keepAcrossLoads);
};

template <typename T, typename Base = GameEngineSingletonBase>
class GameEngineSingleton : public Base {
  static_assert(std::is_base_of_v<GameEngineSingletonBase, Base>);

 public:
  /// The instance, made on first use; null while the app quits.
  static T* Instance();
  /// Makes the instance now if it does not exist yet.
  static void Initialize() { (void)Instance(); }
  /// Whether the instance exists now; never makes it.
  static bool IsAwake() { return _instance.Get() != nullptr; }
  static bool Instantiated() { return IsAwake(); }
  /// Does nothing (kept for callers that only want to name the service).
  static void DummyWarning() {}

 protected:
  static inline Ref<T> _instance;
};

template <typename T, typename Base>
T* GameEngineSingleton<T, Base>::Instance() {
  if (T* t = _instance.Get()) return t;
  const std::string& className = TypeOf<T>()->name;
  // 1. No new instances while the app quits.
  if (GameEngineSingletonBase::quitting()) {
    GameEngineSingletonBase::WarnRequestedWhileQuitting(className);
    return nullptr;
  }
  // 2. A component of the class already in the loaded scenes.
  std::vector<T*> existing = FindObjectsOfType<T>();
  bool keep = !HasSceneLoadShouldDestroyInstance<T>;
  if (!existing.empty()) {
    if (existing.size() > 1) GameEngineSingletonBase::RaiseTooMany(className, existing.size());
    _instance = existing.front();
    GameEngineSingletonBase::PlaceInstance(existing.front()->widget(), keep);
    return _instance.Get();
  }
  // 3. An object named like the class, the template, or a new empty object.
  std::string templateName;
  if constexpr (HasTemplateAttribute<T>) templateName = T::templateAttribute.Name();
  if (templateName.empty()) templateName = className;
  Widget* w = GameEngineSingletonBase::FindOrMakeObject(className, HasTemplateAttribute<T>, templateName);
  T* c = w->GetComponent<T>();
  if (!c) c = w->AddComponent<T>();
  _instance = c;
  // 4. Into the running scenes, across scene loads unless the class says otherwise.
  GameEngineSingletonBase::PlaceInstance(w, keep);
  // 5. Its start-up code has run now (it may have destroyed itself: then there is none).
  return _instance.Get();
}
