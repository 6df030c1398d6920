/*
 * Runs the game frame by frame and takes components from waking to destruction. RunFrame moves the
 * clock, lets new components join, runs the fixed steps, then starts, updates, delayed calls,
 * routines and late updates; destroying, scene loads and drawing follow. Callbacks may create,
 * switch off or destroy things halfway through a pass, so the live list takes nulls instead of
 * shrinking, and newcomers wait in pending_ for the next merge. Code reaches the engine through
 * one global pointer, so only one may exist at a time.
 */
#include "platform/core/Engine.h"

#include "platform/core/Assert.h"
#include "platform/core/Component.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Widget.h"

#include <algorithm>
#include <exception>

namespace {

// Set early in the constructor and cleared last in the destructor, so code that runs while scenes
// and systems are built or torn down can still call Engine::Current().
Engine* gCurrent = nullptr;
/// Every engine, and every scene load, starts the random numbers from here.
constexpr std::uint32_t kRandomSeed = 1;

// Built on first use, so a registration made during static initialisation finds it ready whatever
// order the files are initialised in.
std::vector<SystemFactory>& Factories() {
  static std::vector<SystemFactory> f;
  return f;
}

/// Runs one lifecycle call; an exception is logged with the component's name and the
/// frame goes on (a broken component must not stop the game).
template <typename F>
void Guarded(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& ex) {
    Log::Error("{}: {} failed: {}", c->TypeName(), what, ex.what());
  }
}

}  // namespace

// One started routine. Stopping only sets `stopped`; RunRoutines frees the entry later, so a
// routine can stop itself while its own code is on the stack.
struct RoutineEntry {
  RoutineHandle id = 0;
  Ref<Component> owner;
  // This pointer and ownerWidget are only compared, never followed, so they may outlast what they
  // point to; `owner` tells whether the component still exists.
  const Component* ownerRaw = nullptr;
  const Widget* ownerWidget = nullptr;
  Routine routine;
  bool running = false;
  bool stopped = false;
};

int RegisterEngineSystem(std::string name, int order, std::function<std::unique_ptr<EngineSystem>(Engine&)> make) {
  auto& f = Factories();
  f.push_back({std::move(name), order, std::move(make)});
  // A stable sort keeps systems of equal order in the order they were registered.
  std::stable_sort(f.begin(), f.end(),
                   [](const SystemFactory& a, const SystemFactory& b) { return a.order < b.order; });
  return static_cast<int>(f.size());
}

const std::vector<SystemFactory>& EngineSystemFactories() { return Factories(); }

namespace routine_detail {
std::uint64_t CurrentFrame() { return Engine::Current().clock().frameCount; }
double CurrentTime() { return Engine::Current().clock().sceneTime; }
double CurrentRealTime() { return Engine::Current().clock().unscaledTime; }
}  // namespace routine_detail

bool Routine::ChildAwaiter::await_suspend(Handle parent) {
  // The child starts at once, as if it had been started on its own.
  if (child->valid()) {
    child->handle().resume();
    if (auto& err = child->handle().promise().error) {
      try {
        std::rethrow_exception(err);
      } catch (const std::exception& ex) {
        Log::Error("Routine: a nested routine failed: {}", ex.what());
      }
      // Cleared so that the same failure is not logged again.
      err = nullptr;
    }
  }
  // Returning false resumes the parent at once: a child that finished without waiting costs no
  // frame. Otherwise the parent records the child as its wait, and Step drives both from there.
  if (child->done()) return false;
  WaitState& w = parent.promise().wait;
  w = {};
  w.kind = WaitKind::Child;
  w.child = child;
  return true;
}

Engine::Engine(EngineOptions options) : options_(std::move(options)) {
  if (gCurrent) {
    Log::Error("Engine: a second engine was created while one runs");
    std::terminate();
  }
  gCurrent = this;
  Random::InitState(kRandomSeed);
  clock_.fixedDeltaTime = options_.fixedDeltaTime;
  // Staging comes first and systems last, so a system's factory can already use resources and
  // scenes. A factory may return null, and that system is then left out.
  staging_ = std::make_unique<Scene>("Staging", -1, false);
  resources_ = std::make_unique<Resources>(*this);
  scenes_ = std::make_unique<SceneManager>(*this);
  for (const auto& f : EngineSystemFactories())
    if (auto s = f.make(*this)) systems_.push_back(std::move(s));
}

