#include "platform/render/RenderSettings.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"

RenderSettings& RenderSettings::Current() {
  static RenderSettings s;
  return s;
}

namespace {
bool ColorFrom(const nlohmann::json& v, Color& c) {
  if (!v.is_array() || (v.size() != 3 && v.size() != 4)) return false;
  float f[4] = {1, 1, 1, 1};
  for (size_t i = 0; i < v.size(); ++i) {
    if (!v[i].is_number()) return false;
    f[i] = v[i].get<float>();
  }
  c = Color(f[0], f[1], f[2], f[3]);
  return true;
}
}  // namespace

void RenderSettings::Read(const nlohmann::json& s) {
  *this = RenderSettings{};
  if (!s.is_object()) return;
  auto color = [&](const char* key, Color& c) {
    if (s.contains(key) && !ColorFrom(s[key], c)) Log::Warning("RenderSettings: \"{}\" is a colour [r, g, b]", key);
  };
  auto number = [&](const char* key, float& f) {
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
    if (m == "Linear") fogMode = FogMode::Linear;
    else if (m == "Exponential") fogMode = FogMode::Exponential;
    else if (m == "ExponentialSquared") fogMode = FogMode::ExponentialSquared;
    else Log::Warning("RenderSettings: unknown fogMode");
  }
  number("fogStart", fogStartDistance);
  number("fogEnd", fogEndDistance);
  number("fogDensity", fogDensity);
  color("skyTop", skyTop);
  color("skyHorizon", skyHorizon);
  color("skyBottom", skyBottom);
  if (s.contains("skyMaterial") && s["skyMaterial"].is_string()) {
    std::string error;
    skyMaterial = std::static_pointer_cast<Material>(Resources::Get().LoadAsset(typeid(Material), s["skyMaterial"].get<std::string>(), error));
    if (!skyMaterial) Log::Warning("RenderSettings: sky material: {}", error);
  }
}
