/*
 * Runs WebRequest against local test servers and files and checks its text, errors, limits and
 * callbacks. A test sets up paths and settings, starts a request with Get, steps frames until
 * isDone and then reads the result. Settings are shared between requests, so they are changed
 * before Get. The last two tests build a TestEngine of their own, to see options become settings
 * and to see what happens to a request when its engine ends.
 */
#include "platform/core/Engine.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/image/PictureCodec.h"
#include "platform/net/WebRequest.h"
#include "platform/net/WebRequestSystem.h"
#include "tests/support/TestEngine.h"
#include "tests/support/TestHttpServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

/// Steps frames until the request is done (at most `seconds` of real time).
bool RunUntilDone(TestEngine& env, const std::shared_ptr<WebRequest>& r, double seconds = 10) {
  // A steady clock, so a change of the system time can neither cut the wait short nor stretch it.
  auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (!r->isDone() && Clock::now() < end) {
    env.Step();
    // Transfers need real time, not just frames; without the pause the loop would spin through
    // thousands of empty ones.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  env.Step();  // the frame that delivers the callback
  // False means that the time ran out, which is why callers wrap the call in ASSERT_TRUE.
  return r->isDone();
}

class NetWaiter : public Component {
 public:
  // Empty until the routine has finished. The "ok:" or "error:" in front keeps it from being empty
  // even for an empty body, so a test can wait on it.
  std::string result;
  // Takes the address by value: a coroutine runs on after its caller has returned, and a reference
  // to a temporary string would dangle by then.
  Routine Fetch(std::string url) {
    // This local lives in the coroutine's frame and keeps the request alive across the wait.
    auto request = WebRequest::Get(std::move(url));
    co_await WaitFor(request);
    result = request->error().empty() ? "ok:" + request->text() : "error:" + request->error();
  }
};
REGISTER_COMPONENT(NetWaiter) {}

class WebRequestTest : public EngineTest {
 protected:
  TestHttpServer server;
};

TEST_F(WebRequestTest, AGoodResponseGivesBytesTextAndOneCallbackOnTheMainThread) {
  server.Serve("/doc.txt", "\xEF\xBB\xBFhello world", "text/plain");
  auto r = WebRequest::Get(server.Url("/doc.txt"));
  int calls = 0;
  std::thread::id thread;
  // Setting the callback after Get is early enough, because the request finishes during a later
  // frame.
  r->onCompleted = [&](WebRequest&) {
    ++calls;
    thread = std::this_thread::get_id();
  };
  EXPECT_FALSE(r->isDone());
  ASSERT_TRUE(RunUntilDone(env, r));
  // Further frames would bring out a second call, if there were one.
  env.Step(3);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(thread, std::this_thread::get_id());
  EXPECT_EQ(r->error(), "");
  EXPECT_TRUE(r->succeeded());
  EXPECT_EQ(r->responseCode(), 200);
  // text() leaves out the UTF-8 byte order mark that bytes() keeps: 3 + 11 = 14 bytes.
  EXPECT_EQ(r->text(), "hello world");
  EXPECT_EQ(r->bytes().size(), 14u);
  EXPECT_EQ(r->progress(), 1.0f);
}

TEST_F(WebRequestTest, ARoutineCanWaitForARequest) {
  server.Serve("/a", "answer");
  auto* w = Widget::Create("waiter")->AddComponent<NetWaiter>();
  w->StartRoutine(w->Fetch(server.Url("/a")));
  auto end = Clock::now() + std::chrono::seconds(10);
  // The request is hidden inside the routine, so RunUntilDone cannot be used and the loop watches
  // the result instead.
  while (w->result.empty() && Clock::now() < end) {
    env.Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(w->result, "ok:answer");
}

TEST_F(WebRequestTest, ErrorStatusesFailWithTheStatusLine) {
  server.ServeStatus("/500", 500);
  auto r500 = WebRequest::Get(server.Url("/500"));
  auto r404 = WebRequest::Get(server.Url("/missing"));
  // Both requests are already under way, so waiting for one also moves the other along.
  ASSERT_TRUE(RunUntilDone(env, r500));
  ASSERT_TRUE(RunUntilDone(env, r404));
  EXPECT_EQ(r500->error(), "HTTP/1.1 500 Internal Server Error");
  EXPECT_EQ(r500->responseCode(), 500);
  // An error status does not throw the body away; it can still be read beside the error.
  EXPECT_EQ(r500->text(), "status 500");
  EXPECT_EQ(r404->error(), "HTTP/1.1 404 Not Found");
  EXPECT_FALSE(r404->succeeded());
}

TEST_F(WebRequestTest, ASilentServerEndsAtTheTimeoutWithoutBlockingFrames) {
  SilentServer silent;
  // Has to come before Get, so that the request starts with the short timeout.
  WebRequest::settings().timeoutSeconds = 0.3;
  auto r = WebRequest::Get(silent.Url("/never"));
  auto start = Clock::now();
  env.Step(5);
  // Five frames must fit in less than the 0.3 s timeout. A frame that waited for the server would
  // last until the timeout and go over 0.25 s.
  EXPECT_LT(std::chrono::duration<double>(Clock::now() - start).count(), 0.25) << "a frame waited for the server";
  EXPECT_FALSE(r->isDone());
  ASSERT_TRUE(RunUntilDone(env, r, 5));
  double took = std::chrono::duration<double>(Clock::now() - start).count();
  // The lower bound leaves 10 ms for timer rounding. The upper one lies far below the default of
  // 30 s, so passing it shows that the setting was used.
  EXPECT_GE(took, 0.29);
  EXPECT_LT(took, 3.0);
  EXPECT_NE(r->error().find("timed out"), std::string::npos) << r->error();
}

TEST_F(WebRequestTest, ResponsesOverTheLimitFailHoweverTheyAreSent) {
  WebRequest::settings().maxResponseBytes = 1 << 20;
  // One byte over the limit of 1048576, while /exact has just that many bytes and must pass: the
  // limit itself is still allowed.
  server.Serve("/big", std::string((1 << 20) + 1, 'b'));
  // A chunked response does not announce its length, so going over the limit can only be noticed
  // while the bytes arrive.
  server.ServeChunked("/chunked", 2 << 20);
  server.Serve("/exact", std::string(1 << 20, 'e'));
  auto big = WebRequest::Get(server.Url("/big"));
  auto chunked = WebRequest::Get(server.Url("/chunked"));
  auto exact = WebRequest::Get(server.Url("/exact"));
  for (auto& r : {big, chunked, exact}) ASSERT_TRUE(RunUntilDone(env, r));
  EXPECT_EQ(big->error(), "response larger than 1048576 bytes");
  EXPECT_EQ(chunked->error(), "response larger than 1048576 bytes");
  // A response over the limit keeps nothing, not even the part that had fitted.
  EXPECT_TRUE(big->bytes().empty());
  EXPECT_EQ(exact->error(), "");
  EXPECT_EQ(exact->bytes().size(), 1u << 20);
}

TEST_F(WebRequestTest, EachFrameTakesAtMostItsShareAndAGzipBombStopsAtTheLimit) {
  const std::size_t share = 128 * 1024;
  WebRequest::settings().maxResponseBytes = 4 << 20;
  WebRequest::settings().maxBytesPerFrame = share;
  std::string text;
  // Numbered entries make a text that still compresses well but in which lost, doubled or swapped
  // parts would show in the comparison.
  for (int i = 0; text.size() < (2 << 20); ++i) text += "<key>Level_" + std::to_string(i) + "</key><real>120</real>";
  server.Serve("/plain", text);
  server.ServeGzipped("/text.gz", Gzip(text));
  server.ServeGzipped("/bomb", GzipOfZeros(std::size_t{64} << 20));
  struct Case {
    const char* path;
    std::string error;
  };
  const Case cases[] = {{"/plain", ""}, {"/text.gz", ""}, {"/bomb", "response larger than 4194304 bytes"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto r = WebRequest::Get(server.Url(c.path));
    std::size_t largestStep = 0, last = 0;
    int frames = 0;
    for (auto end = Clock::now() + std::chrono::seconds(20); !r->isDone() && Clock::now() < end; ++frames) {
      env.Step();
      // The finishing step is not measured: a response over the limit empties its bytes, and 0
      // minus `last` would wrap round to a huge unsigned number.
      if (!r->isDone()) largestStep = std::max(largestStep, r->bytes().size() - last);
      last = r->bytes().size();
    }
    ASSERT_TRUE(r->isDone());
    EXPECT_EQ(r->error(), c.error);
    // A plain chunk is taken whole, so a frame may end one chunk (16 KiB) over its share.
    EXPECT_LE(largestStep, share + 16 * 1024);
    if (c.error.empty()) {
      EXPECT_EQ(r->text(), text);
      // About 2 MiB at no more than 144 KiB a frame takes at least 14 frames; fewer would mean
      // that a frame took too much.
      EXPECT_GE(frames, static_cast<int>(text.size() / (share + 16 * 1024)));
    } else {
      EXPECT_TRUE(r->bytes().empty());
      // The share counts inflated bytes: 4 MiB at 128 KiB a frame is 32 frames before the limit
      // can be reached, however small the compressed data is.
      EXPECT_GE(frames, static_cast<int>((4 << 20) / share));
    }
  }
}

TEST_F(WebRequestTest, APictureResponseDecodesAndOtherBytesDoNot) {
  // PNG is lossless, so the decoded picture can be compared for exact equality.
  Picture p(3, 2, {9, 8, 7, 255});
  auto png = PictureCodec::EncodePng(p);
  server.Serve("/p.png", std::string(png.begin(), png.end()), "image/png");
  server.Serve("/p.html", "<html>captive portal</html>", "text/html");
  auto good = WebRequest::Get(server.Url("/p.png"));
  auto bad = WebRequest::Get(server.Url("/p.html"));
  ASSERT_TRUE(RunUntilDone(env, good));
  ASSERT_TRUE(RunUntilDone(env, bad));
  ASSERT_TRUE(good->picture());
  EXPECT_EQ(*good->picture(), p);
  // Bytes that are no picture give null, with the reason in pictureError.
  EXPECT_EQ(bad->picture(), nullptr);
  EXPECT_FALSE(bad->pictureError().empty());
}

TEST_F(WebRequestTest, FileAddressesWorkWithACacheBreakingQuery) {
  fs::path file = env.dataDir() / "local config.plist";
  ASSERT_TRUE(Files::WriteText(file, "local"));
  // The %20 has to become the space in the file's name, and the query has to be cut off before the
  // file is opened.
  auto absolute =
      WebRequest::Get("file://" + (env.dataDir() / "local%20config.plist").string() + "?nocache=1709645400.5");
  env.WriteContent("config/Shipped.plist", "shipped");
  auto content = WebRequest::Get("file://config/Shipped.plist?nocache=12");
  ASSERT_TRUE(RunUntilDone(env, absolute));
  ASSERT_TRUE(RunUntilDone(env, content));
  EXPECT_EQ(absolute->error(), "");
  EXPECT_EQ(absolute->text(), "local");
  EXPECT_EQ(content->error(), "");
  EXPECT_EQ(content->text(), "shipped");
  // rfind with position 0 tests for a prefix: the content path has been turned into an absolute
  // file address.
  EXPECT_EQ(content->resolvedUrl().rfind("file:///", 0), 0u) << content->resolvedUrl();
}

TEST_F(WebRequestTest, ContentAddressesCannotLeaveTheContentFolders) {
  // Ways of climbing out of the content: directly, from inside a folder, with backslashes and with
  // encoded dots. The last address stays inside but names a file that is not there. In each case
  // Get still returns a request, which ends with an error and no resolved address.
  for (std::string url : {"file://../data/x", "file://config/../../x", "file://config\\..\\x", "file://%2e%2e/x",
                          "file://config/Missing.plist"}) {
    auto r = WebRequest::Get(url);
    ASSERT_TRUE(RunUntilDone(env, r)) << url;
    EXPECT_FALSE(r->error().empty()) << url;
    EXPECT_TRUE(r->resolvedUrl().empty()) << url;
  }
}

TEST_F(WebRequestTest, RedirectsToLocalFilesAreRefused) {
  fs::path secret = env.dataDir() / "secret.txt";
  ASSERT_TRUE(Files::WriteText(secret, "secret"));
  server.ServeRedirect("/go", "file://" + secret.string());
  // The counterpart to /go: a redirect within the server must be followed, so /go fails because of
  // its target and not because redirects are refused altogether.
  server.ServeRedirect("/hop", "/landing");
  server.Serve("/landing", "landed");
  auto go = WebRequest::Get(server.Url("/go"));
  auto hop = WebRequest::Get(server.Url("/hop"));
  ASSERT_TRUE(RunUntilDone(env, go));
  ASSERT_TRUE(RunUntilDone(env, hop));
  EXPECT_FALSE(go->error().empty());
  EXPECT_EQ(go->text().find("secret"), std::string::npos);
  EXPECT_EQ(hop->text(), "landed");
}

TEST_F(WebRequestTest, BadAddressesAndAbortsFinishWithAnErrorAndOneCallback) {
  SilentServer silent;
  int calls = 0;
  auto empty = WebRequest::Get("");
  auto ftp = WebRequest::Get("ftp://127.0.0.1/x");
  auto aborted = WebRequest::Get(silent.Url("/x"));
  // Addresses that cannot be fetched still give a request, and a callback set after Get is still
  // called.
  for (auto& r : {empty, ftp, aborted}) r->onCompleted = [&](WebRequest&) { ++calls; };
  env.Step();
  aborted->Abort();
  // Abort sets the error at once, before another frame has run.
  EXPECT_EQ(aborted->error(), "Request aborted");
  for (auto& r : {empty, ftp, aborted}) ASSERT_TRUE(RunUntilDone(env, r));
  env.Step(2);
  EXPECT_EQ(calls, 3);
  EXPECT_FALSE(empty->error().empty());
  EXPECT_FALSE(ftp->error().empty());
}

TEST_F(WebRequestTest, AThrowingCallbackIsLoggedAndOthersStillRun) {
  server.Serve("/x", "x");
  LogCapture log;
  auto a = WebRequest::Get(server.Url("/x"));
  auto b = WebRequest::Get(server.Url("/x"));
  bool bRan = false;
  // The exception must not get out of env.Step, where it would end the test and keep b's callback
  // from running.
  a->onCompleted = [](WebRequest&) { throw std::runtime_error("boom"); };
  b->onCompleted = [&](WebRequest&) { bRan = true; };
  ASSERT_TRUE(RunUntilDone(env, a));
  ASSERT_TRUE(RunUntilDone(env, b));
  EXPECT_TRUE(bRan);
  EXPECT_EQ(log.Count(LogLevel::Error, "boom"), 1);
}

TEST(WebRequestSettingsTest, DefaultsAndEngineOptions) {
  {
    // The block ends this engine before the next one starts, so the second set of values comes
    // from the options.
    TestEngine env;
    const auto& s = WebRequest::settings();
    EXPECT_EQ(s.connectTimeoutSeconds, 10);
    EXPECT_EQ(s.timeoutSeconds, 30);
    EXPECT_EQ(s.maxResponseBytes, 16u << 20);
    EXPECT_EQ(s.maxBytesPerFrame, 512u << 10);
  }
  EngineOptions o;
  // Filled by position: the connect timeout, the overall timeout, then the largest response in
  // bytes. Reordering the fields would change what these numbers mean.
  o.net = {2.5, 7, 1000};
  TestEngine env(o);
  const auto& s = WebRequest::settings();
  EXPECT_EQ(s.connectTimeoutSeconds, 2.5);
  EXPECT_EQ(s.timeoutSeconds, 7);
  EXPECT_EQ(s.maxResponseBytes, 1000u);
}

TEST(WebRequestLifetimeTest, EndingTheEngineAbortsRunningRequestsWithoutCallbacks) {
  SilentServer silent;
  // Declared outside the block, so the request object outlives the engine and can still be
  // questioned.
  std::shared_ptr<WebRequest> r;
  bool called = false;
  {
    TestEngine env;
    r = WebRequest::Get(silent.Url("/x"));
    r->onCompleted = [&](WebRequest&) { called = true; };
    env.Step(2);
  }
  EXPECT_TRUE(r->isDone());
  // The same error as after Abort, but here the callback is left out, since no frame follows to
  // deliver it.
  EXPECT_EQ(r->error(), "Request aborted");
  EXPECT_FALSE(called);
  // With no engine running, Get still returns a request rather than null, already done and with an
  // error set.
  auto orphan = WebRequest::Get("http://127.0.0.1/");
  EXPECT_TRUE(orphan->isDone());
  EXPECT_FALSE(orphan->error().empty());
}

}  // namespace