Engine::~Engine() {
  // Scenes first (their components may still use systems), then systems, then content.
  scenes_.reset();
  // Emptied while the systems still exist, for the same reason as the scenes; the empty Scene
  // object itself goes last.
  staging_->Clear();
  routines_.clear();
  scheduler_.Clear();
  systems_.clear();
  resources_.reset();
  staging_.reset();
  gCurrent = nullptr;
}

Engine& Engine::Current() {
  CRITTERS_ASSERT(gCurrent && "no engine is running");
  return *gCurrent;
}

bool Engine::HasCurrent() { return gCurrent != nullptr; }

void Engine::AddSystem(std::unique_ptr<EngineSystem> system) { systems_.push_back(std::move(system)); }

// ---------------------------------------------------------------------------------------
// Frame loop

void Engine::RunFrame(double realSeconds) {
  clock_.BeginFrame(realSeconds);
  // Must precede the phases: they walk index lists into live_, which are rebuilt here and stay
  // fixed until the next frame.
  MergeNewComponents();

  for (auto& s : systems_) s->BeginFrame();
  RunFixedSteps();

  RunStarts();
  RunPhase(kUpdatePhase);
  scheduler_.Run(clock_.sceneTime);
  RunRoutines(false);
  for (auto& s : systems_) s->Animate();
  RunPhase(kLateUpdatePhase);
  RunRoutines(true);

  // Destroying waits until the callbacks and routines of the frame are over, and comes before
  // scene loads, so a load does not meet objects already due to go.
  ProcessDestroys();
  scenes_->ProcessLoads();

  for (auto& s : systems_) s->Layout();
  for (auto& s : systems_) s->Render();
  for (auto& s : systems_) s->EndFrame();
}

void Engine::RunFrames(int count) {
  for (int i = 0; i < count && !quitRequested_; ++i) RunFrame(options_.frameTime);
}

void Engine::RunSeconds(double seconds) {
  // The small margin absorbs rounding: a summed time that ends a hair below the target would
  // otherwise cost one more frame.
  double end = clock_.unscaledTime + seconds - 1e-9;
  while (clock_.unscaledTime < end && !quitRequested_) RunFrame(options_.frameTime);
}

namespace {

/// Moves a timed wait (and those of the routines it waits for) onto a restarted scene clock.
void RebaseWait(Routine& r, double elapsed) {
  if (!r.valid() || r.done()) return;
  WaitState& w = r.handle().promise().wait;
  // With 12 seconds elapsed, a wait until 15 becomes a wait until 3, so the same 3 seconds remain.
  // RealSeconds waits are left alone, since they follow unscaledTime, not the scene clock.
  if (w.kind == WaitKind::Seconds) w.until -= elapsed;
  if (w.kind == WaitKind::Child && w.child) RebaseWait(*w.child, elapsed);
}

}  // namespace

void Engine::StartSceneClock() {
  const double elapsed = clock_.StartScene();
  // Drops the part of a step left over from the last scene, so the fixed steps of the new one do
  // not depend on it.
  accumulator_ = 0;
  // The scene draws the same random numbers whatever the scenes before it drew.
  Random::InitState(kRandomSeed);
  scheduler_.Rebase(elapsed);
  for (auto& e : routines_)
    if (!e->stopped) RebaseWait(e->routine, elapsed);
}

void Engine::RunFixedSteps() {
  const double step = clock_.fixedDeltaTime;
  // Time left over is carried to the next frame. With a step of 0.02 and a frame of 0.05, two
  // steps run and 0.01 stays in the accumulator.
  accumulator_ += clock_.deltaTime;
  while (accumulator_ + 1e-9 >= step) {
    accumulator_ -= step;
    clock_.inFixedStep = true;
    // During a step, deltaTime is the step's length, so hooks can read the same field in
    // FixedUpdate and Update. The frame's own value is put back after each step.
    clock_.deltaTime = step;
    clock_.fixedTime += step;
    RunStarts();
    RunPhase(kFixedUpdatePhase);
    for (auto& s : systems_) s->FixedStep(static_cast<float>(step));
    clock_.inFixedStep = false;
    clock_.deltaTime = clock_.frameDeltaTime;
  }
}

