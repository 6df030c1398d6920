/*
 * Drives the newsfeed from a configuration text to a closed overlay: feeds are read, their
 * pictures fetched, scaled and cached, and a request at a location either puts up the overlay or
 * is held back. A showing needs its steps in order: the configuration arrives, the picture is
 * ready, and the install lies far enough back. Closing the overlay starts a pause, so tests that
 * show it twice move the shared clock or reset the next date. The cache folder and the server's
 * hit counts tell whether a picture was really requested again.
 */
#include "framework/data/GameEngineDownload.h"
#include "framework/input/GameEngineInput.h"
#include "framework/monetization/GameEngineAds.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/image/PictureTexture.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "tests/framework/monetization/NewsfeedFixture.h"

#include <cstdlib>
#include <ctime>

namespace fs = std::filesystem;

namespace {

// Compares paths as text, so the file need not exist and symbolic links are not followed. Only a
// direct child passes: folder/../x becomes a sibling of the folder and fails, and so does
// folder/sub/x. The folder must come without a trailing separator, because parent_path never has
// one.
bool Inside(const fs::path& file, const fs::path& folder) {
  const fs::path f = file.lexically_normal(), d = folder.lexically_normal();
  return f.parent_path() == d && f.filename() != "." && f.filename() != "..";
}

// ---------------------------------------------------------------------------------------
// Download and cache

TEST_F(NewsfeedTest, APictureIsScaledCachedAndLaterLoadedFromTheCacheWithoutARequest) {
  Arrive(Config(Feed(server.Url("/land.png"))));
  // The download begins inside Arrive, before any frame has run.
  EXPECT_TRUE(newsfeed->imageIsDownloadingLandscape);
  SettleDownloads();
  ASSERT_EQ(newsfeed->feeds.size(), 1u);
  ASSERT_TRUE(newsfeed->feeds[0]->imageTextureLandscape);
  EXPECT_EQ(newsfeed->feeds[0]->imageTextureLandscape->width(), GameEngineNewsfeed::kImageSize);
  EXPECT_EQ(newsfeed->feeds[0]->imageTextureLandscape->height(), GameEngineNewsfeed::kImageSize);
  const fs::path cached = GameEngineNewsfeed::CacheFolder() / "promo-land.png";
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(Files::ReadBytes(cached, bytes));
  // Decoding the cached file shows that the scaled picture was stored and not the bytes as they
  // came from the server.
  auto picture = PictureCodec::Decode(bytes);
  ASSERT_TRUE(picture);
  EXPECT_EQ(picture->width(), GameEngineNewsfeed::kImageSize);
  EXPECT_EQ(server.Hits("/land.png"), 1);

  // The next configuration finds the cached, already scaled picture.
  Arrive(Config(Feed(server.Url("/land.png"))));
  // The texture is there straight after Arrive, with no frame in between, so a cached picture is
  // loaded on the spot.
  EXPECT_FALSE(newsfeed->imageIsDownloadingLandscape);
  ASSERT_TRUE(newsfeed->feeds[0]->imageTextureLandscape);
  EXPECT_EQ(server.Hits("/land.png"), 1);
}

TEST_F(NewsfeedTest, ConfiguredFileNamesStayInsideTheCacheFolder) {
  const fs::path folder = GameEngineNewsfeed::CacheFolder();
  // The names climb out of the folder, are absolute, are empty, consist of dots, or use the other
  // separator. None is refused with an error; each must be turned into a file directly in the
  // folder.
  for (const std::string name : {"../gameData.plist", "/etc/passwd", "", ".", "..", "a/../../b.png", "..\\x.png"}) {
    const fs::path file = GameEngineNewsfeed::CacheFile(name, "https://cdn.example/pics/promo.png");
    EXPECT_TRUE(Inside(file, folder)) << "'" << name << "' -> " << file;
  }
  // With no name configured, the file is named after the picture's address.
  EXPECT_EQ(GameEngineNewsfeed::CacheFile("", "https://cdn.example/pics/promo.png").filename().string(),
            GameEngineDownload::NameFromAddress("https://cdn.example/pics/promo.png"));

  // A tampered configuration cannot overwrite the save game.
  GameEngineStorage* storage = GameEngineStorage::Instance();
  storage->plist.setInt("StarsLevel_1", 3);
  // The save must be on disk before the feed arrives, so that there is something to overwrite and
  // to compare.
  ASSERT_TRUE(storage->SaveNow());
  const fs::path save = GameEngineStorage::GetInternalStoragePath(storage->storageFileName);
  std::string before;
  ASSERT_TRUE(Files::ReadText(save, before));
  Arrive(Config(Feed(server.Url("/land.png"), "../" + storage->storageFileName)));
  SettleDownloads();
  std::string after;
  ASSERT_TRUE(Files::ReadText(save, after));
  EXPECT_EQ(after, before);
  // The picture is still cached, under the name made harmless. Without this check the test would
  // also pass if the feed had been ignored altogether.
  const fs::path safe = GameEngineNewsfeed::CacheFile("../" + storage->storageFileName, server.Url("/land.png"));
  EXPECT_TRUE(Inside(safe, folder)) << safe;
  EXPECT_TRUE(Files::Exists(safe));
}

/// A PNG that decodes but holds more bytes than the newsfeed takes (noise does not compress).
std::string NoisePng() {
  Picture noise(1700, 1300);
  // A fixed start value gives the same noise in every run.
  std::uint32_t x = 12345;
  for (std::uint8_t& b : noise.mutablePixels()) {
    // Unsigned arithmetic wraps at 32 bits, which the generator relies on. The top byte is taken
    // because the low eight bits repeat after at most 256 steps, and a repeating pattern would
    // compress.
    x = x * 1664525u + 1013904223u;
    b = static_cast<std::uint8_t>(x >> 24);
  }
  const auto bytes = PictureCodec::EncodePng(noise);
  const std::string png(bytes.begin(), bytes.end());
  // Guards the premise: if the limit were raised above this size, the oversize case would no
  // longer test anything. It is an EXPECT because ASSERT cannot be used in a function that returns
  // a value.
  EXPECT_GT(png.size(), GameEngineNewsfeed::kMaxImageBytes);
  return png;
}

// One bad answer and the label that names it in a failure. Every case is served at the same
// address, so each replaces the one before.
struct BadPicture {
  const char* what;
  std::function<void(TestHttpServer&)> serve;
};

TEST_F(NewsfeedTest, ABadDownloadIsNotShownNotCachedRemovesTheOldEntryAndWarnsOnce) {
  // Each case fails for a different reason: no picture at all, a picture that breaks off after 60
  // bytes, too many bytes, and too great a width. The last one is a single pixel high, so it stays
  // small in area and only its side is over the limit.
  const std::vector<BadPicture> cases = {
      {"a captive portal's page with status 200",
       [](TestHttpServer& s) { s.Serve("/bad.png", "<html><body>Log in to the Wi-Fi</body></html>", "text/html"); }},
      {"a cut-off picture", [](TestHttpServer& s) { s.Serve("/bad.png", PngOf(64, 36).substr(0, 60), "image/png"); }},
      {"a picture of more bytes than the limit",
       [](TestHttpServer& s) { s.Serve("/bad.png", NoisePng(), "image/png"); }},
      {"a picture wider than the limit",
       [](TestHttpServer& s) { s.Serve("/bad.png", PngOf(GameEngineNewsfeed::kMaxImageSide + 1, 1), "image/png"); }},
  };
  const fs::path cached = GameEngineNewsfeed::CacheFolder() / "bad.png";
  for (const BadPicture& c : cases) {
    SCOPED_TRACE(c.what);
    c.serve(server);
    // A stale file of an earlier run would otherwise be served for good; the routine
    // downloads because the cached one does not load either.
    Files::CreateFolders(GameEngineNewsfeed::CacheFolder());
    ASSERT_TRUE(Files::WriteText(cached, "stale"));
    // Created anew for each case, so the count of one warning holds per download and not for all
    // four together.
    LogCapture log;
    Arrive(Config(Feed(server.Url("/bad.png"), "bad.png")));
    SettleDownloads();
    ASSERT_EQ(newsfeed->feeds.size(), 1u);
    EXPECT_FALSE(newsfeed->feeds[0]->imageTextureLandscape);
    EXPECT_FALSE(Files::Exists(cached));
    EXPECT_EQ(log.Count(LogLevel::Warning, "downloaded image bad.png is not used"), 1);
    newsfeed->OnShowNewsfeed("MenuMain");
    EXPECT_FALSE(newsfeed->isShowing);
  }
}

TEST_F(NewsfeedTest, APicturePreparedToTheEndIsCachedAndOneCalledOffLeavesTheCacheAsItWas) {
  const std::string png = PngOf(64, 36);
  // The span only looks into png, so the string has to live as long as the span is used.
  const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(png.data()), png.size());
  Files::CreateFolders(GameEngineNewsfeed::CacheFolder());
  const fs::path cached = GameEngineNewsfeed::CacheFolder() / "promo.png";
  // To the end: every step asks whether to stop.
  int asks = 0;
  ASSERT_TRUE(Files::WriteText(cached, "old"));
  // The first pass never stops; its callback counts the asks and, through the comma, returns
  // false. The count then sets how many stopping points the loop below tries.
  GameEngineNewsfeed::PreparedImage whole =
      GameEngineNewsfeed::PrepareDownloadedImage(bytes, "promo.png", cached.string(), 1, [&] { return ++asks, false; });
  ASSERT_TRUE(whole.picture && whole.texture);
  EXPECT_EQ(whole.picture->width(), GameEngineNewsfeed::kImageSize);
  EXPECT_EQ(whole.texture->height(), GameEngineNewsfeed::kImageSize);
  std::vector<std::uint8_t> written;
  ASSERT_TRUE(Files::ReadBytes(cached, written));
  // PNG loses nothing, so the file read back must equal the picture in memory.
  EXPECT_EQ(PictureCodec::Decode(written), whole.picture);
  ASSERT_EQ(whole.messages.size(), 1u);
  EXPECT_NE(whole.messages[0].message.find("Saving downloaded image promo.png"), std::string::npos);
  // With no asks the loop below would run zero times and pass without testing anything.
  ASSERT_GE(asks, 3);
  // Called off at any of those asks: nothing made, nothing said, the old cache file stays.
  for (int stopAt = 1; stopAt <= asks; ++stopAt) {
    SCOPED_TRACE(stopAt);
    ASSERT_TRUE(Files::WriteText(cached, "old"));
    int asked = 0;
    // With stopAt at 2 the first ask answers false and the second true, and any later one would
    // stay true. Stopping at the very last ask still leaves the old file, so the cache may be
    // written only after that ask.
    GameEngineNewsfeed::PreparedImage part = GameEngineNewsfeed::PrepareDownloadedImage(
        bytes, "promo.png", cached.string(), 1, [&] { return ++asked >= stopAt; });
    EXPECT_FALSE(part.picture);
    EXPECT_FALSE(part.texture);
    EXPECT_TRUE(part.messages.empty());
    std::string text;
    ASSERT_TRUE(Files::ReadText(cached, text));
    EXPECT_EQ(text, "old");
  }
}

