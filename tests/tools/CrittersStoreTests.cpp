// critters-store, run as players and support run it: as its own process.

#include "framework/data/GameEngineCrypt.h"
#include "framework/data/GameEnginePropertyList.h"
#include "framework/data/GameEngineStorage.h"
#include "platform/files/Files.h"
#include "tests/support/StorageFixture.h"
#include "tests/support/Subprocess.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Starts the store tool as a separate process and checks its exit status, standard output and
// standard error. The fixture writes input files into the test engine's root folder, launches the
// tool with paths into it and collects the result. Expected values are either written out or
// obtained by reading the same bytes in-process with the game's own classes, so tool and game must
// agree. The tests cover conversion, an encrypt and decrypt round trip, key selection, failures
// and damaged stores.
const std::string& kKey = kShippedStorageKey;

class CrittersStoreTest : public ::testing::Test {
 protected:
  CrittersStoreTest() : root_(env_.root()) {}
  ProcessResult Run(std::vector<std::string> args, std::vector<std::string> environment = {}) {
    args.insert(args.begin(), CRITTERS_STORE_TOOL);
    // Appended after the caller's entries, so a key passed by a test stands earlier in the list.
    // The test that supplies its own key relies on that earlier entry being the one that counts.
    environment.push_back("CRITTERS_STORAGE_KEY=");  // the build setting unless a test sets it
    return RunProcess(args, environment);
  }
  std::string Path(const std::string& name) { return (root_ / name).string(); }
  // A failed ASSERT returns only from this helper, not from the calling test, which runs on but is
  // still marked as failed.
  void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(Files::WriteText(Path(name), bytes)); }
  // The encrypted bytes are binary; building the string from iterators keeps its full length even
  // when they contain zeros.
  std::string Store(const std::string& text, const std::string& key = kKey) {
    auto bytes = GameEngineCrypt::encrypt(text, key);
    return std::string(bytes->begin(), bytes->end());
  }

  // Must stay declared before root_, because members are initialised in declaration order and
  // root_ is read from it.
  TestEngine env_;
  std::filesystem::path root_;
  // Mixes what conversion has to handle: indentation, a nested dictionary, an escaped ampersand
  // and a date without fractional seconds.
  const std::string indented_ =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
      "\t<key>Ads</key>\n\t<dict>\n\t\t<key>Pacing</key>\n\t\t<integer>30</integer>\n\t</dict>\n"
      "\t<key>Name</key>\n\t<string>Critter &amp; co</string>\n"
      "\t<key>When</key>\n\t<date>2024-03-05T13:30:00Z</date>\n</dict>\n</plist>\n";
};

}  // namespace

