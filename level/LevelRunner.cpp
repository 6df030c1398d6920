/*
 * Drives a level from scripted input and writes down what happens in it. JSON lines become
 * ReplayEvents, which InjectFor hands to Input in frame order, with nextEvent_ marking the first
 * one not yet sent. EndFrame belongs at the end of each frame: it traces the frame, queues input
 * for the next one and stores the result once the game has ended. Recording goes the other way,
 * turning InputEvents into lines with the fields the parser reads.
 */
#include "level/LevelRunner.h"

#include "framework/core/GameEngineMenuManager.h"
#include "level/Critter.h"
#include "level/Game.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/files/LineReader.h"
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <cmath>
#include <sstream>
#include <string_view>

namespace {

/// Reads replay line `number` into `out` (blank lines are skipped); false with `error`.
bool ParseReplayLine(std::string_view line, std::size_t number, std::vector<ReplayEvent>& out, std::string& error) {
  // Sets the error and yields false, so each check below is a single return.
  auto fail = [&](const std::string& why) {
    error = Format("replay line {}: {}", number, why);
    return false;
  };
  // ParseReplay splits its text without a line cap, so the limit has to be checked here as well as
  // in ReadReplay's LineReader.
  if (line.size() > ParseLimits::maxLineBytes) return fail(Format("longer than {} bytes", ParseLimits::maxLineBytes));
  // "\r" is in the set so that an empty line with a Windows line ending also counts as blank.
  if (line.find_first_not_of(" \t\r") == std::string::npos) return true;
  // With exceptions turned off, malformed text comes back as a discarded value, which the next
  // line tests.
  Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  // The type test comes before get, so only an integer is converted. A frame written as 3.0 is a
  // floating-point number to the parser and is refused.
  if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 1)
    return fail("\"frame\" must be a whole number from 1");
  if (!j.contains("type") || !j["type"].is_string())
    return fail("\"type\" must be \"down\", \"up\", \"move\", \"key\", \"click\", \"button\" or \"axis\"");
  ReplayEvent e;
  e.frame = static_cast<std::uint64_t>(j["frame"].get<long long>());
  const std::string type = j["type"].get<std::string>();
  // Keys and buttons: a tap, or one side of a press held over several frames.
  if (j.contains("state")) {
    // Without a "state" the event keeps its default, a tap. This check runs before the type is
    // matched, so an unknown type that has a "state" gets this message and not the one at the end.
    const Json& state = j["state"];
    if (!state.is_string() || (state != "down" && state != "up")) return fail("\"state\" must be \"down\" or \"up\"");
    if (type != "key" && type != "button") return fail("only key and button events have a \"state\"");
    e.state = state == "down" ? ReplayEvent::State::Down : ReplayEvent::State::Up;
  }
  if (type == "button") {
    if (!j.contains("button") || !j["button"].is_string() ||
        Padlink::JoystickKey(j["button"].get<std::string>()).empty() ||
        !Padlink::IsJoystickButton(j["button"].get<std::string>()))
      return fail("a button event needs \"button\", a controller button (\"a\", \"start\", \"dpad up\", ...)");
    e.kind = ReplayEvent::Kind::Button;
    e.key = j["button"].get<std::string>();
  } else if (type == "axis") {
    if (!j.contains("axis") || !j["axis"].is_string() || !Padlink::IsJoystickAxis(j["axis"].get<std::string>()))
      return fail("an axis event needs \"axis\", a controller axis (\"leftx\", \"lefty\", ...)");
    // The range is tested as a double, before the value is narrowed to float: -1 and 1 pass,
    // 1.0001 does not.
    if (!j.contains("value") || !j["value"].is_number() || !(std::fabs(j["value"].get<double>()) <= 1.0))
      return fail("an axis event needs a number \"value\" from -1 to 1");
    e.kind = ReplayEvent::Kind::Axis;
    e.key = j["axis"].get<std::string>();
    e.value = j["value"].get<float>();
  } else if (type == "move") {
    if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number())
      return fail("a pointer event needs numbers \"x\" and \"y\"");
    e.kind = ReplayEvent::Kind::Move;
    e.x = j["x"].get<float>();
    e.y = j["y"].get<float>();
  } else if (type == "click") {
    if (!j.contains("target") || !j["target"].is_string() || j["target"].get<std::string>().empty())
      return fail("a click event needs \"target\", the name of the object to click");
    e.kind = ReplayEvent::Kind::Click;
    e.target = j["target"].get<std::string>();
  } else if (type == "key") {
    if (!j.contains("key") || !j["key"].is_string() || j["key"].get<std::string>().empty())
      return fail("a key event needs \"key\"");
    e.kind = ReplayEvent::Kind::Key;
    e.key = j["key"].get<std::string>();
  } else if (type == "down" || type == "up") {
    if (!j.contains("x") || !j["x"].is_number() || !j.contains("y") || !j["y"].is_number())
      return fail("a pointer event needs numbers \"x\" and \"y\"");
    e.kind = type == "down" ? ReplayEvent::Kind::Down : ReplayEvent::Kind::Up;
    e.x = j["x"].get<float>();
    e.y = j["y"].get<float>();
  } else {
    return fail("unknown type \"" + type + "\"");
  }
  // InjectFor stops at the first event of a later frame, so the list must be in frame order. Equal
  // frames are fine: 5, 5, 7 passes, while 5 followed by 4 is refused.
  if (!out.empty() && e.frame < out.back().frame) return fail("frames must not go back");
  out.push_back(std::move(e));
  return true;
}

