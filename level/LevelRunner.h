#pragma once
// Tools for level makers on a headless run: a trace of every frame (one JSON line: the scene,
// the menu in front, the level controller's state and every critter), a replay of input events
// by frame, and a stop at the end of the level with its result.
//
// Trace lines carry "frame", "time", "timeScale", "scene" (the active scene's name), "menu"
// ({"name": the menu object's name, "state": "Opening", "Open", "Opened", "Closing", "Close"
// or "Closed"}, null when no menu is in front), "game" (null outside a level) and "critters".
//
// Replay lines, one JSON object each:
//   {"frame": 120, "type": "down", "x": 640, "y": 300}   pointer pressed at pixel (x, y)
//   {"frame": 121, "type": "up", "x": 640, "y": 300}     pointer released
//   {"frame": 60, "type": "key", "key": "1"}             a key tap
//   {"frame": 90, "type": "click", "target": "Pause"}    a click on the named object
//   {"frame": 95, "type": "button", "button": "a"}       a controller button tap
//   {"frame": 96, "type": "axis", "axis": "leftx", "value": 0.5}   a controller axis moved
//   {"frame": 97, "type": "move", "x": 640, "y": 300}    the pointer moved (while pressed)
// Keys and buttons may carry "state": "down" or "up" for one side of a press held over
// several frames (a recording writes them so); without it they are a tap. Buttons are those
// of a game controller: "a", "b", "x", "y", "back", "guide", "start", "left shoulder",
// "right shoulder", "left stick", "right stick", "dpad up", "dpad down", "dpad left",
// "dpad right"; axes "leftx", "lefty", "rightx", "righty" (y up), "left trigger",
// "right trigger".
// Pixels count from the bottom left of the screen; frame 1 is the first frame of the run. An
// event takes effect in the frame it names, through the same input path as a window's events.
// A click presses the pointer in the middle of the target's rectangle in its frame and lets
// go in the next, so whatever is drawn on top there takes it, as it would a player's click.
// The target is an object's name (the first found) or a path from a root object
// ("Level/HudCanvas/Hud/Pause"); a target that is missing or hidden is skipped with a warning.
//
// A recording (OpenRecording) writes the replay of what the player did, in the lines above:
// pointer presses, releases and drags, keys, controller buttons and axes, each with the frame
// it took effect in. Played back from the same start, it ends in the same state.

#include "level/ReplayEvent.h"
#include "platform/core/EngineSystem.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

class Game;
struct InputEvent;

class LevelRunner : public EngineSystem {
 public:
  /// Reads replay lines from text; returns false with `error` naming the line on bad input.
  static bool ParseReplay(const std::string& text, std::vector<ReplayEvent>& out, std::string& error);
  /// Reads a replay file line by line, within ParseLimits::maxLineBytes a line and
  /// maxDocumentBytes in all (an endless or huge file is refused once past them); false with
  /// `error` (naming the line on bad input) otherwise.
  static bool ReadReplay(const std::filesystem::path& file, std::vector<ReplayEvent>& out, std::string& error);

  /// Queues one event's input for the next frame, as the replay does.
  static void Inject(const ReplayEvent& e);

  explicit LevelRunner(Engine& engine) : engine_(engine) {}

  /// Writes the trace to `file` (truncated); false when it cannot be opened.
  bool OpenTrace(const std::string& file);
  /// Writes every input event of the run to `file` (truncated) as replay lines; false when
  /// it cannot be opened.
  bool OpenRecording(const std::string& file);
  /// The replay line of an input event applied in `frame`; empty for one a replay does not
  /// carry (typed text, the wheel, pointer moves with no button held).
  static std::string RecordLine(std::uint64_t frame, const InputEvent& e);
  ~LevelRunner() override;
  void SetReplay(std::vector<ReplayEvent> events);
  /// Stop the run at the end of the level.
  void SetStopAtEnd(bool stop) { stopAtEnd_ = stop; }
  /// True once the level has ended (with SetStopAtEnd the engine is asked to quit then).
  bool ended() const { return ended_; }
  bool won() const { return won_; }
  /// "won 10/10, 83.4 s left" or "lost 3/10, 0.0 s left"; empty while the level runs.
  std::string ResultLine() const;
  /// One trace line for the current frame.
  std::string TraceLine() const;

  void EndFrame() override;
  /// Writes out what the trace holds: in the browser the run ends without coming back from
  /// its frame loop, so nothing is closed after it.
  void ApplicationQuit() override;

 private:
  void InjectFor(std::uint64_t frame);
  static void InjectClick(const ReplayEvent& e);
  Game* FindGame() const;
  Engine& engine_;
  std::unique_ptr<std::ofstream> trace_;
  std::unique_ptr<std::ofstream> recording_;
  bool pointerHeld_ = false;
  std::vector<ReplayEvent> replay_;
  size_t nextEvent_ = 0;
  bool stopAtEnd_ = false;
  bool ended_ = false;
  bool won_ = false;
  int saved_ = 0, required_ = 0;
  float timeLeft_ = 0;
};
