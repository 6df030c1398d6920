#pragma once
// A marker on a singleton class: its instance ends with its scene when another scene is
// loaded, instead of living for the whole run. A class carries it as a static member:
//
//   static constexpr SceneLoadShouldDestroyInstance sceneLoadShouldDestroyInstance{};
//
// No service of this game carries it; every singleton here lives across scene loads.

#include <concepts>

struct SceneLoadShouldDestroyInstance {};

/// True for classes that carry the marker.
template <typename T>
concept HasSceneLoadShouldDestroyInstance = requires {
  { T::sceneLoadShouldDestroyInstance } -> std::convertible_to<const SceneLoadShouldDestroyInstance&>;
};