std::string TooLargeReplay() { return Format("the replay is larger than {} bytes", ParseLimits::maxDocumentBytes); }

}  // namespace

// Go by the return value: after a failure out may still hold the events read ahead of the bad
// line.
bool LevelRunner::ParseReplay(const std::string& text, std::vector<ReplayEvent>& out, std::string& error) {
  out.clear();
  if (text.size() > ParseLimits::maxDocumentBytes) {
    error = TooLargeReplay();
    return false;
  }
  std::istringstream in(text);
  std::string line;
  std::size_t number = 0;
  while (std::getline(in, line))
    if (!ParseReplayLine(line, ++number, out, error)) return false;
  return true;
}

bool LevelRunner::ReadReplay(const std::filesystem::path& file, std::vector<ReplayEvent>& out, std::string& error) {
  out.clear();
  LineReader reader(file, ParseLimits::maxLineBytes, ParseLimits::maxDocumentBytes);
  std::string line;
  while (reader.Next(line)) {
    // The reader's own line number is used, so the error names the line in the file.
    if (!ParseReplayLine(line, reader.lineNumber(), out, error)) {
      out.clear();
      return false;
    }
  }
  // Next ends the loop on an error as well as at the end of the file; the status tells them apart.
  // Unless it is Ok, the events gathered so far are dropped, so a cut-off replay is not played.
  switch (reader.status()) {
    case ReadStatus::Ok:
      return true;
    case ReadStatus::Failed:
      error = "cannot be read";
      break;
    case ReadStatus::TooLarge:
      error = TooLargeReplay();
      break;
    case ReadStatus::LineTooLong:
      error = Format("replay line {}: longer than {} bytes", reader.lineNumber(), ParseLimits::maxLineBytes);
      break;
  }
  out.clear();
  return false;
}

bool LevelRunner::OpenTrace(const std::string& file) {
  trace_ = std::make_unique<std::ofstream>(file, std::ios::trunc);
  // A stream that failed to open is let go, because EndFrame takes a non-null trace_ to mean that
  // a trace is being written.
  if (!*trace_) {
    trace_.reset();
    return false;
  }
  return true;
}

// Looked up by name on each call and not kept, so a level loaded later is found too. Null while
// there is no "Game" object.
Game* LevelRunner::FindGame() const {
  Widget* g = Widget::Find("Game");
  return g ? g->GetComponent<Game>() : nullptr;
}