void Engine::MergeNewComponents() {
  // Drop destroyed entries and let last frame's new components join.
  if (liveHoles_ > 0) {
    // Closes the gaps in place, keeping the order. The three arrays share one index and must move
    // together, and slot_ must follow because Unregister finds the component by it: [A, null, C]
    // becomes [A, C], with C's slot going from 2 to 1.
    size_t n = 0;
    for (size_t i = 0; i < live_.size(); ++i)
      if (Component* c = live_[i]) {
        c->slot_ = n;
        liveCalls_[n] = liveCalls_[i];
        liveOffAt_[n] = liveOffAt_[i];
        live_[n++] = c;
      }
    live_.resize(n);
    liveCalls_.resize(n);
    liveOffAt_.resize(n);
    liveHoles_ = 0;
    phasesStale_ = true;
  }
  for (Component* c : pending_)
    if (c) {
      c->inPending_ = false;
      c->slot_ = live_.size();
      live_.push_back(c);
      // The extra kNotStarted bit makes RebuildPhases list the component in each phase, even those
      // it has no hook for, so that whichever phase first finds it switched on can call Start.
      liveCalls_.push_back(static_cast<std::uint16_t>(c->hooks_ | (c->started_ ? 0 : kNotStarted)));
      liveOffAt_.push_back(kNever);
      if (!c->started_) unstarted_.push_back(c);
      phasesStale_ = true;
    }
  pending_.clear();
  if (phasesStale_) RebuildPhases();
}

void Engine::RebuildPhases() {
  // Phase lists hold indices into live_ in rising order, so components are called in the order
  // they joined. They go stale when live_ is compacted or grows, or when a component loses its
  // kNotStarted bit.
  phasesStale_ = false;
  for (auto& slots : phaseSlots_) slots.clear();
  for (size_t i = 0; i < live_.size(); ++i) {
    const std::uint16_t calls = liveCalls_[i];
    for (int p = 0; p < kPhaseCount; ++p)
      if (calls & (kNotStarted | (1u << p))) phaseSlots_[p].push_back(static_cast<std::uint32_t>(i));
  }
}

void Engine::RunStarts() {
  // Those found switched off last time still are when nothing was switched on since: only
  // the components that joined after them need a look.
  const size_t from = unstartedOffAt_ == sSwitchedOn_ ? std::min(unstartedOff_, unstarted_.size()) : 0;
  if (from == unstarted_.size()) return;
  const std::uint64_t switchedOn = sSwitchedOn_;
  // Works on a copy, because the loop puts those still switched off back into unstarted_.
  std::vector<Component*> todo(unstarted_.begin() + static_cast<std::ptrdiff_t>(from), unstarted_.end());
  unstarted_.resize(from);
  unstarted_.reserve(from + todo.size());
  for (size_t i = 0; i < todo.size(); ++i) {
    Component* c = todo[i];
    // Unregister leaves a null where a component was destroyed before its Start.
    if (!c) continue;
    // RunPhase may have started it already.
    if (c->started_) continue;
    if (!c->enabled_ || !c->widget_->activeInHierarchy_) {
      unstarted_.push_back(c);  // starts once it is switched on
      continue;
    }
    // Set before the call, so a Start that throws is logged once and not tried again each frame.
    c->started_ = true;
    Guarded(c, "Start", [c] { c->Start(); });
  }
  // A Start that switched something on may have woken one looked at before it.
  unstartedOff_ = unstarted_.size();
  // kNever makes the next call look at the whole list again.
  unstartedOffAt_ = sSwitchedOn_ == switchedOn ? switchedOn : kNever;
}

