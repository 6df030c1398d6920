/*
 * Turns the newsfeed section of the downloaded configuration into a list of feeds, gets a portrait
 * and a landscape picture for each from the cache or the network, and opens an overlay for the
 * first feed when place, time and orientation allow. Opening menus, location changes, new
 * configurations and finished pictures all end in OnShowNewsfeed, which tests its conditions
 * afresh. generation_ and its atomic twin liveGeneration_ tie running downloads to the list that
 * started them, so results for a replaced list are dropped. isShowing blocks a second overlay
 * until OnCloseNewsfeed has stored the next permitted time.
 */
#include "framework/monetization/GameEngineNewsfeed.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineMenu.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineDownload.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/input/GameEngineInput.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "framework/monetization/GameEngineExternalLink.h"
#include "framework/monetization/GameEngineNewsfeedMenu.h"
#include "framework/monetization/GameEngineNewsfeedWorker.h"
#include "framework/services/GameEngineMisc.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/image/PictureCodec.h"
#include "platform/image/PictureScaler.h"
#include "platform/image/PictureTexture.h"
#include "platform/net/WebRequest.h"
#include "platform/render/Screen.h"

REGISTER_COMPONENT(GameEngineNewsfeed) {
  t.Field("gameEngineNewsFeedMenuTemplate", &GameEngineNewsfeed::gameEngineNewsFeedMenuTemplate);
  t.Field("gameEngineNewsFeedMenu", &GameEngineNewsfeed::gameEngineNewsFeedMenu);
  t.Field("showLocations", &GameEngineNewsfeed::showLocations);
  t.Field("hideLocations", &GameEngineNewsfeed::hideLocations);
  t.Field("showEverySeconds", &GameEngineNewsfeed::showEverySeconds);
  t.Field("isShowing", &GameEngineNewsfeed::isShowing);
  t.Field("pacingFirstInterstitialAfterMinutes", &GameEngineNewsfeed::pacingFirstInterstitialAfterMinutes);
  t.Field("imageIsDownloadingPortrait", &GameEngineNewsfeed::imageIsDownloadingPortrait);
  t.Field("imageIsDownloadingLandscape", &GameEngineNewsfeed::imageIsDownloadingLandscape);
}

// The variable exists for its initialiser: the registration runs during static initialisation, and
// only the lambda is handed over, so Initialize itself is not called here.
[[maybe_unused]] static const int kNewsfeedBringUp =
    GameEngine::RegisterService(GameEngine::Service::Newsfeed, [] { GameEngineNewsfeed::Initialize(); });

namespace fs = std::filesystem;