// With events at frames 1, 1 and 3, a call for frame 1 sends two and leaves nextEvent_ at 2; the
// third waits for the call for frame 3. Comparing with <= also sends events whose frame has
// already passed, which would otherwise block those behind them.
void LevelRunner::InjectFor(std::uint64_t frame) {
  // Input applies queued events at the start of the next frame: events of frame N are queued
  // at the end of frame N - 1 (or before the first frame).
  while (nextEvent_ < replay_.size() && replay_[nextEvent_].frame <= frame) {
    Inject(replay_[nextEvent_++]);
  }
}

void LevelRunner::Inject(const ReplayEvent& e) {
  switch (e.kind) {
    case ReplayEvent::Kind::Down:
      Input::InjectPointer(true, e.x, e.y);
      break;
    case ReplayEvent::Kind::Up:
      Input::InjectPointer(false, e.x, e.y);
      break;
    case ReplayEvent::Kind::Key:
    case ReplayEvent::Kind::Button: {
      // A controller button is the key the controller layer names it by.
      const std::string key = e.kind == ReplayEvent::Kind::Button ? Padlink::JoystickKey(e.key) : e.key;
      // A "down" line needs a later "up" line to let go of the key; an event without a state is
      // sent as a tap.
      if (e.state == ReplayEvent::State::Down)
        Input::InjectKeyDown(key);
      else if (e.state == ReplayEvent::State::Up)
        Input::InjectKeyUp(key);
      else
        Input::InjectKey(key);
      break;
    }
    case ReplayEvent::Kind::Axis:
      Input::InjectAxis(e.key, e.value);
      break;
    case ReplayEvent::Kind::Move:
      Input::InjectPointerMove(e.x, e.y);
      break;
    case ReplayEvent::Kind::Click:
      InjectClick(e);
      break;
  }
}

// ---------------------------------------------------------------------------------------
// Recording

namespace {

/// The controller button a key name stands for ("button a" -> "a"); empty for other keys.
std::string ButtonOfKey(const std::string& key) {
  static constexpr std::string_view kPrefix = "button ";
  // rfind with position 0 looks at the start of the string only, so this is a prefix test.
  if (key.rfind(kPrefix, 0) == 0) return key.substr(kPrefix.size());
  // The stick presses carry "button" at the end, so the prefix test does not catch them.
  if (key == "left stick button") return "left stick";
  if (key == "right stick button") return "right stick";
  // These names are the same for a key and a controller button, so they pass through unchanged:
  // "dpad up" stays "dpad up".
  if (key == "left shoulder" || key == "right shoulder" || key.rfind("dpad ", 0) == 0) return key;
  return {};
}

/// Keys the input layer makes itself from the left stick, which the axis lines carry.
bool IsStickKey(const std::string& key) { return key.rfind("stick ", 0) == 0; }

/// Screen pixels as a replay writes them: whole numbers where they are whole.
Json ReplayPixel(float v) {
  // 640.0 is written as 640, and 12.5 stays 12.5. The size bound keeps the cast within long long;
  // it also turns away infinity, which equals its own floor.
  if (v == std::floor(v) && std::fabs(v) < 1e7f) return Json(static_cast<long long>(v));
  return Json(v);
}

}  // namespace