TEST_F(CrittersStoreTest, ConvertWritesAnyPropertyListInTheGamesForm) {
  Write("in.plist", indented_);
  auto r = Run({"convert", Path("in.plist"), Path("out.plist")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  std::string out;
  ASSERT_TRUE(Files::ReadText(Path("out.plist"), out));
  // The indentation is gone, a DOCTYPE is added, the ampersand stays escaped and the date gains
  // seven fractional digits, with no newline at the end.
  EXPECT_EQ(out,
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
            "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\"><plist version=\"1.0\"><dict><key>Ads</key><dict>"
            "<key>Pacing</key><integer>30</integer></dict><key>Name</key><string>Critter &amp; co</string>"
            "<key>When</key><date>2024-03-05T13:30:00.0000000Z</date></dict></plist>");
}

TEST_F(CrittersStoreTest, EncryptThenDecryptAndGetReadTheStore) {
  Write("in.plist", indented_);
  auto r = Run({"encrypt", Path("in.plist"), Path("gameData.plist")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // The store is what the game reads with its key.
  GameEnginePropertyList d;
  ASSERT_TRUE(d.LoadFromFile(Path("gameData.plist"), kKey));
  EXPECT_EQ(d.getInt("Ads/Pacing", 0), 30);

  r = Run({"decrypt", Path("gameData.plist")});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  // Compared with the game's own serialisation of the loaded list, so decrypt has to print the
  // same form plus one newline.
  EXPECT_EQ(r.out, d.SaveToString() + "\n");

  struct Case {
    const char* key;
    const char* printed;
  };
  // The lower-case path must still find Ads/Pacing, and a string is printed unescaped, so &amp;
  // comes out as a plain ampersand.
  for (Case c :
       {Case{"ads/pacing", "30\n"}, Case{"Name", "Critter & co\n"}, Case{"When", "2024-03-05T13:30:00.0000000Z\n"}}) {
    r = Run({"get", Path("gameData.plist"), c.key});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, c.printed) << c.key;
  }
  r = Run({"get", Path("in.plist"), "Ads/Pacing"});  // a plain property list works too
  EXPECT_EQ(r.out, "30\n");
}

TEST_F(CrittersStoreTest, TheKeyComesFromTheEnvironmentWhenSet) {
  const std::string other = "ZYXWVUTSRQPONMLKJIHGFEDCBA987654";
  Write("other.plist", Store(indented_, other));
  auto r = Run({"get", Path("other.plist"), "Name"}, {"CRITTERS_STORAGE_KEY=" + other});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Critter & co\n");
  // The same file without the key must fail, which shows that the success above came from the
  // environment.
  r = Run({"get", Path("other.plist"), "Name"});
  EXPECT_NE(r.exitCode, 0);
}

TEST_F(CrittersStoreTest, ErrorsAreOneClearLineAndAFailingStatus) {
  // 48 bytes are three whole 16-byte blocks, so the content is at fault here rather than an uneven
  // length.
  Write("garbage.bin", std::string(48, '\x7f'));
  Write("broken.plist", "<plist><dict><key>a</key>");
  Write("in.plist", indented_);
  Write("store.plist", Store(indented_));
  struct Case {
    std::vector<std::string> args;
    // A fragment looked for anywhere in standard error, not the whole line.
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"decrypt", Path("missing.plist")}, "no such file"},
      {{"decrypt", Path("garbage.bin")}, "does not decrypt to a property list with the storage key"},
      {{"convert", Path("broken.plist"), Path("x.plist")}, "not a readable XML property list"},
      {{"get", Path("store.plist"), "Ads/Nothing"}, "no value at 'Ads/Nothing'"},
      {{"get", Path("broken.plist"), "a"}, "not a readable XML property list"},
      {{"encrypt", Path("in.plist"), Path("no/such/folder/out.plist")}, "cannot be written"},
  };
  for (const auto& c : cases) {
    auto r = Run(c.args);
    EXPECT_EQ(r.exitCode, 1) << c.message;
    EXPECT_TRUE(r.out.empty()) << c.message;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(r.err.rfind("critters-store: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // The storage key must not leak into an error message.
    EXPECT_EQ(r.err.find(kKey), std::string::npos);
  }
  auto usage = Run({"frobnicate"});
  EXPECT_NE(usage.exitCode, 0);
}

TEST_F(CrittersStoreTest, DamagedStoresSuchAsTheGamesSetAsideCopiesAreReadAsTheGameReadsThem) {
  // A store garbled in one block, under the name the game gives the copies it sets aside.
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\"><dict>";
  for (int n = 1; n <= 12; ++n) text += fmt::format("<key>StarsLevel_{0}</key><integer>{0}</integer>", n);
  text += "</dict></plist>";
  std::string bytes = Store(text);
  // Entry 6 starts at offset 280 of the text, so (280 + 8) / 16 gives block 18, and bytes 288 to
  // 303 of the encrypted store are altered. In the text that range runs from inside the key's name
  // to the start of its integer tag.
  const std::size_t block = (text.find("<key>StarsLevel_6</key>") + 8) / 16;
  for (std::size_t i = block * 16; i < block * 16 + 16; ++i) bytes[i] = static_cast<char>(bytes[i] ^ 0x3c);
  const std::string setAside = "gameData.plist.corrupt-20240305T133000Z";
  Write(setAside, bytes);
  GameEnginePropertyList game;
  // This in-process reading is the reference for both commands below: its text for decrypt, its
  // list for get.
  const auto reading = GameEngineStorage::ReadStore(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), kKey, game);
  ASSERT_EQ(reading.condition, GameEngineStorage::StoreCondition::Damaged);

  // decrypt prints whatever decrypts, and says once that the store is damaged.
  auto r = Run({"decrypt", Path(setAside)});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, reading.text + "\n");
  // The last entry lies well past the altered block, so output must not stop at the damage.
  EXPECT_NE(r.out.find("<key>StarsLevel_12</key>"), std::string::npos);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("critters-store: warning: " + Path(setAside) + " is damaged"), std::string::npos) << r.err;

  // get finds exactly what the game kept.
  int found = 0;
  for (int n = 1; n <= 12; ++n) {
    const std::string key = "StarsLevel_" + std::to_string(n);
    SCOPED_TRACE(key);
    r = Run({"get", Path(setAside), key});
    // Which entries survive is not hard-coded; the game's list decides whether get must succeed or
    // report a missing value.
    if (game.ContainsKey(key)) {
      ++found;
      EXPECT_EQ(r.exitCode, 0) << r.err;
      EXPECT_EQ(r.out, std::to_string(n) + "\n");
      EXPECT_NE(r.err.find("is damaged"), std::string::npos) << r.err;
    } else {
      EXPECT_EQ(r.exitCode, 1);
      EXPECT_NE(r.err.find("no value at"), std::string::npos) << r.err;
    }
  }
  // Keeps the loop from passing with nearly everything lost: at most two of the twelve entries may
  // go.
  EXPECT_GE(found, 10);

  // A store that decrypts whole but is no property list: printed as it is, with a warning.
  Write("broken-store.plist", Store("<plist><dict><key>a</key>"));
  r = Run({"decrypt", Path("broken-store.plist")});
  // Unlike the unreadable inputs in the error test, this counts as success, because the decrypted
  // text is still printed.
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "<plist><dict><key>a</key>\n");
  EXPECT_NE(r.err.find("decrypts, but not to a property list"), std::string::npos) << r.err;
}
