#pragma once
// Opens web addresses in the system browser: `xdg-open` on a desktop that has a display.
// Only http and https addresses are opened, and the address goes to the program as one
// argument (no shell), so an address taken from downloaded data can neither run a command
// nor open a local file or program. Without a display nothing opens; the request is logged.

#include <functional>
#include <string>
#include <string_view>

class SystemBrowser {
 public:
  /// Opens `url`; false when it is not an http(s) address or nothing could be started.
  static bool OpenURL(std::string_view url);
  /// Whether `url` is an address OpenURL accepts.
  static bool IsOpenable(std::string_view url);
  /// Test hook: replaces the launch (the hook returns whether it "opened"); empty restores it.
  static void SetOpener(std::function<bool(const std::string& url)> opener);
};
