#pragma once
// Typed look-ups in dictionaries from text keys to loosely typed values (the engine's Value:
// nothing, bool, int, float, text or an object), as scene data and named operations carry
// them:
//
//   std::map<std::string, Value> args{{"count", 3}, {"speed", std::string("1.5")}};
//   float speed;
//   if (GameEngineDictionaryExtensions::TryGetValue(&args, "speed", speed)) ...   // 1.5
//
// A value of exactly the kind asked for is handed out; any other is converted the general
// way: numbers and booleans into each other (a fraction rounds to the nearest whole number,
// halves to even; out of range fails), text read as a number (whole numbers for whole kinds) or as "true"/"false" (any
// case, locale-independent), anything into text; objects only as objects of the kind asked for.

#include "platform/core/Object.h"
#include "platform/core/Value.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>

class GameEngineDictionaryExtensions {
 public:
  /// False with an empty `value` when there is no dictionary, no such key or no conversion.
  template <typename Map, typename T>
  static bool TryGetValue(const Map* dict, std::string_view key, T& value) {
    value = T{};
    if (!dict) return false;
    auto it = dict->find(std::string(key));
    if (it == dict->end()) return false;
    if (!ConvertValue(it->second, value)) {
      value = T{};
      return false;
    }
    return true;
  }

  /// The general conversion of a Value to T (bool, arithmetic types, std::string, or a
  /// pointer to an Object type).
  template <typename T>
  static bool ConvertValue(const Value& v, T& out);

 private:
  static bool ParseDouble(std::string_view s, double& out);
  /// A whole number only ("3", not "3.5").
  static bool ParseWhole(std::string_view s, double& out);
  static bool ParseBool(std::string_view s, bool& out);
  static std::string TextOf(const Value& v);
};

template <typename T>
bool GameEngineDictionaryExtensions::ConvertValue(const Value& v, T& out) {
  if constexpr (std::is_pointer_v<T>) {
    static_assert(std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<T>>>);
    auto p = std::get_if<Object*>(&v);
    if (!p || !*p) return false;
    out = dynamic_cast<T>(*p);
    return out != nullptr;
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (std::holds_alternative<std::monostate>(v)) return false;
    out = TextOf(v);
    return true;
  } else if constexpr (std::is_same_v<T, bool>) {
    if (auto p = std::get_if<bool>(&v)) return out = *p, true;
    if (auto p = std::get_if<int>(&v)) return out = *p != 0, true;
    if (auto p = std::get_if<float>(&v)) return out = *p != 0.0f, true;
    if (auto p = std::get_if<std::string>(&v)) return ParseBool(*p, out);
    return false;
  } else if constexpr (std::is_arithmetic_v<T>) {
    double d = 0;
    if (auto p = std::get_if<bool>(&v))
      d = *p ? 1 : 0;
    else if (auto p = std::get_if<int>(&v))
      d = *p;
    else if (auto p = std::get_if<float>(&v))
      d = *p;
    else if (auto p = std::get_if<std::string>(&v)) {
      if (!(std::is_integral_v<T> ? ParseWhole(*p, d) : ParseDouble(*p, d))) return false;
    } else
      return false;
    if constexpr (std::is_integral_v<T>) {
      if (!std::isfinite(d)) return false;
      d = std::nearbyint(d);  // halves to even (the default rounding mode)
      if (d < static_cast<double>(std::numeric_limits<T>::lowest()) ||
          d > static_cast<double>(std::numeric_limits<T>::max()))
        return false;
    }
    out = static_cast<T>(d);
    return true;
  } else {
    static_assert(sizeof(T) == 0, "TryGetValue: no conversion to this kind");
    return false;
  }
}
