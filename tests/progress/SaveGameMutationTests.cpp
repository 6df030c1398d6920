// A thousand save games made by damaging a real one, each given to a starting game: truncated,
// bits flipped, bytes overwritten, random bytes, another key, a valid encryption of a broken
// property list, and a valid document whose values are of the wrong kind. Every start must
// come up (as a first run, or with what could still be read), every reader of a stored value
// must cope, the new store must be complete, and every broken file must be set aside beside it
// as gameData.plist.corrupt-<UTC time>, the newest ten kept.

#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineAppConfig.h"
#include "framework/data/GameEngineCrypt.h"
#include "framework/data/GameEngineLocalization.h"
#include "framework/data/GameEngineStorage.h"
#include "framework/services/GameEngineAudio.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "progress/PlayerProfile.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<std::uint8_t>;

const char* const kKinds[] = {"truncated",   "flipped bits",         "overwritten bytes",       "random bytes",
                              "another key", "broken property list", "values of the wrong kind"};

class SaveGameMutationTest : public EngineTest {
 protected:
  void SetUp() override {
    env.WriteContent("build.json", R"({"scenes": ["Menu", "Level_1", "Level_2", "Level_3", "Level_4", "Level_5"]})");
    key_ = GameEngineStorage::StorageKey();
  }

  fs::path StoreFile() const { return Paths::PersistentData() / "gameData.plist"; }
  /// The set-aside stores, oldest first: by their time, then by their number within a second.
  std::vector<fs::path> SetAsideFiles() const {
    std::vector<std::pair<std::pair<std::string, int>, fs::path>> found;
    const std::string prefix = "gameData.plist.corrupt-";
    for (const auto& e : fs::directory_iterator(Paths::PersistentData())) {
      const std::string name = e.path().filename().string();
      if (name.rfind(prefix, 0) != 0) continue;
      const std::string rest = name.substr(prefix.size());
      const int number = rest.size() > 16 ? std::stoi(rest.substr(17)) : 1;
      found.push_back({{rest.substr(0, 16), number}, e.path()});
    }
    std::sort(found.begin(), found.end());
    std::vector<fs::path> files;
    for (auto& f : found) files.push_back(f.second);
    return files;
  }

  /// Ends every service of the running game (as quitting does) so the next start reads the
  /// store from disk again.
  void StopGame() { engine().scenes().dontDestroyOnLoadScene().Clear(); }

  /// Starts the game's services and reads every stored value the way the game does.
  void StartGameAndReadEverything() {
    GameEngine::Initialize();
    auto* profile = PlayerProfile::Instance();
    ASSERT_NE(profile, nullptr);
    ASSERT_NE(GameEngineStorage::Instance(), nullptr);
    for (int n = 1; n <= 5; ++n) {
      const std::string level = "Level_" + std::to_string(n);
      (void)profile->GetLevelStars(level);
      (void)profile->IsLevelUnlocked(level);
      (void)profile->IsLevelCompleted(level);
      (void)profile->VideoWatchCountForLevel(level);
    }
    int gold = 0, silver = 0, bronze = 0, completed = 0;
    profile->GetAllLevelStars(gold, silver, bronze, completed);
    if (auto* localization = GameEngineLocalization::Instance()) (void)localization->GetActiveLanguage(true);
    // The configuration's hourly check reads the stored date of the last download (from an
    // address where nothing answers: the request fails at once).
    if (auto* config = GameEngineAppConfig::Instance()) {
      config->appConfigFile = "http://127.0.0.1:9/appconfig.plist";
      config->isDownloading = false;
      config->hasDownloaded = true;
      config->CheckForDownload("App Resume");
    }
  }

  /// A store as a player who has come some way has it.
  Bytes MakeRealStore() {
    GameEngine::Initialize();
    auto* profile = PlayerProfile::Instance();
    for (int n = 1; n <= 4; ++n) {
      profile->LevelUnlock("Level_" + std::to_string(n), false);
      profile->SetLevelStars("Level_" + std::to_string(n), 1 + n % 3);
    }
    profile->IncVideoWatchCountForLevel("Level_5");
    auto* storage = GameEngineStorage::Instance();
    storage->plist.setString("ActiveLanguage", "German");
    storage->plist.setBool("MuteMusic", true);
    storage->plist.setDate("AppConfigLastDownloadDate", DateTime::Now());
    EXPECT_TRUE(storage->Save(true, true));
    StopGame();
    Bytes bytes;
    EXPECT_TRUE(Files::ReadBytes(StoreFile(), bytes));
    return bytes;
  }

