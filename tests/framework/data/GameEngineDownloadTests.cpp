/*
 * Exercises downloads against a local HTTP server, the picture cache on disk, and the queue that
 * limits how many downloads of a batch run together. The server tests start a request, step engine
 * frames until the callback has run, then compare the download counters with the cache folder and
 * the server's own hit count. The name tests need no request and check how an address or a
 * configured name becomes a file name. The batch tests use fake downloads that finish when the
 * test calls DownloadDone, so slots are freed at exactly known points.
 */
#include "framework/data/GameEngineDownload.h"
#include "framework/data/GameEngineDownloadMangager.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/image/PictureCodec.h"
#include "platform/image/PictureTexture.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

std::string Png(const Picture& p) {
  auto bytes = PictureCodec::EncodePng(p);
  return std::string(bytes.begin(), bytes.end());
}

class DownloadTest : public EngineTest {
 protected:
  void SetUp() override {
    server.Serve("/img/pic.png", Png(picture), "image/png");
    server.Serve("/img/photo.jpg", Png(picture), "image/png");  // the address decides the cache format
    server.Serve("/text.txt", "some text", "text/plain");
    server.Serve("/page.html", "<html>not a picture</html>", "text/html");
    d = GameEngineDownload::Instance();
  }
  /// Steps frames until `done` holds (real time bounded).
  void RunUntil(const std::function<bool()>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the first step, so a call already answered costs no frame. On
    // timeout the loop just ends without reporting anything, and the caller has to check the
    // outcome itself.
    while (!done() && std::chrono::steady_clock::now() < end) {
      env.Step();
      // Gives the transfer some real time between frames; without it the loop would spin through
      // frames at full speed.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  /// DownloadImage, waited for; `immediate` tells whether the answer came before any frame.
  std::shared_ptr<Texture> Image(const std::string& url, bool noCache = false, const std::string& name = "",
                                 bool* immediate = nullptr) {
    bool called = false;
    std::shared_ptr<Texture> result;
    d->DownloadImage(
        url,
        [&](std::shared_ptr<Texture> t) {
          called = true;
          result = std::move(t);
        },
        noCache, name);
    // Must be read before RunUntil. Here `called` can be true only if the callback ran inside
    // DownloadImage itself, which is how a cached picture is told from a fetched one.
    if (immediate) *immediate = called;
    RunUntil([&] { return called; });
    // Tells a callback that never came from one that delivered null. Both return null, but just
    // the first is reported as a failure here.
    EXPECT_TRUE(called) << url;
    return result;
  }
  std::vector<fs::path> CachedFiles() {
    std::vector<fs::path> out;
    std::error_code ec;
    // The error_code overload yields an empty range when the folder does not exist, so tests can
    // ask before anything was cached without an exception.
    for (const auto& e : fs::directory_iterator(GameEngineDownload::CacheFolder(), ec)) out.push_back(e.path());
    return out;
  }

  TestHttpServer server;
  Picture picture{5, 3, {10, 20, 30, 255}};
  GameEngineDownload* d = nullptr;
};

TEST_F(DownloadTest, BytesAndTextOrNeither) {
  std::string text = "(none)";
  std::size_t bytes = 0;
  bool called = false;
  // Size and text are copied out inside the callback, so the test does not depend on how long the
  // two pointers stay valid.
  d->Download(server.Url("/text.txt"), [&](const std::vector<std::uint8_t>* b, const std::string* t) {
    called = true;
    bytes = b ? b->size() : 0;
    text = t ? *t : "(none)";
  });
  RunUntil([&] { return called; });
  EXPECT_EQ(text, "some text");
  EXPECT_EQ(bytes, 9u);
  called = false;
  // `text` still holds "some text" from the first download, so the check for "(none)" passes only
  // if this callback ran and got two null pointers.
  d->Download(server.Url("/missing"), [&](const std::vector<std::uint8_t>* b, const std::string* t) {
    called = true;
    text = (b || t) ? "something" : "(none)";
  });
  RunUntil([&] { return called; });
  EXPECT_EQ(text, "(none)");
  // Both addresses count as requested, and they split into one completed and one failed.
  EXPECT_EQ(d->requested, 2);
  EXPECT_EQ(d->downloadsCompleted, 1);
  EXPECT_EQ(d->downloadFailed, 1);
  // No address: answered at once with neither, not counted.
  bool empty = false;
  d->Download("", [&](const std::vector<std::uint8_t>* b, const std::string* t) { empty = !b && !t; });
  EXPECT_TRUE(empty);
  bool none = false;
  d->DownloadImage("", [&](std::shared_ptr<Texture> t) { none = !t; });
  EXPECT_TRUE(none);
  EXPECT_EQ(d->requested, 2);
}

TEST_F(DownloadTest, AFetchedPictureIsCachedAndThenServedWithoutARequest) {
  auto first = Image(server.Url("/img/pic.png"));
  ASSERT_TRUE(first);
  EXPECT_EQ(PictureTexture::ToPicture(*first), picture);
  EXPECT_FALSE(first->mipmaps);
  // A first fetch moves three counters: a miss for the lookup, a completion for the transfer and
  // `cached` for the file written.
  EXPECT_EQ(d->cacheMiss, 1);
  EXPECT_EQ(d->downloadsCompleted, 1);
  EXPECT_EQ(d->cached, 1);
  ASSERT_EQ(CachedFiles().size(), 1u);
  // An empty name makes CacheFile derive the file name from the address.
  EXPECT_EQ(CachedFiles()[0], GameEngineDownload::CacheFile(server.Url("/img/pic.png"), ""));

  bool immediate = false;
  auto second = Image(server.Url("/img/pic.png"), false, "", &immediate);
  EXPECT_TRUE(immediate);
  ASSERT_TRUE(second);
  EXPECT_EQ(PictureTexture::ToPicture(*second), picture);
  EXPECT_EQ(d->cacheServed, 1);
  // `requested` counts calls and rises to 2, while the server's hits stay at 1: the second picture
  // came from disk.
  EXPECT_EQ(server.Hits("/img/pic.png"), 1);
  EXPECT_EQ(d->requested, 2);
}

TEST_F(DownloadTest, NoCacheAlwaysAsksAndNeverWrites) {
  ASSERT_TRUE(Image(server.Url("/img/pic.png"), true));
  ASSERT_TRUE(Image(server.Url("/img/pic.png"), true));
  // Had the first call written a file or the second looked for one, there would be a single hit.
  // cacheMiss stays 0 because it counts failed lookups, and here none is made.
  EXPECT_EQ(server.Hits("/img/pic.png"), 2);
  EXPECT_TRUE(CachedFiles().empty());
  EXPECT_EQ(d->cacheMiss, 0);
  EXPECT_EQ(d->cached, 0);
}

TEST_F(DownloadTest, TheCacheIsJpegForJpgAddressesAndPngOtherwise) {
  // Both responses are PNG bytes and the given names have no extension. A JPEG under "photo"
  // therefore shows that the picture is encoded again for the cache, in a format taken from the
  // address.
  ASSERT_TRUE(Image(server.Url("/img/photo.jpg"), false, "photo"));
  ASSERT_TRUE(Image(server.Url("/img/pic.png"), false, "pic"));
  std::vector<std::uint8_t> jpg, png;
  ASSERT_TRUE(Files::ReadBytes(GameEngineDownload::CacheFolder() / "photo", jpg));
  ASSERT_TRUE(Files::ReadBytes(GameEngineDownload::CacheFolder() / "pic", png));
  // JPEG data starts with FF D8; a PNG signature has 'P' as its second byte.
  EXPECT_EQ(jpg[0], 0xFF);
  EXPECT_EQ(jpg[1], 0xD8);
  EXPECT_EQ(png[1], 'P');
}

TEST_F(DownloadTest, ACachedFileThatNoLongerDecodesIsFetchedAgain) {
  Files::CreateFolders(GameEngineDownload::CacheFolder());
  fs::path file = GameEngineDownload::CacheFile(server.Url("/img/pic.png"), "");
  // The damaged file is placed at the very path the lookup will use, before the first request, so
  // the service finds it and tries to decode it.
  ASSERT_TRUE(Files::WriteText(file, "half a picture"));
  LogCapture log;
  auto t = Image(server.Url("/img/pic.png"));
  ASSERT_TRUE(t);
  EXPECT_EQ(server.Hits("/img/pic.png"), 1);
  // A file that exists but does not decode counts as a miss, not as served.
  EXPECT_EQ(d->cacheServed, 0);
  EXPECT_EQ(d->cacheMiss, 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "does not decode"), 1);
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(Files::ReadBytes(file, bytes));
  // The fetched picture replaces the damaged file; otherwise the warning and the new fetch would
  // come back on later requests.
  EXPECT_TRUE(PictureCodec::Decode(bytes));
}

TEST_F(DownloadTest, AResponseThatIsNoPictureFailsAndIsNotCached) {
  EXPECT_FALSE(Image(server.Url("/page.html")));
  EXPECT_FALSE(Image(server.Url("/missing.png")));
  // The page does arrive, but its body is no picture, so it counts as failed just like the address
  // the server does not have. For pictures, a completed download means a decoded one.
  EXPECT_EQ(d->downloadFailed, 2);
  EXPECT_EQ(d->downloadsCompleted, 0);
  EXPECT_TRUE(CachedFiles().empty());
}

TEST(DownloadCacheNameTest, NamesNeverLeaveTheCacheFolder) {
  // Replacement is byte for byte, so the length stays: the six bytes of "../../" become six
  // underscores. Dots go in pairs from the left, which leaves the last one of "...", and a name
  // that is a single dot is replaced too. Percent escapes are not decoded and stay as they are.
  const std::pair<const char*, const char*> configured[] = {
      {"../../evil.png", "______evil.png"},
      {"a/b\\c", "a_b_c"},
      {"..", "__"},
      {".", "_"},
      {"x\ny\x7f", "x_y_"},
      {"ok.png", "ok.png"},
      {"...", "__."},
      {"%2e%2e", "%2e%2e"},
  };
  for (auto [name, safe] : configured) EXPECT_EQ(GameEngineDownload::SafeFileName(name), safe) << name;
  // The explicit length 3 puts the zero byte into the string; built from the literal alone it
  // would end after "a".
  EXPECT_EQ(GameEngineDownload::SafeFileName(std::string("a\0b", 3)), "a_b");

  TestEngine env;
  const fs::path folder = GameEngineDownload::CacheFolder();
  for (std::string url : {"http://h/x/pic.png", "http://h/..", "http://h/dir/", "http://h/a%2F..%2F..%2Fb",
                          "http://h/x?name=../../../etc/passwd", "no-slashes-at-all"}) {
    for (std::string name : {std::string(), std::string("../../../x"), std::string("/abs/path")}) {
      fs::path file = GameEngineDownload::CacheFile(url, name);
      // The parent must equal the cache folder itself, so even one separator left in the name
      // would fail here. Six addresses are crossed with three names; the empty name lets the
      // address decide.
      EXPECT_EQ(file.parent_path(), folder) << url << " " << name;
      std::string leaf = file.filename().string();
      EXPECT_NE(leaf, "..");
      EXPECT_NE(leaf, ".");
      EXPECT_EQ(leaf.find('/'), std::string::npos);
    }
  }
}

TEST(DownloadCacheNameTest, AddressesThatEndAlikeNeverShareAFile) {
  std::string a = GameEngineDownload::NameFromAddress("http://one.example/x/pic.png");
  std::string b = GameEngineDownload::NameFromAddress("http://two.example/y/pic.png");
  // Both addresses end in "pic.png", so the difference has to come from the first 12 bytes. After
  // them follow "-" and the text behind the last slash, query included.
  EXPECT_NE(a, b);
  EXPECT_EQ(a.substr(12), "-pic.png");
  EXPECT_EQ(GameEngineDownload::NameFromAddress("http://h/p.png?v=2").substr(12), "-p.png?v=2");
  EXPECT_EQ(GameEngineDownload::NameFromAddress("http://h/dir/").size(), 12u);  // nothing after the last "/"
  std::string longName = GameEngineDownload::NameFromAddress("http://h/" + std::string(500, 'n'));
  // The limit applies to the part taken from the address: 500 letters are cut so that the 12-byte
  // prefix, the dash and at most kMaxNameBytes remain.
  EXPECT_LE(longName.size(), 12 + 1 + GameEngineDownload::kMaxNameBytes);
}

/// A queued download that only records that it started.
class FakeDownload : public IGameEngineDownloadTask {
 public:
  explicit FakeDownload(std::vector<int>& started, int id) : started_(started), id_(id) {}
  // Does not report back, so the slot stays taken until the test calls DownloadDone.
  void Download(std::shared_ptr<GameEngineDownloadMangagerTask> task) override {
    started_.push_back(id_);
    batch = task;
  }
  // Shared ownership forms no loop with the batch, because a download leaves the batch's queue
  // when it starts.
  std::shared_ptr<GameEngineDownloadMangagerTask> batch;

