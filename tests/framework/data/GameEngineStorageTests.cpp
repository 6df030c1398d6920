/*
 * Runs the storage singleton through whole player runs against real files and checks three things:
 * what is in memory, what is on disk and what was logged. A typical test plants a store file,
 * calls `GameEngineStorage::Instance()` so that it loads and saves, then decrypts the file
 * independently of that instance. The instance reads the file, the key variable and the build
 * settings as it starts, so these must be in place first, and a live instance must be destroyed
 * before another run can begin. Disk failures and kills are produced through the file layer's
 * fault injector, which is process-wide like the key variable. The damage tests rely on each
 * 16-byte block being encrypted by itself, and the last test checks the format with outside tools.
 */
#include "framework/core/GameEngine.h"
#include "framework/data/GameEngineCrypt.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/os/RatingPrompt.h"
#include "tests/support/StorageFixture.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <random>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The default key of the helpers below; a test names another key just where a mismatch is the
// point.
const std::string& kKey = kShippedStorageKey;

// The result of `encrypt` is dereferenced unchecked, so `key` must be one that it accepts. The
// bytes come back as a string because the file helpers take strings.
std::string Encrypted(const std::string& text, const std::string& key = kKey) {
  auto bytes = GameEngineCrypt::encrypt(text, key);
  return std::string(bytes->begin(), bytes->end());
}

// The children go in as raw XML: a caller must escape text itself, as in `Deutsch &amp; Ümlaut`,
// and pass keys and values in pairs unless a broken list is wanted.
std::string PlistText(const std::string& dictChildren) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + dictChildren + "</dict></plist>";
}

// The fixture for all tests here. Besides its helpers it resets the process-wide state that would
// otherwise leak from one test into the next: the key variable, the rating prompt and the fault
// injector.
class StorageTest : public EngineTest {
 protected:
  // A key variable inherited from the shell would override the shipped key, and every store
  // planted with `kKey` would then fail to open.
  void SetUp() override {
    unsetenv("CRITTERS_STORAGE_KEY");
    RatingPrompt::BeginNewRun();
  }
  // A failed ASSERT leaves a test at once, perhaps with a fault still injected or a key still set,
  // so both are undone here and not just in the tests. The injector of `CountWrites` also holds
  // `this`, which must not outlive the fixture.
  void TearDown() override {
    Files::SetFaultInjector(nullptr);
    unsetenv("CRITTERS_STORAGE_KEY");
  }

  fs::path StoreFile() const { return Paths::PersistentData() / "gameData.plist"; }
  /// The names of the set-aside stores beside the store, in name order.
  std::vector<std::string> SetAsideNames() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(Paths::PersistentData())) {
      std::string name = e.path().filename().string();
      // Asking for a `T` and a `Z` tells a time stamp from other endings:
      // `gameData.plist.corrupt-20010101T000000Z` counts, `gameData.plist.corrupt-soon` does not.
      if (name.rfind("gameData.plist.corrupt-", 0) == 0 && name.find("T") != std::string::npos &&
          name.find("Z") != std::string::npos)
        names.push_back(name);
    }
    // Directory iteration has no defined order. This is plain text order, in which `-10` comes
    // before `-2`.
    std::sort(names.begin(), names.end());
    return names;
  }
  // Uses EXPECT because an ASSERT cannot return from a function with a result; after a failure the
  // caller goes on with whatever `bytes` holds.
  static std::string ReadFile(const fs::path& file) {
    std::string bytes;
    EXPECT_TRUE(Files::ReadText(file, bytes)) << file;
    return bytes;
  }
  /// The text of a store of a player who has come some way: five levels, the install facts.
  static std::string ProgressText() {
    std::string children =
        "<key>InstallType</key><string>PAID</string><key>InstallDate</key><date>2020-01-02T03:04:05.0000000Z</date>"
        "<key>InstallVersionDate</key><date>2021-01-02T03:04:05.0000000Z</date>"
        "<key>LastPlayedVersion</key><string>1.0.0</string><key>ActiveLanguage</key><string>Deutsch</string>";
    // The stars are 1, 2, 0, 1, 2 for levels 1 to 5. Tests look at levels 2 and 5, whose 2 cannot
    // be mistaken for the default 0, whereas level 3 needs another default to show that its entry
    // is present.
    for (int n = 1; n <= 5; ++n)
      children +=
          fmt::format("<key>StarsLevel_{0}</key><integer>{1}</integer><key>UnlockedLevel_{0}</key><true/>", n, n % 3);
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>" + children + "</dict></plist>";
  }

  // Goes straight to the file, past the storage: an instance that is already awake does not see
  // the bytes until a restart. A failing ASSERT here ends this helper, not the calling test.
  void WriteStore(const std::string& bytes) { ASSERT_TRUE(Files::WriteText(StoreFile(), bytes)); }

  /// The store on disk, decrypted and read; fails the test when it does not read.
  GameEnginePropertyList ReadStore(const std::string& key = kKey) {
    // A new list for each call, so the result shows what is on disk and not what the storage still
    // has in memory.
    GameEnginePropertyList d;
    EXPECT_TRUE(d.LoadFromFile(StoreFile(), key)) << "the store does not read back";
    return d;
  }

  /// Ends the storage of this "run" and starts the next one, which loads from disk.
  GameEngineStorage* Restart() {
    // `IsAwake()` is asked first because `Instance()` would otherwise start a storage, with its
    // load and save, just to destroy it. Changes that must survive the restart have to be saved
    // before it.
    if (GameEngineStorage::IsAwake()) DestroyImmediate(GameEngineStorage::Instance()->widget());
    return GameEngineStorage::Instance();
  }

  /// Counts the writes of the store file from now on.
  int* CountWrites() {
    // Call this after the storage has started, or the save of the first run is counted too. The
    // returned pointer refers to a member and stays valid for the whole test.
    writes_ = 0;
    fs::path store = StoreFile();
    Files::SetFaultInjector([this, store](std::string_view step, const fs::path& p) {
      // One save passes several steps (write, flush, rename), so a single step is counted.
      // Returning false lets the step go ahead, which means that counting does not disturb the
      // save.
      if (step == "write" && p == store) ++writes_;
      return false;
    });
    return &writes_;
  }

  // Must run before the storage starts. The storage key stays `kKey`, so planted stores still
  // open; version and bundle are pasted into the JSON as they are and must not need escaping.
  void UseBuildSettings(const std::string& version, const std::string& bundle = "com.example.critters") {
    env.WriteContent("templates/GameEngineBuildSettings.json", R"({"name": "GameEngineBuildSettings", "components": [
      {"type": "GameEngineBuildSettings", "activeConfigurationName": "Test", "storageKey": ")" +
                                                                   kKey + R"(",
       "configurations": [{"configurationName": "Test", "gameVersion": ")" +
                                                                   version + R"(",
                           "bundleID": ")" + bundle + R"("}]}]})");
  }

  // A member and not a local of `CountWrites`, since the injector goes on writing to it after that
  // call has returned.
  int writes_ = 0;
};

}  // namespace

// ---------------------------------------------------------------------------------------
// First run, later runs, upgrades

