#include "tools/LevelCheck.h"

#include "level/Game.h"
#include "level/Goal.h"
#include "level/LevelRunner.h"
#include "level/ReplayCheck.h"
#include "level/Spawner.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/ParseLimits.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/Widget.h"
#include "platform/files/Files.h"
#include "platform/files/Paths.h"
#include "platform/render/Screen.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/// Frame time of the check runs: the game's headless frame, which replays are written for.
constexpr double kFrameSeconds = 1.0 / 60.0;
/// Game seconds a run may take beyond the level's time (the end is decided a little after the
/// timer reaches zero).
constexpr double kEndMarginSeconds = 30;
/// Game seconds a run takes at most (a level without a timer may never end).
constexpr double kLongestRunSeconds = 3600;

using Severity = LevelFinding::Severity;

/// Where an object, component or field of the loaded scene stands in its scene file.
class SceneSource {
 public:
  explicit SceneSource(Json doc) : doc_(std::move(doc)) {}

  /// The JSON pointer of `field` of the `index`-th component of type `type` on `w`; when the
  /// scene file does not set it, the deepest entry that holds it (the object placed from a
  /// template, or the component entry).
  std::string PathOf(const Widget* w, const std::string& type = {}, int index = 0,
                     const std::string& field = {}) const {
    // 1. The chain of objects from the root down to `w`.
    std::vector<const Widget*> chain;
    for (const Widget* at = w; at; at = at->transform().parent() ? at->transform().parent()->widget() : nullptr)
      chain.insert(chain.begin(), at);
    const auto& roots = chain.front()->scene()->roots();
    const auto rootAt = std::find(roots.begin(), roots.end(), chain.front()) - roots.begin();
    const Json& objects = doc_.value("objects", Json::array());
    if (!objects.is_array() || rootAt >= static_cast<std::ptrdiff_t>(objects.size())) return "/objects";
    // 2. Down the entries by name, as the loader matches overrides to a template's children.
    const Json* entry = &objects[static_cast<std::size_t>(rootAt)];
    std::string path = Format("/objects/{}", rootAt);
    for (std::size_t i = 1; i < chain.size(); ++i) {
      const Json* next = ChildEntry(*entry, *chain[i - 1], *chain[i], path);
      if (!next) return entry->contains("template") ? path + "/template" : path;
      entry = next;
    }
    if (type.empty()) return path;
    // 3. The component entry: the n-th entry of a type changes the n-th component of it.
    const Json* components = entry->contains("components") ? &(*entry)["components"] : nullptr;
    int seen = 0;
    for (std::size_t j = 0; components && components->is_array() && j < components->size(); ++j) {
      const Json& c = (*components)[j];
      if (!c.is_object() || c.value("type", std::string()) != type || seen++ != index) continue;
      const std::string at = Format("{}/components/{}", path, j);
      return !field.empty() && c.contains(field) ? at + "/" + field : at;
    }
    return entry->contains("template") ? path + "/template" : path;
  }

 private:
  /// The entry of `child` among the "children" of `parent`'s entry, with its path appended.
  static const Json* ChildEntry(const Json& entry, const Widget& parent, const Widget& child, std::string& path) {
    if (!entry.contains("children") || !entry["children"].is_array()) return nullptr;
    // The same name may stand more than once: the n-th object of a name is the n-th entry.
    int rank = 0;
    for (const Transform* t : parent.transform().children()) {
      if (t->widget() == &child) break;
      if (t->widget()->name == child.name) ++rank;
    }
    const Json& children = entry["children"];
    for (std::size_t k = 0; k < children.size(); ++k) {
      const Json& c = children[k];
      if (!c.is_object()) continue;
      const std::string name = c.contains("name") && c["name"].is_string() ? c["name"].get<std::string>()
                                                                           : c.value("template", std::string());
      if (name == child.name && rank-- == 0) {
        path += Format("/children/{}", k);
        return &c;
      }
    }
    return nullptr;
  }

  Json doc_;
};

/// The engine of one check run: headless, at the game's frame and screen, with the level
/// maker's content folders and a data folder of its own.

/// What a run of a level showed.
struct RunResult {
  bool ended = false;
  bool won = false;
  std::string resultLine;
  LevelResult::Star star = LevelResult::kNone;
  /// Goals (by their index among the level's goals) that took at least one critter in.
  std::set<std::size_t> goalsReached;
};

std::vector<Goal*> LevelGoals(const Game& game) {
  std::vector<Goal*> goals;
  for (const auto& g : game.goals)
    if (g) goals.push_back(g.Get());
  return goals;
}

bool TookCritterIn(const Goal& g) { return g.closing || g.crittersLeft < g.crittersRequired; }

