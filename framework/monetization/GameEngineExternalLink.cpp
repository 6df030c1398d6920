/*
 * Decides which addresses may be opened or requested, by reading scheme and host straight from the
 * text. Open asks IsOpenable first, then lets the application core change the address, and then
 * hands it to `opener` or, when that is unset, to the system browser. IsOpenable and IsRequestable
 * share the https test and differ in what else they accept: listed store schemes for one, loopback
 * http for the other.
 */
#include "framework/monetization/GameEngineExternalLink.h"

#include "framework/core/GameEngine.h"
#include "platform/core/Log.h"
#include "platform/os/SystemBrowser.h"

#include <vector>

namespace {

char LinkLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

/// The scheme of an absolute address in lower case ("https"), empty when there is none.
std::string SchemeOf(std::string_view url) {
  std::string scheme;
  for (std::size_t i = 0; i < url.size(); ++i) {
    const char c = url[i];
    const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    const bool digit = c >= '0' && c <= '9';
    if (c == ':') return i > 0 ? scheme : std::string();
    // The first character must be a letter; digits, "+", "-" and "." count only after it. Any
    // other character before the ":" means there is no scheme.
    if (!letter && (i == 0 || (!digit && c != '+' && c != '-' && c != '.'))) return {};
    scheme.push_back(LinkLower(c));
  }
  return {};
}

bool HasControlOrBlank(std::string_view url) {
  // The cast keeps UTF-8 bytes above 0x7f from comparing as negative numbers, and so as control
  // characters, where char is signed.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return true;
  return false;
}

/// The host of "scheme://[user@]host[:port]/...", empty when there is none.
std::string_view HostOf(std::string_view url) {
  const std::size_t start = url.find("://");
  if (start == std::string_view::npos) return {};
  std::string_view rest = url.substr(start + 3);
  // The cut comes before the search for "@", so an "@" in the path or query cannot move the host.
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest = rest.substr(at + 1);
  // For an unclosed "[", npos + 1 wraps to 0 and the host comes out empty.
  if (!rest.empty() && rest.front() == '[') return rest.substr(0, rest.find(']') + 1);
  return rest.substr(0, rest.find(':'));
}

bool IsHttps(std::string_view url) {
  // The scheme test must come before substr(5, 3): it proves that at least the six characters of
  // "https:" are there, and substr throws when its start lies beyond the end.
  return !HasControlOrBlank(url) && SchemeOf(url) == "https" && url.substr(5, 3) == "://" && !HostOf(url).empty();
}

std::vector<std::string> StoreSchemes() {
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  std::vector<std::string> schemes;
  if (!config) return schemes;
  for (const std::string& s : config->storeLinkSchemes) {
    std::string lower;
    for (char c : s) lower.push_back(LinkLower(c));
    // https is always allowed; plain http and local files never are, whatever the list says.
    if (!lower.empty() && lower != "http" && lower != "file" && lower != "javascript") schemes.push_back(lower);
  }
  return schemes;
}

}  // namespace

bool GameEngineExternalLink::IsLoopbackHttp(std::string_view url) {
  const std::string scheme = SchemeOf(url);
  if ((scheme != "http" && scheme != "https") || HasControlOrBlank(url)) return false;
  const std::string_view host = HostOf(url);
  // HostOf has dropped the port, so "localhost:8080" matches, while "localhost.example" does not,
  // as the whole host is compared.
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]";
}

bool GameEngineExternalLink::IsOpenable(std::string_view url) {
  if (IsHttps(url)) return true;
  if (HasControlOrBlank(url)) return false;
  const std::string scheme = SchemeOf(url);
  // Something must follow the ":": "abc:" has 4 characters, not more than 3 + 1, and is refused.
  if (scheme.empty() || url.size() <= scheme.size() + 1) return false;
  for (const std::string& s : StoreSchemes())
    if (s == scheme) return true;
  return false;
}

bool GameEngineExternalLink::IsRequestable(std::string_view url) {
  return IsHttps(url) || (allowLoopbackHttp && IsLoopbackHttp(url));
}

bool GameEngineExternalLink::Open(std::string_view url, std::string_view who) {
  if (!IsOpenable(url)) {
    Log::Warning("{}: not opening '{}': only https and store addresses are opened", who, url);
    return false;
  }
  std::string link(url);
  if (GameEngine* core = GameEngine::Instance()) link = core->MakeAffiliateLink(link);
  if (opener) return opener(link);
  const std::vector<std::string> schemes = StoreSchemes();
  return SystemBrowser::OpenURL(link, schemes);
}
