#include "platform/input/GameControllers.h"
#include "platform/input/Input.h"
#include "tests/support/TestEngine.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

/// Drives a virtual pad of SDL's through the controller layer, as a window's event pump does.
class GameControllersTest : public EngineTest {
 protected:
  void Pump() {
    SDL_JoystickUpdate();
    SDL_Event e;
    while (SDL_PollEvent(&e)) pads.OnEvent(e);
    env.Step();
  }
  GameControllers pads;
};

TEST_F(GameControllersTest, APadIsListedAndItsButtonsAndStickArriveAsKeys) {
  const int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                               SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  Pump();
  ASSERT_EQ(Input::controllerCount(), 1);
  EXPECT_EQ(Input::controllerNames()[0], "Virtual Controller");
  SDL_Joystick* j = SDL_JoystickOpen(device);
  ASSERT_NE(j, nullptr);

  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 1);
  Pump();
  EXPECT_TRUE(Input::GetKeyDown("button a"));
  EXPECT_FALSE(Input::GetKey("a"));  // not the letter key
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_A, 0);
  SDL_JoystickSetVirtualButton(j, SDL_CONTROLLER_BUTTON_DPAD_UP, 1);
  Pump();
  EXPECT_TRUE(Input::GetKeyUp("button a"));
  EXPECT_TRUE(Input::GetKeyDown("dpad up"));

  // The stick: on past half way, off again below 30 %.
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 30000);
  Pump();
  EXPECT_TRUE(Input::GetKeyDown("stick right"));
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 12000);
  Pump();
  EXPECT_TRUE(Input::GetKey("stick right"));
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTX, 5000);
  Pump();
  EXPECT_FALSE(Input::GetKey("stick right"));
  SDL_JoystickSetVirtualAxis(j, SDL_CONTROLLER_AXIS_LEFTY, 30000);  // SDL's y points down
  Pump();
  EXPECT_TRUE(Input::GetKey("stick down"));

  // Unplugged: gone from the list, its held keys released.
  SDL_JoystickClose(j);
  SDL_JoystickDetachVirtual(device);
  Pump();
  EXPECT_EQ(Input::controllerCount(), 0);
  EXPECT_FALSE(Input::GetKey("stick down"));
}

TEST(GameControllerNamesTest, FaceButtonsCarryAPrefix) {
  EXPECT_EQ(GameControllers::ButtonName(SDL_CONTROLLER_BUTTON_B), "button b");
  EXPECT_EQ(GameControllers::ButtonName(SDL_CONTROLLER_BUTTON_START), "button start");
  EXPECT_EQ(GameControllers::ButtonName(SDL_CONTROLLER_BUTTON_DPAD_LEFT), "dpad left");
  EXPECT_EQ(GameControllers::ButtonName(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), "left shoulder");
}

}  // namespace