TEST_F(NewsfeedTest, AnErrorStatusIsAFailedDownloadAndNothingIsCached) {
  server.ServeStatus("/gone.png", 404);
  LogCapture log;
  Arrive(Config(Feed(server.Url("/gone.png"), "gone.png")));
  SettleDownloads();
  EXPECT_FALSE(newsfeed->feeds[0]->imageTextureLandscape);
  EXPECT_FALSE(Files::Exists(GameEngineNewsfeed::CacheFolder() / "gone.png"));
  // An error status has a warning of its own, different from the one for a picture that arrived
  // but could not be used.
  EXPECT_EQ(log.Count(LogLevel::Warning, "Failed to download landscape image"), 1);
}

TEST_F(NewsfeedTest, TheCacheFileIsWrittenAtomicallySoAFailedWriteLeavesNoHalfPicture) {
  const fs::path cached = GameEngineNewsfeed::CacheFolder() / "promo-land.png";
  // Only the rename of this one file fails; other steps and files go on as usual. The rename is
  // what puts the finished picture under its real name, so a failure there must leave nothing
  // under it.
  Files::SetFaultInjector([&](std::string_view step, const fs::path& file) {
    return step == "rename" && file.filename() == cached.filename();
  });
  Arrive(Config(Feed(server.Url("/land.png"))));
  SettleDownloads();
  // Cleared before the checks, because the injector refers to a local variable of this test.
  Files::SetFaultInjector(nullptr);
  // Shown in this run, but nothing half-written is left to be served from the cache.
  EXPECT_TRUE(newsfeed->feeds[0]->imageTextureLandscape);
  EXPECT_FALSE(Files::Exists(cached));
}