/// Runs the loaded level with `replay` (none: nobody touches anything) until it ends, or, when
/// `untilEveryGoal`, until every goal has taken a critter in.
RunResult RunLevel(Engine& engine, std::vector<ReplayEvent> replay, bool untilEveryGoal) {
  RunResult result;
  auto owned = std::make_unique<LevelRunner>(engine);
  LevelRunner* runner = owned.get();
  engine.AddSystem(std::move(owned));
  runner->SetReplay(std::move(replay));
  Widget* gw = Widget::Find("Game");
  Game* game = gw ? gw->GetComponent<Game>() : nullptr;
  if (!game) return result;
  // The level's own end decides; a run stops anyway a while after its timer ran out, or at
  // the latest after kLongestRunSeconds.
  double overtime = 0;
  for (double t = 0; !runner->ended() && t < kLongestRunSeconds && overtime < kEndMarginSeconds; t += kFrameSeconds) {
    engine.RunFrame(kFrameSeconds);
    if (!game->timeDisabled && game->timeLeft <= 0) overtime += kFrameSeconds;
    const auto goals = LevelGoals(*game);
    for (std::size_t k = 0; k < goals.size(); ++k)
      if (TookCritterIn(*goals[k])) result.goalsReached.insert(k);
    if (untilEveryGoal && !goals.empty() && result.goalsReached.size() == goals.size()) break;
  }
  result.ended = runner->ended();
  result.won = runner->won();
  result.resultLine = runner->ResultLine();
  if (result.won)
    result.star = LevelResult::StarFor(game->timeLeft, {game->timeGold, game->timeSilver, game->timeBronze});
  return result;
}

/// The abilities a level gives, as "blocker 1, bridge 2"; empty when it gives none.
std::string AbilitiesGiven(const Game& g) {
  std::string out;
  for (auto [name, count] : {std::pair{"blocker", g.abilityBlocker},
                             {"bridge", g.abilityBridge},
                             {"rush", g.abilityRush},
                             {"explode", g.abilityExplode},
                             {"jump", g.abilityJump},
                             {"bomb", g.abilityBomb}})
    if (count > 0) out += Format("{}{} {}", out.empty() ? "" : ", ", name, count);
  return out;
}

class LevelChecker {
 public:
  LevelChecker(const std::string& scene, const LevelCheckOptions& options) {
    report_.file = scene;
    argument_ = ReadSceneArgument(scene, options.contentDirs);
  }

  LevelReport Run() {
    if (!argument_.problem.empty()) {
      Error(report_.file, "", argument_.problem);
      return report_;
    }
    if (data_.path().empty()) {
      Error(report_.file, "", "no temporary folder to run the level in");
      return report_;
    }
    bool goOn = false;
    {
      // What the game logs while the level loads and plays is shown too: a missing reference
      // or a value it had to repair plays wrong without a word on the screen.
      LogCapture logged;
      std::unique_ptr<Engine> check = MakeToolEngine(argument_.contentDirs, data_.path() / "static");
      goOn = LoadAndCheck(*check);
      if (goOn) {
        noInput_ = RunLevel(*check, {}, true);
        contentDirs_ = check->resources().contentDirs();
      }
      NoteLogged(logged);
    }
    if (goOn) CheckReplays();
    if (goOn) CheckReachability();
    return report_;
  }

 private:
  void Add(Severity s, std::string file, std::string where, std::string message) {
    report_.findings.push_back({s, std::move(file), std::move(where), std::move(message)});
  }
  void Error(std::string file, std::string where, std::string message) {
    Add(Severity::Error, std::move(file), std::move(where), std::move(message));
  }
  void Note(std::string file, std::string where, std::string message) {
    Add(Severity::Note, std::move(file), std::move(where), std::move(message));
  }

  /// Each error and warning logged, once, as a note about the level.
  void NoteLogged(const LogCapture& logged) {
    std::set<std::string> seen;
    for (const LogEntry& e : logged.Entries()) {
      if (e.level == LogLevel::Info || !seen.insert(e.message).second) continue;
      Note(report_.file, "",
           Format("the game logs {}: {}", e.level == LogLevel::Error ? "an error" : "a warning", e.message));
    }
  }

  /// Loads the scene as the game does; false (with the error) when it does not load.
  bool Load(Engine& engine) {
    auto file = engine.resources().FindAsset("scenes", argument_.name, {".json"});
    if (!file) {
      Error(report_.file, "", Format("no scene named \"{}\" in the content folders", argument_.name));
      return false;
    }
    report_.file = file->string();
    // 1. Built once into a scene that does not run, for the error's parts.
    try {
      std::string text;
      if (const ReadStatus read = Files::ReadTextBounded(*file, text, ParseLimits::maxDocumentBytes);
          read != ReadStatus::Ok)
        throw LoadError(report_.file, "", Files::Describe(read, ParseLimits::maxDocumentBytes));
      Json doc = ParseJsonFile(text, report_.file);
      Scene dry("check", -1, false);
      BuildSceneObjects(doc, report_.file, dry);
      source_.emplace(std::move(doc));
    } catch (const LoadError& e) {
      Error(e.file.empty() ? report_.file : e.file, e.jsonPath, e.message);
      return false;
    }
    // 2. Then as the game loads it.
    if (std::string error = engine.scenes().LoadSceneNow(argument_.name); !error.empty()) {
      Error(report_.file, "", error);
      return false;
    }
    return true;
  }

