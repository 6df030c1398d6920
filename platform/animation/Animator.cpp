/*
 * Plays animator controllers on a widget tree. An update first runs each layer's state machine,
 * which moves time on, sends clip events, takes transitions and calls state behaviours, and then
 * mixes the layers into one pose and writes it to the bound objects. Before that the assigned
 * controller has to be prepared, which builds per-controller arrays of parameters, layers and
 * values, and bound, which resolves binding paths to objects. Parameter setters act at once, while
 * play and fade requests wait in their layer for the next update. Callbacks can replace the
 * controller or destroy the animator, so the update steps return false to make their callers stop
 * without touching layer data again.
 */
#include "platform/animation/Animator.h"

#include "platform/animation/AnimatorSystem.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"

#include <algorithm>
#include <cmath>

namespace {

using ParamType = AnimatorControllerParameterType;

constexpr int kEnter = 0, kUpdate = 1, kExit = 2;
/// A frame spanning more passes of a looping clip fires each event this often at most.
constexpr long long kMaxEventPasses = 16;

// Gives the kind with its article, ready to end the "parameter ... is" warning in FindParam.
const char* KindName(ParamType t) {
  switch (t) {
    case ParamType::Float:
      return "a float";
    case ParamType::Int:
      return "an int";
    case ParamType::Bool:
      return "a bool";
    case ParamType::Trigger:
      return "a trigger";
  }
  return "a parameter";
}

/// Time into the clip (seconds) for a state at normalized time `time`.
float ClipTime(const AnimatorState& st, double time) {
  // A state without a clip, or with a clip of no length, is sampled at 0.
  const float len = st.clip ? st.clip->length : 0.0f;
  if (len <= 0) return 0.0f;
  // With a 2 s clip, normalized time 2.25 gives 0.5 s when looping (0.25 of a pass) and 2 s
  // otherwise (clamped to 1). Because floor rounds down, a looping time of -0.25 wraps to 0.75.
  double nt = st.loop ? time - std::floor(time) : std::clamp(time, 0.0, 1.0);
  return static_cast<float>(nt) * len;
}

// A missing argument, or one that holds another type, gives an empty string instead of an
// exception.
std::string ArgString(const Args& args, size_t i) {
  if (i < args.size())
    if (auto p = std::get_if<std::string>(&args[i])) return *p;
  return {};
}

}  // namespace

REGISTER_COMPONENT(Animator) {
  t.Field("runtimeAnimatorController", &Animator::runtimeAnimatorController);
  t.Field("updateMode", &Animator::updateMode);
  t.Field("speed", &Animator::speed);
  t.Field("keepAnimatorStateOnDisable", &Animator::keepAnimatorStateOnDisable);
  t.Operation("SetTrigger", [](Animator& a, const Args& args) { a.SetTrigger(ArgString(args, 0)); });
  t.Operation("ResetTrigger", [](Animator& a, const Args& args) { a.ResetTrigger(ArgString(args, 0)); });
  t.Operation("Play", [](Animator& a, const Args& args) {
    // These values stay in force when the caller passes fewer arguments: layer -1 makes
    // ResolveLayer search the layers in order.
    int layer = -1;
    float time = Animator::kKeepTime;
    if (args.size() > 1) ValueCast::To<int>(args[1], layer);
    if (args.size() > 2) ValueCast::To<float>(args[2], time);
    a.Play(ArgString(args, 0), layer, time);
  });
  t.Operation("Rebind", &Animator::Rebind);
}

Animator::Animator() = default;

Animator::~Animator() {
  if (system_) system_->Remove(this);
}

// ---------------------------------------------------------------------------------------
// Lifecycle

void Animator::Awake() { PrepareNow(); }

void Animator::OnEnable() {
  // PrepareNow binds by itself only when it takes over a new controller on an active object. The
  // extra Bind covers a controller prepared while the object was inactive, and a return after
  // OnDisable cleared bound_.
  if (PrepareNow() && !bound_) Bind();
  if (!system_ && Engine::HasCurrent())
    if (auto* s = Engine::Current().GetSystem<AnimatorSystem>()) s->Add(this);
}

void Animator::OnDisable() {
  if (system_) system_->Remove(this);
  // Switching the component off freezes it; deactivating the object starts it over.
  if (enabled() && !keepAnimatorStateOnDisable && controller_) {
    // ResetState leaves the resolved targets alone, so bound_ is cleared as well to have OnEnable
    // look up the paths again; the hierarchy may have changed in the meantime.
    ResetState();
    bound_ = false;
  }
}

void Animator::OnDestroy() {
  if (system_) system_->Remove(this);
}

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
  runtimeAnimatorController = std::move(controller);
  PrepareNow();
}

// False while a newly assigned controller still waits for PrepareNow, even if the previous one was
// bound.
bool Animator::isInitialized() const { return controller_ && controller_ == runtimeAnimatorController && bound_; }