TEST_F(StorageTest, AFirstRunRecordsTheInstallAndSavesAtOnce) {
  // Created before the storage, because the upgrade line is logged while `Instance()` runs.
  LogCapture log;
  DateTime before = DateTime::Now();
  GameEngineStorage* s = GameEngineStorage::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->storageFileName, "gameData.plist");
  ASSERT_TRUE(Files::Exists(StoreFile()));
  GameEnginePropertyList stored = ReadStore();
  EXPECT_EQ(stored.getString("LastPlayedVersion", ""), "1.0.0");  // the shipped configuration's version
  EXPECT_EQ(stored.getString("InstallType", ""), "UNKNOWN");
  // A date stored without its fraction of a second may lie up to a second before `before`, hence
  // the -1; the 5 leaves time for a slow start.
  EXPECT_GE(stored.getDate("InstallDate", {}).SecondsSince(before), -1.0);
  EXPECT_LE(stored.getDate("InstallDate", {}).SecondsSince(before), 5.0);
  // On a first run both dates stand for the same moment and must be exactly equal, not just close.
  EXPECT_EQ(stored.getDate("InstallVersionDate", {}), stored.getDate("InstallDate", {}));
  EXPECT_EQ(s->appFirstInstallType, InstallType::UNKNOWN);
  EXPECT_EQ(s->installDate, stored.getDate("InstallDate", {}));
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineStorage: Version upgrade from 0.0 to 1.0.0"), 1);
  // Having no store is the normal start of a new player and must not warn.
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(StorageTest, ALaterRunKeepsTheStoredValues) {
  GameEngineStorage* s = GameEngineStorage::Instance();
  s->plist.setInt("StarsLevel_3", 1);
  s->Save(true, false);
  DateTime installed = s->installDate;
  // Starts after the first run, whose own upgrade line would otherwise be counted below.
  LogCapture log;
  s = Restart();
  EXPECT_EQ(s->plist.getInt("StarsLevel_3", 0), 1);
  // Compares the date from memory with the one parsed from disk, so it also checks that the text
  // form of a date loses nothing that equality sees.
  EXPECT_EQ(s->installDate, installed);
  EXPECT_EQ(log.Count(LogLevel::Info, "Version upgrade"), 0);
}

TEST_F(StorageTest, ANewVersionIsAnUpgradeThatResetsTheRatingPrompt) {
  WriteStore(
      Encrypted(PlistText("<key>LastPlayedVersion</key><string>0.9</string>"
                          "<key>InstallType</key><string>FREE</string>"
                          "<key>InstallDate</key><date>2020-01-02T03:04:05Z</date>"
                          "<key>InstallVersionDate</key><date>2020-01-02T03:04:05Z</date>")));
  // Brings the launch count to 1 so that the reset to 0 can be seen; without this call the last
  // check would pass even if the upgrade did nothing.
  RatingPrompt::AskToRateAppTimed(99, 0, 0, "t", "m");
  ASSERT_EQ(RatingPrompt::state().launches, 1);
  LogCapture log;
  GameEngineStorage* s = GameEngineStorage::Instance();
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineStorage: Version upgrade from 0.9 to 1.0.0"), 1);
  EXPECT_EQ(s->plist.getString("LastPlayedVersion", ""), "1.0.0");
  // An upgrade moves the version date to the present but leaves the date of the first install at
  // 2020. Any date after the start of 2024 stands for "now" here.
  EXPECT_EQ(s->installDate, *DateTime::FromUtc(2020, 1, 2, 3, 4, 5));
  EXPECT_GT(s->installVersionDate, *DateTime::FromUtc(2024, 1, 1));
  EXPECT_EQ(s->appFirstInstallType, InstallType::FREE);
  EXPECT_EQ(RatingPrompt::state().launches, 0);
}

// The stored version equals the running one, so this is no upgrade: the dates are filled in on an
// ordinary start as well.
TEST_F(StorageTest, MissingInstallDatesAreFilledIn) {
  WriteStore(Encrypted(PlistText("<key>LastPlayedVersion</key><string>1.0.0</string>")));
  GameEngineStorage* s = GameEngineStorage::Instance();
  EXPECT_GT(s->installDate, *DateTime::FromUtc(2024, 1, 1));
  EXPECT_GT(s->installVersionDate, *DateTime::FromUtc(2024, 1, 1));
}

// ---------------------------------------------------------------------------------------
// Saving

TEST_F(StorageTest, DelayedSavesCollapseIntoOneWriteASecondAfterTheLast) {
  GameEngineStorage* s = GameEngineStorage::Instance();
  int* writes = CountWrites();
  // Each request restarts the one-second wait. The requests come at 0, 0.5 and 1.0 s, so the write
  // is due at 2.0 s: none at 1.9 s, one at 2.1 s. Had the first request kept its own timer, a
  // write would have shown up at about 1.0 s.
  s->Save(false, false);
  env.engine().RunSeconds(0.5);
  s->Save(false, false);
  env.engine().RunSeconds(0.5);
  s->Save(false, false);
  env.engine().RunSeconds(0.9);
  EXPECT_EQ(*writes, 0);
  env.engine().RunSeconds(0.2);
  EXPECT_EQ(*writes, 1);
  // Long enough for a timer left over from the first two requests to fire, had one survived.
  env.engine().RunSeconds(2);
  EXPECT_EQ(*writes, 1);
}

TEST_F(StorageTest, AnImmediateSaveReplacesAPendingDelayedOne) {
  GameEngineStorage* s = GameEngineStorage::Instance();
  int* writes = CountWrites();
  s->Save(false, false);
  env.engine().RunSeconds(0.3);
  // The write happens inside this call, before another frame runs. The delayed request, due 0.7 s
  // later, must be dropped; otherwise the next two seconds would bring a second write.
  s->Save(true, false);
  EXPECT_EQ(*writes, 1);
  env.engine().RunSeconds(2);
  EXPECT_EQ(*writes, 1);
}

