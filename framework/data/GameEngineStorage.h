#pragma once
// The save game: every persistent value of the game (level progress, settings, install
// facts, pacing dates) in one property-list document held in memory for the whole run and
// written, encrypted, to "gameData.plist" in the persistent-data folder. Other services
// read and change `plist` directly and then call Save.
//
// Saving writes a temporary file, flushes it and renames it over the old one in one step,
// so a save interrupted at any point leaves the old or the new file, never a torn one.
//
// Loading keeps everything that can be read: a store whose entries partly do not convert
// keeps every entry that does (each skipped one is logged by key), and a store garbled by
// damage to its file (or cut off) keeps every entry that still stands intact; a store from
// which nothing reads (another key, no store at all) starts as a first run, and so does one
// that cannot be read from disk. A store that did not read whole is first set aside by
// renaming it to "gameData.plist.corrupt-<UTC time>" (no space needed, nothing overwritten;
// the newest ten are kept), so no save can destroy it. When even the rename fails, the run
// does not save at all and says so once: the file stays as it is for a later run or a tool.
//
// Play time is measured on the engine's monotonic clock, never below zero, so a change of
// the wall clock (daylight saving, another time zone, a corrected clock) cannot bend it.
//
// The storage key is a build setting (GameEngineBuildSettings::storageKey); the environment
// variable CRITTERS_STORAGE_KEY overrides it. It is never logged.

#include "framework/core/GameEngineSingleton.h"
#include "framework/data/DateTime.h"
#include "framework/data/GameEnginePropertyList.h"
#include "framework/data/InstallType.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class GameEngineStorage : public GameEngineSingleton<GameEngineStorage> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineStorage"};

  // Fields in declared order.
  /// "gameData.plist" once the storage is made.
  std::string storageFileName;
  /// Every persistent value.
  GameEnginePropertyList plist;
  InstallType appFirstInstallType = InstallType::UNKNOWN;
  /// When the current version was first started.
  DateTime installVersionDate;
  /// When the game was first started.
  DateTime installDate;
  /// When the storage was made in this run.
  DateTime startDate;
  /// Play time up to this run, seconds, never negative.
  std::int32_t lastPlayedSeconds = 0;

  /// Writes "PlayTimeSeconds" first with `setPlayTime`; cancels a pending delayed save; then
  /// saves at once (`immediately`) or one second of game time later. Delayed saves requested
  /// within that second collapse into one write after the last request. False when an
  /// immediate save failed.
  bool Save(bool immediately, bool setPlayTime);
  /// Writes the document now, encrypted, to the internal path of storageFileName. False when
  /// it could not be written: the old file stays, the values stay in memory for the next
  /// save, and the first failure of a run of failures logs a warning (the later ones only
  /// the write's own information line) until a save works again.
  bool SaveNow();
  /// Saves in a row that have failed (0 after a save that worked).
  int failedSaves() const { return failedSaves_; }
  /// False for a run whose store could neither be read nor set aside: it never writes.
  bool savesEnabled() const { return savesEnabled_; }
  /// Writes `data` through `path` + ".tmp", flushed and renamed over `path` in one step.
  /// False (with an info message) when it fails; the old file is then untouched.
  static bool WriteToFileAtomically(const std::filesystem::path& path, std::string_view data);

  /// Play time in seconds: lastPlayedSeconds plus the whole seconds of this run.
  std::int32_t playedSeconds() const;
  /// Whole seconds since the storage was made in this run.
  std::int32_t playedSecondsSession() const;

  /// Called by the app configuration each time a configuration has been loaded: decides the
  /// install type once, from "Pricing/AppIsFreeOnAppStore" (false when missing: a paid install;
  /// a value that is no boolean decides nothing).
  void OnAppConfigDownloaded(const GameEnginePropertyList& appConfig);

  /// The file in the app's internal files folder: the persistent-data folder on this platform.
  static std::filesystem::path GetInternalStoragePath(const std::string& fileName);
  static std::filesystem::path GetAbsoluteStoragePath(const std::string& fileName);
  /// The first place where the file exists: the internal path, then the older Android places
  /// below the Android data folder, then the persistent-data folder; the internal path when
  /// none exists.
  static std::filesystem::path GetAbsoluteExistingStoragePath(const std::string& fileName);
  /// Where the older Android places are looked for ("/data/data"; tests move it).
  static inline std::filesystem::path androidDataFolder = "/data/data";

  /// The storage key: CRITTERS_STORAGE_KEY when set, else the build setting; empty when neither.
  static std::string StorageKey();

  /// How a store's bytes read.
  enum class StoreCondition {
    /// Decrypted and read whole.
    Intact,
    /// Damaged, but entries still read and are kept (skipped names those that do not).
    Damaged,
    /// Nothing reads: damaged beyond repair, written with another key, or no store at all.
    Unreadable,
  };
  struct StoreReading {
    StoreCondition condition = StoreCondition::Unreadable;
    /// Whether the bytes decrypted as a whole, with a fill that makes sense.
    bool decrypted = false;
    /// The text as it decrypts: block by block when not as a whole; empty for a key that
    /// cannot be used or bytes without one whole block.
    std::string text;
    /// "Key" or "Outer/Inner" of every entry left out, with why.
    std::vector<std::pair<std::string, std::string>> skipped;
  };
  /// Reads a store's bytes into `into` (cleared first): decrypted with `key`, then every
  /// entry that still reads. The game and critters-store both read stores through it.
  static StoreReading ReadStore(std::span<const std::uint8_t> bytes, std::string_view key,
                                GameEnginePropertyList& into);
  /// How many set-aside stores are kept beside the store; the oldest go first.
  static constexpr int kKeptSetAsideStores = 10;

  void Awake() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  /// Reads the store into `plist`, setting aside what cannot be read.
  void LoadStore(const std::string& key);
  /// Renames the store at `path` out of the way and logs `what` happened; a store that cannot
  /// be renamed switches saving off for the run.
  void SetAside(const std::filesystem::path& path, const std::string& what);
  double realStart_ = 0;  // engine real time when made, seconds
  bool keyUsable_ = false;
  bool savesEnabled_ = true;
  int failedSaves_ = 0;
};
