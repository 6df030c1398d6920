#pragma once
// The game's configuration document, downloaded at start from the build configuration's
// address and offered to every service as `appConfig` (level times, pricing, ad locations
// and pacing, the newsfeed). Readers look values up at each use with a default of their own:
//
//   float timeLeft = GameEngineAppConfig::Instance()->appConfig->getFloat(
//       "Game/Level/" + levelName + "/TimeLeft", level.timeLeft);
//
// From the moment the service exists `appConfig` holds the last configuration that arrived in
// an earlier run (kept as "appConfig.plist" in the persistent-data folder), or else the one
// shipped with the game ("config/AppConfig.plist" of the content), so that the first level
// of a run already plays with configured values; with neither it is empty and every reader
// gets its default. Neither counts as an arrival: `hasDownloaded` stays false, the storage
// decides no install type from them and subscribers are not called.
//
// Each arrival replaces the whole document (a reader holding the old one keeps reading the
// old values). A response that does not load as a property list (a captive portal's page, a
// cut-off document) is no arrival: the previous document stays, the failure event is sent
// and the next resume asks again.
//
// A response is read on the service's worker thread (GameEngineAppConfigWorker), never on
// the main thread: a document of megabytes takes far longer than a frame to read. The
// finished document is swapped in on the main thread in a later frame, where the storage,
// the subscribers and the events hear of it as before; the replaced document is freed on the
// worker. An arrival from the network of at most kMaxKeptBytes becomes the kept copy (a
// larger one is used but not kept, so that no start has to read megabytes in its first
// frame; one from a local file is not kept either, the file itself being read at start).
//
// Requests: at start ("App Start") and on every return from pause ("App Resume"); before the
// first arrival of a run every such moment asks, afterwards only once 3600 seconds have
// passed since the last request ("AppConfigLastDownloadDate" in the storage document).
//
// Subscribers of appConfigDownloadedEvent are called at each arrival; one that subscribes
// after an arrival of this run is called at once.

#include "framework/core/GameEngineEvent.h"
#include "framework/core/GameEngineSingleton.h"
#include "framework/data/GameEngineAppConfigWorker.h"
#include "framework/data/GameEnginePropertyList.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

/// A subscriber of appConfigDownloadedEvent: no arguments, no result.
using AppConfigDownloadedDelegate = std::function<void()>;

class GameEngineAppConfig : public GameEngineSingleton<GameEngineAppConfig> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineAppConfig"};
  /// Seconds between requests once a document has arrived.
  static constexpr double kDownloadIntervalSeconds = 3600;
  /// The kept copy of the last arrival, in the persistent-data folder.
  static constexpr const char* kKeptCopyName = "appConfig.plist";
  /// The configuration shipped with the game, in the content folders.
  static constexpr const char* kShippedDocument = "config/AppConfig.plist";
  /// Largest arrival that is kept for the next start, bytes.
  static constexpr std::size_t kMaxKeptBytes = 1u << 20;

  /// The subscribers, shared by the whole program (cleared when an engine starts).
  class DownloadedEvent {
   public:
    using Handle = GameEngineEvent<>::Handle;
    /// Adds `callback` (dropped once `owner`, when given, is destroyed); calls it at once when
    /// a document has already arrived in this run.
    Handle Subscribe(AppConfigDownloadedDelegate callback, Object* owner = nullptr);
    void Unsubscribe(Handle handle) { event_.Unsubscribe(handle); }
    void UnsubscribeOwner(const Object* owner) { event_.UnsubscribeOwner(owner); }
    std::size_t SubscriberCount() const { return event_.SubscriberCount(); }
    void Clear() { event_.Clear(); }
    /// Calls every subscriber, in the order of subscription.
    void Raise() { event_.Raise(); }

   private:
    GameEngineEvent<> event_;
  };
  static inline DownloadedEvent appConfigDownloadedEvent;

  // Fields in declared order.
  /// The request address: the build configuration's address with "?nocache=" and the
  /// seconds since 1970 (local time) appended once when the service is made.
  std::string appConfigFile;
  /// The current document: the kept or shipped one until a download arrives; never null.
  std::shared_ptr<const GameEnginePropertyList> appConfig = std::make_shared<const GameEnginePropertyList>();
  /// A document has arrived in this run.
  bool hasDownloaded = false;
  /// A request is under way.
  bool isDownloading = false;

  /// Why the last request brought no document; empty after an arrival.
  std::string lastError;

  /// Starts a request when one is due (see above); `reason` goes into the analytics event.
  void CheckForDownload(const std::string& reason);
  /// Handles a response without error, once the worker has read it: only a document that
  /// read becomes the current one, and then the storage and the subscribers are told and the
  /// success event is sent. False (the previous document kept) when it did not read.
  bool AppConfigDownloaded(GameEngineAppConfigWorker::Parsed parsed);

  /// Where the last arrival is kept between runs.
  static std::filesystem::path KeptCopyPath();

  /// "?nocache=" + the seconds from 1970-01-01 00:00 to the local time now, with fraction.
  static std::string CacheBreakingQuery();

  void Awake() override;
  void OnDestroy() override;

 private:
  Routine Download(std::string reason);
  /// The kept copy when it reads, else the shipped document, else an empty one.
  static std::shared_ptr<const GameEnginePropertyList> StartingDocument();
  GameEngineAppConfigWorker& Worker();

  std::unique_ptr<GameEngineAppConfigWorker> worker_;  // made with the first download
};