// Covers a whole run of failures: each failure leaves disk and memory intact, the counter rises,
// the warning comes once, and a save that succeeds ends the run so that a later failure warns
// again.
TEST_F(StorageTest, AFailedSaveKeepsTheOldFileLogsOnceReportsFailureAndTheNextSaveWritesTheValues) {
  GameEngineStorage* s = GameEngineStorage::Instance();
  s->plist.setInt("Value", 1);
  ASSERT_TRUE(s->Save(true, false));
  LogCapture log;
  int value = 1;
  // Every step of the file layer's atomic write fails once, in a row (a disk that is full,
  // a folder that went away): tests run as root, so a read-only folder would prove nothing.
  for (const char* step : {"write", "flush", "rename"}) {
    SCOPED_TRACE(step);
    std::string failing = step;
    Files::SetFaultInjector([failing](std::string_view st, const fs::path&) { return st == failing; });
    // Memory moves on to 2, 3 and 4 while the file must stay at 1, so a half-done save of any
    // round would show.
    s->plist.setInt("Value", ++value);
    EXPECT_FALSE(s->Save(true, false));
    Files::SetFaultInjector(nullptr);
    EXPECT_EQ(ReadStore().getInt("Value", 0), 1);  // the old file, complete
    // The temporary file must be gone even when the failing step came after it was created.
    EXPECT_FALSE(Files::Exists(StoreFile().string() + ".tmp"));
    EXPECT_EQ(s->plist.getInt("Value", 0), value);  // the values stay in memory
  }
  EXPECT_EQ(s->failedSaves(), 3);
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineStorage: failed to save " + StoreFile().string()), 3);
  // Each failure gets its info line, but the warning marks the start of a run of failures, so a
  // full disk does not flood the log.
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineStorage: Failed to save storage"), 1);  // once for the run
  EXPECT_EQ(log.Count(LogLevel::Error), 0);

  // A delayed save fails the same way, then the next save that works writes everything.
  Files::SetFaultInjector([](std::string_view st, const fs::path&) { return st == "rename"; });
  s->plist.setInt("Other", 9);
  s->Save(false, false);
  // 1.2 s is past the one-second delay, so the failing save takes place within these frames. Its
  // failure can be seen just in the counter, as the request itself returned long before.
  env.engine().RunSeconds(1.2);
  Files::SetFaultInjector(nullptr);
  EXPECT_EQ(s->failedSaves(), 4);
  EXPECT_TRUE(s->Save(true, false));
  EXPECT_EQ(s->failedSaves(), 0);
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineStorage: saved again after 4 failed saves"), 1);
  GameEnginePropertyList stored = ReadStore();
  // The file jumps from 1 to 4: the values of all failed saves were kept in memory and go out
  // together with `Other`.
  EXPECT_EQ(stored.getInt("Value", 0), value);
  EXPECT_EQ(stored.getInt("Other", 0), 9);
  // A later failure is a new run of failures: it warns again.
  Files::SetFaultInjector([](std::string_view st, const fs::path&) { return st == "write"; });
  EXPECT_FALSE(s->SaveNow());
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineStorage: Failed to save storage"), 2);
}

// The limit on loading also applies to saving. Otherwise a save could replace a good file with one
// that the next run refuses to read.
TEST_F(StorageTest, ADocumentTooLargeToLoadAgainIsNotSaved) {
  GameEngineStorage* s = GameEngineStorage::Instance();
  s->plist.setInt("Value", 1);
  ASSERT_TRUE(s->Save(true, false));
  // The limit is a process-wide variable, so it is put back right after the save. The checks
  // before that point use EXPECT, which does not leave the test early.
  const std::size_t limit = ParseLimits::maxDocumentBytes;
  ParseLimits::maxDocumentBytes = 4096;
  // The text alone is longer than the 4096 bytes allowed, whatever else the document holds.
  s->plist.setString("Huge", std::string(5000, 'x'));
  LogCapture log;
  EXPECT_FALSE(s->SaveNow());
  ParseLimits::maxDocumentBytes = limit;
  EXPECT_EQ(log.Count(LogLevel::Error, "GameEnginePropertyList: the document is larger than 4096 bytes"), 1);
  EXPECT_EQ(ReadStore().getInt("Value", 0), 1);
  EXPECT_FALSE(ReadStore().ContainsKey("Huge"));
}

// Forks a child for each of 200 saves, kills it and then opens the file from the parent. The
// parent keeps its own copy of the storage, so it knows both texts that may be found on disk: the
// one before the change and the one after it.
TEST_F(StorageTest, ASaveKilledAtAnyPointLeavesThePreviousOrTheNewCompleteDocument) {
  GameEngineStorage* s = GameEngineStorage::Instance();
  for (int i = 0; i < 200; ++i) s->plist.setInt("StarsLevel_" + std::to_string(i), i % 4);
  ASSERT_TRUE(s->Save(true, false));
  // A fixed seed makes the chosen points repeat from one run of the test to the next.
  std::mt19937 rng(12);
  const char* const steps[] = {"write", "flush", "rename"};
  int leftPrevious = 0, leftNew = 0;
  // A starting value for the first round, until the parent has timed a save of its own.
  std::chrono::duration<double> lastSave = std::chrono::milliseconds(5);
  for (int save = 1; save <= 200; ++save) {
    SCOPED_TRACE("save " + std::to_string(save));
    // The document grows with every save, by an entry whose text grows too.
    const std::string key = "Save_" + std::to_string(save);
    // Save 1 adds 13 times `b`, save 200 adds 2600 times `s`. Both length and letter change, so
    // the text of one save cannot pass for that of its neighbour.
    const std::string value(static_cast<std::size_t>(save) * 13, static_cast<char>('a' + save % 26));
    const std::string previous = s->plist.SaveToString();
    // Where the save dies: just before a step of the atomic write or just after the save
    // (from inside), or at a random moment while it runs (from outside: up to one and a half
    // times as long as this process's last save took, so on a slow machine too).
    const unsigned point = rng() % 5;
    // Drawn in each round, also when `point` does not use it, so the later random choices do not
    // depend on the earlier ones.
    const auto delay = std::chrono::duration<double>(lastSave * (std::uniform_real_distribution<double>(0, 1.5)(rng)));
    // The pipe tells the parent that the child has changed its list and is about to save. Without
    // it the delay would also cover the time the fork takes, and kills could land before the save
    // began.
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (point < 3) {
        std::string at = steps[point];
        Files::SetFaultInjector([at](std::string_view step, const fs::path&) {
          // SIGKILL cannot be caught: no destructor runs and no buffer is flushed, as when the
          // system ends the game.
          if (step == at) ::raise(SIGKILL);
          return false;
        });
      }
      s->plist.setString(key, value);
      char go = 1;
      (void)!::write(started[1], &go, 1);
      s->SaveNow();
      if (point == 4) ::raise(SIGKILL);
      // The child must not fall out of this block, or it would go on with the loop and the
      // remaining tests as a second test process.
      for (;;) ::pause();  // until killed
    }
    char go = 0;
    // Blocks until the child has written its byte.
    ASSERT_EQ(::read(started[0], &go, 1), 1);
    ::close(started[0]);
    ::close(started[1]);
    if (point == 3) std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Makes sure that the child was ended by a signal and did not exit by another path. The wait
    // also guarantees that it no longer touches the file when the parent reads it.
    ASSERT_TRUE(WIFSIGNALED(status));

    // Repeats the child's change in the parent, since memory is separate after a fork.
    s->plist.setString(key, value);
    const std::string next = s->plist.SaveToString();
    GameEnginePropertyList stored;
    ASSERT_TRUE(stored.LoadFromFile(StoreFile(), kKey)) << "the store does not open after the kill";
    const std::string found = stored.SaveToString();
    // Texts are compared, not single values, so a mixture of both documents or a missing entry
    // fails as well.
    ASSERT_TRUE(found == previous || found == next) << "neither the previous nor the new document";
    ++(found == next ? leftNew : leftPrevious);
    // This process saves the same document, which the next round grows from.
    auto begin = std::chrono::steady_clock::now();
    // Brings the disk up to `next`, which the following round takes as `previous`. It also shows
    // that whatever a killed save left behind does not stop the next one; its duration sets the
    // range of the next delay.
    ASSERT_TRUE(s->SaveNow());
    lastSave = std::chrono::steady_clock::now() - begin;
  }
  // Kills landed both before and after the rename (a kill after the save always leaves the new).
  EXPECT_GT(leftPrevious, 0);
  EXPECT_GT(leftNew, 0);
}

