/*
 * Fills in the default physics settings and reads a JSON document over them. Load finds and parses
 * the file and hands the document to FromJson, which checks it key by key on a working copy and
 * assigns that copy back at the end. The first bad value stops the reading, and its message
 * travels back to Load, which logs it and lets start-up go on. Cleared layer pairs go through
 * SetLayersCollide, which writes both directions of a pair, because LayersCollide looks at one
 * mask alone.
 */
#include "platform/physics/PhysicsSettings.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/files/Files.h"

#include <cmath>

namespace {

// The number is stored before the range test, so after a false return `out` may hold a value
// outside 0..31 and must not be used.
bool ReadLayer(const nlohmann::json& j, int& out) {
  if (!j.is_number_integer()) return false;
  out = j.get<int>();
  return out >= 0 && out < 32;
}

}  // namespace

PhysicsSettings::PhysicsSettings() {
  // With every bit set, all layers meet until a document or a call separates them.
  layerCollisionMasks.fill(0xffffffffu);
  layerNames[0] = "Default";
  layerNames[1] = "TransparentFX";
  layerNames[2] = "Ignore Raycast";
  layerNames[4] = "Water";
  layerNames[5] = "UI";
}

void PhysicsSettings::SetLayersCollide(int a, int b, bool collide) {
  // Out-of-range layers are dropped silently here, before they can index the arrays or shift too
  // far; PhysicsWorld::SetLayersCollide logs its own warning first.
  if (a < 0 || a > 31 || b < 0 || b > 31) return;
  if (collide) {
    layerCollisionMasks[a] |= 1u << b;
    layerCollisionMasks[b] |= 1u << a;
  } else {
    // Separating 8 and 3 clears bit 3 of entry 8 and bit 8 of entry 3. For a layer paired with
    // itself both lines touch the same bit.
    layerCollisionMasks[a] &= ~(1u << b);
    layerCollisionMasks[b] &= ~(1u << a);
  }
}

bool PhysicsSettings::FromJson(const nlohmann::json& doc, std::string& error) {
  if (!doc.is_object()) {
    error = "expected an object";
    return false;
  }
  // The copy starts from the current values, so keys absent from the document keep what they had.
  PhysicsSettings s = *this;
  auto number = [&](const nlohmann::json& v, const std::string& key, double& out) {
    if (!v.is_number() || !std::isfinite(v.get<double>())) {
      error = "\"" + key + "\" must be a number";
      return false;
    }
    out = v.get<double>();
    return true;
  };
  for (const auto& [key, value] : doc.items()) {
    double d = 0;
    if (key == "gravity") {
      if (!value.is_array() || value.size() != 3) {
        error = "\"gravity\" must be an array of 3 numbers";
        return false;
      }
      for (int i = 0; i < 3; ++i) {
        if (!number(value[static_cast<size_t>(i)], "gravity", d)) return false;
        s.gravity[i] = static_cast<float>(d);
      }
    } else if (key == "fixedTimestep") {
      if (!number(value, key, d)) return false;
      if (!(d >= 0.0001 && d <= 1)) {
        error = "\"fixedTimestep\" must lie between 0.0001 and 1 seconds";
        return false;
      }
      s.fixedTimestep = d;
    } else if (key == "layerNames") {
      if (!value.is_object()) {
        error = "\"layerNames\" must map layer numbers to names";
        return false;
      }
      for (const auto& [layer, name] : value.items()) {
        int n = -1;
        try {
          size_t used = 0;
          n = std::stoi(layer, &used);
          // stoi stops at the first character it cannot use: "8x" gives 8 with used = 1, which
          // differs from the length 2, so the key is refused.
          if (used != layer.size()) n = -1;
        } catch (const std::exception&) {
          n = -1;
        }
        if (n < 0 || n > 31 || !name.is_string()) {
          error = "\"layerNames\": \"" + layer + "\" must be a layer 0..31 with a name";
          return false;
        }
        s.layerNames[static_cast<size_t>(n)] = name.get<std::string>();
      }
    } else if (key == "layerCollisionMatrix") {
      if (!value.is_array() || value.size() != 32) {
        error = "\"layerCollisionMatrix\" must be an array of 32 masks";
        return false;
      }
      for (size_t i = 0; i < 32; ++i) {
        if (!value[i].is_number_integer()) {
          error = "\"layerCollisionMatrix\" must hold integers";
          return false;
        }
        // Going through long long lets a full mask be written as -1 or as 4294967295; both become
        // 0xffffffff.
        s.layerCollisionMasks[i] = static_cast<std::uint32_t>(value[i].get<long long>());
      }
      // Two layers meet only when both say so.
      for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
          if (!((s.layerCollisionMasks[a] >> b) & 1u)) s.SetLayersCollide(a, b, false);
    } else if (key == "ignoreLayerCollisions") {
      if (!value.is_array()) {
        error = "\"ignoreLayerCollisions\" must be a list of layer pairs";
        return false;
      }
      for (const auto& pair : value) {
        int a = 0, b = 0;
        if (!pair.is_array() || pair.size() != 2 || !ReadLayer(pair[0], a) || !ReadLayer(pair[1], b)) {
          error = "\"ignoreLayerCollisions\" holds a pair that is not two layers 0..31";
          return false;
        }
        s.SetLayersCollide(a, b, false);
      }
    } else if (key == "queriesHitTriggers" || key == "queriesHitBackfaces") {
      if (!value.is_boolean()) {
        error = "\"" + key + "\" must be true or false";
        return false;
      }
      (key == "queriesHitTriggers" ? s.queriesHitTriggers : s.queriesHitBackfaces) = value.get<bool>();
    } else if (key == "bounceThreshold" || key == "defaultContactOffset") {
      if (!number(value, key, d)) return false;
      if (d < 0) {
        error = "\"" + key + "\" must not be negative";
        return false;
      }
      (key == "bounceThreshold" ? s.bounceThreshold : s.defaultContactOffset) = static_cast<float>(d);
    } else if (key == "solverIterations") {
      if (!value.is_number_integer() || value.get<int>() < 1 || value.get<int>() > 255) {
        error = "\"solverIterations\" must be a whole number from 1 to 255";
        return false;
      }
      s.solverIterations = value.get<int>();
    } else {
      // An unknown key fails the whole document, so a misspelt setting is reported instead of
      // being ignored.
      error = "unknown key \"" + key + "\"";
      return false;
    }
  }
  *this = s;
  return true;
}

void PhysicsSettings::Load(const Resources& resources) {
  auto file = resources.Find("physics.json");
  // A project without the file is normal and logs nothing.
  if (!file) return;
  std::string text;
  if (!Files::ReadText(*file, text)) {
    Log::Error("PhysicsSettings: {}: cannot be read; the defaults are used", file->string());
    return;
  }
  // Exceptions are turned off, so a syntax error gives a discarded value. FromJson is then not
  // called, and the message set below is the one logged.
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  std::string error = "not valid JSON";
  if (doc.is_discarded() || !FromJson(doc, error))
    Log::Error("PhysicsSettings: {}: {}; the defaults are used", file->string(), error);
}
