/*
 * Turns SDL's game controller events into named keys and axes for Input, and tells Input and
 * Padlink which pads are connected. Events enter through OnEvent: device events add and remove
 * entries in pads_, button events become key presses by name, and stick and trigger motion becomes
 * scaled axis values. pads_ pairs SDL's instance id with the open controller handle, and the list
 * of names is rebuilt from it after each change. SDL's controller subsystem must be running before
 * a pad is opened and may end only after the handles are closed.
 */
#include "platform/input/GameControllers.h"

#include "platform/core/Log.h"
#include "platform/files/Paths.h"
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace {

void Key(const std::string& name, bool down) {
  // ButtonName gives an empty name for a button that neither it nor SDL can name; such a press is
  // dropped here.
  if (name.empty()) return;
  if (down)
    Input::InjectKeyDown(name);
  else
    Input::InjectKeyUp(name);
}

const char* AxisName(int axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX:
      return "leftx";
    case SDL_CONTROLLER_AXIS_LEFTY:
      return "lefty";
    case SDL_CONTROLLER_AXIS_RIGHTX:
      return "rightx";
    case SDL_CONTROLLER_AXIS_RIGHTY:
      return "righty";
    case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
      return "left trigger";
    case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
      return "right trigger";
    // OnEvent takes null as the sign to ignore the motion.
    default:
      return nullptr;
  }
}

}  // namespace

GameControllers::GameControllers() {
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Warning("GameControllers: no game controller support: {}", SDL_GetError());
    return;
  }
  // Set only once SDL's subsystem has started. OnEvent opens no pads without it, and the
  // destructor uses it to quit only what was started here.
  ready_ = true;
  // SDL's own database is built in; a player's extra mappings come from the data folder.
  LoadUserMappings(Paths::PersistentData() / kUserMappingsFile);
  // Pads already plugged in arrive as connect events too.
}

// Returns how many lines SDL took. A file that does not exist is normal and gives 0 without a
// warning.
int GameControllers::LoadUserMappings(const std::filesystem::path& file) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(file, ec)) return 0;
  std::ifstream in(file);
  std::string line;
  int added = 0, number = 0;
  while (std::getline(in, line)) {
    // Blank and comment lines count too, so the number in the warning matches the line in a text
    // editor.
    ++number;
    // getline leaves the carriage return of a file with Windows line ends, which would otherwise
    // become part of the last binding.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    // A mapping line is "GUID,name,element:binding,...": a line SDL refuses is skipped.
    if (!WellFormedMapping(line) || SDL_GameControllerAddMapping(line.c_str()) < 0) {
      Log::Warning("GameControllers: {} line {}: not a controller mapping, skipped", file.string(), number);
      continue;
    }
    // SDL answers 1 for a new mapping and 0 for one that replaces a known mapping; both count.
    ++added;
  }
  if (added > 0) Log::Info("GameControllers: {} mappings from {}", added, file.string());
  return added;
}

// Checks only the outline of a line before SDL sees it; whether the element names and bindings
// mean anything is left to SDL.
bool GameControllers::WellFormedMapping(std::string_view line) {
  // GUID: 32 hexadecimal digits; then a name; then at least one element:binding pair.
  const std::size_t c1 = line.find(',');
  // The first comma at index 32 means exactly 32 characters stand before it; a line with no comma
  // fails here as well.
  if (c1 != 32) return false;
  for (std::size_t i = 0; i < 32; ++i)
    if (!std::isxdigit(static_cast<unsigned char>(line[i]))) return false;
  const std::size_t c2 = line.find(',', c1 + 1);
  // Refuses a line without a second comma and one with an empty name, where the two commas touch.
  if (c2 == std::string_view::npos || c2 == c1 + 1) return false;
  std::string_view rest = line.substr(c2 + 1);
  bool any = false;
  while (!rest.empty()) {
    const std::size_t c = rest.find(',');
    const std::string_view pair = rest.substr(0, c);
    // Empty pieces are passed over, so a trailing comma as in "a:b0," is fine. "a" and ":b0" fail
    // the colon test, while "a:" passes it.
    if (!pair.empty()) {
      const std::size_t colon = pair.find(':');
      if (colon == std::string_view::npos || colon == 0) return false;
      any = true;
    }
    if (c == std::string_view::npos) break;
    rest = rest.substr(c + 1);
  }
  // False when nothing but commas, or nothing at all, follows the name.
  return any;
}