// ---------------------------------------------------------------------------------------
// Stores that do not read

TEST_F(StorageTest, AStoreFromWhichNothingReadsStartsAFirstRunAndIsSetAside) {
  // 64 bytes are four whole blocks, so the file is not turned away for its length alone.
  std::string random(64, '\0');
  std::mt19937 rng(3);
  for (char& c : random) c = static_cast<char>(rng());
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // none: no file
    bool setAside;
  };
  // Two cases hold a `Marker` that must not come through: one is encrypted with another key, the
  // other has a key without a value. An empty file is warned about but not set aside, as it holds
  // nothing worth keeping.
  const std::vector<Case> cases = {
      {"missing", std::nullopt, false},
      {"empty", std::string(), false},
      {"random bytes", random, true},
      {"another key", Encrypted(PlistText("<key>Marker</key><integer>7</integer>"), "fedcba9876543210fedcba9876543210"),
       true},
      {"broken property list", Encrypted("<plist><dict><key>Marker</key>"), true},
      {"no root dict", Encrypted("<?xml version=\"1.0\"?><plist><array/></plist>"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The run of the previous case has written a store of its own, which would spoil the case
    // without a file.
    Files::Delete(StoreFile());
    for (const auto& name : SetAsideNames()) Files::Delete(Paths::PersistentData() / name);
    if (c.bytes) WriteStore(*c.bytes);
    // Not `Restart()`, because the log capture has to begin between the end of the old storage and
    // the start of the new one.
    if (GameEngineStorage::IsAwake()) DestroyImmediate(GameEngineStorage::Instance()->widget());
    LogCapture log;
    GameEngineStorage* s = GameEngineStorage::Instance();
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->plist.ContainsKey("Marker"));
    EXPECT_EQ(s->plist.getString("InstallType", ""), "UNKNOWN");
    EXPECT_EQ(log.Count(LogLevel::Info, "Version upgrade from 0.0"), 1);  // a first run
    // The optional is also set for the empty file, so that case expects a warning; the missing
    // file expects none.
    EXPECT_EQ(log.Count(LogLevel::Warning), c.bytes ? 1 : 0);             // logged once
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    const std::vector<std::string> setAside = SetAsideNames();
    // An ASSERT, since the first name is used below.
    ASSERT_EQ(setAside.size(), c.setAside ? 1u : 0u);
    if (c.setAside) {
      EXPECT_EQ(ReadFile(Paths::PersistentData() / setAside[0]), *c.bytes);  // as it was, byte for byte
      EXPECT_EQ(log.Count(LogLevel::Warning, "the file is set aside as " + setAside[0]), 1);
    }
    EXPECT_EQ(ReadStore().getString("LastPlayedVersion", ""), "1.0.0");  // the new store reads
  }
}

// The store is whole and the key is right, yet its content is out of reach. Moving the file does
// not need to read it, so the progress survives under the new name.
TEST_F(StorageTest, AStoreThatCannotBeOpenedIsSetAsideByRenameBeforeAFirstRunWritesANewOne) {
  const std::string progress = Encrypted(ProgressText());
  WriteStore(progress);
  // The file layer's read fails as it does for a player without the right to read the file
  // (tests run as root, for whom a chmod 000 file still opens).
  const fs::path store = StoreFile();
  // Fails the read of this one path, so that other files can still be read while the storage
  // starts.
  Files::SetFaultInjector([store](std::string_view step, const fs::path& p) { return step == "read" && p == store; });
  LogCapture log;
  GameEngineStorage* s = GameEngineStorage::Instance();
  // Removed before the checks, which read files through the same file layer.
  Files::SetFaultInjector(nullptr);
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->plist.ContainsKey("StarsLevel_1"));
  EXPECT_EQ(log.Count(LogLevel::Info, "Version upgrade from 0.0"), 1);
  const std::vector<std::string> setAside = SetAsideNames();
  ASSERT_EQ(setAside.size(), 1u);
  EXPECT_EQ(ReadFile(Paths::PersistentData() / setAside[0]), progress);
  EXPECT_EQ(log.Count(LogLevel::Warning,
                      "cannot be read; starting as on a first run; the file is set aside as " + setAside[0]),
            1);
  EXPECT_EQ(ReadStore().getString("LastPlayedVersion", ""), "1.0.0");
}

// With the move failing too, the file on disk is the last copy of the player's progress. The
// storage then turns saving off for the whole run rather than replace it.
TEST_F(StorageTest, AStoreThatCanNeitherBeReadWholeNorSetAsideIsNeverWrittenOver) {
  const std::string progress = Encrypted(ProgressText());
  std::string damaged = progress;
  // Bytes 64 to 79 are one whole cipher block near the start of the document, ahead of the level
  // entries. XOR with a nonzero value is certain to change each byte, which random bytes would not
  // be.
  for (std::size_t i = 64; i < 80; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x5a);
  struct Case {
    const char* name;
    std::string bytes;
    bool readFails;
    bool keepsProgress;  // what still read stays in memory for the run
  };
  const std::vector<Case> cases = {
      {"cannot be opened", progress, true, false},
      {"damaged", damaged, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteStore(c.bytes);
    const fs::path store = StoreFile();
    const bool readFails = c.readFails;
    // The move fails in both cases; the read fails just in the first, so the second gets as far as
    // salvaging entries.
    Files::SetFaultInjector([store, readFails](std::string_view step, const fs::path& p) {
      return p == store && (step == "move" || (readFails && step == "read"));
    });
    LogCapture log;
    GameEngineStorage* s = Restart();
    Files::SetFaultInjector(nullptr);
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->savesEnabled());
    EXPECT_EQ(s->plist.getInt("StarsLevel_2", 0), c.keepsProgress ? 2 : 0);
    // Every kind of save writes nothing, and the run says so once, when the store is found.
    s->plist.setInt("StarsLevel_9", 1);
    EXPECT_FALSE(s->Save(true, false));
    s->Save(false, true);
    // Longer than the delay of a deferred save, so a pending one would have been written by now.
    // The pause that follows is another occasion on which the storage saves.
    env.engine().RunSeconds(1.5);
    env.engine().SetApplicationPaused(true);
    env.engine().SetApplicationPaused(false);
    EXPECT_EQ(ReadFile(StoreFile()), c.bytes);
    EXPECT_TRUE(SetAsideNames().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "cannot be set aside either, so this run saves nothing"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "set aside as"), 0);
    // A save that is turned off is not a failed save and must not be reported as one.
    EXPECT_EQ(log.Count(LogLevel::Warning, "Failed to save storage"), 0);
  }
  // A later run that can set the store aside saves again.
  LogCapture log;
  // The last case was the damaged one, and its bytes are still in place. With the move working
  // again the store is set aside, what reads of it is kept, and a new store is written.
  GameEngineStorage* s = Restart();
  EXPECT_TRUE(s->savesEnabled());
  EXPECT_EQ(SetAsideNames().size(), 1u);
  EXPECT_EQ(ReadStore().getInt("StarsLevel_2", 0), 2);
}

