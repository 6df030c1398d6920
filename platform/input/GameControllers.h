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
// and the axes become Input axes ("leftx", "lefty", "rightx", "righty", "left trigger",
// "right trigger"; the left stick also presses "stick up", "stick down", "stick left" and
// "stick right"). Face buttons carry the "button " prefix so they never clash with the letter
// keys. The input system makes one while a window is open (headless runs have no
// controllers); connected pads are listed in Input::controllerNames() and reported to the
// mapping library (Padlink). Mappings a player adds go in "gamecontrollerdb.txt" in the data
// folder, one SDL mapping line each; a malformed line is skipped with a warning.

#include <filesystem>
#include <string>
#include <string_view>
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
  /// The file of a player's extra mappings, in the data folder.
  static constexpr const char* kUserMappingsFile = "gamecontrollerdb.txt";
  /// Adds the mapping lines of `file` to SDL's database (malformed lines are skipped with a
  /// warning); returns how many were added. Needs the controller subsystem.
  static int LoadUserMappings(const std::filesystem::path& file);
  /// A line of the form "GUID,name,element:binding,...".
  static bool WellFormedMapping(std::string_view line);

 private:
  struct Pad {
    int instanceId = -1;
    void* controller = nullptr;
  };
  static std::string TypeOf(void* controller);
  void Open(int deviceIndex);
  void Close(int instanceId);
  void PublishNames();
  Pad* Find(int instanceId);
  bool ready_ = false;
  std::vector<Pad> pads_;
};
