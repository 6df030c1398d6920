/*
 * Turns JSON documents into materials. ReadJson walks the members and hands each value to a small
 * reader for its type; the first bad one ends the read with an error naming the member, while
 * members read before it stay applied. A loader registered during static initialisation runs this
 * for "materials" assets, and Default supplies one shared fallback.
 */
#include "platform/render/Material.h"

#include "platform/core/Resources.h"

// Writes c only once the whole value has been read, so a failed read leaves the caller's colour as
// it was.
bool ReadColorValue(const nlohmann::json& v, Color& c) {
  if (v.is_array() && (v.size() == 3 || v.size() == 4)) {
    // Alpha starts at 1, so a three-number array gives an opaque colour.
    float f[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < v.size(); ++i) {
      if (!v[i].is_number()) return false;
      f[i] = v[i].get<float>();
    }
    c = Color(f[0], f[1], f[2], f[3]);
    return true;
  }
  if (v.is_string()) {
    const std::string s = v.get<std::string>();
    unsigned r = 0, g = 0, b = 0, a = 255;
    int n = 0;
    // "#ff8000" reads as 255, 128, 0 with a left at 255, which gives about (1, 0.5, 0, 1).
    if (s.size() == 7 && s[0] == '#') n = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
    if (s.size() == 9 && s[0] == '#') n = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a);
    if (n < 3) return false;
    c = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
    return true;
  }
  return false;
}

namespace {

bool ReadVec2(const nlohmann::json& v, Vector2& out) {
  if (!v.is_array() || v.size() != 2 || !v[0].is_number() || !v[1].is_number()) return false;
  out = {v[0].get<float>(), v[1].get<float>()};
  return true;
}

template <typename E>
bool ReadEnum(const nlohmann::json& v, E& out) {
  if (v.is_number_integer()) {
    out = static_cast<E>(v.get<int>());
    return true;
  }
  if (!v.is_string()) return false;
  // Names must match the EnumNames list exactly, including case.
  for (auto& [n, e] : EnumNames<E>::List())
    if (v.get<std::string>() == n) {
      out = e;
      return true;
    }
  return false;
}

}  // namespace

bool Material::ReadJson(const nlohmann::json& j, std::string& error) {
  if (!j.is_object()) {
    error = "a material is a JSON object";
    return false;
  }
  for (auto& [k, v] : j.items()) {
    bool ok = true;
    if (k == "shader")
      ok = ReadEnum(v, shader);
    else if (k == "color")
      ok = ReadColorValue(v, color);
    else if (k == "mainTexture") {
      if (v.is_null()) {
        mainTexture.reset();
      } else if (v.is_string()) {
        std::string e;
        // Assigned before the check, so a failed load leaves the material without a texture.
        mainTexture =
            std::static_pointer_cast<Texture>(Resources::Get().LoadAsset(typeid(Texture), v.get<std::string>(), e));
        if (!mainTexture) {
          error = "mainTexture: " + e;
          return false;
        }
      } else {
        ok = false;
      }
    } else if (k == "mainTextureOffset")
      ok = ReadVec2(v, mainTextureOffset);
    else if (k == "mainTextureScale")
      ok = ReadVec2(v, mainTextureScale);
    else if (k == "vertexColors" && v.is_boolean())
      vertexColors = v.get<bool>();
    else if (k == "transparent" && v.is_boolean())
      transparent = v.get<bool>();
    else if (k == "blend")
      ok = ReadEnum(v, blend);
    else if (k == "doubleSided" && v.is_boolean())
      doubleSided = v.get<bool>();
    else if (k == "fog" && v.is_boolean())
      fog = v.get<bool>();
    else if (k == "renderQueue" && v.is_number_integer())
      renderQueue = v.get<int>();
    else {
      // Boolean members and renderQueue also end up here when their value has the wrong type,
      // because the type test is part of their branch condition.
      error = "unknown or bad member \"" + k + "\"";
      return false;
    }
    if (!ok) {
      error = "bad value for \"" + k + "\"";
      return false;
    }
  }
  return true;
}

std::shared_ptr<Material> Material::Default() {
  // Built on the first call; every caller gets the same object, so a change made through one
  // pointer shows in all its users.
  static std::shared_ptr<Material> m = [] {
    auto d = std::make_shared<Material>();
    d->name = "Default-Material";
    return d;
  }();
  return m;
}

namespace {
// The variable exists only so that its initialiser runs and registers the loader.
[[maybe_unused]] const int kMaterialLoader =
    RegisterAssetLoader(typeid(Material), JsonAssetLoader("materials",
                                                          [](const nlohmann::json& doc, const std::string& file,
                                                             std::string& error) -> std::shared_ptr<Asset> {
                                                            auto m = std::make_shared<Material>();
                                                            if (!m->ReadJson(doc, error)) {
                                                              error = file + ": " + error;
                                                              return nullptr;
                                                            }
                                                            return m;
                                                          }));
}  // namespace