TEST_F(StorageTest, SetAsideStoresNeverReplaceOneAnotherAndTheNewestTenAreKept) {
  // Older set-aside stores, among them two of one second, and files of other names.
  const fs::path data = Paths::PersistentData();
  // Three names of one second, numbered none, 2 and 10. As text, `-10` sorts before `-2`, so a
  // clean-up by text order would delete the wrong one; the number has to be compared as a number.
  std::vector<std::string> old = {"gameData.plist.corrupt-20010101T000000Z",
                                  "gameData.plist.corrupt-20010101T000000Z-2",
                                  "gameData.plist.corrupt-20010101T000000Z-10"};
  for (int year = 2002; year <= 2007; ++year) old.push_back(fmt::format("gameData.plist.corrupt-{}0101T000000Z", year));
  // Each file holds its own name.
  for (const auto& name : old) ASSERT_TRUE(Files::WriteText(data / name, name));
  for (const char* other : {"gameData.plist.corrupt", "gameData.plist.corrupt-soon", "notes.txt"})
    ASSERT_TRUE(Files::WriteText(data / other, other));

  // A run with another key sets the player's store aside; the next run, with the right key,
  // sets aside the store the other key wrote; a third run with the other key again.
  const std::string progress = Encrypted(ProgressText());
  WriteStore(progress);
  const std::string other = "ZYXWVUTSRQPONMLKJIHGFEDCBA987654";
  std::vector<std::string> storesSetAside = {progress};
  // The key changes with each run, so no run can read the store that the previous one left, and
  // each sets one aside.
  for (bool otherKey : {true, false, true}) {
    if (otherKey)
      setenv("CRITTERS_STORAGE_KEY", other.c_str(), 1);
    else
      unsetenv("CRITTERS_STORAGE_KEY");
    if (GameEngineStorage::IsAwake()) DestroyImmediate(GameEngineStorage::Instance()->widget());
    // Read after the old storage has gone and before the new one starts, so it is exactly what the
    // new run will find.
    const std::string before = ReadFile(StoreFile());
    GameEngineStorage::Instance();
    storesSetAside.push_back(ReadFile(StoreFile()));
    EXPECT_NE(ReadFile(StoreFile()), before);
  }
  storesSetAside.pop_back();  // the last store written is the store itself

  // Ten are kept: the two oldest went, in the order of their time and number.
  const std::vector<std::string> names = SetAsideNames();
  // Nine old ones and three new ones make twelve, so two have to go: the unnumbered one of 2001
  // and its `-2`. The `-10` stays.
  EXPECT_EQ(names.size(), 10u);
  for (const auto& gone : {old[0], old[1]}) EXPECT_EQ(std::count(names.begin(), names.end(), gone), 0) << gone;
  for (std::size_t i = 2; i < old.size(); ++i) EXPECT_EQ(std::count(names.begin(), names.end(), old[i]), 1) << old[i];
  for (const char* other : {"gameData.plist.corrupt", "gameData.plist.corrupt-soon", "notes.txt"})
    EXPECT_TRUE(Files::Exists(data / other)) << other;
  // The three new ones hold each store that was set aside, the player's progress among them.
  std::vector<std::string> kept;
  for (const auto& name : names)
    if (std::find(old.begin(), old.end(), name) == old.end()) kept.push_back(ReadFile(data / name));
  // Also checks the order: the names carry the current time, sort after those of 2007 and follow
  // the order of the runs, even when several fall within one second.
  EXPECT_EQ(kept, storesSetAside);
  GameEnginePropertyList progressBack;
  ASSERT_TRUE(progressBack.LoadFromString(
      *GameEngineCrypt::decrypt(std::vector<std::uint8_t>(kept.front().begin(), kept.front().end()), kKey)));
  EXPECT_EQ(progressBack.getInt("StarsLevel_2", 0), 2);
}

// The storage decrypts block by block and keeps the entries that the damage did not touch. Each
// case records which block is lost, and the test works out from the plain text which entries may
// be missing.
TEST_F(StorageTest, ADamagedOrCutOffStoreKeepsEveryEntryThatStillReads) {
  const std::string text = ProgressText();
  const std::string whole = Encrypted(text);
  // Replacing one cipher block spoils the same 16 bytes of the plain text and no others. The block
  // number is the seed, so each case is repeatable.
  auto garbled = [&](std::size_t block) {
    std::string b = whole;
    std::mt19937 rng(static_cast<unsigned>(block));
    for (std::size_t i = block * 16; i < block * 16 + 16; ++i) b[i] = static_cast<char>(rng());
    return b;
  };
  // Whether a byte of the entry under `key` (from its key to the next) lies in `block`.
  auto touches = [&](const std::string& key, std::optional<std::size_t> block) {
    // For the last entry the search for a next key gives `npos`, so it reaches to the end of the
    // text and counts as touched by the last block.
    const std::size_t begin = text.find("<key>" + key + "</key>");
    const std::size_t end = text.find("<key>", begin + 1);
    // Both ranges exclude their end. Block 4 covers bytes 64 to 79, so an entry ending at 64 is
    // not touched, while one ending at 65 is.
    return block && end > *block * 16 && begin < *block * 16 + 16;
  };
  // Eight bytes into the entry is still within its key, so the chosen block is sure to hit level
  // 3.
  const std::size_t middle = (text.find("<key>StarsLevel_3</key>") + 8) / 16;
  struct Case {
    const char* name;
    std::string bytes;
    std::optional<std::size_t> garbledBlock;
  };
  const std::size_t blocks = whole.size() / 16;
  // Cutting 5 bytes leaves a partial block that cannot be decrypted; cutting 16 leaves whole
  // blocks but no fill at the end. Either way it is the last block that is lost.
  const std::vector<Case> cases = {
      {"a block garbled in the middle", garbled(middle), middle},
      {"the last block garbled (no fill that reads)", garbled(blocks - 1), blocks - 1},
      {"cut off in the last block", whole.substr(0, whole.size() - 5), blocks - 1},
      {"cut off at a block", whole.substr(0, whole.size() - 16), blocks - 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& name : SetAsideNames()) Files::Delete(Paths::PersistentData() / name);
    WriteStore(c.bytes);
    LogCapture log;
    GameEngineStorage* s = Restart();
    int lost = 0;
    for (int n = 1; n <= 5; ++n) {
      for (const std::string& key : {"StarsLevel_" + std::to_string(n), "UnlockedLevel_" + std::to_string(n)}) {
        if (touches(key, c.garbledBlock)) {
          ++lost;
          continue;
        }
        // The default of -1 differs from all stored values, so a lost level 3, whose value is 0,
        // would not go unnoticed. An unlocked flag reads as the integer 1.
        EXPECT_EQ(s->plist.getInt(key, -1), key[0] == 'S' ? n % 3 : 1) << key;
      }
    }
    // Even the shortest entry is 33 bytes long, so a block of 16 bytes can touch two of them at
    // most.
    EXPECT_LE(lost, 2);
    EXPECT_EQ(s->plist.getString("ActiveLanguage", ""), "Deutsch");
    EXPECT_EQ(s->appFirstInstallType, InstallType::PAID);
    EXPECT_EQ(s->installDate, *DateTime::FromUtc(2020, 1, 2, 3, 4, 5));
    EXPECT_EQ(log.Count(LogLevel::Info, "Version upgrade"), 0);  // not a first run
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    const std::vector<std::string> setAside = SetAsideNames();
    ASSERT_EQ(setAside.size(), 1u);
    EXPECT_EQ(ReadFile(Paths::PersistentData() / setAside[0]), c.bytes);
    EXPECT_EQ(log.Count(LogLevel::Warning, "is damaged; the "), 1);
    EXPECT_EQ(ReadStore().getInt("StarsLevel_5", 0), 2);  // the new store holds what was kept
  }
}