// Brings the internal state in line with the assigned controller and tells whether there is one.
// The comparison makes repeated calls cheap, so setters, requests and Advance all call it first; a
// parameter set right after a new controller is assigned therefore lands in the new arrays.
bool Animator::PrepareNow() {
  if (controller_ == runtimeAnimatorController) return controller_ != nullptr;
  controller_ = runtimeAnimatorController;
  ++generation_;
  bound_ = false;
  params_.clear();
  // During an update a behaviour of these layers may be the very caller, and UpdateLayer and
  // CallBehaviours hold references into them. Moving the vector keeps its elements in place and
  // alive until an outermost Advance clears retired_.
  if (updating_) retired_.push_back(std::move(layers_));
  layers_.clear();
  targets_.clear();
  warnedEvents_.clear();
  if (!controller_) return false;
  const AnimatorController& c = *controller_;
  params_.resize(c.parameters.size());
  layers_.resize(c.layers.size());
  for (size_t li = 0; li < c.layers.size(); ++li) {
    Layer& L = layers_[li];
    L.fadeFrom.assign(static_cast<size_t>(c.valueCount), 0.0f);
    // The outer index is the state's index within its layer. A name for which Create returns
    // nothing is skipped, so the lists hold no null pointers.
    L.behaviours.resize(c.layers[li].states.size());
    for (size_t s = 0; s < c.layers[li].states.size(); ++s)
      for (const std::string& name : c.layers[li].states[s].behaviours)
        if (auto b = StateMachineBehaviour::Create(name)) L.behaviours[s].push_back(std::move(b));
  }
  // Values lie flat, each binding owning count floats from its offset: offset 3 with count 4
  // covers elements 3 to 6. values_, layerValues_ and each layer's fadeFrom share this layout.
  values_.assign(static_cast<size_t>(c.valueCount), 0.0f);
  layerValues_.assign(static_cast<size_t>(c.valueCount), 0.0f);
  // A mark equal to the current stamp means "already touched in this pass". Since stamp_ is
  // incremented for each pass, the arrays need no clearing between frames.
  frameMark_.assign(c.bindings.size(), 0);
  layerMark_.assign(c.bindings.size(), 0);
  frameTouched_.reserve(c.bindings.size());
  layerTouched_.reserve(c.bindings.size());
  ResetState();
  // On an inactive object binding is put off; OnEnable or the next Advance does it.
  if (widget() && widget()->activeInHierarchy()) Bind();
  return true;
}

void Animator::ResetState() {
  // Update code copies this number before running callbacks and hands the copy to Alive
  // afterwards, which is how a reset inside a callback ends the running update.
  ++generation_;
  if (!controller_) return;
  const AnimatorController& c = *controller_;
  for (size_t i = 0; i < params_.size(); ++i) {
    const AnimatorControllerParameter& p = c.parameters[i];
    params_[i] = Param{p.defaultFloat, p.defaultInt, p.defaultBool};
  }
  for (size_t li = 0; li < layers_.size(); ++li) {
    Layer& L = layers_[li];
    L.current = c.layers[li].entryState;
    L.time = 0;
    L.next = -1;
    L.nextTime = 0;
    L.fadeElapsed = L.fadeDuration = 0;
    L.weight = c.layers[li].defaultWeight;
    // No behaviour is called from here. The next UpdateLayer enters the entry state, or a Play
    // request takes its place before it was ever entered.
    L.pendingEnter = true;
    // A fresh state has its first event window include the starting point, so an event at exactly
    // time 0 is not lost.
    L.currentFresh = L.nextFresh = true;
    L.request = {};
  }
}

// Resolves each binding to an object and, for field bindings, a component. A binding that can't be
// resolved keeps valid at false and is skipped when sampling, while the others still play.
void Animator::Bind() {
  if (!controller_ || !widget()) return;
  const AnimatorController& c = *controller_;
  targets_.assign(c.bindings.size(), Target{});
  Transform* root = transform();
  std::vector<std::string> missingPaths, missingComponents;
  // Returns true the first time a key is seen. Position and rotation curves on one missing path
  // thus cause one warning instead of two.
  auto once = [](std::vector<std::string>& seen, const std::string& key) {
    if (std::find(seen.begin(), seen.end(), key) != seen.end()) return false;
    seen.push_back(key);
    return true;
  };
  for (size_t i = 0; i < c.bindings.size(); ++i) {
    const AnimatedBinding& b = c.bindings[i];
    Target& t = targets_[i];
    Transform* tr = root->Find(b.path);
    if (!tr) {
      if (once(missingPaths, b.path))
        Log::Warning("Animator: \"{}\" (controller \"{}\"): no object at path \"{}\"; its curves are skipped",
                     widget()->Path(), c.name, b.path);
      continue;
    }
    // This is a plain pointer, so it may be used only after the widget reference beside it has
    // been checked, as ReadCurrent and WriteTarget do.
    t.transform = tr;
    t.widget.Reset(tr->widget());
    if (b.property == AnimatedProperty::Field) {
      // The first component in list order whose type is, or derives from, the wanted type is
      // taken; further matches on the same object are not animated.
      for (const auto& comp : tr->widget()->components())
        if (!comp->IsDestroyed() && comp->type() && comp->type()->IsA(b.componentType)) {
          t.component.Reset(comp.get());
          break;
        }
      if (!t.component) {
        if (once(missingComponents, b.path + "\n" + b.componentType->name))
          Log::Warning("Animator: \"{}\" (controller \"{}\"): no {} component at path \"{}\"; its curves are skipped",
                       widget()->Path(), c.name, b.componentType->name, b.path);
        continue;
      }
    }
    t.valid = true;
  }
  bound_ = true;
}

void Animator::Rebind() {
  if (!PrepareNow()) return;
  // Starting over comes before binding. If PrepareNow has just taken a new controller this repeats
  // its work, but for an unchanged controller PrepareNow does nothing and these two calls do it
  // all.
  ResetState();
  Bind();
}

// ---------------------------------------------------------------------------------------
// Parameters

