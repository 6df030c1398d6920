#pragma once
// Stand-in for the store plugin's "open the app's page" call: opens the store page of the
// app in the system browser, where the player can review it.

#include <string>
#include <string_view>

class StorePage {
 public:
  /// The page to open: `appStoreURL` when set, else the Google Play page of `bundleID`;
  /// empty when neither is known.
  static std::string ReviewPageURL(std::string_view appStoreURL, std::string_view bundleID);
  /// Opens that page; false when there is none or it could not be opened.
  static bool OpenReviewPage(std::string_view appStoreURL, std::string_view bundleID);
};
