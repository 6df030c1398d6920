#include "framework/data/GameEngineAppConfig.h"

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/net/WebRequest.h"

#include <ctime>

REGISTER_COMPONENT(GameEngineAppConfig) {
  t.Field("appConfigFile", &GameEngineAppConfig::appConfigFile);
  t.Field("hasDownloaded", &GameEngineAppConfig::hasDownloaded);
  t.Field("isDownloading", &GameEngineAppConfig::isDownloading);
}

namespace {

constexpr const char* kLastDownloadDate = "AppConfigLastDownloadDate";

// Each engine run starts without the subscribers of an earlier run.
[[maybe_unused]] const int kResetPerRun = RegisterEngineSystem("GameEngineAppConfigRunState", -1000, [](Engine&) {
  GameEngineAppConfig::appConfigDownloadedEvent.Clear();
  return std::unique_ptr<EngineSystem>();
});

// The application core brings the configuration up in its place of the start order, and
// subscribes its (empty) handler to the downloaded event later in that order.
[[maybe_unused]] const int kBringUp =
    GameEngine::RegisterService(GameEngine::Service::AppConfig, [] { GameEngineAppConfig::Initialize(); });
[[maybe_unused]] const int kCoreSubscription = GameEngine::RegisterService(
    GameEngine::Service::AppConfigDownloadedSubscription,
    [] { GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([] {}, GameEngine::Instance()); });

void SendEvent(const std::string& path) {
  if (auto* analytics = GameEngineAnalytics::Instance()) analytics->DesignEvent(path);
}

}  // namespace

GameEngineAppConfig::DownloadedEvent::Handle GameEngineAppConfig::DownloadedEvent::Subscribe(
    AppConfigDownloadedDelegate callback, Object* owner) {
  Handle h = event_.Subscribe(callback, owner);
  if (callback && GameEngineAppConfig::IsAwake() && GameEngineAppConfig::Instance()->hasDownloaded) callback();
  return h;
}

// ---------------------------------------------------------------------------------------
// Making the service

std::string GameEngineAppConfig::CacheBreakingQuery() {
  const DateTime now = DateTime::Now();
  std::time_t t = static_cast<std::time_t>(now.ToUnixSeconds());
  std::tm local{};
  localtime_r(&t, &local);
  const double localSeconds = now.ToUnixSeconds() + static_cast<double>(local.tm_gmtoff);
  return fmt::format("?nocache={}", localSeconds);
}

void GameEngineAppConfig::Awake() {
  // 1. An empty document.
  appConfig = std::make_shared<const GameEnginePropertyList>();
  // 2. The address of the build configuration.
  const GameEngineBuildConfiguration* config = GameEngine::buildConfiguration();
  appConfigFile = config ? config->appConfigFile : std::string();
  if (appConfigFile.empty()) Log::Error("GameEngineAppConfig: Invalid or empty appConfigFile");
  // 3. The cache-breaking query, once.
  appConfigFile += CacheBreakingQuery();
  // The application core asks again on every return from pause.
  GameEngine::checkForAppConfigDownload = [](const std::string& reason) {
    if (GameEngineAppConfig::IsAwake()) GameEngineAppConfig::Instance()->CheckForDownload(reason);
  };
  // 4. The first request.
  CheckForDownload("App Start");
}

void GameEngineAppConfig::OnDestroy() {
  if (_instance.Raw() == this) GameEngine::checkForAppConfigDownload = nullptr;
}

// ---------------------------------------------------------------------------------------
// Requests

void GameEngineAppConfig::CheckForDownload(const std::string& reason) {
  // 1. No address, or a request under way.
  if (appConfigFile.empty() || isDownloading) return;
  GameEngineStorage* storage = GameEngineStorage::Instance();
  const DateTime now = DateTime::Now();
  // 2. Once a document has arrived: not again within the hour after the last request. A
  // last request "in the future" (the clock was set back) does not hold requests back.
  if (hasDownloaded && storage) {
    DateTime last = storage->plist.getDateOr("GameEngineAppConfig", kLastDownloadDate, DateTime::MinValue());
    const double elapsed = now.SecondsSince(last);
    if (elapsed >= 0 && elapsed < kDownloadIntervalSeconds) return;
  }
  // 3. Under way; the date reaches the file with the storage's next save.
  isDownloading = true;
  if (storage) storage->plist.setDate(kLastDownloadDate, now);
  // 4. The request event.
  SendEvent(GameEngineAnalyticsEvents::AppConfigDownloadRequest(reason));
  // 5. The download.
  StartRoutine(Download(reason));
}

Routine GameEngineAppConfig::Download(std::string reason) {
  std::shared_ptr<WebRequest> request = WebRequest::Get(appConfigFile);
  co_await WaitFor(request);
  if (request->error().empty()) {
    AppConfigDownloaded(*request);
  } else {
    lastError = request->error();
    Log::Warning("GameEngineAppConfig: download (" + reason + ") failed: " + lastError);
    SendEvent(GameEngineAnalyticsEvents::AppConfigDownloadFail(lastError));
  }
  isDownloading = false;
}

bool GameEngineAppConfig::AppConfigDownloaded(const WebRequest& request) { return AppConfigDownloaded(request.text()); }

bool GameEngineAppConfig::AppConfigDownloaded(const std::string& text) {
  // The response goes into a fresh document; only a document that loads replaces the current one.
  auto fresh = std::make_shared<GameEnginePropertyList>();
  if (!fresh->LoadFromString(text)) {
    lastError = "Configuration does not load";
    Log::Warning("GameEngineAppConfig: the downloaded configuration is not a readable property list (" +
                 std::to_string(text.size()) + " bytes); keeping the previous one");
    SendEvent(GameEngineAnalyticsEvents::AppConfigDownloadFail(lastError));
    return false;
  }
  // 1. An arrival. 2. The new document.
  hasDownloaded = true;
  lastError.clear();
  appConfig = std::move(fresh);
  // 3. The storage decides the install type.
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->OnAppConfigDownloaded(*appConfig);
  // 4. The subscribers, in the order they subscribed.
  appConfigDownloadedEvent.Raise();
  // 5. The success event.
  SendEvent(GameEngineAnalyticsEvents::AppConfigDownloadSuccess());
  return true;
}