const AnimatorControllerParameter* Animator::FindParam(std::string_view name, ParamType type, const char* what) const {
  // Looks in the assigned controller, not the prepared one, because the const getters also come
  // through here and cannot call PrepareNow.
  const AnimatorController* c = runtimeAnimatorController.get();
  if (!c) {
    Log::Warning("Animator: \"{}\": {}(\"{}\") without a controller", widget() ? widget()->name : "", what, name);
    return nullptr;
  }
  int i = c->FindParameter(name);
  if (i < 0) {
    Log::Warning("Animator: \"{}\": {}: controller \"{}\" has no parameter \"{}\"", widget() ? widget()->name : "",
                 what, c->name, name);
    return nullptr;
  }
  const AnimatorControllerParameter& p = c->parameters[static_cast<size_t>(i)];
  // Types must match exactly, except that GetBool may read a trigger. SetBool on a trigger is
  // refused with a warning, so the text passed as `what` decides behaviour as well as wording.
  const bool fits = p.type == type || (std::string_view(what) == "GetBool" && p.type == ParamType::Trigger);
  if (!fits) {
    Log::Warning("Animator: \"{}\": {}: parameter \"{}\" is {}", widget() ? widget()->name : "", what, name,
                 KindName(p.type));
    return nullptr;
  }
  return &p;
}

Animator::Param* Animator::ParamFor(std::string_view name, ParamType type, const char* what) {
  const AnimatorControllerParameter* p = FindParam(name, type, what);
  if (!p || !PrepareNow()) return nullptr;
  // The pointer was found in the assigned controller, and after PrepareNow controller_ is that
  // same object, so the distance from the array's start is the index: the third parameter gives 2.
  // params_ uses the same order.
  return &params_[static_cast<size_t>(p - controller_->parameters.data())];
}

// The trigger stays set across updates until a transition that tests it is taken, ResetTrigger is
// called or the animator is reset.
void Animator::SetTrigger(std::string_view name) {
  if (Param* p = ParamFor(name, ParamType::Trigger, "SetTrigger")) p->b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (Param* p = ParamFor(name, ParamType::Trigger, "ResetTrigger")) p->b = false;
}
void Animator::SetBool(std::string_view name, bool value) {
  if (Param* p = ParamFor(name, ParamType::Bool, "SetBool")) p->b = value;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (Param* p = ParamFor(name, ParamType::Float, "SetFloat")) p->f = value;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (Param* p = ParamFor(name, ParamType::Int, "SetInteger")) p->i = value;
}

bool Animator::GetBool(std::string_view name) const {
  const AnimatorControllerParameter* p = FindParam(name, ParamType::Bool, "GetBool");
  if (!p) return false;
  // Until the assigned controller is prepared, params_ still belongs to the previous one and its
  // indices would not fit, so the new controller's default is the answer. GetFloat and GetInteger
  // follow the same rule.
  if (controller_ != runtimeAnimatorController) return p->defaultBool;
  return params_[static_cast<size_t>(p - controller_->parameters.data())].b;
}
float Animator::GetFloat(std::string_view name) const {
  const AnimatorControllerParameter* p = FindParam(name, ParamType::Float, "GetFloat");
  if (!p) return 0.0f;
  if (controller_ != runtimeAnimatorController) return p->defaultFloat;
  return params_[static_cast<size_t>(p - controller_->parameters.data())].f;
}
int Animator::GetInteger(std::string_view name) const {
  const AnimatorControllerParameter* p = FindParam(name, ParamType::Int, "GetInteger");
  if (!p) return 0;
  if (controller_ != runtimeAnimatorController) return p->defaultInt;
  return params_[static_cast<size_t>(p - controller_->parameters.data())].i;
}
bool Animator::HasParameter(std::string_view name) const {
  return runtimeAnimatorController && runtimeAnimatorController->FindParameter(name) >= 0;
}

// ---------------------------------------------------------------------------------------
// States and layers

int Animator::ResolveLayer(std::string_view state, int layer, const char* what, int& stateIndex) const {
  stateIndex = -1;
  const std::string who = widget() ? widget()->name : "";
  if (!controller_) {
    Log::Warning("Animator: \"{}\": {}(\"{}\") without a controller", who, what, state);
    return -1;
  }
  const int layers = static_cast<int>(controller_->layers.size());
  // -1 is the only negative layer accepted; it stands for a search through all layers.
  if (layer >= layers || layer < -1) {
    Log::Warning("Animator: \"{}\": {}(\"{}\"): no layer {}", who, what, state, layer);
    return -1;
  }
  // With three layers, -1 tries 0, 1 and 2 and the first layer that has the state wins, while
  // layer 1 tries only itself. On failure stateIndex ends up negative.
  for (int li = layer < 0 ? 0 : layer; li < (layer < 0 ? layers : layer + 1); ++li) {
    stateIndex = controller_->FindState(li, state);
    if (stateIndex >= 0) return li;
  }
  if (layer < 0)
    Log::Warning("Animator: \"{}\": {}: controller \"{}\" has no state \"{}\"", who, what, controller_->name, state);
  else
    Log::Warning("Animator: \"{}\": {}: controller \"{}\" has no state \"{}\" in layer {}", who, what,
                 controller_->name, state, layer);
  return -1;
}

// Only stores the request; ApplyRequest carries it out at the start of the layer's next update.
// There is one slot per layer, so a later request in the same frame replaces an earlier one, while
// requests for different layers coexist.
void Animator::QueueRequest(std::string_view state, int layer, const char* what, Request request) {
  PrepareNow();
  int s = -1;
  int li = ResolveLayer(state, layer, what, s);
  if (li < 0) return;
  request.state = s;
  layers_[static_cast<size_t>(li)].request = request;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  QueueRequest(state, layer, "Play", {.kind = RequestKind::Play, .time = normalizedTime});
}