// An empty result means the event has no place in a replay, and the recorder then writes nothing.
std::string LevelRunner::RecordLine(std::uint64_t frame, const InputEvent& e) {
  using K = InputEvent::Kind;
  Json line;
  line["frame"] = frame;
  switch (e.kind) {
    case K::PointerDown:
    case K::PointerUp:
      // The replay's pointer is the left button.
      if (e.button != 0) return {};
      line["type"] = e.kind == K::PointerDown ? "down" : "up";
      line["x"] = ReplayPixel(e.x);
      line["y"] = ReplayPixel(e.y);
      break;
    case K::PointerMove:
      line["type"] = "move";
      line["x"] = ReplayPixel(e.x);
      line["y"] = ReplayPixel(e.y);
      break;
    case K::KeyDown:
    case K::KeyUp: {
      // On replay the axis line makes the input layer produce these keys again; recording them too
      // would press them twice.
      if (IsStickKey(e.name)) return {};
      const std::string button = ButtonOfKey(e.name);
      line["type"] = button.empty() ? "key" : "button";
      // The field is named after the type: "button a" gives type "button" with button "a", while
      // "space" gives type "key" with key "space".
      line[button.empty() ? "key" : "button"] = button.empty() ? e.name : button;
      line["state"] = e.kind == K::KeyDown ? "down" : "up";
      break;
    }
    case K::Axis:
      line["type"] = "axis";
      line["axis"] = e.name;
      // An axis event carries its value in x.
      line["value"] = e.x;
      break;
    default:
      return {};
  }
  return line.dump();
}

bool LevelRunner::OpenRecording(const std::string& file) {
  recording_ = std::make_unique<std::ofstream>(file, std::ios::trunc);
  if (!*recording_) {
    recording_.reset();
    return false;
  }
  // The recorder holds this object's pointer, so it must be removed before the object goes; the
  // destructor does that.
  Input::SetRecorder([this](std::uint64_t frame, const InputEvent& e) {
    // Pointer moves matter only while the pointer is pressed (drags).
    if (e.kind == InputEvent::Kind::PointerDown && e.button == 0) pointerHeld_ = true;
    if (e.kind == InputEvent::Kind::PointerUp && e.button == 0) pointerHeld_ = false;
    // The held flag is updated before this test, so the sequence move, down, move, up, move
    // records only the middle three events.
    if (e.kind == InputEvent::Kind::PointerMove && !pointerHeld_) return;
    const std::string line = RecordLine(frame, e);
    // Flushed line by line, so a run that breaks off keeps what was recorded up to then.
    if (!line.empty() && recording_) *recording_ << line << '\n' << std::flush;
  });
  return true;
}

LevelRunner::~LevelRunner() {
  if (recording_) Input::SetRecorder(nullptr);
}

void LevelRunner::InjectClick(const ReplayEvent& e) {
  // The pointer presses the middle of the object's rectangle and lets go a frame later, so the
  // click goes where a player's would: whatever is drawn on top there takes it.
  Widget* w = Widget::Find(e.target);
  RectTransform* rt = w && w->activeInHierarchy() ? w->GetComponent<RectTransform>() : nullptr;
  if (!rt) {
    Log::Warning("LevelRunner: replay frame {}: no shown object \"{}\" to click", e.frame, e.target);
    return;
  }
  // The layout is brought up to date first, since the rectangle read next depends on it.
  if (UISystem* ui = UISystem::Get()) ui->UpdateLayout();
  const Rect r = rt->screenRect();
  // A rectangle at 100, 40 that is 200 wide and 60 high is pressed at 200, 70.
  const float x = r.x + r.width / 2, y = r.y + r.height / 2;
  Input::InjectPointer(true, x, y);
  Input::InjectPointer(false, x, y);
}

