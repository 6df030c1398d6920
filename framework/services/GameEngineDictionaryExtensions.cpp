/*
 * The parsers and the text form behind the header's ConvertValue template. Each parser trims
 * spaces and tabs, must use up the whole remaining text, and reports failure through its result.
 * None of them depends on the locale.
 */
#include "framework/services/GameEngineDictionaryExtensions.h"

#include "platform/core/Format.h"

namespace {

std::string_view TrimValueBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Folds only the letters A to Z; other bytes have to match exactly.
bool ValueEqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

}  // namespace

bool GameEngineDictionaryExtensions::ParseDouble(std::string_view s, double& out) {
  s = TrimValueBlanks(s);
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The end check refuses trailing text: "1.5x" stops at the x and fails.
  return ec == std::errc() && end == s.data() + s.size();
}

bool GameEngineDictionaryExtensions::ParseWhole(std::string_view s, double& out) {
  s = TrimValueBlanks(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  long long v = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return false;
  // Written only on success, so a failed parse leaves the caller's value alone.
  out = static_cast<double>(v);
  return true;
}

bool GameEngineDictionaryExtensions::ParseBool(std::string_view s, bool& out) {
  s = TrimValueBlanks(s);
  if (ValueEqualsIgnoringCase(s, "true")) return out = true, true;
  if (ValueEqualsIgnoringCase(s, "false")) return out = false, true;
  return false;
}

std::string GameEngineDictionaryExtensions::TextOf(const Value& v) {
  // ParseBool ignores case, so these words can be read back as booleans.
  if (auto p = std::get_if<bool>(&v)) return *p ? "True" : "False";
  if (auto p = std::get_if<int>(&v)) return std::to_string(*p);
  if (auto p = std::get_if<float>(&v)) return Format("{}", *p);
  if (auto p = std::get_if<std::string>(&v)) return *p;
  // A null object gives empty text, while ConvertValue still counts it as converted.
  if (auto p = std::get_if<Object*>(&v)) return *p ? "Object " + std::to_string((*p)->InstanceId()) : "";
  return {};
}
