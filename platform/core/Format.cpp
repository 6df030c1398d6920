/*
 * Formats patterns from data with string arguments only, so a numeric specification such as {:.1f}
 * ends in FormatPatternError.
 */
#include "platform/core/Format.h"

#include <fmt/args.h>

std::string FormatPattern(std::string_view pattern, const std::vector<std::string>& args) {
  fmt::dynamic_format_arg_store<fmt::format_context> store;
  for (const std::string& arg : args) store.push_back(arg);
  try {
    return fmt::vformat(pattern, store);
  } catch (const fmt::format_error& e) {
    throw FormatPatternError(e.what());
  }
}
