/*
 * Checks which links may leave the game and which may be requested in the background. Open first
 * judges the URL and then passes it to a replaceable opener, or to SystemBrowser when none is set,
 * so the tests record URLs and launch nothing. The extra schemes come from the build settings,
 * which a test writes before it opens anything. The openers and the loopback switch are static and
 * have to be put back after use.
 */
#include "framework/core/GameEngine.h"
#include "framework/monetization/GameEngineExternalLink.h"
#include "platform/os/SystemBrowser.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

class ExternalLinkTest : public EngineTest {
 protected:
  void SetUp() override {
    // Reports success each time, so a false result from Open can only come from the check of the
    // URL.
    GameEngineExternalLink::opener = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
  void TearDown() override {
    // The opener set in SetUp holds a pointer to this fixture and is static, so it must be cleared
    // before the fixture is destroyed.
    GameEngineExternalLink::opener = nullptr;
    SystemBrowser::SetOpener(nullptr);
  }
  /// Build settings whose active configuration lists `schemes` as store schemes.
  void StoreSchemes(const std::vector<std::string>& schemes) {
    // The name "Test" has to be the same in both places, since it ties the active configuration to
    // its entry in the list.
    nlohmann::json settings = {
        {"name", "GameEngineBuildSettings"},
        {"components",
         {{{"type", "GameEngineBuildSettings"},
           {"activeConfigurationName", "Test"},
           {"configurations", {{{"configurationName", "Test"}, {"storeLinkSchemes", schemes}}}}}}}};
    env.WriteContent("templates/GameEngineBuildSettings.json", settings.dump());
  }
  std::vector<std::string> opened;
};

// Schemes compare without regard to case. Putting HTTP and file on the list does not let them
// through, so a mistake in the settings cannot widen the rule that far.
TEST_F(ExternalLinkTest, OnlyHttpsAndTheConfiguredStoreSchemesOpen) {
  StoreSchemes({"market", "HTTP", "file"});
  struct Case {
    const char* url;
    bool opens;
  };
  const Case cases[] = {
      {"https://play.google.com/store/apps/details?id=a.b", true},
      {"HTTPS://store.example/x", true},
      {"market://details?id=a.b", true},
      {"Market://details?id=a.b", true},
      {"http://store.example/x", false},  // listing http does not let it through
      {"file:///etc/passwd", false},      // nor a local file
      {"javascript:alert(1)", false},
      {"intent://scan/#Intent;scheme=zxing;end", false},
      {"https:///no-host", false},
      {"https://", false},
      {"https://store.example/a b", false},
      {"https://store.example/\nx", false},
      {"market:", false},
      {"store.example/relative", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // Emptied for each case, so that the size below counts this URL alone.
    opened.clear();
    EXPECT_EQ(GameEngineExternalLink::IsOpenable(c.url), c.opens) << c.url;
    EXPECT_EQ(GameEngineExternalLink::Open(c.url, "Test"), c.opens) << c.url;
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
  }
}

TEST_F(ExternalLinkTest, AStoreSchemeReachesTheSystemBrowser) {
  StoreSchemes({"market"});
  // Takes away the recording opener, so that Open goes on to SystemBrowser.
  GameEngineExternalLink::opener = nullptr;
  std::vector<std::string> launched;
  SystemBrowser::SetOpener([&](const std::string& url) { return launched.push_back(url), true; });
  EXPECT_TRUE(GameEngineExternalLink::Open("market://details?id=a.b", "Test"));
  EXPECT_TRUE(GameEngineExternalLink::Open("https://store.example/x", "Test"));
  // Called directly, the browser refuses the scheme, because the permission comes from the list
  // that Open consults. The refused URL is also absent from the launched list below.
  EXPECT_FALSE(SystemBrowser::OpenURL("market://details?id=a.b"));  // not without the list
  EXPECT_EQ(launched, (std::vector<std::string>{"market://details?id=a.b", "https://store.example/x"}));
}

TEST_F(ExternalLinkTest, BackgroundRequestsAreHttpsOnlyUnlessALocalServerIsAllowed) {
  EXPECT_TRUE(GameEngineExternalLink::IsRequestable("https://track.example/c?id=1"));
  EXPECT_FALSE(GameEngineExternalLink::IsRequestable("http://track.example/c"));
  EXPECT_FALSE(GameEngineExternalLink::IsRequestable("http://127.0.0.1:8080/c"));
  // Static, so it is switched off again at the end of the test. The checks in between are EXPECT,
  // which do not leave the function early.
  GameEngineExternalLink::allowLoopbackHttp = true;
  EXPECT_TRUE(GameEngineExternalLink::IsRequestable("http://127.0.0.1:8080/c"));
  EXPECT_TRUE(GameEngineExternalLink::IsRequestable("http://localhost/c"));
  // The host must match as a whole: a name that merely begins with the loopback address is
  // refused, and so is the address in a query.
  EXPECT_FALSE(GameEngineExternalLink::IsRequestable("http://127.0.0.1.evil.example/c"));
  EXPECT_FALSE(GameEngineExternalLink::IsRequestable("http://evil.example/?127.0.0.1"));
  GameEngineExternalLink::allowLoopbackHttp = false;
}

}  // namespace