// The duration is a fraction of the length of the state being left. It is turned into seconds only
// when the request is applied, since the current state may differ by then: 0.25 of a 2 s state
// gives a 0.5 s fade.
void Animator::CrossFade(std::string_view state, float normalizedTransitionDuration, int layer,
                         float normalizedTimeOffset) {
  QueueRequest(state, layer, "CrossFade",
               {.kind = RequestKind::CrossFade,
                .time = normalizedTimeOffset,
                .duration = std::max(0.0f, normalizedTransitionDuration),
                .durationNormalized = true});
}

// Duration and offset are in seconds. The offset is kept at 0 or above because that is how
// ApplyRequest recognises an offset given in seconds.
void Animator::CrossFadeInFixedTime(std::string_view state, float fixedTransitionDuration, int layer,
                                    float fixedTimeOffset) {
  QueueRequest(state, layer, "CrossFadeInFixedTime",
               {.kind = RequestKind::CrossFade,
                .duration = std::max(0.0f, fixedTransitionDuration),
                .offsetSeconds = std::max(0.0f, fixedTimeOffset)});
}

AnimatorStateInfo Animator::InfoFor(int li, int state, double time) const {
  AnimatorStateInfo info;
  if (!controller_ || state < 0) return info;
  const AnimatorControllerLayer& layer = controller_->layers[static_cast<size_t>(li)];
  const AnimatorState& st = layer.states[static_cast<size_t>(state)];
  info.name = st.name;
  info.tag = st.tag;
  info.layerName = layer.name;
  info.shortNameHash = st.nameHash;
  info.fullPathHash = st.fullPathHash;
  info.length = st.length();
  info.speed = static_cast<float>(StateSpeed(st));
  info.loop = st.loop;
  // A looping state reports its passes too, so 2.25 means a quarter into the third pass. For
  // others the internal time keeps growing past the end, and the report stops at 1.
  info.normalizedTime = static_cast<float>(st.loop ? time : std::clamp(time, 0.0, 1.0));
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const Layer& L = layers_[static_cast<size_t>(layer)];
  return InfoFor(layer, L.current, L.time);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!controller_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return {};
  const Layer& L = layers_[static_cast<size_t>(layer)];
  return L.next < 0 ? AnimatorStateInfo{} : InfoFor(layer, L.next, L.nextTime);
}