void Engine::RunPhase(PhaseIndex phase) {
  // A phase's number is also the position of its hook's bit, which lets `1u << phase` select the
  // hook below.
  static_assert(kHookFixedUpdate == 1 << kFixedUpdatePhase && kHookUpdate == 1 << kUpdatePhase &&
                kHookLateUpdate == 1 << kLateUpdatePhase);
  void (Component::*const hook)() = phase == kFixedUpdatePhase ? &Component::FixedUpdate
                                    : phase == kUpdatePhase    ? &Component::Update
                                                               : &Component::LateUpdate;
  const std::uint16_t bit = static_cast<std::uint16_t>(1u << phase);
  // The list changes only when components join or leave, at the start of a frame.
  const std::vector<std::uint32_t>& slots = phaseSlots_[phase];
  for (size_t k = 0; k < slots.size(); ++k) {
    const std::uint32_t i = slots[k];
    Component* c = live_[i];
    // A null is a component destroyed since the merge. An equal count means it was found switched
    // off and nothing has been switched on since, so it can be passed over without touching the
    // component.
    if (!c || liveOffAt_[i] == sSwitchedOn_) continue;
    if ((liveCalls_[i] & kNotStarted) && c->started_) {
      // Started: from the next frame on only the phases of its own hooks list it.
      liveCalls_[i] &= static_cast<std::uint16_t>(~kNotStarted);
      phasesStale_ = true;
    }
    if (!c->enabled_ || !c->widget_->activeInHierarchy_) {
      // Remembers the count at which it was found off; the next switch-on anywhere changes the
      // count and makes this slot worth checking again.
      liveOffAt_[i] = sSwitchedOn_;
      continue;
    }
    // Reached when it was switched on after RunStarts had passed, for example by an earlier
    // component's Update. It still gets Start before its first update.
    if (!c->started_) {
      c->started_ = true;
      Guarded(c, "Start", [c] { c->Start(); });
      // Start may have destroyed or switched off its own component. live_[i] is tested first,
      // because `c` may no longer be read once that slot is null.
      if (!live_[i] || !c->enabled_ || !c->widget_->activeInHierarchy_) continue;
    }
    // A component listed only because it had not started may lack this hook.
    if (liveCalls_[i] & bit) Guarded(c, "update", [c, hook] { (c->*hook)(); });
  }
}

void Engine::ForEachComponent(const std::function<void(Component*)>& fn) {
  // Takes Refs to everything first, so `fn` may create or destroy components: destroyed ones are
  // skipped and new ones are not visited.
  std::vector<Ref<Component>> all;
  all.reserve(live_.size() + pending_.size());
  for (Component* c : live_)
    if (c) all.emplace_back(c);
  for (Component* c : pending_)
    if (c) all.emplace_back(c);
  for (auto& r : all)
    if (Component* c = r.Get()) fn(c);
}

void Engine::SetApplicationPaused(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  ForEachComponent(
      [paused](Component* c) { Guarded(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); }); });
  for (auto& s : systems_) s->ApplicationPause(paused);
}

void Engine::Quit() {
  if (quitting_) return;
  // Set before the callbacks, so an OnApplicationQuit that calls Quit again does nothing. The
  // frame loops see quitRequested_ only after everyone has been told.
  quitting_ = true;
  ForEachComponent([](Component* c) { Guarded(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); }); });
  for (auto& s : systems_) s->ApplicationQuit();
  quitRequested_ = true;
}

// ---------------------------------------------------------------------------------------
// Waking and sleeping

void Engine::Register(Component* c) {
  if (c->registered_) return;
  c->registered_ = true;
  c->inPending_ = true;
  // slot_ counts within pending_ for now; MergeNewComponents gives it a new value in live_.
  // inPending_ tells which list it belongs to.
  c->slot_ = pending_.size();
  pending_.push_back(c);
}

void Engine::Unregister(Component* c) {
  if (!c->registered_) return;
  c->registered_ = false;
  auto& list = c->inPending_ ? pending_ : live_;
  if (c->slot_ < list.size() && list[c->slot_] == c) {
    // Nulled, not erased, so other slots and loops in progress stay valid. Holes in live_ are
    // counted for the next merge; pending_ is emptied there anyway.
    list[c->slot_] = nullptr;
    if (!c->inPending_) ++liveHoles_;
  }
  if (!c->started_)
    for (auto& u : unstarted_)
      if (u == c) u = nullptr;
}

void Engine::WakeComponent(Component* c) {
  Widget* w = c->widget_;
  if (!w || !w->scene_ || !w->scene_->running() || !w->activeInHierarchy_) return;
  // Awake may destroy its own component, so `c` is used again only if this Ref still holds.
  Ref<Component> alive(c);
  if (!c->awoken_) {
    // Set before Awake, so that a SetEnabled made inside it cannot lead to a second Awake.
    c->awoken_ = true;
    Register(c);
    Guarded(c, "Awake", [c] { c->Awake(); });
    if (!alive) return;
  }
  // Tested again after Awake, which may have changed these. A disabled component gets Awake but no
  // OnEnable, and enableCalled_ stops a second OnEnable when Awake itself toggled the component.
  if (c->enabled_ && !c->enableCalled_ && w->activeInHierarchy_) {
    c->enableCalled_ = true;
    Guarded(c, "OnEnable", [c] { c->OnEnable(); });
  }
}

