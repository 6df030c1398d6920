#pragma once
// What an animator reports about the state a layer plays: its name, normalized time
// (whole passes plus the fraction of the current one; a state that does not loop stops
// at 1), length and loop flag.

#include <cstdint>
#include <string_view>

/// The hash of a state or parameter name that AnimatorStateInfo reports (FNV-1a, 32 bits).
constexpr int AnimatorStringHash(std::string_view s) {
  std::uint32_t h = 2166136261u;
  for (char c : s) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

struct AnimatorStateInfo {
  /// The state's name and tag; empty when the layer plays nothing (no controller). They
  /// stay valid while the animator keeps its controller.
  std::string_view name;
  std::string_view tag;
  std::string_view layerName;
  int shortNameHash = 0;  ///< AnimatorStringHash(name)
  int fullPathHash = 0;   ///< AnimatorStringHash("<layer name>.<name>")
  /// Passes played: 0.5 is half way through the first pass, 2.25 a quarter into the third
  /// (looping states); a state that does not loop holds at 1 once it has played through.
  float normalizedTime = 0;
  /// Seconds of one pass at speed 1 (1 for a state without a clip).
  float length = 0;
  /// The state's speed times the animator's.
  float speed = 1;
  bool loop = false;

  /// True for the state's name or its full path "<layer name>.<name>".
  bool IsName(std::string_view n) const {
    if (n == name) return !name.empty();
    return n.size() == layerName.size() + 1 + name.size() && n.substr(0, layerName.size()) == layerName &&
           n[layerName.size()] == '.' && n.substr(layerName.size() + 1) == name;
  }
  bool IsTag(std::string_view t) const { return !tag.empty() && t == tag; }
};