bool Animator::IsInTransition(int layer) const {
  if (layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return layers_[static_cast<size_t>(layer)].next >= 0;
}

bool Animator::HasState(int layer, std::string_view state) const {
  return runtimeAnimatorController && runtimeAnimatorController->FindState(layer, state) >= 0;
}

int Animator::layerCount() const {
  return runtimeAnimatorController ? static_cast<int>(runtimeAnimatorController->layers.size()) : 0;
}

std::string Animator::GetLayerName(int layer) const {
  if (!runtimeAnimatorController || layer < 0 || layer >= layerCount()) return {};
  return runtimeAnimatorController->layers[static_cast<size_t>(layer)].name;
}

int Animator::GetLayerIndex(std::string_view name) const {
  for (int i = 0; i < layerCount(); ++i)
    if (runtimeAnimatorController->layers[static_cast<size_t>(i)].name == name) return i;
  return -1;
}

float Animator::GetLayerWeight(int layer) const {
  // ApplyPose applies layer 0 at full weight whatever its stored weight is, and this answer
  // matches that.
  if (layer == 0) return 1.0f;
  // The live weight counts only if the layers belong to the assigned controller; until it is
  // prepared, the next branch answers with its default weight.
  if (controller_ == runtimeAnimatorController && layer > 0 && layer < static_cast<int>(layers_.size()))
    return layers_[static_cast<size_t>(layer)].weight;
  if (runtimeAnimatorController && layer > 0 && layer < layerCount())
    return runtimeAnimatorController->layers[static_cast<size_t>(layer)].defaultWeight;
  return 0.0f;
}

void Animator::SetLayerWeight(int layer, float weight) {
  if (!PrepareNow() || layer < 0 || layer >= static_cast<int>(layers_.size())) {
    Log::Warning("Animator: \"{}\": SetLayerWeight: no layer {}", widget() ? widget()->name : "", layer);
    return;
  }
  layers_[static_cast<size_t>(layer)].weight = Math::Clamp01(weight);
}

double Animator::StateSpeed(const AnimatorState& s) const { return static_cast<double>(s.speed) * speed; }

// ---------------------------------------------------------------------------------------
// The update

void Animator::Advance(float deltaTime) {
  // Behaviours in retired layers can still be on the call stack during a nested Advance, so they
  // are freed only when no update is running.
  if (!updating_) retired_.clear();
  if (!PrepareNow()) return;
  if (!bound_) Bind();
  // Callbacks may replace the controller; keep this one alive until the update is over.
  std::shared_ptr<AnimatorController> keep = controller_;
  Ref<Animator> self(this);
  // Lowers the nesting count on every way out. A callback may have destroyed the animator, and
  // then the counter is gone with it, hence the check of self first.
  struct Depth {
    Ref<Animator>& self;
    int& n;
    ~Depth() {
      if (self) --n;
    }
  } depth{self, ++updating_};
  // All layers finish their state changes and callbacks before the pose is written. If a layer
  // reports false, the remaining layers and the pose are dropped for this frame.
  for (int li = 0; li < static_cast<int>(layers_.size()); ++li)
    if (!UpdateLayer(li, deltaTime)) return;
  ApplyPose();
}

bool Animator::UpdateLayer(int li, float dt) {
  Ref<Animator> self(this);
  const std::uint64_t gen = generation_;
  Layer& L = layers_[static_cast<size_t>(li)];
  const auto& states = controller_->layers[static_cast<size_t>(li)].states;
  // These describe one update only: the entered flags hold back OnStateUpdate for a state entered
  // just now, and left names a state whose last sample still belongs in this frame's pose.
  L.curEntered = L.nextEntered = false;
  L.left = -1;

  // 1. What code asked for since the last update, and the entry state's first enter.
  if (L.request.kind != RequestKind::None && !ApplyRequest(li)) return false;
  if (L.pendingEnter) {
    L.pendingEnter = false;
    if (!EnterState(li, L.current, L.time)) return false;
  }

  // 2. Time moves on for the current state and the one faded to.
  const double prevCur = L.time, prevNext = L.nextTime;
  // State time is normalized: 0.5 s at speed 2 in a state 4 s long adds 0.25. Fade time further
  // down is counted in plain seconds and ignores the speed.
  L.time += dt * StateSpeed(states[static_cast<size_t>(L.current)]) / states[static_cast<size_t>(L.current)].length();
  if (L.next >= 0) {
    const AnimatorState& n = states[static_cast<size_t>(L.next)];
    L.nextTime += dt * StateSpeed(n) / n.length();
    L.fadeElapsed += dt;
  }

  // 3. Events of the time passed.
  const bool curFresh = L.currentFresh, nextFresh = L.nextFresh;
  // The flag is copied and cleared before events go out, so the starting point is included in one
  // window only.
  L.currentFresh = false;
  if (!FireEvents(li, L.current, prevCur, L.time, curFresh)) return false;
  if (L.next >= 0) {
    L.nextFresh = false;
    if (!FireEvents(li, L.next, prevNext, L.nextTime, nextFresh)) return false;
  }

  // 4. A fade that is over; otherwise the first transition whose conditions hold.
  if (L.next >= 0) {
    // While a fade runs, and also in the update that ends it, no transition is looked for; the new
    // state gets its first chance in the next update.
    if (L.fadeElapsed >= L.fadeDuration && !FinishFade(li)) return false;
  } else if (const AnimatorStateTransition* t = FindTransition(li, prevCur, L.time)) {
    // Only the triggers tested by the chosen transition are used up; others stay set for later
    // transitions. It happens before any enter or exit callback, so a trigger set again in one of
    // them survives.
    for (const AnimatorCondition& c : t->conditions)
      if (controller_->parameters[static_cast<size_t>(c.parameter)].type == ParamType::Trigger)
        params_[static_cast<size_t>(c.parameter)].b = false;
    const AnimatorState& from = states[static_cast<size_t>(L.current)];
    // A relative duration is a fraction of the state being left: 0.25 of a 2 s state is 0.5 s.
    const float seconds = t->hasFixedDuration ? t->duration : t->duration * from.length();
    if (t->destination == L.current) {
      // A state cannot fade into itself: it starts over.
      L.left = L.current;
      L.leftTime = L.time;
      if (!ExitState(li, L.current, L.time)) return false;
      // Time is set back between the two callbacks, so the exit reports the time reached and the
      // enter reports the offset.
      L.time = t->offset;
      L.currentFresh = true;
      if (!EnterState(li, L.current, L.time)) return false;
    } else if (!StartFade(li, t->destination, t->offset, seconds)) {
      return false;
    }
  }

  // 5. Updates of the states that ran through this update.
  if (!L.curEntered && !UpdateState(li, L.current, L.time)) return false;
  if (L.next >= 0 && !L.nextEntered && !UpdateState(li, L.next, L.nextTime)) return false;
  return Alive(self, gen);
}

bool Animator::ApplyRequest(int li) {
  Layer& L = layers_[static_cast<size_t>(li)];
  const Request r = L.request;
  // The slot is emptied before any callback runs, so a Play or CrossFade issued from an enter or
  // exit hook is kept for the next update instead of being wiped.
  L.request = {};
  const auto& states = controller_->layers[static_cast<size_t>(li)].states;
  // Written as a negation so that NaN counts as "keep the time" as well as negative values.
  const bool keepTime = !(r.time >= 0);

  if (r.kind == RequestKind::Play) {
    if (keepTime && r.state == L.current && L.next < 0) return true;
    // Playing the state being faded to cuts the fade short and keeps the time it has reached.
    if (keepTime && r.state == L.next) return FinishFade(li);
    // Playing the state being faded from cancels the fade: the target is exited and the current
    // state runs on. next is cleared before the callback, so IsInTransition already answers false
    // there.
    if (keepTime && r.state == L.current) {
      const int n = L.next;
      L.next = -1;
      return ExitState(li, n, L.nextTime);
    }
    if (L.next >= 0) {
      const int n = L.next;
      L.next = -1;
      if (!ExitState(li, n, L.nextTime)) return false;
    }
    // An entry state still waiting for its enter call gets no exit call either, which keeps the
    // two paired.
    if (!L.pendingEnter && !ExitState(li, L.current, L.time)) return false;
    L.pendingEnter = false;
    L.current = r.state;
    L.time = keepTime ? 0.0 : r.time;
    L.currentFresh = true;
    return EnterState(li, L.current, L.time);
  }

  // Cross-fade: nothing to do toward the state that plays or is being faded to.
  if (r.state == L.next || (r.state == L.current && L.next < 0)) return true;
  // The fade will exit this state sooner or later, so its outstanding enter call is made first.
  if (L.pendingEnter) {
    L.pendingEnter = false;
    if (!EnterState(li, L.current, L.time)) return false;
  }
  // Two fades never overlap in a layer; the running one is completed at once. Asking for A during
  // a fade from A to B therefore makes B current and then fades from B back to A.
  if (L.next >= 0 && !FinishFade(li)) return false;
  if (r.state == L.current) return true;
  const AnimatorState& dest = states[static_cast<size_t>(r.state)];
  // This must follow FinishFade, because the length wanted is that of the state current after it.
  const float seconds =
      r.durationNormalized ? r.duration * states[static_cast<size_t>(L.current)].length() : r.duration;
  // An offset in seconds takes precedence and is normalized by the target's length: 0.5 s into a 2
  // s state is 0.25.
  const double offset = r.offsetSeconds >= 0 ? r.offsetSeconds / dest.length() : (keepTime ? 0.0 : r.time);
  return StartFade(li, r.state, offset, seconds);
}

bool Animator::StartFade(int li, int state, double offset, float seconds) {
  Layer& L = layers_[static_cast<size_t>(li)];
  L.next = state;
  L.nextTime = offset;
  L.nextFresh = true;
  L.fadeElapsed = 0;
  L.fadeDuration = seconds;
  // Properties only the new state animates blend from their values now.
  const AnimatorState& st = controller_->layers[static_cast<size_t>(li)].states[static_cast<size_t>(state)];
  // EvaluateLayer needs these starting values for properties the current state does not animate.
  // They are read once here, because reading them during the fade would pick up values the fade
  // itself has written.
  for (int b : st.curveBinding)
    if (targets_[static_cast<size_t>(b)].valid)
      ReadCurrent(b, &L.fadeFrom[static_cast<size_t>(controller_->bindings[static_cast<size_t>(b)].offset)]);
  if (!EnterState(li, state, offset)) return false;
  // A fade without duration is completed on the spot. The new state's enter call thus comes before
  // the old one's exit call, just as in a longer fade.
  if (seconds <= 0) return FinishFade(li);
  return true;
}

bool Animator::FinishFade(int li) {
  Layer& L = layers_[static_cast<size_t>(li)];
  const int old = L.current;
  const double oldTime = L.time;
  L.current = L.next;
  L.time = L.nextTime;
  // The flags move along with the state, so one that was entered in this update is still treated
  // as such after becoming current.
  L.currentFresh = L.nextFresh;
  L.curEntered = L.nextEntered;
  L.next = -1;
  L.nextEntered = false;
  L.fadeElapsed = L.fadeDuration = 0;
  // Properties that only the old state animates get its final sample in this frame's pose; from
  // the next update on this layer leaves them alone.
  L.left = old;
  L.leftTime = oldTime;
  // Called last, when the layer is already consistent, so an exit hook that queries the animator
  // sees the new state as current.
  return ExitState(li, old, oldTime);
}

const AnimatorStateTransition* Animator::FindTransition(int li, double prev, double now) const {
  const Layer& L = layers_[static_cast<size_t>(li)];
  const AnimatorControllerLayer& layer = controller_->layers[static_cast<size_t>(li)];
  const AnimatorState& cur = layer.states[static_cast<size_t>(L.current)];
  auto exitReached = [&](const AnimatorStateTransition& t) {
    if (!t.hasExitTime) return true;
    const double e = t.exitTime;
    // A looping state offers an exit time below 1 once in every pass.
    if (cur.loop && e < 1) return std::floor(now - e) > std::floor(prev - e);
    // Here the exit time stays reached once passed, so a condition that becomes true later still
    // triggers the transition.
    return now >= e;
  };
  // Any-state transitions come before the state's own, and within each list the first match wins,
  // so the order in the controller is the priority.
  for (const AnimatorStateTransition& t : layer.anyStateTransitions) {
    if (t.destination == L.current && !t.canTransitionToSelf) continue;
    if (exitReached(t) && ConditionsHold(t)) return &t;
  }
  for (const AnimatorStateTransition& t : cur.transitions)
    if (exitReached(t) && ConditionsHold(t)) return &t;
  return nullptr;
}

// All conditions must hold. An empty list holds too, which lets a transition depend on its exit
// time alone.
bool Animator::ConditionsHold(const AnimatorStateTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Param& p = params_[static_cast<size_t>(c.parameter)];
    const bool isInt = controller_->parameters[static_cast<size_t>(c.parameter)].type == ParamType::Int;
    const float v = isInt ? static_cast<float>(p.i) : p.f;
    bool ok = false;
    switch (c.mode) {
      case AnimatorConditionMode::If:
        ok = p.b;
        break;
      case AnimatorConditionMode::IfNot:
        ok = !p.b;
        break;
      case AnimatorConditionMode::Greater:
        ok = v > c.threshold;
        break;
      case AnimatorConditionMode::Less:
        ok = v < c.threshold;
        break;
      case AnimatorConditionMode::Equals:
        // The threshold is stored as a float, so it is rounded to the nearest integer: 2.9999
        // compares as 3, where plain truncation would give 2.
        ok = p.i == static_cast<int>(std::lround(c.threshold));
        break;
      case AnimatorConditionMode::NotEqual:
        ok = p.i != static_cast<int>(std::lround(c.threshold));
        break;
    }
    if (!ok) return false;
  }
  return true;
}

