#include "framework/data/GameEngineStorage.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineBuildSettings.h"
#include "framework/data/GameEngineCrypt.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"

#include <climits>
#include <cmath>
#include <cstdlib>

REGISTER_COMPONENT(GameEngineStorage) {
  t.Field("storageFileName", &GameEngineStorage::storageFileName);
  t.Field("lastPlayedSeconds", &GameEngineStorage::lastPlayedSeconds);
  t.Operation("SaveNow", &GameEngineStorage::SaveNow);
}

namespace {

constexpr const char* kFileName = "gameData.plist";

bool KeyUsable(const std::string& key) { return key.size() == 16 || key.size() == 24 || key.size() == 32; }

double RealTime() { return Engine::Current().clock().realtimeSinceStartup; }

std::string GameVersion() {
  const auto* config = GameEngine::buildConfiguration();
  return config ? config->gameVersion : std::string();
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Making the storage

void GameEngineStorage::Awake() {
  // 1. The file name and an empty document.
  storageFileName = kFileName;
  plist.Clear();
  const DateTime now = DateTime::Now();
  realStart_ = RealTime();
  std::string key = StorageKey();
  keyUsable_ = KeyUsable(key);
  if (!keyUsable_)
    Log::Error(
        "GameEngineStorage: the storage key is missing or not 16, 24 or 32 characters long; "
        "the store is neither read nor written");

  // 2. Load what can be read; anything else starts as a first run.
  if (keyUsable_) LoadStore(key);

  // 3. First run, or the install type of an earlier one.
  std::string lastPlayedVersion = plist.getString("LastPlayedVersion", "");
  if (lastPlayedVersion.empty()) {
    lastPlayedVersion = plist.setString("LastPlayedVersion", "0.0");
    plist.setDate("InstallDate", now);
    plist.setString("InstallType", "UNKNOWN");
    appFirstInstallType = InstallType::UNKNOWN;
  } else {
    appFirstInstallType = InstallTypeFromName(plist.getString("InstallType", ""));
  }

  // 4. A new version: remember it, and let the player be asked to rate it.
  std::string version = GameVersion();
  if (!version.empty() && version != lastPlayedVersion) {
    Log::Info("GameEngineStorage: Version upgrade from " + lastPlayedVersion + " to " + version);
    plist.setString("LastPlayedVersion", version);
    plist.setDate("InstallVersionDate", now);
    GameEngine::ResetAskToRateApp();
  }

  // 5. Install dates that are missing (or hold something that is not a date).
  for (const char* dateKey : {"InstallDate", "InstallVersionDate"}) {
    const PlistValue* v = plist.Find(dateKey);
    if (!v || KindOf(*v) != PlistKind::Date) plist.setDate(dateKey, now);
  }

  // 6. The facts of this run.
  installVersionDate = plist.getDate("InstallVersionDate", DateTime::MinValue());
  installDate = plist.getDate("InstallDate", DateTime::MinValue());
  startDate = now;
  lastPlayedSeconds = plist.getIntOr("GameEngineStorage", "PlayTimeSeconds", 0);
  if (lastPlayedSeconds < 0) lastPlayedSeconds = 0;

  // 7. Save at once.
  Save(true, false);
}

void GameEngineStorage::LoadStore(const std::string& key) {
  std::filesystem::path path = GetAbsoluteExistingStoragePath(storageFileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;  // a first run

  std::vector<std::uint8_t> bytes;
  auto size = std::filesystem::file_size(path, ec);
  bool tooLarge = !ec && size > ParseLimits::maxDocumentBytes + 16;  // text plus its fill
  if (!tooLarge && !Files::ReadBytes(path, bytes)) {
    Log::Warning("GameEngineStorage: cannot read " + path.string() + "; starting as on a first run");
    return;
  }
  if (!tooLarge && bytes.empty()) {
    Log::Warning("GameEngineStorage: " + path.string() + " is empty; starting as on a first run");
    return;
  }

  // Keep a copy of the file before anything can overwrite it.
  std::filesystem::path corrupt = GetInternalStoragePath(storageFileName + ".corrupt");
  auto setAside = [&]() {
    if (tooLarge) {
      Files::Move(path, corrupt);
      return;
    }
    std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    if (!Files::WriteAtomically(corrupt, data))
      Log::Warning("GameEngineStorage: could not keep a copy as " + corrupt.string());
  };

  std::optional<std::string> text;
  if (!tooLarge) text = GameEngineCrypt::decrypt(bytes, key);
  if (!text) {
    setAside();
    Log::Warning("GameEngineStorage: " + path.string() +
                 " cannot be decrypted (damaged, or written with another key); "
                 "starting as on a first run, the old file is kept as " +
                 corrupt.filename().string());
    return;
  }
  GameEnginePropertyList loaded;
  GameEnginePropertyList::SalvageResult result = loaded.LoadSalvaging(*text);
  if (!result.parsed) {
    setAside();
    Log::Warning("GameEngineStorage: " + path.string() +
                 " is not a readable property list; starting as on a first "
                 "run, the old file is kept as " +
                 corrupt.filename().string());
    return;
  }
  if (!result.skipped.empty()) {
    setAside();
    for (const auto& [entry, why] : result.skipped)
      Log::Warning("GameEngineStorage: skipped unreadable entry '" + entry + "' (" + why + ")");
    Log::Warning("GameEngineStorage: kept every other entry; the old file is kept as " + corrupt.filename().string());
  }
  plist = std::move(loaded);
}

// ---------------------------------------------------------------------------------------
// Saving

bool GameEngineStorage::Save(bool immediately, bool setPlayTime) {
  if (setPlayTime) plist.setInt("PlayTimeSeconds", playedSeconds());
  CancelInvoke("SaveNow");
  if (immediately) return SaveNow();
  Invoke("SaveNow", 1.0f);
  return true;
}

bool GameEngineStorage::SaveNow() {
  bool saved = false;
  try {
    std::string key = keyUsable_ ? StorageKey() : std::string();
    saved = KeyUsable(key) && plist.SaveToFile(GetInternalStoragePath(storageFileName), key);
  } catch (const std::exception&) {
    saved = false;
  }
  if (saved) {
    if (failedSaves_ > 0)
      Log::Info("GameEngineStorage: saved again after " + std::to_string(failedSaves_) + " failed saves");
    failedSaves_ = 0;
    return true;
  }
  // One warning for a run of failures (a full disk fails every save until it is freed).
  if (failedSaves_++ == 0) Log::Warning("GameEngineStorage: Failed to save storage");
  return false;
}

bool GameEngineStorage::WriteToFileAtomically(const std::filesystem::path& path, std::string_view data) {
  if (!Files::WriteAtomically(path, data, path.string() + ".tmp")) {
    Log::Info("GameEngineStorage: failed to save " + path.string());
    return false;
  }
  return true;
}

void GameEngineStorage::OnApplicationPause(bool paused) {
  if (paused) Save(true, true);
}

void GameEngineStorage::OnApplicationQuit() { Save(true, true); }

// ---------------------------------------------------------------------------------------
// Play time and install type

std::int32_t GameEngineStorage::playedSecondsSession() const {
  double elapsed = Engine::HasCurrent() ? RealTime() - realStart_ : 0.0;
  if (!(elapsed > 0)) return 0;
  return elapsed >= static_cast<double>(INT32_MAX) ? INT32_MAX : static_cast<std::int32_t>(std::floor(elapsed));
}

std::int32_t GameEngineStorage::playedSeconds() const {
  std::int64_t total = static_cast<std::int64_t>(lastPlayedSeconds) + playedSecondsSession();
  return total > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(total);
}

void GameEngineStorage::OnAppConfigDownloaded(const GameEnginePropertyList& appConfig) {
  // 1. Decided once.
  std::string stored = plist.getString("InstallType", "");
  if (!stored.empty() && stored != "UNKNOWN") return;
  // 2. The configuration decides.
  bool isFree = false;
  try {
    isFree = appConfig.getBool("Pricing/AppIsFreeOnAppStore", false);
  } catch (const PropertyListConversionError&) {
    // A value of the wrong kind is no answer: the install type stays undecided.
    Log::Warning("GameEngineStorage: Pricing/AppIsFreeOnAppStore is not a boolean; the install type stays undecided");
    return;
  }
  appFirstInstallType = isFree ? InstallType::FREE : InstallType::PAID;
  plist.setString("InstallType", InstallTypeName(appFirstInstallType));
  // 3. Logged and sent to analytics; the file has it with the next save.
  Log::Info(isFree ? "GameEngineStorage: mark game as FREE install" : "GameEngineStorage: mark game as PAID install");
  if (auto* analytics = GameEngineAnalytics::Instance())
    analytics->DesignEvent(GameEngineAnalyticsEvents::AppInstall(GameVersion(), isFree));
}

// ---------------------------------------------------------------------------------------
// Where the file lives

std::filesystem::path GameEngineStorage::GetInternalStoragePath(const std::string& fileName) {
  // There is no Android activity to ask for its files folder on this platform: the
  // persistent-data folder takes its place.
  return Paths::PersistentData() / fileName;
}

std::filesystem::path GameEngineStorage::GetAbsoluteStoragePath(const std::string& fileName) {
  return GetInternalStoragePath(fileName);
}

std::filesystem::path GameEngineStorage::GetAbsoluteExistingStoragePath(const std::string& fileName) {
  std::filesystem::path internal = GetInternalStoragePath(fileName);
  std::vector<std::filesystem::path> candidates{internal};
  const auto* config = Engine::HasCurrent() ? GameEngine::buildConfiguration() : nullptr;
  if (config && !config->bundleID.empty()) {
    candidates.push_back(androidDataFolder / config->bundleID / "files" / fileName);
    candidates.push_back(androidDataFolder / config->bundleID / fileName);
  }
  candidates.push_back(Paths::PersistentData() / fileName);
  for (const auto& p : candidates) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(p, ec)) return p;
  }
  return internal;
}

std::string GameEngineStorage::StorageKey() {
  if (const char* env = std::getenv("CRITTERS_STORAGE_KEY"); env && *env) return env;
  GameEngineBuildSettings* settings = GameEngineBuildSettings::getTemplate();
  return settings ? settings->storageKey : std::string();
}