 private:
  // Refers to the test's own vector, which has to outlive the fake; that is why tests declare it
  // first.
  std::vector<int>& started_;
  int id_;
};

class DownloadManagerTest : public EngineTest {};

TEST_F(DownloadManagerTest, ABatchRunsAtMostItsLimitAtOnceInQueueOrder) {
  auto* m = GameEngineDownloadMangager::Instance();
  auto task = m->NewDownloadTask();
  EXPECT_EQ(task->maxSimultanousDownloads, 8);
  EXPECT_EQ(task->downloadsActive, 0);
  EXPECT_TRUE(task->downloads.empty());
  EXPECT_FALSE(task->IsAborted);
  // Lowered from the default of 8, so that six downloads are enough to fill the slots and leave
  // some waiting.
  task->maxSimultanousDownloads = 3;
  std::vector<int> started;
  std::vector<std::shared_ptr<FakeDownload>> all;
  for (int i = 0; i < 6; ++i) {
    all.push_back(std::make_shared<FakeDownload>(started, i));
    task->downloads.push_back(all.back());
  }
  m->ProcessTask(task);
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(task->downloadsActive, 3);
  EXPECT_EQ(all[0]->batch, task);
  m->ProcessTask(task);  // at its limit: nothing
  EXPECT_EQ(started.size(), 3u);
  // DownloadDone just frees the slot. The next download starts with the ProcessTask call that
  // follows, here number 3, which brings the active count back to 3.
  task->DownloadDone(all[1].get());
  m->ProcessTask(task);
  EXPECT_EQ(started, (std::vector<int>{0, 1, 2, 3}));
  m->StopDownloads(task);
  task->DownloadDone(all[0].get());
  task->DownloadDone(all[2].get());
  m->ProcessTask(task);
  EXPECT_EQ(started.size(), 4u);  // queued ones never start once aborted
  // Four of six have started and left the queue; numbers 4 and 5 remain in it after the abort.
  EXPECT_EQ(task->downloads.size(), 2u);
  m->ProcessTask(nullptr);
  // One download is still active at this point. Three more reports would bring the count to -2 if
  // it were not held at zero.
  task->DownloadDone(nullptr);
  task->DownloadDone(nullptr);
  task->DownloadDone(nullptr);
  EXPECT_EQ(task->downloadsActive, 0);
}

TEST_F(DownloadManagerTest, ANullDownloadIsRefusedAndTakesNoSlot) {
  auto* m = GameEngineDownloadMangager::Instance();
  auto task = m->NewDownloadTask();
  // With a single slot, a null entry that took it would keep the real download from starting. One
  // ProcessTask call has to drop the null, log it and go on to the next entry.
  task->maxSimultanousDownloads = 1;
  std::vector<int> started;
  auto real = std::make_shared<FakeDownload>(started, 7);
  task->downloads.push_back(nullptr);
  task->downloads.push_back(real);
  LogCapture log;
  m->ProcessTask(task);
  EXPECT_EQ(started, (std::vector<int>{7}));  // the slot went to the real one
  EXPECT_EQ(task->downloadsActive, 1);
  EXPECT_TRUE(task->downloads.empty());
  EXPECT_EQ(log.Count(LogLevel::Error, "null download"), 1);
  task->DownloadDone(real.get());
  EXPECT_EQ(task->downloadsActive, 0);  // nothing is left holding a slot
}

}  // namespace
