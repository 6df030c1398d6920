#pragma once
// Whether the first install of the game was a free or a paid one. Stored by name
// ("UNKNOWN", "FREE", "PAID") in the save game.

#include <cstdint>
#include <string_view>

enum class InstallType : std::int32_t { UNKNOWN = 0, FREE = 1, PAID = 2 };

inline const char* InstallTypeName(InstallType t) {
  switch (t) {
    case InstallType::FREE:
      return "FREE";
    case InstallType::PAID:
      return "PAID";
    default:
      return "UNKNOWN";
  }
}

/// "FREE" and "PAID" by name; anything else is UNKNOWN.
inline InstallType InstallTypeFromName(std::string_view name) {
  if (name == "FREE") return InstallType::FREE;
  if (name == "PAID") return InstallType::PAID;
  return InstallType::UNKNOWN;
}