GameControllers::~GameControllers() {
  // The handles are closed while the subsystem is still running, since quitting it first would
  // leave them pointing at freed controllers.
  for (Pad& p : pads_) {
    if (p.controller) SDL_GameControllerClose(static_cast<SDL_GameController*>(p.controller));
    Padlink::JoystickDisconnected(p.instanceId);
  }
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
  // Buttons outside the list above get SDL's own name, so "misc1" becomes "button misc1".
  const char* s = SDL_GameControllerGetStringForButton(static_cast<SDL_GameControllerButton>(button));
  return s ? std::string("button ") + s : std::string();
}

// The result points into pads_, so it must not be used after that entry is erased; Close closes
// the handle through it first.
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
  // The device index only serves to open the pad and can shift as others come and go. The instance
  // id stays the same while the pad is connected, and later events carry it.
  const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // A pad can be announced more than once. SDL counts the opens of a controller, so this close
  // only gives back the extra one and the listed handle stays valid.
  if (Find(id)) {
    SDL_GameControllerClose(c);
    return;
  }
  pads_.push_back({id, c});
  const char* name = SDL_GameControllerName(c);
  Log::Info("GameControllers: connected {}", name ? name : "a controller");
  PublishNames();
  Padlink::JoystickConnected(id, name ? name : "Controller", TypeOf(c));
}

void GameControllers::Close(int instanceId) {
  Pad* p = Find(instanceId);
  if (!p) return;
  // The stick lets go, so no key stays held by a pad that is gone.
  Input::InjectAxis("leftx", 0);
  Input::InjectAxis("lefty", 0);
  SDL_GameControllerClose(static_cast<SDL_GameController*>(p->controller));
  // The entry must go before PublishNames runs, because that asks SDL for the name behind each
  // handle left in pads_, and this one is already closed.
  std::erase_if(pads_, [instanceId](const Pad& q) { return q.instanceId == instanceId; });
  PublishNames();
  Padlink::JoystickDisconnected(instanceId);
}

std::string GameControllers::TypeOf(void* controller) {
  switch (SDL_GameControllerGetType(static_cast<SDL_GameController*>(controller))) {
    case SDL_CONTROLLER_TYPE_XBOX360:
    case SDL_CONTROLLER_TYPE_XBOXONE:
      return "xbox";
    case SDL_CONTROLLER_TYPE_PS3:
    case SDL_CONTROLLER_TYPE_PS4:
    case SDL_CONTROLLER_TYPE_PS5:
      return "playstation";
    case SDL_CONTROLLER_TYPE_NINTENDO_SWITCH_PRO:
      return "switch";
    // Types without a case of their own, including those SDL cannot tell, are judged by the
    // controller's name.
    default: {
      const char* name = SDL_GameControllerName(static_cast<SDL_GameController*>(controller));
      return Padlink::TypeOfName(name ? name : "");
    }
  }
}

void GameControllers::PublishNames() {
  std::vector<std::string> names;
  for (const Pad& p : pads_) {
    const char* n = SDL_GameControllerName(static_cast<SDL_GameController*>(p.controller));
    names.emplace_back(n ? n : "Controller");
  }
  // Replaces the whole list, in the order of pads_, so two pads of the same model appear twice.
  Input::SetControllers(std::move(names));
}

// True means the event is of a controller or joystick kind and needs no other handling, even when
// nothing came of it, such as motion on an unnamed axis.
bool GameControllers::OnEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
      // Here `which` is a device index, but in the removal event below it is an instance id; Open
      // and Close each expect their own kind.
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
      // Motion still queued for a pad that Close has removed is dropped, or it would undo the
      // centring of the stick.
      if (!Find(e.caxis.which)) return true;
      const char* axis = AxisName(e.caxis.axis);
      if (!axis) return true;
      // SDL's range is -32768 to 32767: 32767 gives exactly 1, 0 gives 0, and -32768 ends a hair
      // below -1. Triggers run from 0 to 1.
      float v = static_cast<float>(e.caxis.value) / 32767.0f;
      // SDL's y axes point down; ours point up.
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY) v = -v;
      Input::InjectAxis(axis, v);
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