  std::string key_;
};

/// A value of another kind than `v`.
PlistValue OtherKind(const PlistValue& v, std::mt19937& rng) {
  for (;;) {
    PlistValue out;
    switch (rng() % 8) {
      case 0:
        out = std::string(rng() % 2 ? "not a number" : "");
        break;
      case 1:
        out = static_cast<std::int32_t>(rng());
        break;
      case 2:
        out = 1e30f;
        break;
      case 3:
        out = -1e300;
        break;
      case 4:
        out = (rng() % 2) == 0;
        break;
      case 5:
        out = DateTime::Now();
        break;
      case 6: {
        auto d = std::make_shared<GameEnginePropertyList>();
        d->setInt("Inner", 1);
        out = d;
        break;
      }
      default: {
        auto a = std::make_shared<PlistArray>();
        a->items.push_back(std::string("item"));
        out = a;
        break;
      }
    }
    if (out.index() != v.index()) return out;
  }
}

Bytes Encrypt(const std::string& text, const std::string& key) {
  auto bytes = GameEngineCrypt::encrypt(text, key);
  return bytes ? *bytes : Bytes();
}

Bytes Mutate(int kind, const Bytes& original, const std::string& plain, const std::string& key, std::mt19937& rng) {
  Bytes b = original;
  switch (kind) {
    case 0:
      b.resize(rng() % b.size());
      break;
    case 1:
      for (unsigned n = 1 + rng() % 8; n > 0; --n) b[rng() % b.size()] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
      break;
    case 2: {
      std::size_t at = rng() % b.size(), len = 1 + rng() % 64;
      for (std::size_t i = at; i < b.size() && i < at + len; ++i) b[i] = static_cast<std::uint8_t>(rng());
      break;
    }
    case 3:
      b.resize(rng() % (2 * original.size()));
      for (auto& c : b) c = static_cast<std::uint8_t>(rng());
      break;
    case 4:
      b = Encrypt(plain, "fedcba9876543210FEDCBA9876543210");
      break;
    case 5: {
      std::string text = plain;
      switch (rng() % 3) {
        case 0:
          text.resize(rng() % text.size());
          break;
        case 1:
          text.erase(rng() % text.size(), 1 + rng() % 40);
          break;
        default:
          for (unsigned n = 1 + rng() % 6; n > 0; --n) text[rng() % text.size()] = "<>&/\"x9"[rng() % 7];
      }
      b = Encrypt(text, key);
      break;
    }
    default: {
      GameEnginePropertyList d;
      d.LoadFromString(plain);
      std::vector<std::pair<std::string, PlistValue>> changed;
      for (const auto& e : d.entries())
        if (rng() % 2) changed.emplace_back(e.key, OtherKind(e.value, rng));
      if (changed.empty()) changed.emplace_back(d.entries().front().key, OtherKind(d.entries().front().value, rng));
      for (auto& [k, v] : changed) d.Set(k, v);
      b = Encrypt(d.SaveToString(), key);
    }
  }
  return b;
}

/// Whether `bytes` read whole: a store that decrypts and reads without one entry left out.
bool ReadsWhole(const Bytes& bytes, const std::string& key) {
  auto text = GameEngineCrypt::decrypt(bytes, key);
  if (!text) return false;
  GameEnginePropertyList d;
  auto r = d.LoadSalvaging(*text);
  return r.parsed && r.skipped.empty();
}

}  // namespace

