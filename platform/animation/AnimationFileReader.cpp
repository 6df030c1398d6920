/*
 * Checks JSON values against the kind the caller expects and throws a LoadError at the first one
 * that does not fit. A stack of path pieces records the current position: Scope objects push a
 * piece and pop it when they end, and Fail turns the stack into a JSON pointer. Lookups with a
 * fallback use it only when the key is absent; a value of the wrong kind is still an error.
 */
#include "platform/animation/AnimationFileReader.h"

#include <cmath>

using nlohmann::json;

using codec::KindOf;

// The pointer is built before the exception unwinds the open scopes, so it still holds the full
// position.
void AnimationFileReader::Fail(const std::string& message) const { throw LoadError(file_, Pointer(), message); }

std::string AnimationFileReader::Pointer() const { return codec::JsonPointer(path_); }

void AnimationFileReader::Object(const json& j, std::initializer_list<std::string_view> allowed) {
  if (!j.is_object()) Fail(std::string("expected an object, found ") + KindOf(j));
  for (auto& [k, v] : j.items()) {
    bool known = false;
    for (std::string_view a : allowed) known = known || a == k;
    if (!known) {
      // Entering the key first makes the pointer end in the unknown key and not in the object
      // around it.
      Scope s(*this, k);
      Fail("unknown key \"" + k + "\"");
    }
  }
}

void AnimationFileReader::Array(const json& j) {
  if (!j.is_array()) Fail(std::string("expected an array, found ") + KindOf(j));
}

// Returns a reference into obj, which must outlive its use. A missing key is reported at the
// position of the enclosing object, as there is no member to point to.
const json& AnimationFileReader::Require(const json& obj, const char* key) {
  if (!obj.contains(key)) Fail(std::string("missing \"") + key + "\"");
  return obj[key];
}

float AnimationFileReader::Number(const json& j) {
  // Integers count as numbers too, so 2 and 2.0 are both accepted here.
  if (!j.is_number()) Fail(std::string("expected a number, found ") + KindOf(j));
  double d = j.get<double>();
  if (!std::isfinite(d)) Fail("expected a finite number");
  return static_cast<float>(d);
}

std::string AnimationFileReader::String(const json& j) {
  if (!j.is_string()) Fail(std::string("expected a string, found ") + KindOf(j));
  return j.get<std::string>();
}

std::vector<float> AnimationFileReader::Numbers(const json& j, size_t count) {
  // A count of 0 skips the size test, so an empty array then passes and gives an empty vector.
  if (!j.is_array() || (count && j.size() != count))
    Fail(count ? "expected an array of " + std::to_string(count) + " numbers, found " + KindOf(j) +
                     (j.is_array() ? " of " + std::to_string(j.size()) : std::string())
               : std::string("expected an array of numbers, found ") + KindOf(j));
  std::vector<float> out;
  out.reserve(j.size());
  for (size_t i = 0; i < j.size(); ++i) {
    // A bad third element is reported with a pointer ending in /2.
    Scope s(*this, i);
    out.push_back(Number(j[i]));
  }
  return out;
}

float AnimationFileReader::Number(const json& obj, const char* key, float fallback) {
  if (!obj.contains(key)) return fallback;
  // The scope stays open during the check, so a failure names this member.
  Scope s(*this, key);
  return Number(obj[key]);
}

int AnimationFileReader::Integer(const json& obj, const char* key, int fallback) {
  if (!obj.contains(key)) return fallback;
  Scope s(*this, key);
  const json& j = obj[key];
  // The test goes by how the number is written: 2 passes, but 2.0 is parsed as floating point and
  // refused.
  if (!j.is_number_integer()) Fail(std::string("expected an integer, found ") + KindOf(j));
  return j.get<int>();
}

bool AnimationFileReader::Bool(const json& obj, const char* key, bool fallback) {
  if (!obj.contains(key)) return fallback;
  Scope s(*this, key);
  const json& j = obj[key];
  if (!j.is_boolean()) Fail(std::string("expected a boolean, found ") + KindOf(j));
  return j.get<bool>();
}

std::string AnimationFileReader::String(const json& obj, const char* key, const std::string& fallback) {
  if (!obj.contains(key)) return fallback;
  Scope s(*this, key);
  return String(obj[key]);
}
