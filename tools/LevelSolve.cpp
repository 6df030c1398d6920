#include "tools/LevelSolve.h"

#include "level/Critter.h"
#include "level/Game.h"
#include "level/LevelRunner.h"
#include "level/ReplayCheck.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/files/TemporaryFolder.h"
#include "platform/os/Workers.h"
#include "platform/render/Screen.h"
#include "tools/LevelCheck.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <random>

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

namespace {

/// How often a try considers a touch, frames (a quarter of a second).
constexpr int kDecisionFrames = 15;
/// The touch follows the ability's key by this many frames, and is let go one frame later.
constexpr int kTouchAfterKey = 2;
/// Game seconds a try may run past the level's timer before it counts as not ending.
constexpr double kOvertimeSeconds = 30;
/// Game seconds a try of a level without a timer runs at most.
constexpr double kLongestTry = 600;
/// Game seconds without a critter saved or lost, once all have come out and no touch is
/// waiting, after which a try gives up: the critters pace where they are.
constexpr double kStallSeconds = 20;
/// The most frames a touch of the best try is moved by when a try starts from it.
constexpr int kLargestShift = 45;

/// The abilities a touch can give, with their keys.
struct Pickable {
  Ability ability;
  const char* key;
  int Game::*stock;
};
constexpr std::array<Pickable, 6> kPickable = {{{Ability::Blocker, "1", &Game::abilityBlocker},
                                                {Ability::Bridge, "2", &Game::abilityBridge},
                                                {Ability::Rush, "3", &Game::abilityRush},
                                                {Ability::Explode, "4", &Game::abilityExplode},
                                                {Ability::Jump, "5", &Game::abilityJump},
                                                {Ability::Bomb, "6", &Game::abilityBomb}}};

/// A touch that only picks its ability, touching no critter: some levels wait for the player
/// to pick an ability before their critters come.
constexpr int kNoCritter = -1;

/// One touch of a try: in which frame its key comes, which ability, which critter (spawn order,
/// or kNoCritter).
struct Touch {
  std::uint64_t frame = 0;
  std::size_t pick = 0;
  int critter = kNoCritter;
};

struct TryResult {
  bool won = false;
  float timeLeft = 0;
  /// Critters saved when the try stopped.
  int saved = 0;
  std::vector<Touch> touches;
  std::vector<ReplayEvent> events;
};

/// Whether the critter takes the ability now, as the level controller would give it.
bool Takes(const Critter& c, Ability a) {
  if (!c.widget()->activeInHierarchy() || c.reachedGoal || c.IsRagdoll()) return false;
  if (a == Ability::Explode) return !c.IsExploding();
  if (c.ability != Ability::Walker || !c.isGrounded) return false;
  return a != Ability::Blocker || !c.IsExploding();
}

/// The critter's touch point, when it is on the screen.
std::optional<Vector3> TouchPoint(const Critter& c) {
  const Vector3 p = c.GetScreenPosition();
  if (p.z <= 0 || p.x < 0 || p.y < 0 || p.x >= Screen::width() || p.y >= Screen::height()) return std::nullopt;
  return p;
}

/// A press or a release of the pointer at a screen point.
ReplayEvent Pointer(ReplayEvent::Kind kind, const Vector3& at) {
  ReplayEvent e;
  e.kind = kind;
  e.x = at.x;
  e.y = at.y;
  return e;
}

class Searcher {
 public:
  Searcher(const SceneArgument& level, fs::path dataDir, unsigned seed)
      : level_(level), dataDir_(std::move(dataDir)), rng_(seed) {}

  /// Plays the level with nobody touching anything.
  TryResult Untouched() {
    plan_.clear();
    extra_ = false;
    return Play(std::nullopt);
  }

