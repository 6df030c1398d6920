/*
 * Checks an address and gives it to the desktop's opener program. OpenURL runs IsOpenable first;
 * then a hook set through SetOpener, if there is one, replaces both the display check and the
 * launch, and otherwise xdg-open is started in a detached process. The overloads without extra
 * schemes forward an empty list, so the rules live in one place.
 */
#include "platform/os/SystemBrowser.h"

#include "platform/core/Log.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::function<bool(const std::string&)>& Opener() {
  static std::function<bool(const std::string&)> opener;
  return opener;
}

bool HasDesktop() {
  const char* d = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (w && *w);
}

// The prefix must already be lower case, as only the characters of `s` are folded.
bool StartsWithIgnoringCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

/// Starts xdg-open detached (a grandchild, so no zombie is left behind); true when started.
bool LaunchXdgOpen(const std::string& url) {
  // Everything the child needs is prepared before fork: after it only exec-safe calls run.
  const char* argv[] = {"xdg-open", url.c_str(), nullptr};
  pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) {
    ::setsid();
    pid_t grandchild = ::fork();
    if (grandchild == 0) {
      ::execvp("xdg-open", const_cast<char* const*>(argv));
      ::_exit(127);
    }
    ::_exit(grandchild < 0 ? 1 : 0);
  }
  int status = 0;
  pid_t done;
  // A signal can interrupt the wait before the child has ended, so it is tried again.
  while ((done = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
  }
  // The status comes from the middle child: it tells whether the second fork succeeded, not how
  // xdg-open ended.
  return done == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool SystemBrowser::IsOpenable(std::string_view url) { return IsOpenable(url, {}); }

bool SystemBrowser::IsOpenable(std::string_view url, std::span<const std::string> extraSchemes) {
  // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
  // would be refused as control characters.
  for (char c : url)
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
  for (const std::string& scheme : extraSchemes) {
    std::string prefix;
    for (char c : scheme) prefix.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    prefix += ':';
    if (prefix.size() > 1 && StartsWithIgnoringCase(url, prefix) && url.size() > prefix.size()) return true;
  }
  if (!StartsWithIgnoringCase(url, "http://") && !StartsWithIgnoringCase(url, "https://")) return false;
  size_t hostStart = url.find("//") + 2;
  if (hostStart >= url.size() || url[hostStart] == '/') return false;
  return true;
}

bool SystemBrowser::OpenURL(std::string_view url) { return OpenURL(url, {}); }

bool SystemBrowser::OpenURL(std::string_view url, std::span<const std::string> extraSchemes) {
  std::string u(url);
  if (!IsOpenable(u, extraSchemes)) {
    Log::Warning("SystemBrowser: not opening '{}': only http and https addresses are opened", u);
    return false;
  }
  if (auto& hook = Opener()) return hook(u);
  if (!HasDesktop()) {
    Log::Info("SystemBrowser: no desktop to open {}", u);
    return false;
  }
  if (!LaunchXdgOpen(u)) {
    Log::Warning("SystemBrowser: could not start xdg-open for {}", u);
    return false;
  }
  return true;
}

void SystemBrowser::SetOpener(std::function<bool(const std::string&)> opener) { Opener() = std::move(opener); }