  bool LoadAndCheck(Engine& engine) {
    if (!Load(engine)) return false;
    Widget* gw = Widget::Find("Game");
    Game* game = gw ? gw->GetComponent<Game>() : nullptr;
    if (!game) {
      Error(report_.file, "/objects", "no level controller: place the \"LevelBase\" template (its \"Game\" object)");
      return false;
    }
    // Awake has run; the controller gathers spawners and goals in its set-up, as they are now.
    const std::size_t errorsBefore = ErrorCount();
    CheckSpawners();
    CheckGoals();
    abilities_ = AbilitiesGiven(*game);
    return ErrorCount() == errorsBefore;
  }

  std::size_t ErrorCount() const {
    return static_cast<std::size_t>(std::count_if(report_.findings.begin(), report_.findings.end(),
                                                  [](const LevelFinding& f) { return f.severity == Severity::Error; }));
  }

  /// " in its template" when `path` is a placement: the scene file does not set the value.
  static std::string FromTemplate(const std::string& path) {
    const std::string placement = "/template";
    const bool placed = path.size() >= placement.size() &&
                        path.compare(path.size() - placement.size(), placement.size(), placement) == 0;
    return placed ? " in its template" : "";
  }

  /// Every component of type T in the level, on active objects or not (a spawner or goal
  /// that cannot be set up switches itself off, and the level then leaves it out).
  template <typename T>
  static std::vector<T*> Everywhere() {
    std::vector<T*> all;
    for (Widget* root : SceneManager::Get().activeScene()->roots())
      for (T* c : root->GetComponentsInChildren<T>(true)) all.push_back(c);
    return all;
  }

  /// Whether the level controller counts this spawner or goal (it gathers them by tag).
  static bool Counted(const Component& c, const char* tag) {
    return c.widget()->activeInHierarchy() && c.widget()->CompareTag(tag);
  }

  void CheckSpawners() {
    spawnerCount_ = 0;
    bool any = false;
    for (Spawner* s : Everywhere<Spawner>()) {
      Widget* w = s->widget();
      CheckCritterTemplate(*w, *s);
      if (s->crittersToSpawn < 0) {
        const std::string at = source_->PathOf(w, "Spawner", 0, "crittersToSpawn");
        Error(report_.file, at,
              Format("crittersToSpawn must be 0 or more, found {}{} (a level with a negative count is over in "
                     "its first frame)",
                     s->crittersToSpawn, FromTemplate(at)));
      } else if (Counted(*s, "Spawner"))
        spawnerCount_ += s->crittersToSpawn;
      any = any || Counted(*s, "Spawner");
    }
    if (!any) Error(report_.file, "/objects", "no spawner: place the \"Spawner\" template");
  }

  void CheckCritterTemplate(const Widget& w, const Spawner& s) {
    const std::string at = source_->PathOf(&w, "Spawner", 0, "templateCritter");
    if (s.templateCritter.name().empty()) {
      Error(report_.file, at, "the spawner has no critter template (templateCritter is null)");
      return;
    }
    std::string error;
    std::optional<LoadError> inFile;
    if (Resources::Get().LoadTemplateOrError(s.templateCritter.name(), error, &inFile)) return;
    if (inFile)
      Error(inFile->file, inFile->jsonPath, inFile->message);
    else
      Error(report_.file, at, error);
  }

  void CheckGoals() {
    int required = 0;
    std::string firstQuota;
    for (Goal* g : Everywhere<Goal>()) {
      const std::string at = source_->PathOf(g->widget(), "Goal", 0, "crittersRequired");
      if (firstQuota.empty() && Counted(*g, "Goal")) firstQuota = at;
      if (g->crittersRequired < 1)
        Error(report_.file, at,
              Format("crittersRequired must be at least 1, found {}{} (a level that needs no critter is over "
                     "in its first frame)",
                     g->crittersRequired, FromTemplate(at)));
      else if (Counted(*g, "Goal"))
        required += g->crittersRequired;
    }
    // The goals in the order the level controller gathers them, as the runs report them.
    for (Widget* w : Widget::FindGameObjectsWithTag("Goal"))
      if (w->GetComponent<Goal>()) goalPaths_.push_back(source_->PathOf(w));
    if (goalPaths_.empty()) {
      Error(report_.file, "/objects", "no goal: place the \"Goal\" template");
      return;
    }
    if (required > spawnerCount_)
      Error(report_.file, firstQuota,
            Format("the goals need {} critters, the spawners release only {}", required, spawnerCount_));
  }

