/*
 * Reads couch mode and safe-area insets, and turns insets into the free part of a screen.
 */
#include "platform/os/DeviceOptions.h"

#include <cmath>
#include <cstdlib>

bool DeviceOptions::TelevisionMode(const EngineOptions& options) {
  if (options.televisionMode) return true;
  const char* env = std::getenv("CRITTERS_TV");
  return env && std::string(env) == "1";
}

bool DeviceOptions::ParseSafeArea(const std::string& text, SafeAreaInsets& out, std::string& error) {
  float v[4] = {0, 0, 0, 0};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    std::size_t comma = text.find(',', start);
    // A comma must follow the first three numbers but not the fourth: "1,2,3" fails at i = 2,
    // "1,2,3,4,5" at i = 3.
    if ((i < 3) != (comma != std::string::npos)) {
      error = "expected four pixel insets L,T,R,B, for example 80,0,80,0";
      return false;
    }
    std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    char* end = nullptr;
    v[i] = std::strtof(part.c_str(), &end);
    // The number must fill its whole part, so "80px" fails, as do "inf" and "nan".
    if (part.empty() || end == part.c_str() || *end != '\0' || !std::isfinite(v[i]) || v[i] < 0) {
      error = "expected four pixel insets L,T,R,B, none negative, for example 80,0,80,0";
      return false;
    }
    start = comma + 1;
  }
  // Written only on success; a failed parse leaves `out` untouched.
  out = SafeAreaInsets{v[0], v[1], v[2], v[3]};
  return true;
}

bool DeviceOptions::Fits(const SafeAreaInsets& insets, int width, int height) {
  return insets.left + insets.right < static_cast<float>(width) &&
         insets.top + insets.bottom < static_cast<float>(height);
}

// Insets 80,0,80,20 on 1920x1080 give x 80, y 20, width 1760, height 1060.
Rect DeviceOptions::SafeAreaRect(const SafeAreaInsets& insets, int width, int height) {
  return Rect{insets.left, insets.bottom, static_cast<float>(width) - insets.left - insets.right,
              static_cast<float>(height) - insets.top - insets.bottom};
}
