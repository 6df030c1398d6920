#include "platform/input/GameControllers.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kPress = 16384;   // half way
constexpr int kRelease = 9830;  // 30 %
constexpr const char* kStickKeys[4] = {"stick left", "stick right", "stick up", "stick down"};

void Key(const std::string& name, bool down) {
  if (name.empty()) return;
  if (down)
    Input::InjectKeyDown(name);
  else
    Input::InjectKeyUp(name);
}

}  // namespace

GameControllers::GameControllers() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning("GameControllers: no game controller support: {}", SDL_GetError());
    return;
  }
  ready_ = true;
  // Pads already plugged in arrive as connect events too.
}

GameControllers::~GameControllers() {
  for (Pad& p : pads_)
    if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
  pads_.clear();
  Input::SetControllers({});
  if (ready_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::string GameControllers::ButtonName(int button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      return "button a";
    case SDL_CONTROLLER_BUTTON_B:
      return "button b";
    case SDL_CONTROLLER_BUTTON_X:
      return "button x";
    case SDL_CONTROLLER_BUTTON_Y:
      return "button y";
    case SDL_CONTROLLER_BUTTON_BACK:
      return "button back";
    case SDL_CONTROLLER_BUTTON_GUIDE:
      return "button guide";
    case SDL_CONTROLLER_BUTTON_START:
      return "button start";
    case SDL_CONTROLLER_BUTTON_LEFTSTICK:
      return "left stick button";
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK:
      return "right stick button";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
      return "left shoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
      return "right shoulder";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return "dpad up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return "dpad down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return "dpad left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return "dpad right";
    default:
      break;
  }
  const char* s = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return s ? std::string("button ") + s : std::string();
}

GameControllers::Pad* GameControllers::Find(int instanceId) {
  for (Pad& p : pads_)
    if (p.instanceId == instanceId) return &p;
  return nullptr;
}

void GameControllers::Open(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;  // a joystick SDL has no mapping for
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::Warning("GameControllers: cannot open controller {}: {}", deviceIndex, SDL_GetError());
    return;
  }
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  if (Find(id)) {
    SDL_GameControllerClose(c);
    return;
  }
  pads_.push_back({id, c, {}});
  const char* name = SDL_GameControllerName(c);
  Log::Info("GameControllers: connected {}", name ? name : "a controller");
  PublishNames();
}

void GameControllers::Close(int instanceId) {
  Pad* p = Find(instanceId);
  if (!p) return;
  for (int k = 0; k < 4; ++k)
    if (p->stick[k]) Key(kStickKeys[k], false);
  SDL_GameControllerClose(static_cast<SDL_GameController*>(p->controller));
  std::erase_if(pads_, [instanceId](const Pad& q) { return q.instanceId == instanceId; });
  PublishNames();
}

void GameControllers::PublishNames() {
  std::vector<std::string> names;
  for (const Pad& p : pads_) {
    const char* n = SDL_GameControllerName(static_cast<SDL_GameController*>(p.controller));
    names.emplace_back(n ? n : "Controller");
  }
  Input::SetControllers(std::move(names));
}

bool GameControllers::OnEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      if (ready_) Open(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      Close(e.cdevice.which);
      return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
      Key(ButtonName(e.cbutton.button), e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      Pad* p = Find(e.caxis.which);
      if (!p) return true;
      const int v = e.caxis.value;
      auto update = [&](int negative, int positive) {
        const bool wantNeg = p->stick[negative] ? v < -kRelease : v < -kPress;
        const bool wantPos = p->stick[positive] ? v > kRelease : v > kPress;
        if (wantNeg != p->stick[negative]) Key(kStickKeys[negative], p->stick[negative] = wantNeg);
        if (wantPos != p->stick[positive]) Key(kStickKeys[positive], p->stick[positive] = wantPos);
      };
      // SDL's y axis points down.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) update(0, 1);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) update(2, 3);
      return true;
    }
    case SDL_JOYDEVICEADDED:
    case SDL_JOYDEVICEREMOVED:
    case SDL_JOYAXISMOTION:
    case SDL_JOYBALLMOTION:
    case SDL_JOYHATMOTION:
    case SDL_JOYBUTTONDOWN:
    case SDL_JOYBUTTONUP:
      return true;  // the raw joystick side of the same pads
    default:
      return false;
  }
}
