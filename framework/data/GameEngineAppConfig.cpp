#include "framework/data/GameEngineAppConfig.h"

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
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
[[maybe_unused]] const int kAppConfigBringUp =
    GameEngine::RegisterService(GameEngine::Service::AppConfig, [] { GameEngineAppConfig::Initialize(); });
[[maybe_unused]] const int kCoreSubscription = GameEngine::RegisterService(
    GameEngine::Service::AppConfigDownloadedSubscription,
    [] { GameEngineAppConfig::appConfigDownloadedEvent.Subscribe([] {}, GameEngine::Instance()); });

void SendEvent(const std::string& path) {
  if (auto* analytics = GameEngineAnalytics::Instance()) analytics->DesignEvent(path);
}

/// The document in `file`, or null (with a warning naming `what`) when it is missing, too
/// large or does not read.
std::shared_ptr<const GameEnginePropertyList> ReadDocument(const std::filesystem::path& file, const char* what) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return nullptr;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size > GameEngineAppConfig::kMaxKeptBytes) {
    Log::Warning("GameEngineAppConfig: the {} configuration {} is too large to read at start", what, file.string());
    return nullptr;
  }
  std::string text;
  auto document = std::make_shared<GameEnginePropertyList>();
  if (!Files::ReadText(file, text) || !document->LoadFromString(text)) {
    Log::Warning("GameEngineAppConfig: the {} configuration {} does not read", what, file.string());
    return nullptr;
  }
  return document;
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
  return Format("?nocache={}", localSeconds);
}

std::filesystem::path GameEngineAppConfig::KeptCopyPath() { return Paths::PersistentData() / kKeptCopyName; }

std::shared_ptr<const GameEnginePropertyList> GameEngineAppConfig::StartingDocument() {
  if (auto kept = ReadDocument(KeptCopyPath(), "kept")) return kept;
  if (auto shipped = Resources::Get().Find(kShippedDocument))
    if (auto document = ReadDocument(*shipped, "shipped")) return document;
  return std::make_shared<const GameEnginePropertyList>();
}

void GameEngineAppConfig::Awake() {
  // 1. The configuration kept from an earlier run, or the shipped one, until a download
  // arrives (both are small local files, read at once so the first level already has them).
  appConfig = StartingDocument();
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

GameEngineAppConfigWorker& GameEngineAppConfig::Worker() {
  if (!worker_) worker_ = std::make_unique<GameEngineAppConfigWorker>();
  return *worker_;
}

Routine GameEngineAppConfig::Download(std::string reason) {
  std::shared_ptr<WebRequest> request = WebRequest::Get(appConfigFile);
  co_await WaitFor(request);
  if (request->error().empty()) {
    // Read on the worker while frames go on; the document is taken in a later frame. Only a
    // configuration from the network is kept: a local file is read at start anyway, and a
    // copy of it would hide the file that a new version of the game ships.
    const bool local = request->resolvedUrl().rfind("file:", 0) == 0;
    std::shared_ptr<GameEngineAppConfigWorker::ParseJob> parse =
        Worker().Parse(request->TakeBytes(), KeptCopyPath(), local ? 0 : kMaxKeptBytes);
    request.reset();
    co_await WaitFor(parse);
    AppConfigDownloaded(parse->Take());
  } else {
    lastError = request->error();
    Log::Warning("GameEngineAppConfig: download ({}) failed: {}", reason, lastError);
    SendEvent(GameEngineAnalyticsEvents::AppConfigDownloadFail(lastError));
  }
  isDownloading = false;
}

bool GameEngineAppConfig::AppConfigDownloaded(GameEngineAppConfigWorker::Parsed parsed) {
  for (const LogEntry& m : parsed.messages) Log::Write(m.level, m.message);
  // Only a document that read replaces the current one.
  if (!parsed.document) {
    lastError = "Configuration does not load";
    Log::Warning(
        "GameEngineAppConfig: the downloaded configuration is not a readable property list ({} bytes); keeping the "
        "previous one",
        parsed.bytes);
    SendEvent(GameEngineAnalyticsEvents::AppConfigDownloadFail(lastError));
    return false;
  }
  // 1. An arrival.
  hasDownloaded = true;
  lastError.clear();
  // 2. The new document; the old one is freed on the worker.
  std::shared_ptr<const GameEnginePropertyList> old = std::exchange(appConfig, std::move(parsed.document));
  Worker().Release(std::move(old));
  // 3. The storage decides the install type.
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->OnAppConfigDownloaded(*appConfig);
  // 4. The subscribers, in the order they subscribed.
  appConfigDownloadedEvent.Raise();
  // 5. The success event.
  SendEvent(GameEngineAnalyticsEvents::AppConfigDownloadSuccess());
  return true;
}