TEST_F(SaveGameMutationTest, AThousandDamagedStoresEachStartTheGameAndAreSetAside) {
  const Bytes original = MakeRealStore();
  ASSERT_FALSE(original.empty());
  const std::string plain = *GameEngineCrypt::decrypt(original, key_);
  std::mt19937 rng(20240512);
  std::vector<Bytes> broken;  // every broken store, in order
  int counts[2][7] = {};      // [loaded whole][kind]
  int failures = 0;
  for (int i = 0; i < 1000 && failures < 10; ++i) {
    const int kind = i % 7;
    const Bytes mutant = Mutate(kind, original, plain, key_, rng);
    const bool isBroken = !mutant.empty() && !ReadsWhole(mutant, key_);
    SCOPED_TRACE("mutant " + std::to_string(i) + ": " + kKinds[kind]);
    ASSERT_TRUE(
        Files::WriteText(StoreFile(), std::string_view(reinterpret_cast<const char*>(mutant.data()), mutant.size())));
    try {
      StartGameAndReadEverything();
    } catch (const std::exception& e) {
      ADD_FAILURE() << "the start raised: " << e.what();
      ++failures;
    }
    ++counts[isBroken ? 0 : 1][kind];
    // The new store is complete and the game holds a document it can work with.
    GameEnginePropertyList stored;
    Bytes now;
    ASSERT_TRUE(Files::ReadBytes(StoreFile(), now));
    auto text = GameEngineCrypt::decrypt(now, key_);
    if (!text || stored.LoadSalvaging(*text).skipped.size() != 0 || stored.getString("LastPlayedVersion", "").empty()) {
      ADD_FAILURE() << "the store written at the start is not complete";
      ++failures;
    }
    // The newest ten broken files are kept, byte for byte, in order.
    if (isBroken) broken.push_back(mutant);
    const std::vector<fs::path> setAside = SetAsideFiles();
    const std::size_t expected = std::min<std::size_t>(broken.size(), GameEngineStorage::kKeptSetAsideStores);
    bool kept = setAside.size() == expected;
    for (std::size_t k = 0; kept && k < expected; ++k) {
      Bytes bytes;
      kept = Files::ReadBytes(setAside[k], bytes) && bytes == broken[broken.size() - expected + k];
    }
    if (!kept) {
      ADD_FAILURE() << "the set-aside stores are not the newest broken ones";
      ++failures;
    }
    StopGame();
  }
  EXPECT_EQ(failures, 0);
  // Every kind of damage happened, and flipped bits in ECB often leave most of a store readable.
  for (int kind = 0; kind < 7; ++kind) EXPECT_GT(counts[0][kind] + counts[1][kind], 0) << kKinds[kind];
  EXPECT_GT(counts[1][6], 0) << "documents with values of the wrong kind load whole";
  EXPECT_GT(counts[0][1], 0) << "some flipped bits break the store";
}

TEST_F(SaveGameMutationTest, EveryReaderOfAStoredValueCopesWithAValueOfTheWrongKind) {
  // The keys come from the game itself: every key looked up in the store while the game starts
  // and reads everything, so a reader added later is covered without anyone listing its key.
  std::vector<std::string> keys;
  GameEnginePropertyList::SetLookupObserver([&keys](const GameEnginePropertyList& doc, std::string_view keyOrPath) {
    auto* storage = GameEngineStorage::Instance();
    if (!storage || &doc != &storage->plist) return;
    const std::string top(keyOrPath.substr(0, keyOrPath.find('/')));
    const auto same = [&top](const std::string& k) {
      return std::equal(k.begin(), k.end(), top.begin(), top.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
      });
    };
    if (!top.empty() && std::none_of(keys.begin(), keys.end(), same)) keys.push_back(top);
  });
  StartGameAndReadEverything();
  GameEnginePropertyList::SetLookupObserver(nullptr);
  // The observer sees the readers of each service that keeps something in the store.
  for (const char* known : {"LastPlayedVersion", "InstallType", "PlayTimeSeconds", "AppConfigLastDownloadDate",
                            "ActiveLanguage", "MuteMusic", "GraphicsQuality", "GraphicsResolution", "PerformanceMode",
                            "StarsLevel_1", "UnlockedLevel_2", "VideoWatchCount_2"})
    EXPECT_NE(std::find(keys.begin(), keys.end(), known), keys.end()) << known << " is read but was not seen";

  auto* storage = GameEngineStorage::Instance();
  auto dict = std::make_shared<GameEnginePropertyList>();
  dict->setInt("Inner", 1);
  auto array = std::make_shared<PlistArray>();
  const std::vector<PlistValue> wrong = {PlistValue(dict), PlistValue(array), PlistValue(std::string("lots")),
                                         PlistValue(DateTime::Now())};
  for (const auto& w : wrong) {
    SCOPED_TRACE(GameEnginePropertyList::TextOf(w));
    for (const auto& k : keys) storage->plist.Set(k, w);
    ASSERT_TRUE(storage->Save(true, false));
    StopGame();
    LogCapture log;
    ASSERT_NO_THROW(StartGameAndReadEverything());
    auto* profile = PlayerProfile::Instance();
    EXPECT_EQ(profile->GetLevelStars("Level_1"), 0);
    EXPECT_FALSE(profile->IsLevelCompleted("Level_1"));
    EXPECT_FALSE(profile->IsLevelUnlocked("Level_2"));
    EXPECT_EQ(profile->IncVideoWatchCountForLevel("Level_2"), 1);  // a broken count starts again
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    storage = GameEngineStorage::Instance();
    EXPECT_EQ(storage->lastPlayedSeconds, 0);
  }
}
