#pragma once
// The game's text formatting. `Format` takes a `{}` pattern written in the code and checked
// when it compiles; `FormatPattern` takes a pattern that comes from data (the localization
// table's "{0} of {1}" texts) and reports a pattern that does not fit its arguments.
// The formatting library stays behind this header.

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <typename... Args>
using FormatString = fmt::format_string<Args...>;

/// The text of `pattern` with each `{}` replaced by the next argument ("{:.1f}" and the other
/// format specifications apply).
template <typename... Args>
std::string Format(FormatString<Args...> pattern, Args&&... args) {
  return fmt::format(pattern, std::forward<Args>(args)...);
}

/// A pattern from data that does not fit its arguments (an index past the last one, an
/// unclosed brace).
class FormatPatternError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The text of a pattern read from data, "{0}" being the first of `args`. Throws
/// FormatPatternError when the pattern does not fit.
std::string FormatPattern(std::string_view pattern, const std::vector<std::string>& args);