bool Animator::EnterState(int li, int state, double time) {
  Layer& L = layers_[static_cast<size_t>(li)];
  // Relies on the caller having set current or next already; StartFade does so before calling
  // this.
  if (state == L.next)
    L.nextEntered = true;
  else
    L.curEntered = true;
  return CallBehaviours(li, state, time, kEnter);
}

bool Animator::ExitState(int li, int state, double time) { return CallBehaviours(li, state, time, kExit); }

bool Animator::UpdateState(int li, int state, double time) { return CallBehaviours(li, state, time, kUpdate); }

bool Animator::CallBehaviours(int li, int state, double time, int hook) {
  auto& list = layers_[static_cast<size_t>(li)].behaviours[static_cast<size_t>(state)];
  if (list.empty()) return true;
  Ref<Animator> self(this);
  const std::uint64_t gen = generation_;
  // The info is taken once, so every behaviour of the state sees the same values even if an
  // earlier one changes the animator's speed.
  const AnimatorStateInfo info = InfoFor(li, state, time);
  for (size_t i = 0; i < list.size(); ++i) {
    StateMachineBehaviour* b = list[i].get();
    if (hook == kEnter)
      b->OnStateEnter(*this, info, li);
    else if (hook == kUpdate)
      b->OnStateUpdate(*this, info, li);
    else
      b->OnStateExit(*this, info, li);
    // After a false answer the list itself may belong to replaced layers, so the loop ends without
    // looking at it again.
    if (!Alive(self, gen)) return false;
  }
  return true;
}