// Without its version a store looks like that of a first run, and the upgrade line says 0.0. The
// install date and type must still come from the entries that survived, not be set anew.
TEST_F(StorageTest, ADamagedStoreThatLostItsVersionKeepsItsInstall) {
  const std::string text = ProgressText();
  std::string bytes = Encrypted(text);
  // Garble every block that holds a byte of the version entry.
  const std::size_t from = text.find("<key>LastPlayedVersion</key>");
  // Starts behind the opening tag of the entry itself, or the search would find that same key
  // again.
  const std::size_t to = text.find("<key>", from + 5);
  // Rounds the start down and the end up to whole blocks: an entry from 200 to 260 garbles bytes
  // 192 to 271. The edges of the neighbouring entries may be hit too, which is why the checks
  // below do not use those neighbours.
  for (std::size_t i = from / 16 * 16; i < (to + 15) / 16 * 16; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0xa5);
  WriteStore(bytes);
  LogCapture log;
  GameEngineStorage* s = GameEngineStorage::Instance();
  EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineStorage: Version upgrade from 0.0 to 1.0.0"), 1);
  EXPECT_EQ(s->installDate, *DateTime::FromUtc(2020, 1, 2, 3, 4, 5));
  EXPECT_EQ(s->appFirstInstallType, InstallType::PAID);
  EXPECT_EQ(s->plist.getInt("StarsLevel_5", 0), 2);
}

TEST_F(StorageTest, OneDamagedBlockAnywhereLosesLittleMoreThanTheEntriesInIt) {
  // A store of 100 entries of every kind the game keeps, damaged in one 16-byte block at a
  // time, at every block of the file: of the entries with no byte in the damaged block, at
  // least nine in ten must survive at every position.
  GameEnginePropertyList doc;
  for (int n = 1; n <= 20; ++n) {
    doc.setInt("StarsLevel_" + std::to_string(n), n % 4);
    doc.setBool("UnlockedLevel_" + std::to_string(n), true);
    doc.setBool("UnlockedLevelVideo_" + std::to_string(n), false);
    doc.setInt("VideoWatchCount_" + std::to_string(n), n * 3);
    // Each round adds five entries, which makes 100 in twenty rounds. The texts hold an ampersand
    // and characters of several bytes, so some blocks cut through an escape or through the middle
    // of a character.
    if (n % 2 == 0)
      doc.setDate("Seen_" + std::to_string(n), *DateTime::FromUtc(2024, 1, n, 12, 30, 15));
    else
      doc.setString("Note_" + std::to_string(n), "Level " + std::to_string(n) + " — Käfer & more");
  }
  ASSERT_EQ(doc.Count(), 100u);
  const std::string text = doc.SaveToString();
  // The bytes of each entry: from its key to the next key (or the end of the document).
  struct Span {
    std::string key;
    // `end` is the first byte after the entry.
    std::size_t begin, end;
  };
  // Filled in two passes, as an entry ends where the next one begins. This needs `entries()` to
  // give the order in which the document was written.
  std::vector<Span> spans;
  for (const auto& e : doc.entries()) {
    const std::size_t begin = text.find("<key>" + e.key + "</key>");
    ASSERT_NE(begin, std::string::npos) << e.key;
    spans.push_back({e.key, begin, 0});
  }
  for (std::size_t i = 0; i < spans.size(); ++i)
    spans[i].end = i + 1 < spans.size() ? spans[i + 1].begin : text.rfind("</dict>");

  const std::vector<std::uint8_t> whole = *GameEngineCrypt::encrypt(text, kKey);
  std::mt19937 rng(7);
  double worst = 1.0;
  for (std::size_t block = 0; block < whole.size() / 16; ++block) {
    SCOPED_TRACE("damaged block " + std::to_string(block));
    std::vector<std::uint8_t> bytes = whole;
    for (std::size_t i = block * 16; i < block * 16 + 16; ++i) bytes[i] = static_cast<std::uint8_t>(rng());
    GameEnginePropertyList back;
    // The storage's own static reader, not the fixture's helper of that name. It works on bytes in
    // memory, so trying hundreds of blocks needs no restart and leaves no set-aside files.
    const auto reading = GameEngineStorage::ReadStore(bytes, kKey, back);
    EXPECT_NE(reading.condition, GameEngineStorage::StoreCondition::Intact);
    int outside = 0, survived = 0;
    for (const auto& span : spans) {
      if (span.end > block * 16 && span.begin < block * 16 + 16) continue;  // a byte in the damaged block
      ++outside;
      const PlistValue* v = back.Find(span.key);
      // Being present is not enough: an entry that came back with another value counts as lost.
      if (v && *v == *doc.Find(span.key)) ++survived;
    }
    const double share = static_cast<double>(survived) / outside;
    worst = std::min(worst, share);
    // With 98 entries outside the block, at least 89 have to survive, since 88 would be just under
    // nine in ten.
    EXPECT_GE(share, 0.9) << survived << " of " << outside;
  }
  RecordProperty("worstShareSurviving", std::to_string(worst));
}

// The file decrypts and its structure is sound, but two values do not fit their types. Such a
// store is treated as damaged too: the original is set aside and the rest is written anew.
TEST_F(StorageTest, EntriesThatDoNotConvertAreSkippedAndEverythingElseKept) {
  std::string text = PlistText(
      "<key>LastPlayedVersion</key><string>1.0.0</string><key>InstallType</key><string>PAID</string>"
      "<key>StarsLevel_1</key><integer>1</integer><key>StarsLevel_2</key><integer>2x</integer>"
      "<key>StarsLevel_3</key><integer>3</integer><key>AdsDisabledUntil</key><date>soon</date>"
      "<key>UnlockedLevel_3</key><true/>");
  WriteStore(Encrypted(text));
  LogCapture log;
  GameEngineStorage* s = GameEngineStorage::Instance();
  EXPECT_EQ(s->plist.getInt("StarsLevel_1", 0), 1);
  EXPECT_EQ(s->plist.getInt("StarsLevel_3", 0), 3);
  EXPECT_TRUE(s->plist.getBool("UnlockedLevel_3", false));
  EXPECT_EQ(s->appFirstInstallType, InstallType::PAID);
  // A skipped entry is absent, not zero, so callers get their own default.
  EXPECT_FALSE(s->plist.ContainsKey("StarsLevel_2"));
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineStorage: skipped unreadable entry 'StarsLevel_2'"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineStorage: skipped unreadable entry 'AdsDisabledUntil'"), 1);
  EXPECT_EQ(log.Count(LogLevel::Info, "Version upgrade"), 0);  // not a first run
  const std::vector<std::string> setAside = SetAsideNames();
  ASSERT_EQ(setAside.size(), 1u);
  const std::string kept = ReadFile(Paths::PersistentData() / setAside[0]);
  // The copy still has the two entries that were skipped, so nothing is lost for good.
  EXPECT_EQ(*GameEngineCrypt::decrypt(std::vector<std::uint8_t>(kept.begin(), kept.end()), kKey), text);
  // Seven entries less the two that do not convert.
  EXPECT_EQ(log.Count(LogLevel::Warning,
                      "is damaged; the 5 entries that still read are kept; the file is set aside as " + setAside[0]),
            1);
  // The rewritten store is clean.
  LogCapture again;
  // The first run has already rewritten the store without the bad entries, so the second has
  // nothing to report.
  Restart();
  EXPECT_EQ(again.Count(LogLevel::Warning), 0);
}