void Engine::WakeObject(Widget* w) {
  std::vector<Ref<Component>> comps;
  comps.reserve(w->components_.size());
  for (auto& c : w->components_) comps.emplace_back(c.get());
  for (auto& r : comps) {
    // An earlier component's callback may have switched the object off; the remaining ones wait
    // until it is active again.
    if (!w->activeInHierarchy_) return;
    if (Component* c = r.Get()) WakeComponent(c);
  }
}

void Engine::WakeTree(Widget* root) {
  if (!root->activeInHierarchy_) return;
  // Snapshot the subtree: Awake may create or destroy objects.
  std::vector<Ref<Widget>> order;
  std::vector<Widget*> stack{root};
  while (!stack.empty()) {
    Widget* w = stack.back();
    stack.pop_back();
    if (!w->activeInHierarchy_) continue;
    order.emplace_back(w);
    const auto& kids = w->transform_.children();
    // Pushed in reverse, so the stack gives children in their own order. For children A and B, B
    // goes in first and A comes out first, followed by A's whole subtree and then B.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back((*it)->widget());
  }
  for (auto& r : order)
    if (Widget* w = r.Get())
      if (w->activeInHierarchy_) WakeObject(w);
}

void Engine::SleepObject(Widget* w) {
  StopRoutinesOf(w);
  std::vector<Ref<Component>> comps;
  for (auto& c : w->components_) comps.emplace_back(c.get());
  for (auto& r : comps)
    if (Component* c = r.Get())
      if (c->enableCalled_) {
        // Cleared before the call, so an OnDisable that disables its component again does not run
        // twice.
        c->enableCalled_ = false;
        Guarded(c, "OnDisable", [c] { c->OnDisable(); });
      }
}

void Engine::OnComponentEnabledChanged(Component* c, bool enabled) {
  Widget* w = c->widget_;
  if (!w || !w->scene_ || !w->scene_->running() || !w->activeInHierarchy_) return;
  if (enabled) {
    WakeComponent(c);
  } else if (c->enableCalled_) {
    // Unlike SleepObject, disabling a single component leaves its routines running.
    c->enableCalled_ = false;
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
  }
}

void Engine::MoveToScene(Widget* root, Scene* scene, bool wake) {
  Scene* old = root->scene_;
  if (old == scene) return;
  if (root->transform_.parent()) root->transform_.SetParent(nullptr, true);
  // The list grows while it is walked, so the loop uses an index; an iterator would be invalidated
  // by push_back. Parents come before their children.
  std::vector<Widget*> subtree{root};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* c : subtree[i]->transform_.children()) subtree.push_back(c->widget());
  if (old) old->RemoveRoot(root);
  for (Widget* w : subtree) {
    // Ownership moves widget by widget. One that the old scene does not own only has its scene
    // pointer changed.
    std::unique_ptr<Widget> owned = old ? old->Release(w) : nullptr;
    if (owned)
      scene->Adopt(std::move(owned));
    else
      w->scene_ = scene;
  }
  scene->AddRoot(root);
  // Wakes only what comes from a scene that was not running; objects from a running scene have had
  // their wake-up there.
  if (wake && scene->running() && (!old || !old->running())) WakeTree(root);
}

// ---------------------------------------------------------------------------------------
// Destroying

void Engine::ScheduleDestroy(Widget* w, float delay) {
  if (!w || w->IsDestroyed()) return;
  if (delay > 0) {
    Ref<Widget> r(w);
    // Runs on the scene clock. The Ref lets the callback do nothing if the widget went earlier,
    // and destroyScheduled_ stays unset until then, so an immediate destroy can still overtake a
    // delayed one.
    scheduler_.After(w, clock_.sceneTime + delay, [this, r] {
      if (Widget* t = r.Get()) ScheduleDestroy(t, 0);
    });
    return;
  }
  if (w->destroyScheduled_) return;
  w->destroyScheduled_ = true;
  destroyWidgets_.emplace_back(w);
}