  /// Plays one try: from the most promising one so far (the best win, or before any win the
  /// try that saved the most critters) or afresh.
  TryResult Try(const std::optional<TryResult>& best) {
    plan_.clear();
    // Touches per decision from rare to nearly every time, more often rare.
    chance_ = std::pow(std::uniform_real_distribution<double>(0.15, 0.95)(rng_), 2.0);
    extra_ = true;
    if (best && !best->touches.empty() && Coin(0.5)) {
      // A variation of the best try: touches moved in time, maybe one left out, few new ones.
      plan_ = best->touches;
      for (Touch& t : plan_)
        if (Coin(0.5)) {
          const long long shifted =
              static_cast<long long>(t.frame) + std::uniform_int_distribution<int>(-kLargestShift, kLargestShift)(rng_);
          t.frame = static_cast<std::uint64_t>(std::max(1LL, shifted));
        }
      if (!plan_.empty() && Coin(0.3))
        plan_.erase(plan_.begin() + std::uniform_int_distribution<std::size_t>(0, plan_.size() - 1)(rng_));
      std::sort(plan_.begin(), plan_.end(), [](const Touch& a, const Touch& b) { return a.frame < b.frame; });
      chance_ *= 0.2;
      extra_ = Coin(0.5);
    }
    return Play(best && best->won ? std::optional<float>(best->timeLeft) : std::nullopt);
  }

 private:
  bool Coin(double p) { return std::bernoulli_distribution(p)(rng_); }

  TryResult Play(std::optional<float> toBeat) {
    TryResult result;
    std::unique_ptr<Engine> engine = MakeToolEngine(level_.contentDirs, dataDir_);
    if (!engine->scenes().LoadSceneNow(level_.name).empty()) return result;
    Widget* gw = Widget::Find("Game");
    Game* game = gw ? gw->GetComponent<Game>() : nullptr;
    if (!game) return result;
    std::array<int, kPickable.size()> stock{};
    for (std::size_t i = 0; i < kPickable.size(); ++i) stock[i] = game->*kPickable[i].stock;
    const double dt = engine->options().frameTime;
    std::size_t nextPlanned = 0;
    std::optional<Touch> pending;
    std::optional<Vector3> pressedAt;
    double overtime = 0;
    double stalled = 0;
    std::size_t alive = game->critters.size();
    int saved = game->crittersSaved;
    for (double t = 0; t < kLongestTry && overtime < kOvertimeSeconds && stalled < kStallSeconds; t += dt) {
      // 1. Queue the input of the next frame.
      const std::uint64_t next = engine->clock().frameCount + 1;
      auto queue = [&](ReplayEvent e) {
        e.frame = next;
        LevelRunner::Inject(e);
        result.events.push_back(std::move(e));
      };
      if (pressedAt) {
        queue(Pointer(ReplayEvent::Kind::Up, *pressedAt));
        pressedAt.reset();
      } else if (pending && next == pending->frame + kTouchAfterKey && pending->critter == kNoCritter) {
        // The key alone was the touch.
        result.touches.push_back(*pending);
        pending.reset();
      } else if (pending && next == pending->frame + kTouchAfterKey) {
        Critter* c = CritterNo(*game, pending->critter);
        const std::optional<Vector3> at = c ? TouchPoint(*c) : std::nullopt;
        if (c && at && Takes(*c, kPickable[pending->pick].ability) && stock[pending->pick] > 0) {
          queue(Pointer(ReplayEvent::Kind::Down, *at));
          pressedAt = at;
          --stock[pending->pick];
          result.touches.push_back(*pending);
        }
        pending.reset();
      } else if (!pending) {
        pending = NextTouch(*game, next, stock, nextPlanned);
        if (pending) {
          ReplayEvent key;
          key.kind = ReplayEvent::Kind::Key;
          key.key = kPickable[pending->pick].key;
          queue(std::move(key));
        }
      }
      // 2. The frame, then whether the try goes on.
      engine->RunFrame(dt);
      if (game->gameEnded || game->cannotBeWon) break;
      if (!game->timeDisabled && game->timeLeft <= 0) overtime += dt;
      if (toBeat && !game->timeDisabled && game->timeLeft <= *toBeat) break;
      const bool changed = game->critters.size() != alive || game->crittersSaved != saved || pending || pressedAt;
      stalled = changed || game->crittersToSpawn > 0 ? 0 : stalled + dt;
      alive = game->critters.size();
      saved = game->crittersSaved;
    }
    result.won = game->gameEnded && game->IsWon();
    result.timeLeft = game->timeLeft;
    result.saved = game->crittersSaved;
    // A touch whose key came but whose press did not is left out of the replay's end.
    while (!result.events.empty() && result.events.back().kind == ReplayEvent::Kind::Key) result.events.pop_back();
    return result;
  }

