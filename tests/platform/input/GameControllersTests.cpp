/*
 * Plugs virtual SDL game controllers into the controller layer and checks what comes out of Input
 * and Padlink. The pad tests change the virtual pad's state, call Pump and then read the result: a
 * change shows up once Pump has carried SDL's events through GameControllers and stepped a frame.
 * The other tests call the layer's static helpers directly, with a mapping file, single mapping
 * lines and button constants.
 */
#include "platform/core/Log.h"
#include "platform/input/GameControllers.h"
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"
#include "tests/support/TestEngine.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>

namespace {

/// Drives a virtual pad of SDL's through the controller layer, as a window's event pump does.
class GameControllersTest : public EngineTest {
 protected:
  // The order matters: the update makes SDL turn the virtual pad's state into events, the loop
  // hands those to the controller layer, and the frame step comes last so that Input shows them.
  void Pump() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.OnEvent(e);
    env.Step();
  }
  // A member of the derived fixture, so it is built after the engine fixture's own members and
  // destroyed before them.
  GameControllers pads;
};

TEST_F(GameControllersTest, APadIsListedAndItsButtonsAndStickArriveAsKeys) {
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  Pump();
  ASSERT_EQ(Input::controllerCount(), 1);
  EXPECT_EQ(Input::controllerNames()[0], "Virtual Controller");
  // The setters for virtual buttons and axes take an open joystick, not a device index. SDL counts
  // opens, so this one is paired with the close further down.
  SDL_Joystick* j = SDL_JoystickOpen(device);
  ASSERT_NE(j, nullptr);

  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  EXPECT_TRUE(Input::GetKeyDown("button a"));
  EXPECT_FALSE(Input::GetKey("a"));  // not the letter key
  // Two buttons change before a single Pump, so the release and the new press are expected in the
  // same frame.
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  Pump();
  EXPECT_TRUE(Input::GetKeyUp("button a"));
  EXPECT_TRUE(Input::GetKeyDown("dpad up"));

  // The stick: on past half way, off again below 30 %.
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Pump();
  EXPECT_TRUE(Input::GetKeyDown("stick right"));
  // 12000 / 32767 is about 0.37: too little to press the key, but above the release point, so a
  // key already down stays down. The 5000 that follows is about 0.15 and lets go.
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 12000);
  Pump();
  EXPECT_TRUE(Input::GetKey("stick right"));
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 5000);
  Pump();
  EXPECT_FALSE(Input::GetKey("stick right"));
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 30000);  // SDL's y points down
  Pump();
  EXPECT_TRUE(Input::GetKey("stick down"));

  // The other axes arrive as values, y up.
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_RIGHTY, -32767);
  Pump();
  EXPECT_FLOAT_EQ(Input::GetAxis("righty"), 1.0f);
  // The left stick still stands at 30000 from the step above; with y turned round it reads about
  // -0.916.
  EXPECT_NEAR(Input::GetAxis("lefty"), -30000.0f / 32767.0f, 1e-4);

  // Unplugged: gone from the list, its held keys released.
  SDL_JoystickClose(j);
  SDL_JoystickDetachVirtual(device);
  Pump();
  EXPECT_EQ(Input::controllerCount(), 0);
  // The stick was never moved back to the middle, so it is the unplugging that lets go of this
  // key.
  EXPECT_FALSE(Input::GetKey("stick down"));
}

TEST_F(GameControllersTest, ThePadReachesTheMappingLibraryAndLeavesItWhenUnplugged) {
  int connected = 0, disconnected = 0;
  Padlink::SubscribeConnected([&] { ++connected; });
  Padlink::SubscribeDisconnected([&] { ++disconnected; });
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  Pump();
  EXPECT_EQ(connected, 1);
  ASSERT_EQ(Padlink::joystickCount(), 1);
  EXPECT_EQ(Padlink::joysticks()[0].name, "Virtual Controller");
  SDL_JoystickDetachVirtual(device);
  Pump();
  EXPECT_EQ(disconnected, 1);
  EXPECT_EQ(Padlink::joystickCount(), 0);
}

TEST_F(GameControllersTest, UserMappingsAreAddedAndAMalformedLineIsSkippedWithAWarning) {
  const std::filesystem::path file = env.dataDir() / "gamecontrollerdb.txt";
  std::filesystem::create_directories(env.dataDir());
  {
    std::ofstream out(file);
    out << "# a comment\n"
        << "03000000de280000ff11000001000000,Test Pad,a:b0,b:b1,leftx:a0,lefty:a1,platform:Linux,\n"
        << "this is not a mapping\n"
        << "\n"
        << "03000000de280000ff1100000100000,Short Guid,a:b0,\n";
  }
  LogCapture log;
  EXPECT_EQ(GameControllers::LoadUserMappings(file), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "line 3"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "line 5"), 1);
  // Two warnings in total means that the comment and the blank line were passed over silently.
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
  EXPECT_EQ(GameControllers::LoadUserMappings(env.dataDir() / "missing.txt"), 0);
}

TEST(GameControllerMappingLineTest, OnlyGuidNameAndBindingsMakeAMapping) {
  // The refused lines lack one thing each: a binding, a name, a hexadecimal GUID, and the colon
  // inside a binding.
  const std::pair<const char*, bool> cases[] = {
      {"03000000de280000ff11000001000000,Pad,a:b0,", true}, {"03000000de280000ff11000001000000,Pad,", false},
      {"03000000de280000ff11000001000000,,a:b0", false},    {"zz000000de280000ff11000001000000,Pad,a:b0", false},
      {"03000000de280000ff11000001000000,Pad,a", false},
  };
  for (const auto& [line, ok] : cases) EXPECT_EQ(GameControllers::WellFormedMapping(line), ok) << line;
}

TEST(GameControllerNamesTest, FaceButtonsCarryAPrefix) {
  // The prefix keeps a pad's button apart from the keyboard's letter of the same name. Start has
  // it too, while the d-pad and the shoulders have names of their own.
  EXPECT_EQ(GameControllers::ButtonName(SDL_CONTROLLER_BUTTON_B), "button b");
  EXPECT_EQ(GameControllers::ButtonName(SDL_CONTROLLER_BUTTON_START), "button start");
  EXPECT_EQ(GameControllers::ButtonName(SDL_CONTROLLER_BUTTON_DPAD_LEFT), "dpad left");
  EXPECT_EQ(GameControllers::ButtonName(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "left shoulder");
}

}  // namespace