  void CheckReplays() {
    for (const fs::path& file : ReplaysOfLevel(argument_.name, contentDirs_)) {
      std::vector<ReplayEvent> events;
      std::string error;
      if (!LevelRunner::ReadReplay(file, events, error)) {
        // "replay line 4: ..." becomes the line as the place in the file.
        const std::string prefix = "replay ";
        const auto colon = error.find(": ");
        if (error.rfind(prefix + "line ", 0) == 0 && colon != std::string::npos)
          Error(file.string(), error.substr(prefix.size(), colon - prefix.size()), error.substr(colon + 2));
        else
          Error(file.string(), "", error);
        continue;
      }
      std::unique_ptr<Engine> check =
          MakeToolEngine(argument_.contentDirs, data_.path() / ("replay-" + file.stem().string()));
      if (!check->scenes().LoadSceneNow(argument_.name).empty()) continue;
      RunResult r = RunLevel(*check, std::move(events), false);
      reachedInReplays_.insert(r.goalsReached.begin(), r.goalsReached.end());
      if (!r.ended)
        Error(file.string(), "", "the replay no longer wins: the level does not end");
      else if (!r.won)
        Error(file.string(), "", Format("the replay no longer wins: {}", r.resultLine));
      else if (const ReplayClaim claim = ClaimOfReplay(argument_.name, file);
               claim != ReplayClaim::Win && r.star != ClaimStar(claim))
        Error(
            file.string(), "",
            Format("the replay wins {} by its name but wins {}: {}", ClaimName(claim), StarName(r.star), r.resultLine));
    }
  }

  void CheckReachability() {
    for (std::size_t k = 0; k < goalPaths_.size(); ++k) {
      if (noInput_.goalsReached.count(k) || reachedInReplays_.count(k)) continue;
      if (abilities_.empty())
        Error(report_.file, goalPaths_[k],
              "no critter reaches this goal from a spawner by falling and walking, and the level gives no "
              "abilities");
      else
        Note(report_.file, goalPaths_[k],
             Format("no critter reaches this goal by falling and walking alone; the level gives {}", abilities_));
    }
    if (abilities_.empty() && noInput_.ended && !noInput_.won)
      Note(report_.file, "",
           Format("the level gives no abilities and ends {} when nobody touches anything", noInput_.resultLine));
  }

  SceneArgument argument_;
  LevelReport report_;
  TemporaryFolder data_;
  std::optional<SceneSource> source_;
  std::vector<fs::path> contentDirs_;
  int spawnerCount_ = 0;
  std::vector<std::string> goalPaths_;
  std::string abilities_;
  RunResult noInput_;
  std::set<std::size_t> reachedInReplays_;
};

}  // namespace

std::unique_ptr<Engine> MakeToolEngine(const std::vector<std::string>& contentDirs, const fs::path& dataDir) {
  Paths::SetDataDir(dataDir.string());
  Screen::SetSize(1280, 720);
  EngineOptions o;
  o.headless = true;
  o.frameTime = kFrameSeconds;
  o.contentDirs = contentDirs;
  o.dataDir = dataDir.string();
  return std::make_unique<Engine>(o);
}

SceneArgument ReadSceneArgument(const std::string& scene, const std::vector<std::string>& contentDirs) {
  SceneArgument a;
  a.contentDirs = contentDirs;
  const fs::path p(scene);
  if (p.extension() != ".json") {
    a.name = scene;
    return a;
  }
  if (p.parent_path().filename() != "scenes") {
    a.problem = "a level file must stand in a \"scenes\" folder of a content folder";
    return a;
  }
  a.name = p.stem().string();
  const fs::path folder = p.parent_path().parent_path();
  a.contentDirs.insert(a.contentDirs.begin(), folder.empty() ? "." : folder.string());
  return a;
}

std::string LevelFinding::Line() const {
  const char* kind = severity == Severity::Error ? "error" : "note";
  if (where.empty()) return Format("{}: {}: {}", file, kind, message);
  return Format("{}: {}: {}: {}", file, where, kind, message);
}

bool LevelReport::ok() const {
  return std::none_of(findings.begin(), findings.end(),
                      [](const LevelFinding& f) { return f.severity == LevelFinding::Severity::Error; });
}

LevelReport CheckLevel(const std::string& scene, const LevelCheckOptions& options) {
  Log::SetConsoleEnabled(options.verbose);
  return LevelChecker(scene, options).Run();
}
