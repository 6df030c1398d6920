#pragma once
// Addresses that come from configuration or content (the newsfeed's "Link", the other games'
// store and trailer pages) and are handed to the system browser or requested in the
// background. A downloaded configuration can be tampered with, so only absolute https
// addresses with a host are opened, plus the store schemes the build configuration lists
// (`storeLinkSchemes`); anything else is logged and left alone.
//
//   GameEngineExternalLink::Open(feed.linkUrl, "GameEngineNewsfeed");
//
// Tests replace the browser with `opener`, so no test ever starts one.

#include <functional>
#include <string>
#include <string_view>

class GameEngineExternalLink {
 public:
  /// Receives each address that is opened; unset, the system browser opens it.
  static inline std::function<bool(const std::string& url)> opener;

  /// Whether `url` is an absolute https address with a host, or one of a listed store scheme.
  static bool IsOpenable(std::string_view url);
  /// Whether `url` may be requested in the background: https with a host (and, while
  /// `allowLoopbackHttp` is set, http to this machine).
  static bool IsRequestable(std::string_view url);
  /// Opens `url` through the application core's link hook; `who` begins the log message of
  /// a refused address. False when refused or nothing opened.
  static bool Open(std::string_view url, std::string_view who);

  /// Lets http addresses of 127.0.0.1, localhost and [::1] through IsRequestable (and the
  /// newsfeed's pictures), for a local stand-in server; off in the game.
  static inline bool allowLoopbackHttp = false;
  /// Whether `url` is http(s) to 127.0.0.1, localhost or [::1].
  static bool IsLoopbackHttp(std::string_view url);
};