// A damaged count must not reduce the total or stop the load. No frame runs after the start, so
// the session adds nothing and the total is exactly zero.
TEST_F(StorageTest, ANegativeOrBrokenPlayTimeCountsAsZero) {
  for (const char* stored : {"<integer>-5</integer>", "<string>lots</string>"}) {
    WriteStore(Encrypted(PlistText(std::string("<key>LastPlayedVersion</key><string>1.0.0</string>"
                                               "<key>PlayTimeSeconds</key>") +
                                   stored)));
    GameEngineStorage* s = Restart();
    EXPECT_EQ(s->lastPlayedSeconds, 0) << stored;
    EXPECT_EQ(s->playedSeconds(), 0) << stored;
  }
}

// ---------------------------------------------------------------------------------------
// Play time and install type

TEST_F(StorageTest, PlayTimeFollowsTheMonotonicRunClock) {
  WriteStore(
      Encrypted(PlistText("<key>LastPlayedVersion</key><string>1.0.0</string>"
                          "<key>PlayTimeSeconds</key><integer>100</integer>")));
  GameEngineStorage* s = GameEngineStorage::Instance();
  // Headless frames advance the engine's real-time clock by the fixed frame time, far faster
  // than the wall clock: the count follows the run clock, not the time of day.
  env.engine().RunSeconds(2.5);
  // Whole seconds, rounded down: 2.5 s count as 2, and with the 100 stored the total is 102.
  EXPECT_EQ(s->playedSecondsSession(), 2);
  EXPECT_EQ(s->playedSeconds(), 102);
  env.engine().SetApplicationPaused(true);  // pausing saves with play time
  EXPECT_EQ(ReadStore().getInt("PlayTimeSeconds", 0), 102);
  env.engine().SetApplicationPaused(false);
  env.engine().RunSeconds(1);
  env.engine().Quit();  // quitting saves with play time too
  // The session has come to 3.5 s, so the total is 100 + 3. Adding the session to the 102 already
  // saved would have counted the first part twice.
  EXPECT_EQ(ReadStore().getInt("PlayTimeSeconds", 0), 103);
}

