#include "framework/data/GameEngineStorage.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineBuildSettings.h"
#include "framework/data/GameEngineCrypt.h"
#include "framework/monetization/GameEngineAnalytics.h"
#include "framework/monetization/GameEngineAnalyticsEvents.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"

#include <algorithm>
#include <charconv>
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

  // 3. First run, or the install type of an earlier one. A damaged store that lost its
  // version keeps what it recovered of the install.
  std::string lastPlayedVersion = plist.getString("LastPlayedVersion", "");
  if (lastPlayedVersion.empty()) {
    lastPlayedVersion = plist.setString("LastPlayedVersion", "0.0");
    if (!plist.ContainsKey("InstallDate")) plist.setDate("InstallDate", now);
    if (!plist.ContainsKey("InstallType")) plist.setString("InstallType", "UNKNOWN");
  }
  appFirstInstallType = InstallTypeFromName(plist.getString("InstallType", ""));

  // 4. A new version: remember it, and let the player be asked to rate it.
  std::string version = GameVersion();
  if (!version.empty() && version != lastPlayedVersion) {
    Log::Info("GameEngineStorage: Version upgrade from {} to {}", lastPlayedVersion, version);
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
  const std::filesystem::path path = GetAbsoluteExistingStoragePath(storageFileName);
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return;  // a first run

  std::vector<std::uint8_t> bytes;
  const ReadStatus read = Files::ReadBytesBounded(path, bytes, ParseLimits::DocumentBytesPlus(16));  // text and fill
  if (read == ReadStatus::TooLarge) {
    // Larger than any store the game writes (its text plus the fill).
    SetAside(path, "is larger than any store the game writes; starting as on a first run");
    return;
  }
  if (read == ReadStatus::Failed) {
    SetAside(path, "cannot be read; starting as on a first run");
    return;
  }
  if (bytes.empty()) {
    Log::Warning("GameEngineStorage: {} is empty; starting as on a first run", path.string());
    return;
  }

  GameEnginePropertyList loaded;
  const StoreReading reading = ReadStore(bytes, key, loaded);
  switch (reading.condition) {
    case StoreCondition::Intact:
      break;
    case StoreCondition::Damaged:
      for (const auto& [entry, why] : reading.skipped)
        Log::Warning("GameEngineStorage: skipped unreadable entry '{}' ({})", entry, why);
      SetAside(path, Format("is damaged; the {} entries that still read are kept", loaded.Count()));
      break;
    case StoreCondition::Unreadable:
      SetAside(path, "does not read (damaged beyond repair, or written with another key); starting as on a first run");
      return;
  }
  plist = std::move(loaded);
}

GameEngineStorage::StoreReading GameEngineStorage::ReadStore(std::span<const std::uint8_t> bytes, std::string_view key,
                                                             GameEnginePropertyList& into) {
  into.Clear();
  StoreReading reading;
  // A whole decryption, or else what the whole blocks still hold (a damaged last block or a
  // cut-off file has no fill that reads).
  std::optional<std::string> text = GameEngineCrypt::decrypt(bytes, key);
  reading.decrypted = text.has_value();
  if (!text) text = GameEngineCrypt::decryptBlocks(bytes, key);
  if (!text) return reading;
  GameEnginePropertyList::SalvageResult result = into.LoadSalvaging(*text);
  reading.text = std::move(*text);
  reading.skipped = std::move(result.skipped);
  if (result.parsed && reading.decrypted && reading.skipped.empty()) {
    reading.condition = StoreCondition::Intact;
  } else if (into.Count() > 0) {
    reading.condition = StoreCondition::Damaged;
  } else {
    into.Clear();
    reading.condition = StoreCondition::Unreadable;
  }
  return reading;
}

// ---------------------------------------------------------------------------------------
// Setting aside a store that did not read whole

