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
#include "platform/physics/Rigidbody.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UISystem.h"

#include <sstream>
#include <string_view>

namespace {

/// Reads replay line `number` into `out` (blank lines are skipped); false with `error`.
bool ParseReplayLine(std::string_view line, std::size_t number, std::vector<ReplayEvent>& out, std::string& error) {
  auto fail = [&](const std::string& why) {
    error = Format("replay line {}: {}", number, why);
    return false;
  };
  if (line.size() > ParseLimits::maxLineBytes) return fail(Format("longer than {} bytes", ParseLimits::maxLineBytes));
  if (line.find_first_not_of(" \t\r") == std::string::npos) return true;
  Json j = Json::parse(line, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  if (!j.contains("frame") || !j["frame"].is_number_integer() || j["frame"].get<long long>() < 1)
    return fail("\"frame\" must be a whole number from 1");
  if (!j.contains("type") || !j["type"].is_string())
    return fail("\"type\" must be \"down\", \"up\", \"key\" or \"click\"");
  ReplayEvent e;
  e.frame = static_cast<std::uint64_t>(j["frame"].get<long long>());
  const std::string type = j["type"].get<std::string>();
  if (type == "click") {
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
  if (!out.empty() && e.frame < out.back().frame) return fail("frames must not go back");
  out.push_back(std::move(e));
  return true;
}

std::string TooLargeReplay() { return Format("the replay is larger than {} bytes", ParseLimits::maxDocumentBytes); }

}  // namespace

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
    if (!ParseReplayLine(line, reader.lineNumber(), out, error)) {
      out.clear();
      return false;
    }
  }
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
  if (!*trace_) {
    trace_.reset();
    return false;
  }
  return true;
}

Game* LevelRunner::FindGame() const {
  Widget* g = Widget::Find("Game");
  return g ? g->GetComponent<Game>() : nullptr;
}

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
      Input::InjectKey(e.key);
      break;
    case ReplayEvent::Kind::Click:
      InjectClick(e);
      break;
  }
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
  if (UISystem* ui = UISystem::Get()) ui->UpdateLayout();
  const Rect r = rt->screenRect();
  const float x = r.x + r.width / 2, y = r.y + r.height / 2;
  Input::InjectPointer(true, x, y);
  Input::InjectPointer(false, x, y);
}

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
      j["id"] = i;
      if (!cr) {
        j["state"] = "erased";
        critters.push_back(std::move(j));
        continue;
      }
      Vector3 p = cr->transform()->position();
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
  InjectFor(engine_.clock().frameCount + 1);
}

void LevelRunner::EndFrame() {
  if (trace_) *trace_ << TraceLine() << '\n';
  InjectFor(engine_.clock().frameCount + 1);
  if (ended_) return;
  Game* g = FindGame();
  if (!g || !g->gameEnded) return;
  ended_ = true;
  won_ = g->crittersSaved >= g->crittersRequired;
  saved_ = g->crittersSaved;
  required_ = g->crittersRequired;
  timeLeft_ = g->timeLeft;
  Log::Info("LevelRunner: {} {}", engine_.scenes().activeScene()->name(), ResultLine());
  if (stopAtEnd_) engine_.Quit();
}

std::string LevelRunner::ResultLine() const {
  if (!ended_) return {};
  return Format("{} {}/{}, {:.1f} s left", won_ ? "won" : "lost", saved_, required_, timeLeft_);
}
