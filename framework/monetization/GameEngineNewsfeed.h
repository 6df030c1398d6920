#pragma once
// The newsfeed: a full-screen promotion picture over the menus. Which picture, where a tap
// leads, where and how often it shows all come from the app configuration ("Newsfeed"). The
// pictures are downloaded once, scaled to kImageSize x kImageSize on a low-priority worker
// thread (no frame waits for it) and cached in the persistent-data folder "Newsfeed"; the screen's
// orientation picks the landscape or the portrait one. After each showing the newsfeed
// pauses `showEverySeconds`; the moment it may show again is kept in the storage document
// ("NewsfeedNextShownDate", a UTC instant, so a clock or time-zone change does not stretch
// or shorten the pause).
//
// Outside data is not trusted:
// - a cache file name is made safe by the download cache's rules (an empty one is named
//   after the address), so no configured name can leave the cache folder;
// - pictures come only from https addresses or from files of the content folders
//   ("file://newsfeed/Promo.png");
// - a download counts only with a success status, at most kMaxImageBytes bytes and a picture
//   that decodes to at most kMaxImageSide pixels a side; the cache file is written
//   atomically, and a cache file that does not load is deleted and fetched again;
// - a picture that arrives after the feed list was rebuilt is dropped;
// - each configuration key converts on its own: one that does not keeps the current value.

#include "framework/core/GameEngineSingleton.h"
#include "framework/data/DateTime.h"
#include "framework/monetization/GameEngineNewsfeedFeed.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Log.h"
#include "platform/image/Picture.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class GameEngineNewsfeedMenu;
class GameEngineNewsfeedWorker;
class WebRequest;

class GameEngineNewsfeed : public GameEngineSingleton<GameEngineNewsfeed> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineNewsfeed"};
  /// The cache folder below the persistent-data folder.
  static constexpr const char* kCacheFolder = "Newsfeed";
  /// The storage key of `nextShowDate`.
  static constexpr const char* kNextShownDateKey = "NewsfeedNextShownDate";
  /// Side of a scaled picture, pixels.
  static constexpr int kImageSize = 1024;
  /// Largest picture download (and cache file), bytes.
  static constexpr std::size_t kMaxImageBytes = 8u << 20;
  /// Longest side a downloaded picture may have, pixels.
  static constexpr int kMaxImageSide = 8192;

  // Fields in declared order.
  /// The kept entries, in configuration order; only the first is ever shown.
  std::vector<std::shared_ptr<GameEngineNewsfeedFeed>> feeds;
  /// The overlay (set in the object's data).
  TemplateRef gameEngineNewsFeedMenuTemplate;
  /// The overlay shown last.
  Ref<GameEngineNewsfeedMenu> gameEngineNewsFeedMenu;
  /// The newsfeed shows only after this moment.
  DateTime nextShowDate;
  /// Location lists (comma-separated, blanks and case ignored, "All" matches everything).
  std::string showLocations;
  std::string hideLocations;
  /// Pause after each showing, seconds.
  std::int32_t showEverySeconds = 3600;
  /// The overlay is open: key handlers and focus navigation ignore input.
  bool isShowing = false;
  /// No newsfeed until this many minutes after the install date; 0 = off.
  std::int32_t pacingFirstInterstitialAfterMinutes = 0;
  bool imageIsDownloadingPortrait = false;
  bool imageIsDownloadingLandscape = false;

  /// Whether the overlay is open (the service need not exist); menus' key handlers ignore
  /// their keys then.
  static bool IsShowingOverlay() { return IsAwake() && Instance()->isShowing; }

  /// The wall clock the pacing reads; tests set it. Unset: DateTime::Now().
  static inline std::function<DateTime()> clock;
  static DateTime Now();

  /// Rebuilds the feed list from the configuration, then decides about showing.
  void OnAppConfigDownloaded();
  void OnLocationChanged(const std::string& location);
  /// The show decision, at `location` or (none) at the application core's location.
  void OnShowNewsfeed(std::optional<std::string> location = std::nullopt);
  /// True while the first-showing delay after the install has not passed.
  bool ShouldPace() const;
  /// Opens the overlay for `feed`.
  void ShowNewsfeed(const std::shared_ptr<GameEngineNewsfeedFeed>& feed);
  /// `nextShowDate` = now + showEverySeconds, stored (saved within a second).
  void SetNextShowDate();
  /// The overlay closed: the pause starts.
  void OnCloseNewsfeed();
  /// Checks, scales and caches a finished picture download into `filepath`; null (with one
  /// warning, the cache file removed) when it is no usable picture.
  std::shared_ptr<Texture> DownloadNewsfeedImage(WebRequest& www, const std::string& filename,
                                                 const std::string& filepath);
  /// What checking, scaling and caching a downloaded picture gives.
  struct PreparedImage {
    /// The scaled picture and its texture; none when the bytes are no usable picture.
    std::optional<Picture> picture;
    std::shared_ptr<Texture> texture;
    /// What to log, in order (the work may run where nothing is logged).
    std::vector<LogEntry> messages;
  };
  /// The work of DownloadNewsfeedImage on the bytes of a finished download; it touches only
  /// the cache file, so it runs on any thread. `scalerThreads` as for PictureScaler::Bilinear.
  /// Once `stop` answers true it returns at its next step without a picture (and, before
  /// the cache is written, without writing it).
  static PreparedImage PrepareDownloadedImage(std::span<const std::uint8_t> bytes, const std::string& filename,
                                              const std::string& filepath, int scalerThreads = 0,
                                              const std::function<bool()>& stop = {});

  /// The cache folder (persistent data + kCacheFolder).
  static std::filesystem::path CacheFolder();
  /// The cache file for a configured name: made safe, or named after `url` when empty.
  static std::filesystem::path CacheFile(const std::string& fileName, const std::string& url);
  /// Whether a picture may be fetched from `url`: https, or a file of the content folders.
  static bool IsImageAddressAllowed(const std::string& url);

  void Awake() override;
  void OnDestroy() override;

 private:
  Routine DownloadImage(std::shared_ptr<GameEngineNewsfeedFeed> feed, bool portrait, int generation);
  /// Starts the picture of one orientation: from the cache, else by download.
  void LoadImage(const std::shared_ptr<GameEngineNewsfeedFeed>& feed, bool portrait);
  /// Reads a cached picture; null (the file deleted) when it does not load.
  std::shared_ptr<Texture> LoadCached(const std::filesystem::path& file, const char* orientation);
  /// Why a finished picture download is no whole answer; empty when it is one.
  static std::string AnswerProblem(WebRequest& www);
  /// Warns that a download is not used and removes its cache file; null.
  static std::shared_ptr<Texture> Refuse(const std::string& filename, const std::string& filepath,
                                         const std::string& why);
  /// Reads the "Newsfeed" keys, each on its own.
  void ReadSettings(const class GameEnginePropertyList& newsfeed, const class GameEnginePropertyList& config);

  /// Raised by every rebuild of the feed list: downloads of an older list are dropped.
  int generation_ = 0;
  /// generation_, for the picture worker to read.
  std::shared_ptr<std::atomic<int>> liveGeneration_ = std::make_shared<std::atomic<int>>(0);
  /// Prepares downloaded pictures off the main thread (made on first use).
  std::shared_ptr<GameEngineNewsfeedWorker> worker_;
};