// Sends the events in the span from `from` (itself counted only if inclusive) to `to`. Leaving out
// the start keeps an event on the border of two updates from firing twice. When time runs
// backwards, nothing is sent.
bool Animator::FireEvents(int li, int state, double from, double to, bool inclusive) {
  const AnimatorState& st = controller_->layers[static_cast<size_t>(li)].states[static_cast<size_t>(state)];
  if (!st.clip || st.clip->events.empty() || to < from || (to == from && !inclusive)) return true;
  Ref<Animator> self(this);
  const std::uint64_t gen = generation_;
  long long first = 0, last = 0;
  if (st.loop) {
    first = static_cast<long long>(std::floor(from));
    last = static_cast<long long>(std::floor(to));
    // Keeps the latest passes: from 0 to 40 would be 41 passes, so first becomes 25 and passes 25
    // to 40 remain, 16 in all. Other states stay at pass 0 and send each event once.
    if (last - first >= kMaxEventPasses) first = last - kMaxEventPasses + 1;
  }
  for (long long pass = first; pass <= last; ++pass)
    for (const AnimationEvent& e : st.clip->events) {
      // Going from 0.9 to 1.2 covers passes 0 and 1. An event at 0.1 lies at 0.1 in the first,
      // which is too early, and at 1.1 in the second, where it fires.
      const double at = static_cast<double>(pass) + e.normalizedTime;
      if (!(at > from || (inclusive && at >= from)) || at > to) continue;
      if (widget()->SendMessage(e.functionName, e.args) == 0 &&
          std::find(warnedEvents_.begin(), warnedEvents_.end(), e.functionName) == warnedEvents_.end()) {
        // Remembered by function name until another controller is taken over, so a looping clip
        // doesn't repeat the warning on every pass.
        warnedEvents_.push_back(e.functionName);
        Log::Warning("Animator: \"{}\": animation event \"{}\" of state \"{}\" has no receiver", widget()->name,
                     e.functionName, st.name);
      }
      if (!Alive(self, gen)) return false;
    }
  return true;
}

// ---------------------------------------------------------------------------------------
// Pose

void Animator::ApplyPose() {
  const AnimatorController& c = *controller_;
  if (c.bindings.empty()) return;
  const std::uint32_t frame = ++stamp_;
  frameTouched_.clear();
  // Layers are stacked in index order: at full weight one replaces what lies below for the
  // bindings it touches, at partial weight it is mixed over it. Bindings it doesn't touch keep the
  // lower result.
  for (int li = 0; li < static_cast<int>(layers_.size()); ++li) {
    const float w = li == 0 ? 1.0f : layers_[static_cast<size_t>(li)].weight;
    if (w <= 0) continue;
    EvaluateLayer(li);
    for (int p : layerTouched_) {
      const AnimatedBinding& b = c.bindings[static_cast<size_t>(p)];
      float* dst = &values_[static_cast<size_t>(b.offset)];
      const float* src = &layerValues_[static_cast<size_t>(b.offset)];
      const bool first = frameMark_[static_cast<size_t>(p)] != frame;
      if (w >= 1) {
        std::copy_n(src, b.count, dst);
      } else {
        // No lower layer has supplied this binding in this frame, so the object's present value is
        // the base; values_ would hold a leftover from an earlier frame.
        if (first) ReadCurrent(p, dst);
        AnimationCurve::Mix(dst, src, w, b.count, b.rotation);
      }
      if (first) {
        frameMark_[static_cast<size_t>(p)] = frame;
        frameTouched_.push_back(p);
      }
    }
  }
  Ref<Animator> self(this);
  const std::uint64_t gen = generation_;
  // Writing waits until all layers are combined, so each object receives the final value once and
  // no in-between results.
  for (int p : frameTouched_) {
    WriteTarget(p, &values_[static_cast<size_t>(c.bindings[static_cast<size_t>(p)].offset)]);
    // Switching objects on or off runs their components' callbacks.
    if (c.bindings[static_cast<size_t>(p)].property == AnimatedProperty::Active && !Alive(self, gen)) return;
  }
}