TEST_F(NewsfeedTest, ACacheFileThatDoesNotLoadIsDeletedAndFetchedAgain) {
  const fs::path cached = GameEngineNewsfeed::CacheFolder() / "promo-land.png";
  Files::CreateFolders(GameEngineNewsfeed::CacheFolder());
  // The bad file has to lie there before the configuration arrives, since that is when the cache
  // is looked at.
  ASSERT_TRUE(Files::WriteText(cached, "garbage, not a picture"));
  Arrive(Config(Feed(server.Url("/land.png"))));
  SettleDownloads();
  // Exactly one request: the bad file causes one download and the good picture ends the matter.
  EXPECT_EQ(server.Hits("/land.png"), 1);
  ASSERT_TRUE(newsfeed->feeds[0]->imageTextureLandscape);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(Files::ReadBytes(cached, bytes));
  EXPECT_TRUE(PictureCodec::Decode(bytes));
}

TEST_F(NewsfeedTest, APictureThatArrivesAfterTheFeedListChangedIsDropped) {
  LogCapture log;
  Arrive(Config(Feed(server.Url("/land.png"))));
  // The shared pointer keeps the old feed alive after the list is replaced, so the test can see
  // that the late picture was not put into it.
  std::shared_ptr<GameEngineNewsfeedFeed> old = newsfeed->feeds.at(0);
  // No frame runs between the two configurations, so the first download is still under way when
  // its feed goes.
  Arrive(Config(""));  // the next configuration has no feed
  RunUntil([&] { return log.Contains("arrived after the newsfeed changed"); });
  // A few more frames give a late texture, cache file or second warning the chance to appear
  // before the checks.
  env.Step(3);
  EXPECT_EQ(log.Count(LogLevel::Warning, "arrived after the newsfeed changed"), 1);
  EXPECT_FALSE(old->imageTextureLandscape);
  EXPECT_FALSE(Files::Exists(GameEngineNewsfeed::CacheFolder() / "promo-land.png"));
  EXPECT_FALSE(newsfeed->isShowing);
}

