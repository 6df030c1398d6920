#pragma once
// Set-up checks of the references a scene or template must supply to a component (an object,
// component, template, sound or material set on it in scene data). A missing one is a broken
// set-up, not a state to play on quietly: the check logs one error that names the component's
// type, its object and the field, so the level maker sees what to fix.
//
//   void Critter::Awake() {
//     complete_ = RequireReferences(*this, "audioSource", audioSource, "exploder", exploder);
//   }
//
// References that may be empty by design are not checked; their uses stay guarded.

#include <string_view>

class Component;

namespace require_detail {
/// Logs "Type: object \"path\" has no field (the scene must supply it)".
void ReportMissing(const Component& component, std::string_view field);
}  // namespace require_detail

/// Whether `reference` is set; logs the error naming `field` when it is not.
template <typename R>
bool RequireReference(const Component& component, std::string_view field, const R& reference) {
  if (static_cast<bool>(reference)) return true;
  require_detail::ReportMissing(component, field);
  return false;
}

inline bool RequireReferences(const Component&) { return true; }

/// Checks several (field, reference) pairs; every missing one is reported. True when all are set.
template <typename R, typename... Rest>
bool RequireReferences(const Component& component, std::string_view field, const R& reference, const Rest&... rest) {
  const bool present = RequireReference(component, field, reference);
  return RequireReferences(component, rest...) && present;
}