  static Critter* CritterNo(const Game& game, int id) {
    if (id < 0 || static_cast<std::size_t>(id) >= game.spawnedCritters.size()) return nullptr;
    return game.spawnedCritters[static_cast<std::size_t>(id)].Get();
  }

  /// The touch whose key comes in frame `frame`, if any: the plan's next one when it is due
  /// (skipped when its critter does not take it), else now and then one picked at random.
  std::optional<Touch> NextTouch(const Game& game, std::uint64_t frame, const std::array<int, kPickable.size()>& stock,
                                 std::size_t& nextPlanned) {
    while (nextPlanned < plan_.size() && plan_[nextPlanned].frame <= frame) {
      Touch t = plan_[nextPlanned++];
      Critter* c = CritterNo(game, t.critter);
      if (stock[t.pick] > 0 && (t.critter == kNoCritter || (c && Takes(*c, kPickable[t.pick].ability)))) {
        t.frame = frame;
        return t;
      }
    }
    if (!extra_ || frame % kDecisionFrames != 0 || !Coin(chance_)) return std::nullopt;
    std::vector<std::size_t> picks;
    for (std::size_t i = 0; i < kPickable.size(); ++i)
      if (stock[i] > 0) picks.push_back(i);
    if (picks.empty()) return std::nullopt;
    const std::size_t pick = picks[std::uniform_int_distribution<std::size_t>(0, picks.size() - 1)(rng_)];
    std::vector<int> takers;
    for (const auto& ref : game.critters)
      if (Critter* c = ref.Get(); c && Takes(*c, kPickable[pick].ability) && TouchPoint(*c))
        takers.push_back(c->spawnId);
    // With nobody to take it, the key alone: a level may wait for an ability to be picked.
    if (takers.empty()) return Touch{frame, pick, kNoCritter};
    // The critters in front (the earlier out) are the ones that open the way more often:
    // the n-th taker is picked with a weight of 1 / n.
    std::vector<double> weights;
    for (std::size_t i = 0; i < takers.size(); ++i) weights.push_back(1.0 / static_cast<double>(i + 1));
    const std::size_t at = std::discrete_distribution<std::size_t>(weights.begin(), weights.end())(rng_);
    return Touch{frame, pick, takers[at]};
  }

  const SceneArgument& level_;
  fs::path dataDir_;
  std::mt19937 rng_;
  std::vector<Touch> plan_;
  double chance_ = 0.1;
  bool extra_ = true;
};

Json EventJson(const ReplayEvent& e) {
  // The search only taps keys and touches the screen.
  switch (e.kind) {
    case ReplayEvent::Kind::Down:
    case ReplayEvent::Kind::Up:
      break;
    case ReplayEvent::Kind::Key:
    case ReplayEvent::Kind::Click:
    case ReplayEvent::Kind::Button:
    case ReplayEvent::Kind::Axis:
    case ReplayEvent::Kind::Move:
      return {{"frame", e.frame}, {"type", "key"}, {"key", e.key}};
  }
  return {{"frame", e.frame},
          {"type", e.kind == ReplayEvent::Kind::Down ? "down" : "up"},
          {"x", std::round(e.x * 100) / 100},
          {"y", std::round(e.y * 100) / 100}};
}

/// Whether `r` is a better start for later tries than `best`: a win beats no win, a win with
/// more time left beats one with less, and before any win more critters saved is better.
bool Better(const TryResult& r, const std::optional<TryResult>& best) {
  if (!best) return r.won || r.saved > 0;
  if (r.won != best->won) return r.won;
  return r.won ? r.timeLeft > best->timeLeft : r.saved > best->saved;
}

/// One worker's search until `deadline` or `maxTries` (0: no limit): its tries and its best
/// win, as JSON text.
std::string SearchUntil(const SceneArgument& level, const fs::path& dataDir, unsigned seed,
                        SteadyClock::time_point deadline, long long maxTries) {
  Searcher searcher(level, dataDir, seed);
  std::optional<TryResult> best;
  long long tries = 0;
  // The first try touches nothing: a level that wins by itself sets the time to beat.
  do {
    TryResult r = tries == 0 ? searcher.Untouched() : searcher.Try(best);
    ++tries;
    if (Better(r, best)) best = std::move(r);
  } while (SteadyClock::now() < deadline && (maxTries == 0 || tries < maxTries));
  if (best && !best->won) best.reset();
  Json out = {{"tries", tries}, {"found", best.has_value()}};
  if (best) {
    Json events = Json::array();
    for (const ReplayEvent& e : best->events) events.push_back(EventJson(e));
    out["timeLeft"] = best->timeLeft;
    out["touches"] = best->touches.size();
    out["replay"] = std::move(events);
  }
  return out.dump();
}

}  // namespace

