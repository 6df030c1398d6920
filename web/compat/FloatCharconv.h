#pragma once
// The browser build's standard library (emscripten's libc++ of Debian 12) converts only whole
// numbers with <charconv>, and cannot order time points with <=>. The web build includes this file first in every
// source: it adds the floating-point from_chars and to_chars the game uses, with the standard's rules (no leading
// blanks or '+', "." as the decimal point whatever the locale, errc::result_out_of_range with
// the value left alone, to_chars with a precision written as printf writes %.*g / %.*e /
// %.*f). Emscripten's C library has only the "C" locale, so strtod and snprintf keep to it.

#ifdef __cplusplus
#include <cerrno>
#include <charconv>
#include <chrono>
#include <compare>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace std {

namespace critters_charconv {

/// Length of the longest prefix of [first, last) that from_chars reads as a number.
inline std::size_t NumberPrefix(const char* first, const char* last, chars_format fmt) {
  const char* p = first;
  auto digits = [&] {
    const char* s = p;
    while (p < last && *p >= '0' && *p <= '9') ++p;
    return static_cast<std::size_t>(p - s);
  };
  if (p < last && *p == '-') ++p;
  auto word = [&](const char* w) {
    const std::size_t n = std::strlen(w);
    if (static_cast<std::size_t>(last - p) < n) return false;
    for (std::size_t i = 0; i < n; ++i)
      if ((p[i] | 0x20) != w[i]) return false;
    p += n;
    return true;
  };
  if (word("infinity") || word("inf") || word("nan")) return static_cast<std::size_t>(p - first);
  std::size_t mantissa = digits();
  if (p < last && *p == '.') {
    ++p;
    mantissa += digits();
  }
  if (mantissa == 0) return 0;
  if (fmt != chars_format::fixed && p < last && (*p == 'e' || *p == 'E')) {
    const char* mark = p;
    ++p;
    if (p < last && (*p == '+' || *p == '-')) ++p;
    if (digits() == 0) p = mark;
  }
  return static_cast<std::size_t>(p - first);
}

template <typename T>
from_chars_result FromChars(const char* first, const char* last, T& value, chars_format fmt) {
  const std::size_t n = NumberPrefix(first, last, fmt);
  if (n == 0) return {first, errc::invalid_argument};
  const std::string text(first, n);
  errno = 0;
  char* end = nullptr;
  const T v = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(text.c_str(), &end))
                                         : static_cast<T>(std::strtod(text.c_str(), &end));
  if (errno == ERANGE) return {first + n, errc::result_out_of_range};
  value = v;
  return {first + n, errc()};
}

template <typename T>
to_chars_result ToChars(char* first, char* last, T value, chars_format fmt, int precision) {
  const char* pattern = fmt == chars_format::fixed ? "%.*f" : fmt == chars_format::scientific ? "%.*e" : "%.*g";
  char buf[512];
  const int n = std::snprintf(buf, sizeof buf, pattern, precision, static_cast<double>(value));
  if (n < 0 || n >= static_cast<int>(sizeof buf) || n > last - first) return {last, errc::value_too_large};
  std::memcpy(first, buf, static_cast<std::size_t>(n));
  return {first + n, errc()};
}

}  // namespace critters_charconv

inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format fmt = chars_format::general) {
  return critters_charconv::FromChars(first, last, value, fmt);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format fmt = chars_format::general) {
  return critters_charconv::FromChars(first, last, value, fmt);
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format fmt, int precision) {
  return critters_charconv::ToChars(first, last, value, fmt, precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format fmt, int precision) {
  return critters_charconv::ToChars(first, last, value, fmt, precision);
}

}  // namespace std

// Nor does it order time points with <=>, which a defaulted <=> of a type holding one needs.
namespace std::chrono {
template <class Clock, class Duration>
constexpr auto operator<=>(const time_point<Clock, Duration>& a, const time_point<Clock, Duration>& b) {
  return a.time_since_epoch().count() <=> b.time_since_epoch().count();
}
}  // namespace std::chrono
#endif
