/*
 * Reads and writes the player's progress in the property list that GameEngineStorage holds. Level
 * methods turn the level name into a number, build a key from it and look that key up in the
 * document, so a bad name raises before anything is read or written. Setters change the document
 * and then save at once. Without a storage instance, reads fall back to 0 or false and writes do
 * nothing.
 */
#include "progress/PlayerProfile.h"

#include "framework/data/GameEngineStorage.h"
#include "platform/core/Log.h"
#include "platform/core/SceneManager.h"

#include <charconv>
#include <stdexcept>

REGISTER_COMPONENT(PlayerProfile) {
  t.Field("timeBonus", &PlayerProfile::timeBonus);
  t.Field("returnedFromGame", &PlayerProfile::returnedFromGame);
}

namespace {

GameEnginePropertyList* Document() {
  GameEngineStorage* storage = GameEngineStorage::Instance();
  return storage ? &storage->plist : nullptr;
}

void SaveNow() {
  if (GameEngineStorage* storage = GameEngineStorage::Instance()) storage->Save(true, false);
}

std::string Key(const char* prefix, std::string_view levelName) {
  return prefix + std::to_string(PlayerProfile::LevelNumber(levelName));
}

}  // namespace

int PlayerProfile::LevelNumber(std::string_view levelName) {
  std::string rest(levelName);
  // The search starts over after each removal, so "Level_Level_3" also ends up as "3".
  for (size_t at; (at = rest.find("Level_")) != std::string::npos;) rest.erase(at, 6);
  int n = 0;
  auto r = std::from_chars(rest.data(), rest.data() + rest.size(), n, 10);
  // The whole remainder must be one number that fits an int: "Level_", "Level_12a" and "Menu" all
  // raise. Leading zeros are dropped, so "Level_07" shares its keys with "Level_7".
  if (rest.empty() || r.ec != std::errc() || r.ptr != rest.data() + rest.size())
    throw std::invalid_argument("PlayerProfile: '" + std::string(levelName) + "' is not a level name");
  return n;
}

std::string PlayerProfile::ReadableLevelName(std::string_view levelName) {
  std::string out(levelName);
  for (char& c : out)
    if (c == '_') c = ' ';
  return out;
}

void PlayerProfile::SetLevelStars(std::string_view levelName, std::int32_t stars) {
  std::string key = Key("StarsLevel_", levelName);
  if (auto* doc = Document()) doc->setInt(key, stars);
  SaveNow();
}

std::int32_t PlayerProfile::GetLevelStars(std::string_view levelName) const {
  std::string key = Key("StarsLevel_", levelName);
  auto* doc = Document();
  return doc ? doc->getIntOr("PlayerProfile", key, 0) : 0;
}

bool PlayerProfile::HasLevel(std::string_view) const { return true; }

bool PlayerProfile::IsLevelUnlocked(std::string_view levelName) const {
  // Taken before the shortcut for level 1, so a malformed name raises here too instead of counting
  // as open.
  int n = LevelNumber(levelName);
  // 1. Level 1 is always open.
  if (n < 2) return true;
  auto* doc = Document();
  if (!doc) return false;
  // 2. Unlocked ahead of progress.
  if (doc->getBoolOr("PlayerProfile", "UnlockedLevelVideo_" + std::to_string(n), false)) return true;
  // 3. The level before it completed.
  return doc->getBoolOr("PlayerProfile", "UnlockedLevel_" + std::to_string(n - 1), false);
}

bool PlayerProfile::IsLevelCompleted(std::string_view levelName) const {
  std::string key = Key("UnlockedLevel_", levelName);
  auto* doc = Document();
  return doc && doc->getBoolOr("PlayerProfile", key, false);
}

std::int32_t PlayerProfile::VideoWatchCountForLevel(std::string_view levelName) const {
  std::string key = Key("VideoWatchCount_", levelName);
  auto* doc = Document();
  return doc ? doc->getIntOr("PlayerProfile", key, 0) : 0;
}

std::int32_t PlayerProfile::IncVideoWatchCountForLevel(std::string_view levelName) {
  std::string key = Key("VideoWatchCount_", levelName);
  auto* doc = Document();
  // Stays 0 when there is no document, so the caller then gets 0 and not 1.
  std::int32_t count = 0;
  if (doc) {
    try {
      count = doc->addInt(key, 1);
    } catch (const PropertyListConversionError&) {
      // A count that is no whole number (a damaged store) starts again from this video.
      Log::Warning("PlayerProfile: the stored '{}' is not a whole number; counting from 1", key);
      count = doc->setInt(key, 1);
    }
  }
  SaveNow();
  return count;
}

void PlayerProfile::LevelUnlock(std::string_view levelName, bool byVideo) {
  std::string key = Key(byVideo ? "UnlockedLevelVideo_" : "UnlockedLevel_", levelName);
  if (auto* doc = Document()) doc->setBool(key, true);
  SaveNow();
}

// Scene numbers start at 0 and the levels take 1 upwards: a build of 5 scenes has the levels 1 to
// 4.
int PlayerProfile::GetLevelCount() const { return SceneManager::Get().sceneCountInBuildSettings() - 1; }

void PlayerProfile::GetAllLevelStars(int& gold, int& silver, int& bronze, int& completed) const {
  gold = silver = bronze = completed = 0;
  int scenes = SceneManager::Get().sceneCountInBuildSettings();
  // Walks the same levels that GetLevelCount counts. Stars and completion are counted apart, since
  // a level won with a time bonus is completed without a star.
  for (int n = 1; n < scenes; ++n) {
    std::string level = "Level_" + std::to_string(n);
    switch (GetLevelStars(level)) {
      case 1:
        ++gold;
        break;
      case 2:
        ++silver;
        break;
      case 3:
        ++bronze;
        break;
      default:
        break;
    }
    if (IsLevelCompleted(level)) ++completed;
  }
}