void Engine::ScheduleDestroy(Component* c, float delay) {
  if (!c || c->IsDestroyed()) return;
  if (delay > 0) {
    Ref<Component> r(c);
    scheduler_.After(c, clock_.sceneTime + delay, [this, r] {
      if (Component* t = r.Get()) ScheduleDestroy(t, 0);
    });
    return;
  }
  if (c->destroyScheduled_) return;
  c->destroyScheduled_ = true;
  destroyComponents_.emplace_back(c);
}

void Engine::ProcessDestroys() {
  // OnDestroy may destroy more; keep going until nothing is left.
  while (!destroyWidgets_.empty() || !destroyComponents_.empty()) {
    // Moved out before the loop, because callbacks may append to the member list. What they add is
    // handled in the next round of the outer loop.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& r : comps)
      if (Component* c = r.Get()) DestroyNow(c);
    auto widgets = std::move(destroyWidgets_);
    destroyWidgets_.clear();
    for (auto& r : widgets)
      if (Widget* w = r.Get()) DestroyNow(w);
  }
}

void Engine::DestroyNow(Component* c) {
  if (!c || c->IsDestroyed()) return;
  Widget* w = c->widget_;
  if (c->enableCalled_) {
    c->enableCalled_ = false;
    Guarded(c, "OnDisable", [c] { c->OnDisable(); });
  }
  // OnDestroy is paired with Awake: a component that never woke is removed without it.
  if (c->awoken_) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
  StopRoutines(c);
  Unregister(c);
  // Engine lists and routines have let go of the component by now; RemoveComponent comes last
  // because `c` is not used after it.
  c->MarkDead();
  if (w) w->RemoveComponent(c);
}

void Engine::DestroyNow(Widget* root) {
  if (!root || root->IsDestroyed()) return;
  std::vector<Widget*> subtree{root};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* c : subtree[i]->transform_.children()) subtree.push_back(c->widget());
  Ref<Widget> alive(root);
  // Makes a ScheduleDestroy on this widget from the callbacks below do nothing.
  root->destroyScheduled_ = true;

  // OnDisable for everything still enabled, then OnDestroy for everything that woke.
  for (Widget* w : subtree) {
    if (w->IsDestroyed()) continue;
    StopRoutinesOf(w);
    for (auto& c : w->components_)
      if (c->enableCalled_) {
        c->enableCalled_ = false;
        Component* raw = c.get();
        Guarded(raw, "OnDisable", [raw] { raw->OnDisable(); });
      }
  }
  for (Widget* w : subtree) {
    if (w->IsDestroyed()) continue;
    // Walked by index with the size read each time, since OnDestroy may change the component list.
    for (size_t i = 0; i < w->components_.size(); ++i) {
      Component* c = w->components_[i].get();
      if (c->awoken_ && !c->IsDestroyed()) Guarded(c, "OnDestroy", [c] { c->OnDestroy(); });
    }
  }
  if (!alive) return;  // destroyed by its own OnDestroy

  // The subtree may have changed in the callbacks; take it again.
  subtree.assign(1, root);
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* c : subtree[i]->transform_.children()) subtree.push_back(c->widget());
  for (Widget* w : subtree) {
    StopRoutinesOf(w);
    for (auto& c : w->components_) {
      // Each component leaves the engine's lists before its widget is freed, so no phase can meet
      // a dangling pointer.
      Unregister(c.get());
      c->MarkDead();
    }
  }
  DestroyDetached(root);
}

// Calls no hooks, unlike DestroyNow. It detaches the root from its parent or its scene, marks the
// subtree dead from the leaves up, and takes over ownership.
void Engine::DestroyDetached(Widget* root) {
  std::vector<Widget*> subtree{root};
  for (size_t i = 0; i < subtree.size(); ++i)
    for (Transform* c : subtree[i]->transform_.children()) subtree.push_back(c->widget());
  if (Transform* p = root->transform_.parent())
    p->RemoveChild(&root->transform_);
  else if (root->scene_)
    root->scene_->RemoveRoot(root);
  // Holds the widgets until the loop ends, so the whole subtree is marked dead and out of its
  // scene before the first one is freed.
  std::vector<std::unique_ptr<Widget>> owned;
  for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
    Widget* w = *it;
    for (auto& c : w->components_) c->MarkDead();
    w->MarkDead();
    if (w->scene_)
      if (auto u = w->scene_->Release(w)) owned.push_back(std::move(u));
  }
  owned.clear();
}

// ---------------------------------------------------------------------------------------
// Routines