void Animator::EvaluateLayer(int li) {
  const AnimatorController& c = *controller_;
  const Layer& L = layers_[static_cast<size_t>(li)];
  const auto& states = c.layers[static_cast<size_t>(li)].states;
  // Drawn from the same counter as the frame stamp but compared with layerMark_ only, so the two
  // kinds of marks don't interfere.
  const std::uint32_t s = ++stamp_;
  layerTouched_.clear();

  // The state left in this update first, then the current one over it.
  auto sampleState = [&](const AnimatorState& st, double time) {
    if (!st.clip) return;
    const float t = ClipTime(st, time);
    for (size_t i = 0; i < st.clip->curves.size(); ++i) {
      // curveBinding runs parallel to the clip's curves: entry i names the binding that curve i
      // drives.
      const int p = st.curveBinding[i];
      if (!targets_[static_cast<size_t>(p)].valid) continue;
      st.clip->curves[i].curve.Sample(t, &layerValues_[static_cast<size_t>(c.bindings[static_cast<size_t>(p)].offset)]);
      if (layerMark_[static_cast<size_t>(p)] != s) {
        layerMark_[static_cast<size_t>(p)] = s;
        layerTouched_.push_back(p);
      }
    }
  };
  // Both samples overwrite instead of mixing, so the order matters: the current state wins where
  // the two animate the same binding.
  if (L.left >= 0) sampleState(states[static_cast<size_t>(L.left)], L.leftTime);
  sampleState(states[static_cast<size_t>(L.current)], L.time);
  if (L.next < 0) return;
  const AnimatorState& b = states[static_cast<size_t>(L.next)];
  if (!b.clip) return;
  // 0.25 s into a 0.5 s fade gives weight 0.5. A duration of 0 counts as complete, which also
  // avoids dividing by zero.
  const float w = L.fadeDuration > 0 ? Math::Clamp01(L.fadeElapsed / L.fadeDuration) : 1.0f;
  const float t = ClipTime(b, L.nextTime);
  float sample[4];
  for (size_t i = 0; i < b.clip->curves.size(); ++i) {
    const int p = b.curveBinding[i];
    if (!targets_[static_cast<size_t>(p)].valid) continue;
    const AnimatedBinding& ab = c.bindings[static_cast<size_t>(p)];
    float* dst = &layerValues_[static_cast<size_t>(ab.offset)];
    b.clip->curves[i].curve.Sample(t, sample);
    // The current state doesn't animate this binding, so the fade begins from the value saved by
    // StartFade. In the opposite case, a binding only the current state animates, its sample stays
    // unmixed through the fade.
    if (layerMark_[static_cast<size_t>(p)] != s) {
      std::copy_n(&L.fadeFrom[static_cast<size_t>(ab.offset)], ab.count, dst);
      layerMark_[static_cast<size_t>(p)] = s;
      layerTouched_.push_back(p);
    }
    AnimationCurve::Mix(dst, sample, w, ab.count, ab.rotation);
  }
}

void Animator::ReadCurrent(int binding, float* out) const {
  const AnimatedBinding& b = controller_->bindings[static_cast<size_t>(binding)];
  const Target& t = targets_[static_cast<size_t>(binding)];
  // Clearing first gives defined values even when the object or its component is gone.
  std::fill_n(out, b.count, 0.0f);
  if (!t.widget) return;
  switch (b.property) {
    case AnimatedProperty::Position:
    case AnimatedProperty::Scale: {
      const Vector3& v =
          b.property == AnimatedProperty::Position ? t.transform->localPosition() : t.transform->localScale();
      out[0] = v.x;
      out[1] = v.y;
      out[2] = v.z;
      break;
    }
    case AnimatedProperty::Rotation: {
      const Quaternion& q = t.transform->localRotation();
      out[0] = q.x;
      out[1] = q.y;
      out[2] = q.z;
      out[3] = q.w;
      break;
    }
    case AnimatedProperty::Active:
      out[0] = t.widget->activeSelf() ? 1.0f : 0.0f;
      break;
    case AnimatedProperty::Field:
      if (Component* comp = t.component.Get())
        for (int k = 0; k < b.count; ++k) b.field->GetFloat(*comp, b.element + k, out[k]);
      break;
  }
}

void Animator::WriteTarget(int binding, const float* v) {
  const AnimatedBinding& b = controller_->bindings[static_cast<size_t>(binding)];
  Target& t = targets_[static_cast<size_t>(binding)];
  Widget* w = t.widget.Get();
  if (!w) {
    // Clearing valid makes later frames skip the binding when sampling; only a new Bind looks for
    // the object again.
    t.valid = false;  // its object was destroyed
    return;
  }
  // Unchanged values are not written, so transforms keep their version and caches stay valid.
  switch (b.property) {
    case AnimatedProperty::Position: {
      const Vector3 p(v[0], v[1], v[2]);
      if (p != t.transform->localPosition()) t.transform->SetLocalPosition(p);
      break;
    }
    case AnimatedProperty::Scale: {
      const Vector3 s(v[0], v[1], v[2]);
      if (s != t.transform->localScale()) t.transform->SetLocalScale(s);
      break;
    }
    case AnimatedProperty::Rotation: {
      // The constructor takes w first, while the values are stored as x, y, z, w, the order
      // ReadCurrent uses.
      Quaternion q(v[3], v[0], v[1], v[2]);
      const float len = glm::length(q);
      // Sampled or mixed components need not form a unit quaternion, so the result is normalized.
      // One of nearly zero length has no direction to recover, and the object keeps its rotation.
      if (len < 1e-6f) break;
      q /= len;
      if (q != t.transform->localRotation()) t.transform->SetLocalRotation(q);
      break;
    }
    case AnimatedProperty::Active: {
      // Curves and mixing give fractions for an on/off property, so half is the dividing line: 0.5
      // switches on, 0.4 switches off.
      const bool active = v[0] >= 0.5f;
      if (active != w->activeSelf()) w->SetActive(active);
      break;
    }
    case AnimatedProperty::Field: {
      Component* comp = t.component.Get();
      // The object can outlive the component, so a lost component ends this binding separately
      // from the widget check above.
      if (!comp) {
        t.valid = false;
        break;
      }
      for (int k = 0; k < b.count; ++k) b.field->SetFloat(*comp, b.element + k, v[k]);
      break;
    }
  }
}
