// A window run recorded as a replay: a virtual game controller of SDL's and a key pressed in
// the window play Level_4; the recording, replayed headless from the same start, ends in the
// same state, frame for frame.

#include "level/LevelRunner.h"
#include "platform/core/Log.h"
#include "platform/os/Window.h"
#include "tests/support/TestEngine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kFrames = 420;

/// The trace line of the frame without the frame's clock, which both runs share anyway.
std::string EndState(const LevelRunner& runner) { return runner.TraceLine(); }

class LevelRecordTest : public ::testing::Test {
 protected:
  LevelRecordTest() {
    if (!std::getenv("CRITTERS_TEST_LOG")) Log::SetConsoleEnabled(false);
  }
};

TEST_F(LevelRecordTest, AWindowRunDrivenByControllerAndKeyEventsReplaysHeadlessToTheSameEnd) {
  std::filesystem::path file;
  std::string recordedEnd, recording;
  {
    // 1. A window run, recording, with a virtual controller plugged in.
    ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // The offscreen window never has the focus, and SDL holds pad events back from a window
    // without it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    EngineOptions o;
    o.headless = false;
    TestEngine env(o);
    WindowOptions wo;
    wo.vsync = false;
    std::string error;
    auto w = GameWindow::Open(env.engine(), wo, error);
    if (!w) GTEST_SKIP() << "no offscreen GL here: " << error;
    env.engine().AddSystem(std::move(w));
    auto runner = std::make_unique<LevelRunner>(env.engine());
    LevelRunner* r = runner.get();
    file = env.root().parent_path() / ("record-" + std::to_string(::getpid()) + ".jsonl");
    ASSERT_TRUE(r->OpenRecording(file.string()));
    env.engine().AddSystem(std::move(runner));
    env.LoadScene("Level_4");
    env.Step();  // the window's input joins, with the controller layer
    const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                 SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    env.Step();  // the pad connects
    SDL_Joystick* pad = SDL_JoystickOpen(device);
    ASSERT_NE(pad, nullptr);
    auto key = [](SDL_Keycode k, bool down) {
      SDL_Event e{};
      e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = k;
      SDL_PushEvent(&e);
    };
    // What the player does, by frame: the next ability on the shoulder, the stick to the left
    // and back, A on the critter the cursor settled on, then Q and E on the keyboard.
    const std::map<int, std::function<void()>> acts = {
        {180, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1); }},
        {182, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0); }},
        {190, [&] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, -32767); }},
        {205, [&] { SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0); }},
        {225, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 1); }},
        {228, [&] { SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_A, 0); }},
        {300, [&] { key(SDLK_q, true); }},
        {304, [&] { key(SDLK_q, false); }},
        {310, [&] { key(SDLK_e, true); }},
        {311, [&] { key(SDLK_e, false); }},
    };
    while (static_cast<int>(env.engine().clock().frameCount) < kFrames) {
      const int next = static_cast<int>(env.engine().clock().frameCount) + 1;
      if (auto it = acts.find(next); it != acts.end()) it->second();
      env.Step();
    }
    recordedEnd = EndState(*r);
    SDL_JoystickClose(pad);
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    recording = text.str();
  }
  // The recording holds the controller's buttons and axes and the keys.
  EXPECT_NE(recording.find(R"("button":"right shoulder")"), std::string::npos) << recording;
  EXPECT_NE(recording.find(R"("axis":"leftx")"), std::string::npos) << recording;
  EXPECT_NE(recording.find(R"("button":"a")"), std::string::npos) << recording;
  EXPECT_NE(recording.find(R"("key":"q")"), std::string::npos) << recording;
  EXPECT_NE(recordedEnd.find("Blocker"), std::string::npos) << "the controller gave no ability: " << recordedEnd;

  // 2. The same start, headless, fed by the recording.
  std::vector<ReplayEvent> events;
  std::string error;
  ASSERT_TRUE(LevelRunner::ReadReplay(file, events, error)) << error;
  std::filesystem::remove(file);
  TestEngine env;
  auto runner = std::make_unique<LevelRunner>(env.engine());
  LevelRunner* r = runner.get();
  env.engine().AddSystem(std::move(runner));
  env.LoadScene("Level_4");
  r->SetReplay(std::move(events));
  while (static_cast<int>(env.engine().clock().frameCount) < kFrames) env.Step();
  EXPECT_EQ(EndState(*r), recordedEnd);
}

}  // namespace
