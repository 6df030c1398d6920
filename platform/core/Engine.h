#pragma once
// The engine: clock, scenes, resources, the frame loop and the systems that plug into it.
// One engine runs at a time (the game, or a test fixture); game code reaches it through
// static accessors (Time, SceneManager, Resources, Widget::Find).

#include "platform/core/EngineOptions.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Resources.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Time.h"

#include <cstdint>
#include <memory>
#include <typeindex>
#include <vector>

class Component;
class Widget;

class Engine {
 public:
  explicit Engine(EngineOptions options = {});
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& Current();
  static bool HasCurrent();

  const EngineOptions& options() const { return options_; }
  Clock& clock() { return clock_; }
  Scheduler& scheduler() { return scheduler_; }
  Resources& resources() { return *resources_; }
  SceneManager& scenes() { return *scenes_; }

  /// Runs one frame that lasted `realSeconds` (headless runs pass the fixed frame time).
  void RunFrame(double realSeconds);
  /// Runs `count` frames of the fixed headless frame time.
  void RunFrames(int count);
  /// Runs frames until `seconds` of unscaled time have passed.
  void RunSeconds(double seconds);

  /// Window focus: pauses (true) or resumes (false) the app, calling OnApplicationPause.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  /// Ends the run: OnApplicationQuit everywhere, then quitRequested() is true.
  void Quit();
  bool quitRequested() const { return quitRequested_; }
  bool quitting() const { return quitting_; }

  template <typename S>
  S* GetSystem() const {
    for (const auto& s : systems_)
      if (auto p = dynamic_cast<S*>(s.get())) return p;
    return nullptr;
  }
  void AddSystem(std::unique_ptr<EngineSystem> system);

  // Object model plumbing (used by Widget, Component and the scene loader).
  Scene& stagingScene() { return *staging_; }
  /// Moves `root` and its subtree into `scene`, waking it when the scene runs (unless
  /// `wake` is false: the caller wakes it with WakeTree once everything has moved).
  void MoveToScene(Widget* root, Scene* scene, bool wake = true);
  /// Awake/OnEnable for every active object of the subtree, in tree order.
  void WakeTree(Widget* root);
  /// Awake/OnEnable for the components of one object.
  void WakeObject(Widget* w);
  void WakeComponent(Component* c);
  /// OnDisable for the components of one object; its routines end.
  void SleepObject(Widget* w);
  void ScheduleDestroy(Widget* w, float delay);
  void ScheduleDestroy(Component* c, float delay);
  void DestroyNow(Widget* w);
  void DestroyNow(Component* c);
  /// Frees an object tree of a scene that is not running (no callbacks).
  static void DestroyDetached(Widget* w);
  void OnComponentEnabledChanged(Component* c, bool enabled);

  // Routines.
  RoutineHandle StartRoutine(Component* owner, Routine routine);
  void StopRoutine(RoutineHandle h);
  void StopRoutines(const Component* owner);
  void StopRoutinesOf(const Widget* w);
  size_t routineCount() const { return routines_.size(); }

  /// Calls `fn` on every woken component of the running scenes.
  void ForEachComponent(const std::function<void(Component*)>& fn);

  /// A component was enabled or an object became active in its hierarchy: what the frame
  /// found switched off may now run.
  static void NoteSwitchedOn() { ++sSwitchedOn_; }

 private:
  friend class SceneManager;
  /// A scene has been loaded: its clock and the physics step's phase start from 0, and
  /// what outlives the old scene keeps the time it had left.
  void StartSceneClock();
  void RunStarts();
  void RunFixedSteps();
  /// The per-frame calls, in the order of ComponentHook's first bits.
  enum PhaseIndex { kFixedUpdatePhase, kUpdatePhase, kLateUpdatePhase, kPhaseCount };
  void RunPhase(PhaseIndex phase);
  /// Lists for each phase the live components it may have to call.
  void RebuildPhases();
  void RunRoutines(bool endOfFrame);
  bool ResumeRoutine(struct RoutineEntry& r, bool endOfFrame);
  void ProcessDestroys();
  void MergeNewComponents();
  void Register(Component* c);
  void Unregister(Component* c);

  EngineOptions options_;
  Clock clock_;
  Scheduler scheduler_;
  std::unique_ptr<Resources> resources_;
  std::unique_ptr<SceneManager> scenes_;
  std::unique_ptr<Scene> staging_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;

  std::vector<Component*> live_;       // woken components, in wake order
  std::vector<Component*> pending_;    // woken this frame; join live_ next frame
  std::vector<Component*> unstarted_;  // live but Start not yet called
  // Per live_ slot: the hooks of its component, and kNotStarted until it has started. A
  // phase lists the slots whose component overrides its hook or may still need a Start;
  // the others would only run Component's empty hook.
  static constexpr std::uint16_t kNotStarted = 0x8000;
  std::vector<std::uint16_t> liveCalls_;
  // Per live_ slot: the count of switch-ons when its component was last found switched off
  // (kNever once it was found on); unchanged, it is still off and needs no look.
  static constexpr std::uint64_t kNever = ~std::uint64_t{0};
  std::vector<std::uint64_t> liveOffAt_;
  static inline std::uint64_t sSwitchedOn_ = 0;
  // The first entries of unstarted_ were all found switched off at switch-on count
  // unstartedOffAt_ (kNever: none known).
  size_t unstartedOff_ = 0;
  std::uint64_t unstartedOffAt_ = kNever;
  std::vector<std::uint32_t> phaseSlots_[kPhaseCount];
  bool phasesStale_ = false;
  size_t liveHoles_ = 0;  // destroyed entries left in live_
  std::vector<Ref<Widget>> destroyWidgets_;
  std::vector<Ref<Component>> destroyComponents_;

  std::vector<std::unique_ptr<struct RoutineEntry>> routines_;
  RoutineHandle nextRoutine_ = 1;

  double accumulator_ = 0;
  bool paused_ = false;
  bool quitting_ = false;
  bool quitRequested_ = false;
};

/// The first woken component of type T in the running scenes (tree order).
template <typename T>
T* FindObjectOfType(bool includeInactive = false);
template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false);

#include "platform/core/Widget.h"

template <typename T>
std::vector<T*> FindObjectsOfType(bool includeInactive) {
  std::vector<T*> out;
  for (Scene* s : Engine::Current().scenes().RunningScenes())
    for (Widget* root : s->roots())
      for (T* c : root->GetComponentsInChildren<T>(includeInactive))
        if (!c->IsDestroyed()) out.push_back(c);
  return out;
}

template <typename T>
T* FindObjectOfType(bool includeInactive) {
  for (Scene* s : Engine::Current().scenes().RunningScenes())
    for (Widget* root : s->roots())
      if (T* c = root->GetComponentInChildren<T>(includeInactive)) return c;
  return nullptr;
}
