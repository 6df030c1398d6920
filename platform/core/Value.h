#pragma once
// A loosely typed value, used for operations called by name (delayed calls, messages,
// animation events, button bindings in scene data).

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

class Object;

using Value = std::variant<std::monostate, bool, int, float, std::string, Object*>;
using Args = std::vector<Value>;

namespace ValueCast {

template <typename T>
bool To(const Value& v, T& out);

template <>
inline bool To<bool>(const Value& v, bool& out) {
  if (auto p = std::get_if<bool>(&v)) return out = *p, true;
  if (auto p = std::get_if<int>(&v)) return out = *p != 0, true;
  return false;
}
template <>
inline bool To<int>(const Value& v, int& out) {
  if (auto p = std::get_if<int>(&v)) return out = *p, true;
  if (auto p = std::get_if<float>(&v)) {
    // Towards zero, as a cast does; a float past the int range (or NaN) is no int.
    const double whole = std::trunc(static_cast<double>(*p));
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())) return false;
    return out = static_cast<int>(whole), true;
  }
  if (auto p = std::get_if<bool>(&v)) return out = *p ? 1 : 0, true;
  return false;
}
template <>
inline bool To<float>(const Value& v, float& out) {
  if (auto p = std::get_if<float>(&v)) return out = *p, true;
  if (auto p = std::get_if<int>(&v)) return out = static_cast<float>(*p), true;
  return false;
}
template <>
inline bool To<std::string>(const Value& v, std::string& out) {
  if (auto p = std::get_if<std::string>(&v)) return out = *p, true;
  return false;
}

}  // namespace ValueCast
