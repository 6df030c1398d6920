/*
 * Holds the scene look in force and refills it from a scene's settings. Each read starts again
 * from the defaults, so nothing carries over from the scene before, and then applies the keys that
 * are present.
 */
#include "platform/render/RenderSettings.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"

RenderSettings& RenderSettings::Current() {
  static RenderSettings s;
  return s;
}

void RenderSettings::Read(const nlohmann::json& s) {
  *this = RenderSettings{};
  // Null or any other non-object counts as no settings, which leaves the defaults just set.
  if (!s.is_object()) return;
  auto color = [&](const char* key, Color& c) {
    if (s.contains(key) && !ReadColorValue(s[key], c))
      Log::Warning("RenderSettings: \"{}\" is a colour [r, g, b] or \"#rrggbb\"", key);
  };
  auto number = [&](const char* key, float& f) {
    // Must come before the lookup: indexing a const JSON object with a missing key is undefined.
    if (!s.contains(key)) return;
    if (s[key].is_number())
      f = s[key].get<float>();
    else
      Log::Warning("RenderSettings: \"{}\" is a number", key);
  };
  color("ambient", ambientLight);
  if (s.contains("fog")) {
    if (s["fog"].is_boolean())
      fog = s["fog"].get<bool>();
    else
      Log::Warning("RenderSettings: \"fog\" is true or false");
  }
  color("fogColor", fogColor);
  if (s.contains("fogMode")) {
    const auto& m = s["fogMode"];
    // A value that is not a string equals none of these names and ends at the warning.
    if (m == "Linear")
      fogMode = FogMode::Linear;
    else if (m == "Exponential")
      fogMode = FogMode::Exponential;
    else if (m == "ExponentialSquared")
      fogMode = FogMode::ExponentialSquared;
    else
      Log::Warning("RenderSettings: unknown fogMode");
  }
  number("fogStart", fogStartDistance);
  number("fogEnd", fogEndDistance);
  number("fogDensity", fogDensity);
  color("skyTop", skyTop);
  color("skyHorizon", skyHorizon);
  color("skyBottom", skyBottom);
  if (s.contains("skyMaterial") && s["skyMaterial"].is_string()) {
    std::string error;
    // The cast checks nothing at run time; it relies on the asset being requested as a Material.
    skyMaterial = std::static_pointer_cast<Material>(
        Resources::Get().LoadAsset(typeid(Material), s["skyMaterial"].get<std::string>(), error));
    if (!skyMaterial) Log::Warning("RenderSettings: sky material: {}", error);
  }
}
