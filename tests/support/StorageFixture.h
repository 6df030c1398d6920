#pragma once
// What the storage, configuration and download tests share: the shipped storage key, hex text
// for the OpenSSL command line, and a build configuration pointing at a given address.

#include "tests/support/TestEngine.h"

#include <nlohmann/json.hpp>

#include <string>
#include <string_view>

/// The key the shipped build settings carry.
inline const std::string kShippedStorageKey = "Qm7r!Xe4_pV8,,tL0zN6$wB3&hY9^cA5";

/// Lower-case hex of the bytes of `s`.
inline std::string HexOf(std::string_view s) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

/// Writes build settings whose one (active) configuration "Test" reads its app configuration
/// from `url`.
inline void WriteBuildSettingsWithConfigAddress(TestEngine& env, const std::string& url) {
  nlohmann::json settings = {
      {"name", "GameEngineBuildSettings"},
      {"components",
       {{{"type", "GameEngineBuildSettings"},
         {"activeConfigurationName", "Test"},
         {"storageKey", kShippedStorageKey},
         {"configurations", {{{"configurationName", "Test"}, {"gameVersion", "1.0.0"}, {"appConfigFile", url}}}}}}}};
  env.WriteContent("templates/GameEngineBuildSettings.json", settings.dump());
}
