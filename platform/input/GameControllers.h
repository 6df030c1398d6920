#pragma once
// Game controllers through SDL's game controller layer, which maps every known pad (SDL's
// own mapping database, plus the mappings in the SDL_GAMECONTROLLERCONFIG variable or the
// file SDL_GAMECONTROLLERCONFIG_FILE names) onto one layout. Buttons become keys of the
// Input key path, so game code, the UI, replays and tests treat them like keyboard keys:
//
//   "button a", "button b", "button x", "button y", "button back", "button guide",
//   "button start", "left shoulder", "right shoulder", "left stick button",
//   "right stick button", "dpad up", "dpad down", "dpad left", "dpad right"
//
// and the left stick, tilted past half way, the keys "stick up", "stick down", "stick left"
// and "stick right" (released again below 30 %). Face buttons carry the "button " prefix so
// they never clash with the letter keys. The input system makes one while a window is open
// (headless runs have no controllers); connected pads are listed in Input::controllerNames().

#include <string>
#include <vector>

union SDL_Event;

class GameControllers {
 public:
  GameControllers();
  ~GameControllers();
  GameControllers(const GameControllers&) = delete;
  GameControllers& operator=(const GameControllers&) = delete;

  /// Handles a controller event (connect, disconnect, button, axis); true when it was one.
  bool OnEvent(const SDL_Event& e);
  /// The key name of an SDL game controller button (empty for none).
  static std::string ButtonName(int button);

 private:
  struct Pad {
    int instanceId = -1;
    void* controller = nullptr;
    bool stick[4] = {false, false, false, false};  // left, right, up, down
  };
  void Open(int deviceIndex);
  void Close(int instanceId);
  void PublishNames();
  Pad* Find(int instanceId);
  bool ready_ = false;
  std::vector<Pad> pads_;
};