namespace {

constexpr const char* kNewsfeedReader = "GameEngineNewsfeed";

// Analytics is optional; without an instance the event is dropped.
void NewsfeedEvent(const std::string& path) {
  if (GameEngineAnalytics* analytics = GameEngineAnalytics::Instance()) analytics->DesignEvent(path);
}

/// `read()` when the value converts, else `current` with a warning naming the key.
template <typename T, typename F>
T NewsfeedConverted(const char* key, const T& current, F read) {
  // Only conversion errors are caught here; any other exception from read() passes through to the
  // caller.
  try {
    return read();
  } catch (const PropertyListConversionError& e) {
    Log::Warning("GameEngineNewsfeed: {} does not convert ({}); the current value stays", key, e.what());
    return current;
  }
}

/// The text at `key` when present and convertible; none otherwise.
std::optional<std::string> NewsfeedText(const GameEnginePropertyList& entry, const char* key) {
  // Absence is tested first, so a missing key gives no warning, while a value of the wrong type
  // does. Both end as no value; a text that is present but empty is still a value.
  if (!entry.GetValue(key)) return std::nullopt;
  return NewsfeedConverted<std::optional<std::string>>(
      key, std::nullopt, [&] { return std::optional<std::string>(entry.getString(key, "")); });
}

// A list that matches "All" counts for whatever location is asked about.
bool NewsfeedListMatches(const std::string& list, const std::string& location) {
  return GameEngineMisc::CommaSeparatedStringMatches(list, location) ||
         GameEngineMisc::CommaSeparatedStringMatches(list, "All");
}

// Callers treat whatever is not portrait as landscape, so Unknown has to be sorted out before this
// is asked.
bool NewsfeedPortrait(ScreenOrientation o) {
  return o == ScreenOrientation::Portrait || o == ScreenOrientation::PortraitUpsideDown;
}

// rfind with position 0 can match only at the start, so the rest of the string is not searched.
bool NewsfeedStartsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

// ---------------------------------------------------------------------------------------
// Making the service

DateTime GameEngineNewsfeed::Now() { return clock ? clock() : DateTime::Now(); }

void GameEngineNewsfeed::Awake() {
  // 1. The stored pause.
  if (GameEngineStorage* storage = GameEngineStorage::Instance())
    nextShowDate = storage->plist.getDateOr(kNewsfeedReader, kNextShownDateKey, DateTime::MinValue());
  // 2. Every menu that opens gives the newsfeed its chance.
  GameEngineMenu::showNewsfeed = [] {
    // Looks the service up on each call instead of capturing this: the hook is static and
    // OnDestroy does not clear it, so it can outlive the object.
    if (GameEngineNewsfeed::IsAwake()) GameEngineNewsfeed::Instance()->OnShowNewsfeed();
  };
  // Key handlers and focusables of the menus below stay quiet while the picture is up.
  GameEngineInput::isNewsfeedShowing = [] { return GameEngineNewsfeed::IsShowingOverlay(); };
  // 3. Location changes, and the configuration (at once when it has arrived already).
  GameEngine::locationChangedEvent.Subscribe([this](const std::string& l) { OnLocationChanged(l); }, this);
  // Subscribed last because this call may run OnAppConfigDownloaded at once, and that ends in
  // OnShowNewsfeed. Were nextShowDate not read by then, the stored pause would be ignored.
  GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([this] { OnAppConfigDownloaded(); }, this);
}

// Both handlers capture this, so they must go before the object does. The owner passed as the
// second argument of Subscribe is the key that finds them here.
void GameEngineNewsfeed::OnDestroy() {
  GameEngine::locationChangedEvent.UnsubscribeOwner(this);
  GameEngineAppConfig::appConfigDownloadedEvent.UnsubscribeOwner(this);
}

// ---------------------------------------------------------------------------------------
// The feed list

void GameEngineNewsfeed::ReadSettings(const GameEnginePropertyList& newsfeed, const GameEnginePropertyList& config) {
  // An absent key leaves the location list as it stands; a present one replaces it, even with an
  // empty text.
  if (newsfeed.GetValue("ShowLocations"))
    showLocations =
        NewsfeedConverted("ShowLocations", showLocations, [&] { return newsfeed.getString("ShowLocations", ""); });
  if (newsfeed.GetValue("HideLocations"))
    hideLocations =
        NewsfeedConverted("HideLocations", hideLocations, [&] { return newsfeed.getString("HideLocations", ""); });
  // No presence test is needed here, since the current value is also the default for an absent
  // key.
  showEverySeconds = NewsfeedConverted("ShowEverySeconds", showEverySeconds,
                                       [&] { return newsfeed.getInt("ShowEverySeconds", showEverySeconds); });
  // The test is for the Pacing section, not for the key in it. A section without
  // FirstNewsfeedAfterMinutes therefore sets 0, which turns pacing off in ShouldPace; no section
  // at all keeps the current minutes.
  if (config.getPropertyList("Newsfeed/Pacing"))
    pacingFirstInterstitialAfterMinutes =
        NewsfeedConverted("Pacing/FirstNewsfeedAfterMinutes", pacingFirstInterstitialAfterMinutes,
                          [&] { return config.getInt("Newsfeed/Pacing/FirstNewsfeedAfterMinutes", 0); });
}

// May run again for each configuration that arrives, and replaces the whole list each time. If the
// newsfeed is missing or disabled the list stays empty, so the closing OnShowNewsfeed call returns
// without showing anything.
void GameEngineNewsfeed::OnAppConfigDownloaded() {
  // 1. The document.
  GameEngineAppConfig* service = GameEngineAppConfig::Instance();
  // Leaves before anything is cleared: without a document the old list and its downloads carry on.
  if (!service || !service->appConfig) return;
  // Holds a share of the document, so it stays alive while the entries are read even if the
  // service takes up another one.
  const std::shared_ptr<const GameEnginePropertyList> config = service->appConfig;
  // 2. A new list: downloads still running for the old one are dropped when they end.
  feeds.clear();
  // The coroutines compare generation_ when they resume; the worker job reads liveGeneration_ from
  // its own side. Both must change together, or a stale job would run on to the cache write.
  ++generation_;
  liveGeneration_->store(generation_);
  // Reset here because a routine of the old list returns without touching these flags. Otherwise a
  // flag could stay true with no download left to clear it.
  imageIsDownloadingLandscape = imageIsDownloadingPortrait = false;
  // 3. Enabled at all?
  std::shared_ptr<GameEnginePropertyList> newsfeed = config->getPropertyList("Newsfeed");
  // A missing section, a missing key and a value that does not convert all count as disabled.
  const bool enabled =
      newsfeed && NewsfeedConverted("Enabled", false, [&] { return newsfeed->getBool("Enabled", false); });
  if (enabled) {
    // 4. Where and how often.
    ReadSettings(*newsfeed, *config);
    // 5. The entries, in order.
    std::optional<PlistValue> list = newsfeed->GetValue("Feeds");
    // get_if gives null when Feeds holds another type, and the pointer inside may be null too; in
    // both cases the list stays empty.
    const auto* array = list ? std::get_if<std::shared_ptr<PlistArray>>(&*list) : nullptr;
    if (array && *array) {
      for (const PlistValue& item : (*array)->items) {
        const auto* dict = std::get_if<std::shared_ptr<GameEnginePropertyList>>(&item);
        if (!dict || !*dict) continue;
        const GameEnginePropertyList& entry = **dict;
        // Entries are opt-in: one without an Enabled key is skipped.
        if (!NewsfeedConverted("Feeds/Enabled", false, [&] { return entry.getBool("Enabled", false); })) continue;
        auto feed = std::make_shared<GameEngineNewsfeedFeed>();
        feed->name = NewsfeedText(entry, "Name").value_or("Unknown");
        std::optional<std::string> link = NewsfeedText(entry, "Link");
        // The link is the one required text. Without it the entry is dropped, whereas a missing
        // name merely becomes "Unknown".
        if (!link) continue;
        feed->linkUrl = *link;
        feed->linkAnalyticsUrl = NewsfeedText(entry, "LinkAnalytics");
        feed->imageLocalFileNameLandscape = NewsfeedText(entry, "ImageLocalFileNameLandscape");
        feed->imageLocalFileNamePortrait = NewsfeedText(entry, "ImageLocalFileNamePortrait");
        feed->imageUrlLandscape = NewsfeedText(entry, "ImageURLLandscape");
        feed->imageUrlPortrait = NewsfeedText(entry, "ImageURLPortrait");
        if (feed->imageLocalFileNameLandscape || feed->imageLocalFileNamePortrait) Files::CreateFolders(CacheFolder());
        // A local path is set only when the entry names a local file. LoadImage does nothing
        // without a path, so an image address alone brings no picture for that orientation.
        if (feed->imageLocalFileNameLandscape)
          feed->imageLocalFilePathLandscape =
              CacheFile(*feed->imageLocalFileNameLandscape, feed->imageUrlLandscape.value_or("")).string();
        if (feed->imageLocalFileNamePortrait)
          feed->imageLocalFilePathPortrait =
              CacheFile(*feed->imageLocalFileNamePortrait, feed->imageUrlPortrait.value_or("")).string();
        feeds.push_back(feed);
        // The pictures: from the cache, else downloaded.
        LoadImage(feed, false);
        // A cached picture sets its texture without calling OnShowNewsfeed; the call after the
        // loop covers that case. A downloaded one makes its own call when it is ready.
        LoadImage(feed, true);
      }
    }
  }
  // 6. Perhaps it shows now.
  OnShowNewsfeed();
}

// ---------------------------------------------------------------------------------------
// Pictures

fs::path GameEngineNewsfeed::CacheFolder() { return Paths::PersistentData() / kCacheFolder; }

// The configured name goes through SafeFileName before it is joined to the folder. If nothing is
// left of it, the name is derived from the picture's address instead.
fs::path GameEngineNewsfeed::CacheFile(const std::string& fileName, const std::string& url) {
  std::string name = GameEngineDownload::SafeFileName(fileName);
  if (name.empty()) name = GameEngineDownload::NameFromAddress(url);
  return CacheFolder() / name;
}

bool GameEngineNewsfeed::IsImageAddressAllowed(const std::string& url) {
  if (GameEngineExternalLink::IsRequestable(url)) return true;
  // A file of the content folders: a relative file address (WebRequest keeps it inside them).
  if (!NewsfeedStartsWith(url, "file://")) return false;
  const std::string rest = url.substr(7);
  return !rest.empty() && rest.front() != '/' && !NewsfeedStartsWith(rest, "localhost/");
}

// Ends in one of three ways: the texture is set at once from the cache, a download routine is
// started, or the feed stays without a picture for this orientation. The texture is bound by
// reference, so assigning it writes into the feed.
void GameEngineNewsfeed::LoadImage(const std::shared_ptr<GameEngineNewsfeedFeed>& feed, bool portrait) {
  const std::optional<std::string>& path =
      portrait ? feed->imageLocalFilePathPortrait : feed->imageLocalFilePathLandscape;
  const std::optional<std::string>& url = portrait ? feed->imageUrlPortrait : feed->imageUrlLandscape;
  std::shared_ptr<Texture>& texture = portrait ? feed->imageTexturePortrait : feed->imageTextureLandscape;
  const char* orientation = portrait ? "portrait" : "landscape";
  if (!path) return;
  // 1. The cache.
  if (Files::Exists(*path)) {
    Log::Info("GameEngineNewsfeed: Loading cached {} image from {}", orientation, *path);
    // LoadCached deletes a file it cannot use and returns null, and control then falls through to
    // the download.
    texture = LoadCached(*path, orientation);
    if (texture) return;
  }
  // 2. The download.
  if (!url || url->empty()) return;
  // Checked before the flag is set, so a refused address does not look like a download in progress
  // to OnShowNewsfeed.
  if (!IsImageAddressAllowed(*url)) {
    Log::Warning("GameEngineNewsfeed: not downloading {} image {}: only https and content files are fetched",
                 orientation, *url);
    NewsfeedEvent(GameEngineAnalyticsEvents::NewsfeedErrorImageFetchFailed("Address not allowed"));
    return;
  }
  (portrait ? imageIsDownloadingPortrait : imageIsDownloadingLandscape) = true;
  // The current generation is passed by value; the routine later compares it with the member to
  // learn whether its list still stands. The flag is set before the start because the routine is
  // what clears it.
  StartRoutine(DownloadImage(feed, portrait, generation_));
}

// Read errors, decode errors and oversized pictures share one exit: a warning with the reason, the
// file deleted, null returned.
std::shared_ptr<Texture> GameEngineNewsfeed::LoadCached(const fs::path& file, const char* orientation) {
  std::vector<std::uint8_t> bytes;
  // The bounded read keeps a huge file from being taken into memory whole.
  const ReadStatus status = Files::ReadBytesBounded(file, bytes, kMaxImageBytes);
  std::string why = Files::Describe(status, kMaxImageBytes);
  std::optional<Picture> picture;
  if (status == ReadStatus::Ok) picture = PictureCodec::Decode(bytes, &why);
  if (picture && (picture->width() > kMaxImageSide || picture->height() > kMaxImageSide)) {
    why = "picture too large";
    picture.reset();
  }
  if (picture) return PictureTexture::ToTexture(*picture);
  Log::Warning("GameEngineNewsfeed: cached {} image {} does not load ({}); fetching it again", orientation,
               file.filename().string(), why);
  // Without the deletion the same bad file would be found, and fail, on every later load.
  Files::Delete(file);
  return nullptr;
}

// The feed comes by value on purpose: the coroutine keeps its own share, so the entry survives the
// waits even after feeds.clear().
Routine GameEngineNewsfeed::DownloadImage(std::shared_ptr<GameEngineNewsfeedFeed> feed, bool portrait, int generation) {
  const char* orientation = portrait ? "portrait" : "landscape";
  const std::string url = (portrait ? feed->imageUrlPortrait : feed->imageUrlLandscape).value_or("");
  const std::string name =
      (portrait ? feed->imageLocalFileNamePortrait : feed->imageLocalFileNameLandscape).value_or("");
  const std::string path =
      (portrait ? feed->imageLocalFilePathPortrait : feed->imageLocalFilePathLandscape).value_or("");
  // 1. The request.
  Log::Info("GameEngineNewsfeed: Downloading {} newsfeed image {}", orientation, url);
  std::shared_ptr<WebRequest> request = WebRequest::Get(url);
  co_await WaitFor(request);
  // A rebuilt list has its own downloads: this picture belongs to no entry any more and is
  // neither shown nor cached.
  if (generation != generation_) {
    Log::Warning("GameEngineNewsfeed: {} image {} arrived after the newsfeed changed; not used", orientation, url);
    // The downloading flag is left alone: it was reset with the list and may already belong to a
    // download of the new one.
    co_return;
  }
  bool& downloading = portrait ? imageIsDownloadingPortrait : imageIsDownloadingLandscape;
  // 2. Failed.
  if (!request->error().empty()) {
    // The flag is cleared before leaving, so that OnShowNewsfeed reports a missing picture instead
    // of taking it to be on its way.
    downloading = false;
    NewsfeedEvent(GameEngineAnalyticsEvents::NewsfeedErrorImageFetchFailed(request->error()));
    Log::Warning("GameEngineNewsfeed: Failed to download {} image {}", orientation, request->error());
    co_return;
  }
  // 3. Checked, scaled and cached on the picture worker (one scaler thread: it is background
  // work); a picture may show now.
  std::shared_ptr<Texture> texture;
  // A refused answer does not leave the routine. It gives a null texture, and the shared ending
  // below clears the flag and sends the event.
  if (const std::string problem = AnswerProblem(*request); !problem.empty()) {
    texture = Refuse(name, path, problem);
  } else {
    if (!worker_) {
      // Off the main thread only where nothing has to repeat exactly.
      const EngineOptions& run = Engine::Current().options();
      // Made at the first download that needs it and kept for the later ones.
      worker_ = std::make_shared<GameEngineNewsfeedWorker>(!run.headless && !run.fixedFrameTime);
    }
    // A list rebuilt meanwhile wants nothing of this picture, not even in the cache.
    auto job = worker_->Start<PreparedImage>(
        [bytes = request->bytes(), name, path, generation, live = liveGeneration_](const std::atomic<bool>& stopping) {
          // Stops for either of two reasons: the worker is stopping, or the list has moved on. A
          // job started at generation 3 sees 4 after a new configuration and gives up at its next
          // check.
          return PrepareDownloadedImage(bytes, name, path, 1,
                                        [&] { return stopping.load() || live->load() != generation; });
        });
    // The job captured its own copy of the bytes, so the request can be let go before the wait
    // instead of holding a second copy throughout it.
    request.reset();
    co_await WaitFor(job);
    // Checked a second time because the list may have been rebuilt during this wait too. The empty
    // result of a job stopped for that reason is dropped here as well.
    if (generation != generation_) {
      Log::Warning("GameEngineNewsfeed: {} image {} was made after the newsfeed changed; not used", orientation, url);
      co_return;
    }
    // The job only collects its messages; they are written here, after the wait, not from inside
    // the job.
    for (const LogEntry& m : job->result().messages) Log::Write(m.level, m.message);
    texture = std::move(job->result().texture);
  }
  (portrait ? feed->imageTexturePortrait : feed->imageTextureLandscape) = texture;
  downloading = false;
  // A null texture means that the picture was refused. The reason is already in the log, so the
  // event carries an empty text.
  if (texture)
    OnShowNewsfeed();
  else
    NewsfeedEvent(GameEngineAnalyticsEvents::NewsfeedErrorImageFetchFailed(""));
}

// An empty result means the answer can be used. A 404 gives "status 404"; a 204 passes the status
// test but then fails with "no bytes".
std::string GameEngineNewsfeed::AnswerProblem(WebRequest& www) {
  // A whole answer: a success status (file addresses have none) and a sane size.
  const long status = www.responseCode();
  if (!www.error().empty()) return www.error();
  if (status != 0 && (status < 200 || status > 299)) return "status " + std::to_string(status);
  const std::vector<std::uint8_t>& bytes = www.bytes();
  if (bytes.empty()) return "no bytes";
  if (bytes.size() > kMaxImageBytes)
    return std::to_string(bytes.size()) + " bytes, more than " + std::to_string(kMaxImageBytes);
  return {};
}

// Also removes any file at the cache path, so that no earlier picture is loaded in place of the
// refused one. Returns null so that callers can return or assign the call directly.
std::shared_ptr<Texture> GameEngineNewsfeed::Refuse(const std::string& filename, const std::string& filepath,
                                                    const std::string& why) {
  Log::Warning("GameEngineNewsfeed: downloaded image {} is not used: {}", filename, why);
  if (!filepath.empty() && Files::Exists(filepath)) Files::Delete(filepath);
  return nullptr;
}

// Does in the calling thread what DownloadImage gives to the worker. It passes no stop function,
// so it runs to its end, and it neither checks the generation nor stores the texture in a feed.
std::shared_ptr<Texture> GameEngineNewsfeed::DownloadNewsfeedImage(WebRequest& www, const std::string& filename,
                                                                   const std::string& filepath) {
  if (const std::string problem = AnswerProblem(www); !problem.empty()) return Refuse(filename, filepath, problem);
  PreparedImage prepared = PrepareDownloadedImage(www.bytes(), filename, filepath);
  for (const LogEntry& m : prepared.messages) Log::Write(m.level, m.message);
  return prepared.texture;
}

// The worker's lambda calls this without capturing this, so it must stay static and live on its
// arguments. For the same reason it returns its log messages instead of writing them. An empty
// stop means it cannot be interrupted; a stopped run returns without a texture.
GameEngineNewsfeed::PreparedImage GameEngineNewsfeed::PrepareDownloadedImage(std::span<const std::uint8_t> bytes,
                                                                             const std::string& filename,
                                                                             const std::string& filepath,
                                                                             int scalerThreads,
                                                                             const std::function<bool()>& stop) {
  PreparedImage out;
  // The function is tested before it is called because calling an empty std::function throws.
  auto stopped = [&] { return stop && stop(); };
  auto refuse = [&](const std::string& why) {
    out.messages.push_back(
        {LogLevel::Warning, Format("GameEngineNewsfeed: downloaded image {} is not used: {}", filename, why)});
    if (!filepath.empty() && Files::Exists(filepath)) Files::Delete(filepath);
    // Moves the outer result out, so out is spent afterwards: the value of refuse must be returned
    // at once.
    return std::move(out);
  };
  if (bytes.empty()) return refuse("no bytes");
  if (bytes.size() > kMaxImageBytes)
    return refuse(std::to_string(bytes.size()) + " bytes, more than " + std::to_string(kMaxImageBytes));
  // 1. A picture that decodes to a sane size.
  std::string why;
  std::optional<Picture> picture = stop ? PictureCodec::Decode(bytes, &why, stop) : PictureCodec::Decode(bytes, &why);
  // Must come before the test for a missing picture. A decode broken off by stop would otherwise
  // be reported as a bad picture and delete the cached file.
  if (stopped()) return out;
  if (!picture) return refuse(why);
  if (picture->width() > kMaxImageSide || picture->height() > kMaxImageSide)
    return refuse("picture of " + std::to_string(picture->width()) + " x " + std::to_string(picture->height()) +
                  " pixels");
  // 2. In the cache's format (JPEG keeps no alpha), scaled.
  const bool jpeg = filename.find(".jpg") != std::string::npos;
  // The alpha is dropped before scaling, so the texture made now matches the one a later load from
  // the cache gives. The test looks for ".jpg" as written: "a.jpeg" or "a.JPG" is stored as PNG,
  // which LoadCached can still read since it passes only the bytes to the decoder.
  if (jpeg) *picture = picture->ConvertedTo(PictureFormat::RGB24);
  // The target is square whatever the source's shape: a picture of 800 x 400 is scaled by
  // different factors across and down.
  Picture scaled = PictureScaler::Bilinear(*picture, kImageSize, kImageSize, scalerThreads);
  // Frees the full-size pixels before the encoder needs memory of its own.
  picture.reset();
  if (stopped()) return out;
  // 3. Cached atomically: a crash leaves the old file or none, never half a picture.
  if (!filepath.empty()) {
    std::vector<std::uint8_t> encoded =
        jpeg ? PictureCodec::EncodeJpeg(scaled) : PictureCodec::EncodePng(scaled, PictureCodec::PngEffort::Fast);
    // The last chance to stop: past this point the file is written, and an abandoned job must not
    // leave its picture in the cache.
    if (stopped()) return out;
    std::string_view data(reinterpret_cast<const char*>(encoded.data()), encoded.size());
    // An empty encoding counts as a failed write. Either way only the cache misses out: the
    // texture is still made and shown, and the picture is downloaded again next time.
    if (!encoded.empty() && Files::WriteAtomically(filepath, data))
      out.messages.push_back(
          {LogLevel::Info, Format("GameEngineNewsfeed: Saving downloaded image {} to {}", filename, filepath)});
    else
      out.messages.push_back(
          {LogLevel::Warning, Format("GameEngineNewsfeed: could not cache image {} at {}", filename, filepath)});
  }
  // 4. The texture, made here too: its copy of the pixels costs no frame either.
  out.texture = PictureTexture::ToTexture(scaled);
  // Moved only after the texture has been made from it.
  out.picture = std::move(scaled);
  return out;
}

// ---------------------------------------------------------------------------------------
// Showing

void GameEngineNewsfeed::OnLocationChanged(const std::string& /*location*/) { OnShowNewsfeed(); }

// With 3 minutes and an install at 10:00:00, the limit is 180 seconds later: true at 10:02:59,
// false from 10:03:00 on. Zero or negative minutes, or no storage, mean no pacing.
bool GameEngineNewsfeed::ShouldPace() const {
  if (pacingFirstInterstitialAfterMinutes <= 0) return false;
  GameEngineStorage* storage = GameEngineStorage::Instance();
  if (!storage) return false;
  return storage->installDate.AddSeconds(pacingFirstInterstitialAfterMinutes * 60.0) > Now();
}

// A failed condition simply returns, with no retry scheduled; the next trigger asks again. The
// picture tests come before pacing and the pause, so their analytics events are sent even at times
// when nothing could show.
void GameEngineNewsfeed::OnShowNewsfeed(std::optional<std::string> location) {
  // 1. Where.
  if (!location) {
    GameEngine* core = GameEngine::Instance();
    if (!core || core->location().empty()) return;
    location = core->location();
  }
  // 2. Open already, or nothing to show.
  if (isShowing || feeds.empty()) return;
  // Only the first entry is considered. If it is disabled or has no fitting picture, the later
  // ones do not step in.
  const std::shared_ptr<GameEngineNewsfeedFeed>& feed = feeds.front();
  if (!feed->isEnabled) return;
  // 3-5. A picture for the screen as it stands.
  const ScreenOrientation orientation = Screen::orientation();
  if (orientation == ScreenOrientation::Unknown) {
    NewsfeedEvent(GameEngineAnalyticsEvents::NewsfeedErrorWrongOrientation());
    return;
  }
  if (NewsfeedPortrait(orientation) && !feed->imageTexturePortrait) {
    Log::Info("GameEngineNewsfeed: No newsfeed image for portrait orientation");
    // No event while the picture is still on its way, since its arrival calls this method again.
    if (!imageIsDownloadingPortrait) NewsfeedEvent(GameEngineAnalyticsEvents::NewsfeedErrorWrongOrientation());
    return;
  }
  if (!NewsfeedPortrait(orientation) && !feed->imageTextureLandscape) {
    Log::Info("GameEngineNewsfeed: No newsfeed image for landscape orientation");
    if (!imageIsDownloadingLandscape) NewsfeedEvent(GameEngineAnalyticsEvents::NewsfeedErrorWrongOrientation());
    return;
  }
  // 6. Not so soon after the install.
  if (ShouldPace()) return;
  // 7. The pause and the location lists (hide wins).
  if (!(Now() > nextShowDate)) return;
  // With "All" to show and "Shop" to hide, the overlay stays away in Shop and may appear
  // elsewhere. A location that matches neither list shows nothing.
  if (NewsfeedListMatches(hideLocations, *location)) return;
  if (!NewsfeedListMatches(showLocations, *location)) return;
  ShowNewsfeed(feed);
}

void GameEngineNewsfeed::ShowNewsfeed(const std::shared_ptr<GameEngineNewsfeedFeed>& feed) {
  const Widget* root = gameEngineNewsFeedMenuTemplate.Root();
  // Leaves with isShowing still false, so a later trigger tries again.
  if (!root) {
    Log::Error("GameEngineNewsfeed: no overlay template {}", gameEngineNewsFeedMenuTemplate.name());
    return;
  }
  // Set before Instantiate, so that an OnShowNewsfeed call made while the overlay is being built
  // returns instead of building a second one.
  isShowing = true;
  Widget* made = Instantiate(root, root->transform().localPosition(), root->transform().localRotation());
  auto* menu = made->GetComponent<GameEngineNewsfeedMenu>();
  if (!menu) {
    Log::Error("GameEngineNewsfeed: template {} has no GameEngineNewsfeedMenu", gameEngineNewsFeedMenuTemplate.name());
    // Taken back on failure; otherwise no overlay could open until something called
    // OnCloseNewsfeed.
    isShowing = false;
    Destroy(made);
    return;
  }
  // The feed arrives only after Instantiate has returned, so menu code that runs inside that call
  // cannot use it yet.
  menu->feed = feed;
  gameEngineNewsFeedMenu = menu;
}

// The pause counts from the moment of this call: with 3600 seconds and a close at 14:00 the next
// overlay may come just after 15:00. Without storage it holds for this run only.
void GameEngineNewsfeed::SetNextShowDate() {
  nextShowDate = Now().AddSeconds(showEverySeconds);
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) {
    storage->plist.setDate(kNextShownDateKey, nextShowDate);
    storage->Save(false, false);
  }
}

// The pause is set before the flag is cleared, so at no point are both barriers down.
void GameEngineNewsfeed::OnCloseNewsfeed() {
  SetNextShowDate();
  isShowing = false;
}
