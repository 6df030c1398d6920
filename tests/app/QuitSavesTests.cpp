// Quitting never loses a delayed save: the window's close button, SIGTERM and Ctrl+C (SIGINT)
// all end the run through Engine::Quit, so the save game writes what a delayed save still
// held. Checked in this process (the window through SDL's offscreen driver, the signals
// through the game's handlers) and on the game binary itself.

#include "framework/data/GameEngineStorage.h"
#include "platform/core/Log.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/os/QuitSignals.h"
#include "platform/os/Window.h"
#include "tests/support/TestEngine.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <thread>

namespace fs = std::filesystem;

namespace {

class QuitSavesTest : public EngineTest {
 protected:
  fs::path StoreFile() const { return Paths::PersistentData() / "gameData.plist"; }

  /// A value changed and handed to a delayed save that has not run yet.
  void ChangeWithADelayedSave(int value) {
    GameEngineStorage* s = GameEngineStorage::Instance();
    ASSERT_NE(s, nullptr);
    s->plist.setInt("StarsLevel_7", value);
    s->Save(false, false);
    env.Step();
    ASSERT_NE(OnDisk().getInt("StarsLevel_7", 0), value) << "the delayed save ran too early";
  }

  GameEnginePropertyList OnDisk() {
    GameEnginePropertyList d;
    EXPECT_TRUE(d.LoadFromFile(StoreFile(), GameEngineStorage::StorageKey()));
    return d;
  }
};

}  // namespace

TEST_F(QuitSavesTest, TheWindowsCloseButtonSavesWhatADelayedSaveStillHeld) {
  ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
  WindowOptions wo;
  wo.width = 160;
  wo.height = 90;
  wo.vsync = false;
  std::string error;
  auto w = GameWindow::Open(engine(), wo, error);
  if (!w) GTEST_SKIP() << "no offscreen GL here: " << error;
  engine().AddSystem(std::move(w));
  ChangeWithADelayedSave(2);
  // What SDL delivers when the close button of the last window is pressed.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  ASSERT_EQ(SDL_PushEvent(&quit), 1);
  env.Step();
  EXPECT_TRUE(engine().quitRequested());
  EXPECT_EQ(OnDisk().getInt("StarsLevel_7", 0), 2);
}

TEST(QuitSignalsTest, SigtermAndCtrlCSaveWhatADelayedSaveStillHeld) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    TestEngine run;  // a fresh run for each signal
    run.engine().AddSystem(QuitSignals::Install(run.engine()));
    GameEngineStorage* s = GameEngineStorage::Instance();
    ASSERT_NE(s, nullptr);
    s->plist.setInt("StarsLevel_7", sig);
    s->Save(false, false);
    run.Step();
    ::raise(sig);  // the handler only raises a flag...
    EXPECT_TRUE(QuitSignals::Received());
    EXPECT_FALSE(run.engine().quitRequested());
    run.Step();  // ...and the next frame quits
    EXPECT_TRUE(run.engine().quitRequested());
    GameEnginePropertyList d;
    ASSERT_TRUE(d.LoadFromFile(Paths::PersistentData() / "gameData.plist", GameEngineStorage::StorageKey()));
    EXPECT_EQ(d.getInt("StarsLevel_7", 0), sig);
    QuitSignals::Clear();
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
}

TEST(QuitSavesGameTest, TheGameSavesItsPlayTimeWhenTerminatedOrInterrupted) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
    TestEngine env;  // for its throw-away folders only
    const fs::path data = env.root() / "game";
    const fs::path store = data / "data" / "gameData.plist";
    const fs::path trace = env.root() / "trace.jsonl";
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // A long headless run of a level (which starts the game's services) whose every frame
      // is a whole second of play.
      ::execl(CRITTERS_GAME, CRITTERS_GAME, "--headless", "--scene", "Level_1", "--frames", "100000000", "--fixed-dt",
              "1", "--data-dir", data.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // The first run saves at once when the storage starts; then the run goes on. The trace
    // reaches its file once frames have been played (it is written in blocks), so the run has
    // play time to save however slow the machine is.
    auto played = [&] {
      std::error_code ec;
      return Files::Exists(store) && fs::file_size(trace, ec) > 0 && !ec;
    };
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!played() && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(Files::Exists(store)) << "the game did not start its save game";
    ASSERT_TRUE(played()) << "the game played no frames";
    ::kill(pid, sig);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the game did not end by itself";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    GameEnginePropertyList d;
    ASSERT_TRUE(d.LoadFromFile(store, GameEngineStorage::StorageKey()));
    // Play time is only written by a save with play time: the one at quit.
    EXPECT_GT(d.getInt("PlayTimeSeconds", 0), 0);
  }
}
