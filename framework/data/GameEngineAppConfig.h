#pragma once
// The game's configuration document, downloaded at start from the build configuration's
// address and offered to every service as `appConfig` (level times, pricing, ad locations
// and pacing, the newsfeed). Readers look values up at each use with a default of their own:
//
//   float timeLeft = GameEngineAppConfig::Instance()->appConfig->getFloat(
//       "Game/Level/" + levelName + "/TimeLeft", level.timeLeft);
//
// Until a document has arrived in this run `appConfig` is empty and every reader gets its
// default. Each arrival replaces the whole document (a reader holding the old one keeps
// reading the old values). A response that does not load as a property list (a captive
// portal's page, a cut-off document) is no arrival: the previous document stays, the
// failure event is sent and the next resume asks again.
//
// Requests: at start ("App Start") and on every return from pause ("App Resume"); before the
// first arrival of a run every such moment asks, afterwards only once 3600 seconds have
// passed since the last request ("AppConfigLastDownloadDate" in the storage document).
//
// Subscribers of appConfigDownloadedEvent are called at each arrival; one that subscribes
// after an arrival of this run is called at once.

#include "framework/core/GameEngineEvent.h"
#include "framework/core/GameEngineSingleton.h"
#include "framework/data/GameEnginePropertyList.h"

#include <functional>
#include <memory>
#include <string>

class WebRequest;

/// A subscriber of appConfigDownloadedEvent: no arguments, no result.
using AppConfigDownloadedDelegate = std::function<void()>;

class GameEngineAppConfig : public GameEngineSingleton<GameEngineAppConfig> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineAppConfig"};
  /// Seconds between requests once a document has arrived.
  static constexpr double kDownloadIntervalSeconds = 3600;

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
  /// The current document; empty until a download arrives, never null.
  std::shared_ptr<const GameEnginePropertyList> appConfig = std::make_shared<const GameEnginePropertyList>();
  /// A document has arrived in this run.
  bool hasDownloaded = false;
  /// A request is under way.
  bool isDownloading = false;

  /// Why the last request brought no document; empty after an arrival.
  std::string lastError;

  /// Starts a request when one is due (see above); `reason` goes into the analytics event.
  void CheckForDownload(const std::string& reason);
  /// Handles a response without error: loads it into a fresh document and, only when that
  /// succeeds, makes it the current one, tells the storage and the subscribers and sends
  /// the success event. False (the previous document kept) when it does not load.
  bool AppConfigDownloaded(const WebRequest& request);
  /// The same for a response's text.
  bool AppConfigDownloaded(const std::string& text);

  /// "?nocache=" + the seconds from 1970-01-01 00:00 to the local time now, with fraction.
  static std::string CacheBreakingQuery();

  void Awake() override;
  void OnDestroy() override;

 private:
  Routine Download(std::string reason);
};
