#pragma once
// Opens web addresses in the system browser: `xdg-open` on a desktop that has a display.
// Only http and https addresses are opened, and the address goes to the program as one
// argument (no shell), so an address taken from downloaded data can neither run a command
// nor open a local file or program. Without a display nothing opens; the request is logged.
// A caller may allow further schemes by name (a store's own "market:" addresses): such an
// address must still be one argument without blanks or control characters.

#include <functional>
#include <span>
#include <string>
#include <string_view>

class SystemBrowser {
 public:
  /// Opens `url`; false when it is not an http(s) address or nothing could be started.
  static bool OpenURL(std::string_view url);
  /// The same, also for addresses of the schemes in `extraSchemes` (names without ":", any case).
  static bool OpenURL(std::string_view url, std::span<const std::string> extraSchemes);
  /// Whether `url` is an address OpenURL accepts.
  static bool IsOpenable(std::string_view url);
  static bool IsOpenable(std::string_view url, std::span<const std::string> extraSchemes);
  /// Test hook: replaces the launch (the hook returns whether it "opened"); empty restores it.
  static void SetOpener(std::function<bool(const std::string& url)> opener);
};