// Builds one JSON object for the current frame. An absent scene, menu or game is written as null
// and not left out, so every line has the same top-level keys.
std::string LevelRunner::TraceLine() const {
  using json = Json;
  const Clock& c = engine_.clock();
  json line;
  line["frame"] = c.frameCount;
  line["time"] = c.time;
  line["timeScale"] = c.timeScale;
  Scene* scene = engine_.scenes().activeScene();
  line["scene"] = scene ? Json(scene->name()) : Json(nullptr);
  // The menu in front: its object name and where it is in its open and close cycle.
  GameEngineMenuManager* menus = GameEngineMenuManager::Find();
  GameEngineMenu* menu = menus ? menus->CurrentMenu.Get() : nullptr;
  line["menu"] = menu ? Json{{"name", menu->widget()->name}, {"state", MenuStateName(menu->menuState)}} : Json(nullptr);
  json critters = json::array();
  if (Game* g = FindGame()) {
    line["game"] = {{"timeLeft", g->timeLeft},
                    {"crittersSaved", g->crittersSaved},
                    {"crittersRequired", g->crittersRequired},
                    {"crittersToSpawn", g->crittersToSpawn},
                    {"gameEnded", g->gameEnded},
                    {"possibleStar", g->possibleStar},
                    {"isPaused", g->isPaused}};
    for (size_t i = 0; i < g->spawnedCritters.size(); ++i) {
      Critter* cr = g->spawnedCritters[i].Get();
      json j;
      // The id is the index in spawnedCritters. An entry whose critter is gone still gets a row,
      // so the ids behind it do not shift.
      j["id"] = i;
      if (!cr) {
        j["state"] = "erased";
        critters.push_back(std::move(j));
        continue;
      }
      Vector3 p = cr->transform()->position();
      // A critter without a body is traced with zero velocity.
      Vector3 v = cr->body ? cr->body->velocity() : Vector3(0);
      j["x"] = p.x;
      j["y"] = p.y;
      j["z"] = p.z;
      j["vx"] = v.x;
      j["vy"] = v.y;
      j["mx"] = cr->moveSpeed.x;
      j["my"] = cr->moveSpeed.y;
      j["ability"] = AbilityName(cr->ability);
      j["grounded"] = cr->isGrounded;
      j["falling"] = cr->isFalling;
      j["facing"] = cr->facingDirection == FacingDirection::Right ? "Right" : "Left";
      j["walkOver"] = cr->walkingOverObstacle;
      const char* state = "alive";
      // The first match wins, so a critter that reached its goal and was then switched off reads
      // "goal", not "erased". Falling below y = -10 counts as "fallout" even if no ground plane
      // marked the critter.
      if (cr->reachedGoal)
        state = "goal";
      else if (cr->IsRagdoll())
        state = "ragdoll";
      else if (cr->isThroughGroundPlane || p.y < -10)
        state = "fallout";
      else if (!cr->widget()->activeInHierarchy())
        state = "erased";
      j["state"] = state;
      critters.push_back(std::move(j));
    }
  } else {
    line["game"] = nullptr;
  }
  line["critters"] = std::move(critters);
  return line.dump();
}

void LevelRunner::SetReplay(std::vector<ReplayEvent> events) {
  replay_ = std::move(events);
  nextEvent_ = 0;
  // The coming frame's events are queued at once, because EndFrame next queues for the frame after
  // it.
  InjectFor(engine_.clock().frameCount + 1);
}

// Trace and input come before the early returns, so both carry on after the level has ended. The
// trace line is taken first and shows the frame before new input is queued.
void LevelRunner::EndFrame() {
  if (trace_) *trace_ << TraceLine() << '\n';
  InjectFor(engine_.clock().frameCount + 1);
  if (ended_) return;
  Game* g = FindGame();
  if (!g || !g->gameEnded) return;
  // Set once, so the result is stored and logged for the first ended game only.
  ended_ = true;
  // Meeting the quota exactly is a win: 10 of 10 wins, 9 of 10 loses.
  won_ = g->crittersSaved >= g->crittersRequired;
  // The figures are copied so that ResultLine still works when the game object is gone.
  saved_ = g->crittersSaved;
  required_ = g->crittersRequired;
  timeLeft_ = g->timeLeft;
  Log::Info("LevelRunner: {} {}", engine_.scenes().activeScene()->name(), ResultLine());
  if (stopAtEnd_) engine_.Quit();
}

void LevelRunner::ApplicationQuit() {
  // Trace lines are written without a flush, so the last ones may still be in the buffer here.
  if (trace_) trace_->flush();
}

std::string LevelRunner::ResultLine() const {
  // Empty until a game has ended; after that it reads, for example, "won 12/10, 33.4 s left".
  if (!ended_) return {};
  return Format("{} {}/{}, {:.1f} s left", won_ ? "won" : "lost", saved_, required_, timeLeft_);
}