TEST_F(NewsfeedTest, PicturesComeOnlyFromHttpsOrTheContentFolders) {
  // Takes away the exception for plain http to the local test server, so its address falls under
  // the same rule as any other.
  GameEngineExternalLink::allowLoopbackHttp = false;
  struct Case {
    std::string url;
    bool allowed;
  };
  // In the allowed file address, newsfeed is the first folder of a path in the content. An address
  // with an empty host or with localhost points elsewhere on the disk and is refused.
  const std::vector<Case> cases = {
      {"https://cdn.example/promo.png", true}, {"file://newsfeed/PromoLandscape.png", true},
      {"http://cdn.example/promo.png", false}, {"file:///etc/passwd", false},
      {"file://localhost/etc/passwd", false},  {"ftp://cdn.example/promo.png", false},
      {server.Url("/land.png"), false},        {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(GameEngineNewsfeed::IsImageAddressAllowed(c.url), c.allowed) << c.url;
  // A refused address is not requested at all.
  Arrive(Config(Feed(server.Url("/land.png"))));
  EXPECT_FALSE(newsfeed->imageIsDownloadingLandscape);
  env.Step(5);
  EXPECT_EQ(server.Hits("/land.png"), 0);
}

TEST_F(NewsfeedTest, TheShippedPicturesComeFromTheContentFolder) {
  Arrive(Config(Feed("file://newsfeed/PromoLandscape.png", "shipped.png")));
  SettleDownloads();
  ASSERT_TRUE(newsfeed->feeds[0]->imageTextureLandscape);
  // A picture from the content folder goes through the same cache as a downloaded one.
  EXPECT_TRUE(Files::Exists(GameEngineNewsfeed::CacheFolder() / "shipped.png"));
}

TEST_F(NewsfeedTest, AHeadlessRunMakesThePictureInTheFrameItArrivesSoRunsRepeat) {
  // Frames of a headless run take microseconds: a picture made on a thread of its own would
  // arrive some frames later, a different number each run. So it is made in its frame.
  Arrive(Config(Feed("file://newsfeed/PromoLandscape.png", "shipped.png")));
  int frames = 0;
  // The wait is counted in frames and not in time, since the number of frames is what must not
  // vary. The limit of five turns a hang into a failure.
  while (newsfeed->imageIsDownloadingLandscape && frames < 5) {
    env.Step();
    ++frames;
  }
  EXPECT_FALSE(newsfeed->imageIsDownloadingLandscape) << "still making the picture after " << frames << " frames";
  EXPECT_TRUE(newsfeed->feeds[0]->imageTextureLandscape);
}

// ---------------------------------------------------------------------------------------
// Configuration

TEST_F(NewsfeedTest, EntriesNeedEnabledAndALinkAndOnlyTheFirstIsShown) {
  // The first entry lacks a link. The second has one but no Enabled key, and a missing key counts
  // as switched off.
  const std::string noLink =
      "<dict><key>Enabled</key><true/><key>Name</key><string>NoLink</string></dict>"
      "<dict><key>Name</key><string>NotEnabled</string><key>Link</key><string>https://a.example</string></dict>";
  Arrive(Config(noLink + Feed(server.Url("/land.png")) + Feed(server.Url("/land.png"), "second.png")));
  // Four entries go in and two remain, so list positions count accepted feeds, not entries of the
  // document.
  ASSERT_EQ(newsfeed->feeds.size(), 2u);
  // Both pictures must be ready; otherwise the first might be chosen merely because the second had
  // nothing to show.
  RunUntil([&] { return newsfeed->feeds[0]->imageTextureLandscape && newsfeed->feeds[1]->imageTextureLandscape; });
  EXPECT_EQ(newsfeed->feeds[0]->name, "Promo");
  InstalledMinutesAgo(1000);
  newsfeed->OnShowNewsfeed("MenuMain");
  ASSERT_TRUE(newsfeed->isShowing);
  EXPECT_EQ(newsfeed->gameEngineNewsFeedMenu->feed, newsfeed->feeds[0]);

  // A new configuration replaces the list and does not add to it, so two unusable entries leave it
  // empty.
  Arrive(Config(noLink));
  EXPECT_TRUE(newsfeed->feeds.empty());
}

TEST_F(NewsfeedTest, AValueThatDoesNotConvertKeepsItsValueAndTheOtherKeysAreStillRead) {
  const std::string bad =
      "<key>ShowEverySeconds</key><string>abc</string>"
      "<key>Pacing</key><dict><key>FirstNewsfeedAfterMinutes</key><integer>45</integer></dict>";
  // ShowEverySeconds comes after the lists in the document but a bad one must not stop them.
  std::string plist =
      PlistDoc("<key>Newsfeed</key><dict><key>Enabled</key><true/>" + bad +
               "<key>ShowLocations</key><string>MenuLevel</string><key>HideLocations</key><string>MenuMain</string>"
               "<key>Feeds</key><array>" +
               Feed(server.Url("/land.png")) + "</array></dict>");
  EXPECT_NO_THROW(Arrive(plist));
  // The text abc is no number, so the field keeps the value it had before.
  EXPECT_EQ(newsfeed->showEverySeconds, 3600);
  // The key FirstNewsfeedAfterMinutes is read into this field.
  EXPECT_EQ(newsfeed->pacingFirstInterstitialAfterMinutes, 45);
  EXPECT_EQ(newsfeed->showLocations, "MenuLevel");
  EXPECT_EQ(newsfeed->hideLocations, "MenuMain");
  EXPECT_EQ(newsfeed->feeds.size(), 1u);
}

// ---------------------------------------------------------------------------------------
// The show decision

TEST_F(NewsfeedTest, LocationListsDecideWhereItShowsAndHideWins) {
  Arrive(Config(Feed(server.Url("/land.png"))));
  SettleDownloads();
  InstalledMinutesAgo(1000);
  struct Case {
    const char* show;
    const char* hide;
    const char* location;
    bool shown;
  };
  // Names match without regard to case or to spaces after the comma. All matches any location, an
  // empty show list matches none, and an empty hide list hides nothing. Where both lists match,
  // the hide list decides.
  const Case cases[] = {
      {"All", "MenuMain", "MenuMain", false},   {"All", "", "MenuMain", true},
      {"menumain, Game", "", "MenuMain", true}, {"MenuLevel", "", "MenuMain", false},
      {"All", "All", "MenuLevel", false},       {"", "", "MenuMain", false},
  };
  for (const Case& c : cases) {
    // The fields are set directly, which avoids a new configuration and download for every case.
    newsfeed->showLocations = c.show;
    newsfeed->hideLocations = c.hide;
    newsfeed->OnShowNewsfeed(std::string(c.location));
    EXPECT_EQ(newsfeed->isShowing, c.shown) << c.show << " / " << c.hide << " at " << c.location;
    CloseOverlay();
    // Closing sets the next date an hour ahead. Without this reset, every case after the first
    // showing would be held back by the pause and not by its lists.
    newsfeed->nextShowDate = DateTime::MinValue();
  }
}

TEST_F(NewsfeedTest, AfterAShowingItPausesShowEverySecondsAndThePauseIsStoredAsAnInstant) {
  Arrive(Config(Feed(server.Url("/land.png"))));
  SettleDownloads();
  InstalledMinutesAgo(1000);
  newsfeed->OnShowNewsfeed("MenuMain");
  ASSERT_TRUE(newsfeed->isShowing);
  CloseOverlay();  // closed at 12:00
  EXPECT_FALSE(newsfeed->isShowing);
  // The pause counts from the closing: closed at 12:00, it ends at 13:00.
  EXPECT_EQ(newsfeed->nextShowDate, now.AddSeconds(3600));
  // Stored as a date (UTC), so a restart in another time zone waits for the same instant.
  GameEngineStorage* storage = GameEngineStorage::Instance();
  auto stored = storage->plist.GetValue(GameEngineNewsfeed::kNextShownDateKey);
  ASSERT_TRUE(stored);
  EXPECT_EQ(KindOf(*stored), PlistKind::Date);
  const std::string text = storage->plist.SaveToString();
  EXPECT_NE(text.find("2026-03-01T13:00:00"), std::string::npos) << text;

  const char* oldTz = std::getenv("TZ");
  // Copied because setenv may invalidate the pointer that getenv returned. The pointer itself is
  // later tested only for null, to tell an unset variable from an empty one.
  const std::string savedTz = oldTz ? oldTz : "";
  setenv("TZ", "America/New_York", 1);
  // A changed TZ is sure to take effect only after tzset, so it is called here and again after the
  // old value is back.
  tzset();
  GameEnginePropertyList reloaded;
  ASSERT_TRUE(reloaded.LoadFromString(text));
  EXPECT_EQ(reloaded.getDate(GameEngineNewsfeed::kNextShownDateKey, DateTime::MinValue()), now.AddSeconds(3600));
  if (oldTz)
    setenv("TZ", savedTz.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();

  struct Case {
    double secondsLater;
    bool shown;
  };
  // The end of the pause still belongs to it: at exactly 3600 seconds nothing shows, one second
  // later it does.
  for (const Case& c : {Case{3599, false}, Case{3600, false}, Case{3601, true}}) {
    // Set back to noon each time, so that the seconds of the cases do not add up.
    now = *DateTime::FromUtc(2026, 3, 1, 12, 0, 0);
    now = now.AddSeconds(c.secondsLater);
    newsfeed->OnShowNewsfeed("MenuMain");
    EXPECT_EQ(newsfeed->isShowing, c.shown) << c.secondsLater;
    if (newsfeed->isShowing) {
      newsfeed->gameEngineNewsFeedMenu->Restore();
      newsfeed->isShowing = false;
    }
  }
}

TEST_F(NewsfeedTest, TheFirstShowingWaitsTheConfiguredMinutesAfterTheInstall) {
  Arrive(Config(Feed(server.Url("/land.png")),
                "<key>Pacing</key><dict><key>FirstNewsfeedAfterMinutes</key><integer>30</integer></dict>"));
  SettleDownloads();
  InstalledMinutesAgo(29);
  // The waiting time ends when the minute is reached: with 30 configured, 29 minutes are held back
  // and 30 are let through. The pause between showings is stricter and wants its end to be passed.
  EXPECT_TRUE(newsfeed->ShouldPace());
  newsfeed->OnShowNewsfeed("MenuMain");
  EXPECT_FALSE(newsfeed->isShowing);
  InstalledMinutesAgo(30);
  EXPECT_FALSE(newsfeed->ShouldPace());
  newsfeed->OnShowNewsfeed("MenuMain");
  EXPECT_TRUE(newsfeed->isShowing);
}

TEST_F(NewsfeedTest, APortraitScreenNeedsAPortraitPicture) {
  Arrive(Config(Feed(server.Url("/land.png"))));
  SettleDownloads();
  InstalledMinutesAgo(1000);
  // The feed has only a landscape picture, and it is not used as a substitute on an upright
  // screen.
  Screen::SetSize(720, 1280);
  LogCapture log;
  newsfeed->OnShowNewsfeed("MenuMain");
  EXPECT_FALSE(newsfeed->isShowing);
  EXPECT_TRUE(log.Contains("No newsfeed image for portrait orientation"));
  Screen::SetSize(1280, 720);
  // The clock has not moved since the refused attempt, so this also shows that a refusal does not
  // start the pause.
  newsfeed->OnShowNewsfeed("MenuMain");
  EXPECT_TRUE(newsfeed->isShowing);
}

// ---------------------------------------------------------------------------------------
// The overlay

class NewsfeedOverlayTest : public NewsfeedTest {
 protected:
  // Brings the newsfeed to the point where the overlay is up, with extra keys added to the
  // configuration. It cannot use ASSERT because it returns a value, so callers check the pointer
  // for null. The pointer is good only until the overlay is destroyed.
  GameEngineNewsfeedMenu* Show(const std::string& extra = "") {
    Arrive(Config(Feed(server.Url("/land.png")), extra));
    SettleDownloads();
    InstalledMinutesAgo(1000);
    newsfeed->OnShowNewsfeed("MenuMain");
    EXPECT_TRUE(newsfeed->isShowing);
    env.Step();  // its first run
    return newsfeed->gameEngineNewsFeedMenu.Get();
  }
};

TEST_F(NewsfeedOverlayTest, TheCloseButtonShowsUpAfterItsDelayAndFadesIn) {
  GameEngineNewsfeedMenu* menu = Show(
      "<key>CloseButtonDelay</key><real>500</real><key>CloseButtonFade</key><real>250</real>"
      "<key>CloseButtonPosition</key><string>left</string>");
  ASSERT_NE(menu, nullptr);
  // The configuration gives milliseconds and the menu keeps seconds: 500 becomes 0.5 and 250
  // becomes 0.25.
  EXPECT_FLOAT_EQ(menu->timeCloseButtonDelay, 0.5f);
  EXPECT_FLOAT_EQ(menu->timeCloseButtonFadeIn, 0.25f);
  EXPECT_EQ(menu->buttonCloseButton.Get(), menu->buttonCloseButtonLeftLandscape.Get());
  CanvasGroup* group = menu->canvasGroupCloseButton.Get();
  Button* button = menu->buttonCloseButton.Get();
  ASSERT_TRUE(group && button);
  // Up to and including 0.5 seconds the button can be neither seen nor pressed.
  while (menu->time <= 0.5f) {
    EXPECT_FLOAT_EQ(group->alpha, 0) << menu->time;
    EXPECT_FALSE(button->interactable) << menu->time;
    env.Step();
  }
  // The button can be pressed as soon as the delay is over, while it is still fading in.
  EXPECT_TRUE(button->interactable);
  // The fade ends at 0.5 + 0.25 = 0.75 seconds, and the seconds still missing are taken off 1. At
  // 0.55 seconds that gives 1 - 0.2 = 0.8.
  EXPECT_NEAR(group->alpha, 1 - (0.75f - menu->time), 1e-4);
  while (menu->time < 0.8f) env.Step();
  EXPECT_FLOAT_EQ(group->alpha, 1);
}

TEST_F(NewsfeedOverlayTest, TheSideAndOrientationPickTheCloseButton) {
  // The position is written in capitals here and in small letters in the test above; both are
  // understood.
  GameEngineNewsfeedMenu* menu = Show("<key>CloseButtonPosition</key><string>RIGHT</string>");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->buttonCloseButton.Get(), menu->buttonCloseButtonRightLandscape.Get());
  EXPECT_TRUE(menu->buttonCloseButtonRightLandscape->widget()->activeSelf());
  EXPECT_FALSE(menu->buttonCloseButtonRightPortrait->widget()->activeSelf());
}

TEST_F(NewsfeedOverlayTest, ClosingItOrUnloadingItsSceneGivesBackTheNewsfeedOnce) {
  GameEngineAds* ads = GameEngineAds::Instance();
  ASSERT_NE(ads, nullptr);
  GameEngineNewsfeedMenu* menu = Show();
  ASSERT_NE(menu, nullptr);
  env.Step();
  EXPECT_TRUE(ads->forceBannerHidden);  // no banner over the picture
  // The scene that holds the overlay goes (a level starts): nothing may stay "showing", and
  // the banner is the ads' to decide again.
  env.LoadSceneText("Other", R"({"objects": [{"name": "Nothing"}]})");
  env.Step();
  EXPECT_FALSE(newsfeed->isShowing);
  EXPECT_FALSE(ads->forceBannerHidden);
  // Losing the scene counts as a closing and starts the same pause.
  EXPECT_EQ(newsfeed->nextShowDate, now.AddSeconds(3600));

  // Giving back runs once: a second request changes nothing.
  now = now.AddSeconds(3601);
  menu = Show();
  ASSERT_NE(menu, nullptr);
  env.Step();
  int hidden = 0;
  // The handler refers to a local variable, so it is removed at the end of the test.
  GameEngineAds::OnHideInterstitial.Subscribe([&] { ++hidden; });
  const DateTime closedAt = now;
  menu->Restore();
  // The clock moves between the two requests, so a second run would show itself by a next date 100
  // seconds too late. Destroying the widget afterwards is a third way to the same clean-up and
  // must not repeat it either.
  now = now.AddSeconds(100);
  menu->Restore();
  Destroy(menu->widget());
  env.Step();
  EXPECT_EQ(newsfeed->nextShowDate, closedAt.AddSeconds(3600));
  EXPECT_EQ(hidden, 1);
  GameEngineAds::OnHideInterstitial.Clear();
}

TEST_F(NewsfeedOverlayTest, TheCloseButtonClosesHalfASecondLater) {
  GameEngineNewsfeedMenu* menu = Show();
  ASSERT_NE(menu, nullptr);
  // The reference turns false once the overlay is destroyed, whereas the raw pointer would dangle.
  // After the wait only the reference may be looked at.
  Ref<GameEngineNewsfeedMenu> ref(menu);
  EXPECT_TRUE(GameEngineInput::NewsfeedShowing());  // the menus' key handlers stay quiet
  menu->OnCloseClicked();
  // The click only begins the closing; the newsfeed counts as showing until the overlay is gone.
  EXPECT_TRUE(newsfeed->isShowing);
  RunUntil([&] { return !ref; });
  EXPECT_FALSE(ref);
  EXPECT_FALSE(newsfeed->isShowing);
  EXPECT_FALSE(GameEngineInput::NewsfeedShowing());
}

TEST_F(NewsfeedOverlayTest, ATapOpensOnlyAnHttpsLinkAndRequestsTheAnalyticsAddress) {
  server.Serve("/track", "ok");
  GameEngineNewsfeedMenu* menu = Show();
  ASSERT_NE(menu, nullptr);
  struct Case {
    std::string link;
    bool opened;
  };
  // The right scheme alone is not enough: an https address without a host or with a space in it is
  // refused too.
  const std::vector<Case> cases = {
      {"https://store.example/promo", true}, {"javascript:alert(1)", false},
      {"file:///etc/passwd", false},         {"http://store.example/promo", false},
      {"intent://x#Intent;end", false},      {"https:///nohost", false},
      {"https://store.example/a b", false},  {"", false},
  };
  for (const Case& c : cases) {
    opened.clear();
    // The link is read at the tap, so one open overlay serves for all cases.
    menu->feed->linkUrl = c.link;
    menu->OnImageClicked();
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.link;
    if (c.opened && !opened.empty()) {
      EXPECT_EQ(opened[0], c.link);
    }
  }
  EXPECT_TRUE(newsfeed->isShowing);  // a tap leaves the overlay open
  std::string events;
  ASSERT_TRUE(Files::ReadText(Paths::PersistentData() / "analytics.jsonl", events));
  EXPECT_NE(events.find("\"Newsfeed:Show:Promo\""), std::string::npos);
  EXPECT_NE(events.find("\"Newsfeed:Click:Promo\""), std::string::npos);

  // The analytics address: requested in the background, and only over https.
  menu->feed->linkAnalyticsUrl = server.Url("/track");
  // The last case left the link empty, so this tap opens nothing. The analytics request is sent
  // all the same and does not depend on the link.
  menu->OnImageClicked();
  RunUntil([&] { return server.Hits("/track") > 0; });
  EXPECT_EQ(server.Hits("/track"), 1);
  // Not over plain http: the refused tap is followed by an allowed one to another address,
  // and once that has arrived the refused one has still not been asked for.
  server.Serve("/track2", "ok");
  GameEngineExternalLink::allowLoopbackHttp = false;
  menu->OnImageClicked();
  // Allowed again before the next tap, whose request has to get through to prove that enough time
  // has passed.
  GameEngineExternalLink::allowLoopbackHttp = true;
  menu->feed->linkAnalyticsUrl = server.Url("/track2");
  menu->OnImageClicked();
  RunUntil([&] { return server.Hits("/track2") > 0; });
  env.Step(5);
  EXPECT_EQ(server.Hits("/track"), 1);
}

}  // namespace