// A configuration that lacks the pricing key decides as well, for paid. Once decided, later
// configurations change nothing.
TEST_F(StorageTest, TheFirstConfigurationDecidesTheInstallTypeOnce) {
  struct Case {
    const char* name;
    std::string first, second;
    InstallType expected;
    const char* event;
  };
  const std::string isFree = PlistText("<key>Pricing</key><dict><key>AppIsFreeOnAppStore</key><true/></dict>");
  const std::string notFree = PlistText("<key>Pricing</key><dict><key>AppIsFreeOnAppStore</key><false/></dict>");
  const std::string without = PlistText("<key>Other</key><integer>1</integer>");
  // The second configuration in each case says the opposite of the first, so a type that was
  // overwritten would be seen.
  const std::vector<Case> cases = {
      {"without the key: paid", without, isFree, InstallType::PAID, "App:Install:Version:1.0.0:Paid"},
      {"free", isFree, notFree, InstallType::FREE, "App:Install:Version:1.0.0:Free"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Files::Delete(StoreFile());
    // The event of the previous case must not be found in place of the one expected now.
    Files::Delete(Paths::PersistentData() / "analytics.jsonl");
    GameEngineStorage* s = Restart();
    GameEnginePropertyList first, second;
    ASSERT_TRUE(first.LoadFromString(c.first));
    ASSERT_TRUE(second.LoadFromString(c.second));
    LogCapture log;
    s->OnAppConfigDownloaded(first);
    s->OnAppConfigDownloaded(second);
    EXPECT_EQ(s->appFirstInstallType, c.expected);
    EXPECT_EQ(s->plist.getString("InstallType", ""), InstallTypeName(c.expected));
    EXPECT_EQ(log.Count(LogLevel::Info, "GameEngineStorage: mark game as"), 1);
    std::string events;
    // The result need not be checked: if the file is missing, `events` stays empty and the search
    // below fails.
    Files::ReadText(Paths::PersistentData() / "analytics.jsonl", events);
    EXPECT_NE(events.find(c.event), std::string::npos) << events;
    // Not saved by itself: the next save takes it along.
    EXPECT_EQ(ReadStore().getString("InstallType", ""), "UNKNOWN");
    s->Save(true, false);
    EXPECT_EQ(ReadStore().getString("InstallType", ""), InstallTypeName(c.expected));
  }
}

// ---------------------------------------------------------------------------------------
// Where the file lives, the key

TEST_F(StorageTest, AStoreAtAnOlderAndroidPlaceIsReadAndThenWrittenToTheInternalPlace) {
  // The version matches the one in the planted store, so this start is not an upgrade.
  UseBuildSettings("2.0", "com.example.critters");
  fs::path androidRoot = env.root() / "android";
  GameEngineStorage::androidDataFolder = androidRoot;
  fs::path old = androidRoot / "com.example.critters" / "gameData.plist";
  Files::CreateFolders(old.parent_path());
  ASSERT_TRUE(Files::WriteText(old, Encrypted(PlistText("<key>LastPlayedVersion</key><string>2.0</string>"
                                                        "<key>Marker</key><integer>7</integer>"))));
  // Asked before the storage starts, while the internal place has no file yet; once the first save
  // has been made, a store exists there too.
  EXPECT_EQ(GameEngineStorage::GetAbsoluteExistingStoragePath("gameData.plist"), old);
  GameEngineStorage* s = GameEngineStorage::Instance();
  // A static that outlives this test; left as it was, later tests would look in this test's
  // folder.
  GameEngineStorage::androidDataFolder = "/data/data";
  EXPECT_EQ(s->plist.getInt("Marker", 0), 7);
  EXPECT_EQ(ReadStore().getInt("Marker", 0), 7);  // the first save went to the internal place
}

// Checks both halves of the rule on one log: the variable decides which key is used, and neither
// key shows up in the messages of a failed save or of a store that does not open.
TEST_F(StorageTest, TheKeyComesFromTheEnvironmentWhenSetAndIsNeverLogged) {
  const std::string other = "ZYXWVUTSRQPONMLKJIHGFEDCBA987654";
  setenv("CRITTERS_STORAGE_KEY", other.c_str(), 1);
  LogCapture log;
  GameEngineStorage* s = GameEngineStorage::Instance();
  ASSERT_NE(s, nullptr);
  GameEnginePropertyList d;
  EXPECT_TRUE(d.LoadFromFile(StoreFile(), other));
  // Shows that the store was not written with the shipped key, which the first check alone would
  // not prove.
  EXPECT_FALSE(d.LoadFromFile(StoreFile(), kKey));
  // A failed save and a store that does not read log, but never the key.
  Files::SetFaultInjector([](std::string_view step, const fs::path&) { return step == "rename"; });
  s->SaveNow();
  Files::SetFaultInjector(nullptr);
  unsetenv("CRITTERS_STORAGE_KEY");
  Restart();  // the default key cannot read the store
  // Without this the loop below would also pass on an empty log.
  EXPECT_GT(log.Entries().size(), 0u);
  for (const auto& e : log.Entries()) {
    EXPECT_EQ(e.message.find(other), std::string::npos) << e.message;
    EXPECT_EQ(e.message.find(kKey), std::string::npos) << e.message;
  }
}

// A key that is set but unusable does not fall back to the shipped one. The storage still starts,
// but it neither overwrites nor renames the file, as the content may be perfectly good.
TEST_F(StorageTest, WithoutAUsableKeyTheStoreIsLeftAlone) {
  WriteStore(Encrypted(PlistText("<key>LastPlayedVersion</key><string>1.0.0</string>")));
  std::string before;
  Files::ReadText(StoreFile(), before);
  setenv("CRITTERS_STORAGE_KEY", "too short", 1);
  LogCapture log;
  GameEngineStorage* s = GameEngineStorage::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(log.Count(LogLevel::Error, "GameEngineStorage: the storage key is missing"), 1);
  std::string after;
  Files::ReadText(StoreFile(), after);
  EXPECT_EQ(after, before);
  EXPECT_TRUE(SetAsideNames().empty());
}

// ---------------------------------------------------------------------------------------
// Standard tools

namespace {

/// Same values, kinds and structure; dates to the second (libplist keeps whole seconds).
void ExpectSame(const PlistValue& a, const PlistValue& b, const std::string& where) {
  // The kinds must agree before `std::get` is used on both sides, since it throws on a mismatch.
  // The ASSERT ends just this level of the recursion; the levels above go on.
  ASSERT_EQ(a.index(), b.index()) << where;
  switch (KindOf(a)) {
    case PlistKind::Date:
      EXPECT_LT(std::fabs(std::get<DateTime>(a).SecondsSince(std::get<DateTime>(b))), 1.0) << where;
      break;
    case PlistKind::Dict: {
      const auto& da = *std::get<std::shared_ptr<GameEnginePropertyList>>(a);
      const auto& db = *std::get<std::shared_ptr<GameEnginePropertyList>>(b);
      // Equal counts, together with each key of one side being found in the other, make the key
      // sets equal. The order of the entries is not compared.
      ASSERT_EQ(da.Count(), db.Count()) << where;
      for (const auto& e : da.entries()) {
        ASSERT_NE(db.Find(e.key), nullptr) << where << "/" << e.key;
        ExpectSame(e.value, *db.Find(e.key), where + "/" + e.key);
      }
      break;
    }
    case PlistKind::Array: {
      const auto& aa = std::get<std::shared_ptr<PlistArray>>(a)->items;
      const auto& ab = std::get<std::shared_ptr<PlistArray>>(b)->items;
      ASSERT_EQ(aa.size(), ab.size()) << where;
      for (size_t i = 0; i < aa.size(); ++i) ExpectSame(aa[i], ab[i], where + "[" + std::to_string(i) + "]");
      break;
    }
    // Numbers, texts and flags must match exactly, reals included.
    default:
      EXPECT_EQ(a, b) << where;
  }
}

}  // namespace

// Proves that the file needs no code of the game to be read: one tool decrypts it, another parses
// it, and the result is compared with the list in memory.
TEST_F(StorageTest, TheStoreDecryptsWithOpenSslToAListThatPlistutilReadsIntact) {
  ASSERT_TRUE(ProgramAvailable("openssl")) << "openssl is missing: run scripts/setup";
  ASSERT_TRUE(ProgramAvailable("plistutil")) << "plistutil is missing: run scripts/setup (libplist-utils)";
  GameEngineStorage* s = GameEngineStorage::Instance();
  // 0.75 has an exact binary form and survives any change of precision; `Ratio`, set to 0.1 below,
  // does not and is treated apart at the end.
  ASSERT_TRUE(s->plist.LoadFromString(PlistText(
      "<key>ActiveLanguage</key><string>Deutsch &amp; Ümlaut</string><key>GraphicsQuality</key><integer>-2</integer>"
      "<key>Volume</key><real>0.75</real><key>Nested</key><dict><key>List</key><array><integer>1</integer>"
      "<string>two</string><true/></array></dict>")));
  s->plist.setDouble("Ratio", 0.1);
  s->plist.setBool("MuteMusic", true);
  s->plist.setDate("NewsfeedNextShownDate", DateTime::Now().AddSeconds(3600));
  s->Save(true, true);

  fs::path plain = env.root() / "plain.plist", binary = env.root() / "store.bin", xml = env.root() / "back.plist";
  // `-nopad` makes openssl leave the fill in place, so that the test can check and remove it
  // itself.
  auto r = RunProcess({"openssl", "enc", "-d", "-aes-256-ecb", "-nopad", "-K", HexOf(kKey), "-in", StoreFile().string(),
                       "-out", plain.string()});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string text;
  ASSERT_TRUE(Files::ReadText(plain, text));
  ASSERT_FALSE(text.empty());
  // The last byte gives the length of the fill: 30 bytes of text are followed by two bytes of
  // value 2. The check above makes sure that there is a last byte.
  text.resize(text.size() - static_cast<unsigned char>(text.back()));  // drop the fill
  ASSERT_TRUE(Files::WriteText(plain, text));
  EXPECT_EQ(text, s->plist.SaveToString());

  // plistutil parses the text (to binary), then writes it back as XML.
  r = RunProcess({"plistutil", "-i", plain.string(), "-o", binary.string(), "-f", "bin"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = RunProcess({"plistutil", "-i", binary.string(), "-o", xml.string(), "-f", "xml"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  GameEnginePropertyList back;
  // Loaded without a key, as this file is plain XML.
  ASSERT_TRUE(back.LoadFromFile(xml));
  // A copy, so that changing `Ratio` for the comparison leaves the storage's own list alone.
  auto mine = std::make_shared<GameEnginePropertyList>(s->plist);
  // plistutil writes our 32-bit and 64-bit reals as reals; both read back as 32-bit reals.
  mine->Set("Ratio", 0.1f);
  // Both lists are wrapped as values so that the comparison can start at the root; failures then
  // name paths such as `/Nested/List[0]`.
  ExpectSame(PlistValue(mine), PlistValue(std::make_shared<GameEnginePropertyList>(back)), "");
}