std::string ReplayText(const std::vector<ReplayEvent>& events) {
  std::string text;
  for (const ReplayEvent& e : events) text += EventJson(e).dump() + "\n";
  return text;
}

SolveReport SolveLevel(const std::string& scene, const SolveOptions& options) {
  Log::SetConsoleEnabled(options.verbose);
  SolveReport report;
  report.file = scene;
  const SceneArgument level = ReadSceneArgument(scene, options.contentDirs);
  if (!level.problem.empty()) {
    report.error = level.problem;
    return report;
  }
  TemporaryFolder data;
  if (data.path().empty()) {
    report.error = "no temporary folder to play in";
    return report;
  }
  // 1. The level loads and has a controller (before any worker starts).
  {
    std::unique_ptr<Engine> engine = MakeToolEngine(level.contentDirs, data.path() / "check");
    auto file = engine->resources().FindAsset("scenes", level.name, {".json"});
    if (!file) {
      report.error = Format("no scene named \"{}\" in the content folders", level.name);
      return report;
    }
    report.file = file->string();
    if (std::string error = engine->scenes().LoadSceneNow(level.name); !error.empty()) {
      report.error = error;
      return report;
    }
    Widget* gw = Widget::Find("Game");
    if (!gw || !gw->GetComponent<Game>()) {
      report.error = "no level controller: place the \"LevelBase\" template (its \"Game\" object)";
      return report;
    }
  }
  // 2. The workers search side by side until the time is up.
  report.workers = options.jobs > 0 ? options.jobs : Workers::Cores();
  const auto start = SteadyClock::now();
  const auto deadline =
      start + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(options.seconds));
  const auto results = Workers::Run(static_cast<std::size_t>(report.workers), report.workers, [&](std::size_t w) {
    return SearchUntil(level, data.path() / Format("worker-{}", w), static_cast<unsigned>(w) * 7919u + 1u, deadline,
                       options.tries);
  });
  report.wallSeconds = std::chrono::duration<double>(SteadyClock::now() - start).count();
  // 3. The best win of all workers (the earlier worker's on a tie).
  std::optional<Json> best;
  for (const auto& r : results) {
    Json j = r ? Json::parse(*r, nullptr, false) : Json();
    if (j.is_discarded() || !j.is_object()) continue;
    report.tries += j.value("tries", 0LL);
    if (j.value("found", false) && (!best || j.value("timeLeft", 0.0f) > best->value("timeLeft", 0.0f))) best = j;
  }
  if (!best) return report;
  report.found = true;
  report.timeLeft = best->value("timeLeft", 0.0f);
  report.touches = best->value("touches", 0);
  std::string text;
  for (const Json& e : (*best)["replay"]) text += e.dump() + "\n";
  std::string error;
  if (!LevelRunner::ParseReplay(text, report.replay, error)) {
    report.error = "the best try's replay does not read back: " + error;
    return report;
  }
  // 4. Played once more from its replay, as the game plays it.
  std::unique_ptr<Engine> engine = MakeToolEngine(level.contentDirs, data.path() / "proof");
  if (engine->scenes().LoadSceneNow(level.name).empty()) {
    const ReplayOutcome o = PlayLoadedLevel(*engine, report.replay);
    report.proved = o.won;
    report.star = StarName(o.star);
    report.provedLine = Format("{} {}/{}, {:.1f} s left", o.won ? "won" : (o.ended ? "lost" : "did not end"), o.saved,
                               o.required, o.timeLeft);
  }
  return report;
}