namespace {

constexpr const char* kSetAsideMark = ".corrupt-";

/// "20240305T133000Z": the UTC time in the basic ISO form, which sorts as it runs.
std::string UtcStamp(const DateTime& when) {
  std::string iso = when.ToIsoUtc();  // 2024-03-05T13:30:00.0000000Z
  std::string out;
  for (char c : iso.substr(0, 19))
    if (c != '-' && c != ':') out.push_back(c);
  return out + "Z";
}

/// The order of a set-aside name: its time, then its number among those of the same second
/// (1 for none). None for a name of another form.
std::optional<std::pair<std::string, int>> SetAsideOrder(std::string_view name, std::string_view prefix) {
  if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view rest = name.substr(prefix.size());
  constexpr std::size_t kStampLength = 16;  // yyyyMMddTHHmmssZ
  if (rest.size() < kStampLength || rest[8] != 'T' || rest[kStampLength - 1] != 'Z') return std::nullopt;
  for (std::size_t i = 0; i + 1 < kStampLength; ++i)
    if (i != 8 && (rest[i] < '0' || rest[i] > '9')) return std::nullopt;
  std::string stamp(rest.substr(0, kStampLength));
  rest.remove_prefix(kStampLength);
  if (rest.empty()) return std::make_pair(stamp, 1);
  int number = 0;
  auto r = std::from_chars(rest.data() + 1, rest.data() + rest.size(), number);
  if (rest[0] != '-' || r.ec != std::errc() || r.ptr != rest.data() + rest.size() || number < 2) return std::nullopt;
  return std::make_pair(stamp, number);
}

/// The set-aside stores in `folder`, oldest first.
std::vector<std::pair<std::pair<std::string, int>, std::filesystem::path>> SetAsideStores(
    const std::filesystem::path& folder, const std::string& prefix) {
  std::vector<std::pair<std::pair<std::string, int>, std::filesystem::path>> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (auto order = SetAsideOrder(it->path().filename().string(), prefix)) found.emplace_back(*order, it->path());
  std::sort(found.begin(), found.end());
  return found;
}

/// Removes the oldest set-aside stores beyond the newest `keep`.
void RemoveOldSetAsideStores(const std::filesystem::path& folder, const std::string& prefix, int keep) {
  const auto found = SetAsideStores(folder, prefix);
  for (std::size_t i = 0; i + static_cast<std::size_t>(keep) < found.size(); ++i) {
    if (Files::Delete(found[i].second))
      Log::Info("GameEngineStorage: removed the oldest set-aside store {}", found[i].second.filename().string());
  }
}

}  // namespace

void GameEngineStorage::SetAside(const std::filesystem::path& path, const std::string& what) {
  // A name of its own, never one already taken: by the UTC time, numbered on within a second
  // (past the highest number of that second, so a newer copy always sorts after an older one).
  const std::filesystem::path folder = path.parent_path();
  const std::string prefix = path.filename().string() + kSetAsideMark;
  const std::string stamp = UtcStamp(DateTime::Now());
  int highest = 0;
  for (const auto& [order, file] : SetAsideStores(folder, prefix))
    if (order.first == stamp) highest = std::max(highest, order.second);
  std::filesystem::path target =
      highest == 0 ? folder / (prefix + stamp) : folder / Format("{}{}-{}", prefix, stamp, highest + 1);

  if (!Files::Move(path, target)) {
    savesEnabled_ = false;
    Log::Warning(
        "GameEngineStorage: {} {}; it cannot be set aside either, so this run saves nothing and the file stays "
        "as it is",
        path.string(), what);
    return;
  }
  Log::Warning("GameEngineStorage: {} {}; the file is set aside as {}", path.string(), what,
               target.filename().string());
  RemoveOldSetAsideStores(folder, prefix, kKeptSetAsideStores);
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
  // A store that could be neither read nor set aside is never written over (said once, when
  // it was found).
  if (!savesEnabled_) return false;
  bool saved = false;
  try {
    std::string key = keyUsable_ ? StorageKey() : std::string();
    saved = KeyUsable(key) && plist.SaveToFile(GetInternalStoragePath(storageFileName), key);
  } catch (const std::exception&) {
    saved = false;
  }
  if (saved) {
    if (failedSaves_ > 0) Log::Info("GameEngineStorage: saved again after {} failed saves", failedSaves_);
    failedSaves_ = 0;
    return true;
  }
  // One warning for a run of failures (a full disk fails every save until it is freed).
  if (failedSaves_++ == 0) Log::Warning("GameEngineStorage: Failed to save storage");
  return false;
}

bool GameEngineStorage::WriteToFileAtomically(const std::filesystem::path& path, std::string_view data) {
  if (!Files::WriteAtomically(path, data, path.string() + ".tmp")) {
    Log::Info("GameEngineStorage: failed to save {}", path.string());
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
  // 2. The configuration decides, free or paid.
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
  // 3. The log says which.
  Log::Info("GameEngineStorage: mark game as {} install", isFree ? "FREE" : "PAID");
  // 4. The analytics event.
  if (auto* analytics = GameEngineAnalytics::Instance())
    analytics->DesignEvent(GameEngineAnalyticsEvents::AppInstall(GameVersion(), isFree));
  // 5. Nothing is saved here: the next save takes the install type along.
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
