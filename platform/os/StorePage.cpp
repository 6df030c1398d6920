/*
 * Finds an app's review page and hands it to SystemBrowser without extra schemes, so a given store
 * URL must itself be http or https; an empty result stops before the browser is asked.
 */
#include "platform/os/StorePage.h"

#include "platform/core/Log.h"
#include "platform/os/SystemBrowser.h"

std::string StorePage::ReviewPageURL(std::string_view appStoreURL, std::string_view bundleID) {
  if (!appStoreURL.empty()) return std::string(appStoreURL);
  if (bundleID.empty()) return {};
  return "https://play.google.com/store/apps/details?id=" + std::string(bundleID);
}

bool StorePage::OpenReviewPage(std::string_view appStoreURL, std::string_view bundleID) {
  std::string url = ReviewPageURL(appStoreURL, bundleID);
  if (url.empty()) {
    Log::Warning("StorePage: no store page known for this build");
    return false;
  }
  return SystemBrowser::OpenURL(url);
}
