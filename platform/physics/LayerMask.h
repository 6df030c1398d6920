#pragma once
// Layer names and masks (names come from the physics settings' "layerNames").

#include <initializer_list>
#include <string>
#include <string_view>

class LayerMask {
 public:
  /// The layer with that name, or -1.
  static int NameToLayer(std::string_view name);
  /// The name of layer 0..31, or "".
  static std::string LayerToName(int layer);
  /// The mask of the named layers (unknown names are left out).
  static int GetMask(std::initializer_list<std::string_view> names);
};