namespace {

void LogRoutineError(Routine& r) {
  auto& err = r.handle().promise().error;
  if (!err) return;
  try {
    std::rethrow_exception(err);
  } catch (const std::exception& ex) {
    Log::Error("Routine: failed: {}", ex.what());
  } catch (...) {
    Log::Error("Routine: failed");
  }
  err = nullptr;
}

/// Resumes `r` when what it waits for has come; true when it has finished.
bool Step(Routine& r, bool endOfFrame, const Clock& clock) {
  // `endOfFrame` tells the two passes of a frame apart: only EndOfFrame waits are ready in the
  // second one, the others in the first.
  if (r.done()) return true;
  WaitState& w = r.handle().promise().wait;
  bool ready = false;
  switch (w.kind) {
    case WaitKind::None:
      ready = !endOfFrame;
      break;
    case WaitKind::Frame:
      // A routine that began waiting in frame 10 goes on in frame 11 at the earliest.
      ready = !endOfFrame && clock.frameCount > w.frame;
      break;
    case WaitKind::EndOfFrame:
      ready = endOfFrame;
      break;
    case WaitKind::Seconds:
      ready = !endOfFrame && clock.sceneTime + 1e-9 >= w.until;
      break;
    case WaitKind::RealSeconds:
      ready = !endOfFrame && clock.unscaledTime + 1e-9 >= w.until;
      break;
    case WaitKind::Until:
      ready = !endOfFrame && w.condition && w.condition();
      break;
    case WaitKind::Child: {
      auto child = w.child;  // keep it alive while it runs
      // Steps the child with the same rules; when it finishes, the parent goes on in this same
      // pass.
      ready = Step(*child, endOfFrame, clock);
      break;
    }
  }
  if (!ready) return false;
  // Cleared before resuming, because the routine writes its next wait into the same place while it
  // runs.
  w = {};
  r.handle().resume();
  LogRoutineError(r);
  return r.done();
}

}  // namespace

RoutineHandle Engine::StartRoutine(Component* owner, Routine routine) {
  // Handle 0 tells the caller that nothing was started.
  if (!owner || !routine.valid()) return 0;
  if (!owner->widget_ || !owner->widget_->activeInHierarchy_) {
    Log::Warning("{}: a routine cannot start on an inactive object", owner->TypeName());
    return 0;
  }
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutine_++;
  e->owner.Reset(owner);
  e->ownerRaw = owner;
  e->ownerWidget = owner->widget_;
  e->routine = std::move(routine);
  // The resumed code may start other routines and make routines_ reallocate. The entry itself
  // lives on the heap and is freed only in RunRoutines, so this pointer stays good.
  RoutineEntry* raw = e.get();
  routines_.push_back(std::move(e));
  // Run at once up to the first wait.
  raw->running = true;
  raw->routine.handle().resume();
  raw->running = false;
  LogRoutineError(raw->routine);
  RoutineHandle id = raw->id;
  // A routine that finished without waiting still returns its handle; its entry is cleared away in
  // the next RunRoutines.
  if (raw->routine.done() || raw->stopped) raw->stopped = true;
  return id;
}

void Engine::StopRoutine(RoutineHandle h) {
  for (auto& e : routines_)
    if (e->id == h) e->stopped = true;
}

void Engine::StopRoutines(const Component* owner) {
  for (auto& e : routines_)
    if (e->ownerRaw == owner) e->stopped = true;
}

void Engine::StopRoutinesOf(const Widget* w) {
  for (auto& e : routines_)
    if (e->ownerWidget == w) e->stopped = true;
}

void Engine::RunRoutines(bool endOfFrame) {
  // Fixed before the loop: routines started during this pass have already run to their first wait
  // and are looked at in the next pass.
  const size_t count = routines_.size();
  for (size_t i = 0; i < count; ++i) {
    RoutineEntry& e = *routines_[i];
    // A routine whose owner has gone is dropped without being resumed.
    if (e.stopped || !e.owner) {
      e.stopped = true;
      continue;
    }
    e.running = true;
    bool finished = Step(e.routine, endOfFrame, clock_);
    e.running = false;
    if (finished) e.stopped = true;
  }
  // Entries are only freed here, never while one of them runs.
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(),
                                 [](const std::unique_ptr<RoutineEntry>& e) { return e->stopped && !e->running; }),
                  routines_.end());
}
