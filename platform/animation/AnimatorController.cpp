/*
 * Builds a controller from JSON and checks it while reading, so that names become indexes and an
 * animator never has to look them up while running. Order matters: parameters are read before
 * layers because conditions search them, a layer's state names before its transitions because
 * those search the states, and bindings last because they need every clip. Nested Scope objects
 * record where in the document the reader stands, so Fail can name the entry. Fail throws, and the
 * code after each call relies on that. The loader registered at the end leads loads by asset name
 * into the same path.
 */
#include "platform/animation/AnimatorController.h"

#include "platform/animation/AnimationFileReader.h"
#include "platform/animation/AnimatorStateInfo.h"
#include "platform/animation/StateMachineBehaviour.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFormat.h"

#include <set>

using nlohmann::json;
using Scope = AnimationFileReader::Scope;

namespace {

// Reads only the default that matches the type; the other default fields keep their zero values. A
// trigger must not have one at all, so a "default" key there is refused rather than ignored.
AnimatorControllerParameter ReadParameter(const json& j, AnimationFileReader& r) {
  r.Object(j, {"name", "type", "default"});
  AnimatorControllerParameter p;
  {
    Scope s(r, "name");
    p.name = r.String(r.Require(j, "name"));
    if (p.name.empty()) r.Fail("a parameter needs a name");
  }
  Scope s(r, "type");
  const std::string type = r.String(r.Require(j, "type"));
  if (type == "float") {
    p.type = AnimatorControllerParameterType::Float;
    p.defaultFloat = r.Number(j, "default", 0);
  } else if (type == "int") {
    p.type = AnimatorControllerParameterType::Int;
    p.defaultInt = r.Integer(j, "default", 0);
  } else if (type == "bool") {
    p.type = AnimatorControllerParameterType::Bool;
    p.defaultBool = r.Bool(j, "default", false);
  } else if (type == "trigger") {
    p.type = AnimatorControllerParameterType::Trigger;
    if (j.contains("default")) r.Fail("a trigger has no default");
  } else {
    r.Fail("unknown parameter type \"" + type + "\" (float, int, bool or trigger)");
  }
  return p;
}

AnimatorCondition ReadCondition(const json& j, const AnimatorController& c, AnimationFileReader& r) {
  r.Object(j, {"parameter", "mode", "threshold"});
  AnimatorCondition cond;
  const AnimatorControllerParameter* param = nullptr;
  {
    Scope s(r, "parameter");
    const std::string name = r.String(r.Require(j, "parameter"));
    cond.parameter = c.FindParameter(name);
    if (cond.parameter < 0) r.Fail("no parameter named \"" + name + "\"");
    // The pointer stays valid through the rest of the function because all parameters are in place
    // before the first layer is read. Adding parameters while conditions are read could move the
    // vector's storage.
    param = &c.parameters[static_cast<size_t>(cond.parameter)];
  }
  using T = AnimatorControllerParameterType;
  using M = AnimatorConditionMode;
  {
    Scope s(r, "mode");
    const std::string mode = r.String(r.Require(j, "mode"));
    static const std::pair<const char*, M> kModes[] = {{"If", M::If},           {"IfNot", M::IfNot},
                                                       {"Greater", M::Greater}, {"Less", M::Less},
                                                       {"Equals", M::Equals},   {"NotEqual", M::NotEqual}};
    bool found = false;
    for (auto& [n, m] : kModes)
      if (mode == n) {
        cond.mode = m;
        found = true;
      }
    if (!found) r.Fail("unknown condition mode \"" + mode + "\" (If, IfNot, Greater, Less, Equals, NotEqual)");
    const bool boolish = param->type == T::Bool || param->type == T::Trigger;
    // A trigger accepts only If, a bool If and IfNot, a float Greater and Less, and an int those
    // two plus Equals and NotEqual. So "IfNot" on a trigger or "Equals" on a float stops the load.
    const bool fits =
        (cond.mode == M::If && boolish) || (cond.mode == M::IfNot && param->type == T::Bool) ||
        ((cond.mode == M::Greater || cond.mode == M::Less) && (param->type == T::Float || param->type == T::Int)) ||
        ((cond.mode == M::Equals || cond.mode == M::NotEqual) && param->type == T::Int);
    if (!fits) r.Fail("mode \"" + mode + "\" does not fit parameter \"" + param->name + "\"");
  }
  if (cond.mode == M::If || cond.mode == M::IfNot) {
    if (j.contains("threshold")) {
      Scope s(r, "threshold");
      r.Fail("modes If and IfNot take no threshold");
    }
  } else {
    // The comparing modes must state their threshold, with no silent 0. It is kept as a float for
    // int parameters too.
    Scope s(r, "threshold");
    cond.threshold = r.Number(r.Require(j, "threshold"));
  }
  return cond;
}

// Needs the names of all the layer's states and all the controller's parameters to be present
// already, since both are resolved to indexes here.
AnimatorStateTransition ReadTransition(const json& j, const AnimatorControllerLayer& layer, const AnimatorController& c,
                                       bool fromAnyState, AnimationFileReader& r) {
  if (fromAnyState)
    r.Object(j, {"to", "conditions", "exitTime", "duration", "fixedDuration", "offset", "canTransitionToSelf"});
  else
    r.Object(j, {"to", "conditions", "exitTime", "duration", "fixedDuration", "offset"});
  AnimatorStateTransition t;
  {
    Scope s(r, "to");
    const std::string to = r.String(r.Require(j, "to"));
    t.destination = -1;
    // The loop runs on after a match, which is harmless because ReadLayer has refused duplicate
    // state names.
    for (size_t i = 0; i < layer.states.size(); ++i)
      if (layer.states[i].name == to) t.destination = static_cast<int>(i);
    if (t.destination < 0) r.Fail("unknown state \"" + to + "\" in layer \"" + layer.name + "\"");
  }
  if (j.contains("conditions")) {
    Scope s(r, "conditions");
    const json& conds = j["conditions"];
    r.Array(conds);
    for (size_t i = 0; i < conds.size(); ++i) {
      Scope e(r, i);
      t.conditions.push_back(ReadCondition(conds[i], c, r));
    }
  }
  // The key's presence decides, not its value: "exitTime": 0 still counts as having an exit time.
  // Without the key, exitTime holds 1 but the flag says it does not apply.
  t.hasExitTime = j.contains("exitTime");
  t.exitTime = r.Number(j, "exitTime", 1);
  t.duration = r.Number(j, "duration", 0);
  t.hasFixedDuration = r.Bool(j, "fixedDuration", true);
  t.offset = r.Number(j, "offset", 0);
  t.canTransitionToSelf = r.Bool(j, "canTransitionToSelf", false);
  if (t.exitTime < 0) {
    Scope s(r, "exitTime");
    r.Fail("an exit time is a normalized time from 0");
  }
  if (t.duration < 0) {
    Scope s(r, "duration");
    r.Fail("a duration cannot be negative");
  }
  // The offset is confined to one pass, while the exit time has only a lower bound: 2.5 is
  // accepted there and means halfway through the third pass.
  if (t.offset < 0 || t.offset > 1) {
    Scope s(r, "offset");
    r.Fail("an offset is a normalized time from 0 to 1");
  }
  // With neither, nothing would hold the transition back, as an empty condition list has nothing
  // that can fail.
  if (!t.hasExitTime && t.conditions.empty()) r.Fail("a transition needs a condition or an exit time");
  return t;
}

// A clip comes in three forms: null or an empty string gives a state without a clip, an object is
// an inline clip that takes the state's name, and any other string names a shared clip asset. A
// clip that cannot be loaded fails the whole controller.
std::shared_ptr<AnimationClip> ReadStateClip(const json& j, const std::string& stateName, AnimationFileReader& r) {
  if (j.is_null()) return nullptr;
  if (j.is_object()) {
    auto clip = AnimationClip::FromJson(j, r);
    clip->name = stateName;
    return clip;
  }
  const std::string name = r.String(j);
  if (name.empty()) return nullptr;
  std::string error;
  auto a = Resources::Get().LoadAsset(typeid(AnimationClip), name, error);
  if (!a) r.Fail(error);
  return std::static_pointer_cast<AnimationClip>(a);
}

// Expects st.name to be set already, because an inline clip is named after it.
void ReadState(const json& j, AnimatorState& st, AnimationFileReader& r) {
  st.tag = r.String(j, "tag", "");
  st.speed = r.Number(j, "speed", 1);
  if (j.contains("clip")) {
    Scope s(r, "clip");
    st.clip = ReadStateClip(j["clip"], st.name, r);
  }
  // Must follow the clip, whose own loop flag is the default. An explicit "loop": false therefore
  // makes this state play a looping clip once, without changing the clip that other states may
  // share.
  st.loop = r.Bool(j, "loop", st.clip ? st.clip->loop : false);
  if (j.contains("behaviours")) {
    Scope s(r, "behaviours");
    const json& bs = j["behaviours"];
    r.Array(bs);
    for (size_t i = 0; i < bs.size(); ++i) {
      Scope e(r, i);
      std::string name = r.String(bs[i]);
      // Checked by name only; no instance is made here, since the controller is shared and each
      // animator makes its own behaviours.
      if (!StateMachineBehaviour::Exists(name)) r.Fail("unknown state behaviour \"" + name + "\"");
      st.behaviours.push_back(std::move(name));
    }
  }
}

// Goes over the states three times: names, then contents, then transitions. The keys "entry" and
// "anyState" are admitted here but read by FromJson once this returns, when every state can be
// found.
void ReadLayer(const json& j, size_t index, AnimatorControllerLayer& layer, const AnimatorController& c,
               AnimationFileReader& r) {
  r.Object(j, {"name", "weight", "entry", "states", "anyState"});
  // Unnamed layers get "Base Layer" at index 0, "Layer 1" at index 1 and so on. The name has to be
  // settled before the states, because it goes into their full path hashes.
  layer.name = r.String(j, "name", index == 0 ? "Base Layer" : "Layer " + std::to_string(index));
  layer.defaultWeight = r.Number(j, "weight", 1);
  if (layer.defaultWeight < 0 || layer.defaultWeight > 1) {
    Scope s(r, "weight");
    r.Fail("a layer weight lies between 0 and 1");
  }
  Scope ss(r, "states");
  const json& states = r.Require(j, "states");
  r.Array(states);
  if (states.empty()) r.Fail("a layer needs at least one state");
  // Names first, so transitions may lead to states listed after them.
  std::set<std::string> names;
  for (size_t i = 0; i < states.size(); ++i) {
    Scope e(r, i);
    r.Object(states[i], {"name", "tag", "clip", "speed", "loop", "behaviours", "transitions"});
    Scope n(r, "name");
    AnimatorState st;
    st.name = r.String(r.Require(states[i], "name"));
    if (st.name.empty()) r.Fail("a state needs a name");
    if (!names.insert(st.name).second) r.Fail("two states named \"" + st.name + "\" in layer \"" + layer.name + "\"");
    st.nameHash = AnimatorStringHash(st.name);
    // For a state "Idle" in "Base Layer" this hashes "Base Layer.Idle", the same form that
    // AnimatorStateInfo::IsName accepts as a full path.
    st.fullPathHash = AnimatorStringHash(layer.name + "." + st.name);
    // Each JSON entry adds exactly one state or throws, so states[i] and layer.states[i] describe
    // the same state in the passes below.
    layer.states.push_back(std::move(st));
  }
  for (size_t i = 0; i < states.size(); ++i) {
    Scope e(r, i);
    ReadState(states[i], layer.states[i], r);
  }
  for (size_t i = 0; i < states.size(); ++i) {
    if (!states[i].contains("transitions")) continue;
    Scope e(r, i);
    Scope t(r, "transitions");
    const json& ts = states[i]["transitions"];
    r.Array(ts);
    for (size_t k = 0; k < ts.size(); ++k) {
      Scope te(r, k);
      layer.states[i].transitions.push_back(ReadTransition(ts[k], layer, c, false, r));
    }
  }
}

/// Gives every curve of every state its binding, adding distinct properties as they come.
void CollectBindings(AnimatorController& c) {
  for (auto& layer : c.layers)
    for (auto& st : layer.states) {
      // Ends up with one entry per curve in the clip's order, so curveBinding[k] belongs to
      // curves[k]. Without a clip it stays empty.
      st.curveBinding.clear();
      if (!st.clip) continue;
      for (const ClipCurve& cc : st.clip->curves) {
        int found = -1;
        for (size_t b = 0; b < c.bindings.size() && found < 0; ++b) {
          const AnimatedBinding& ab = c.bindings[b];
          // The component count is part of the identity, so curves sharing a binding always agree
          // on how many floats they fill. Bindings are shared across states and layers.
          if (ab.path == cc.path && ab.property == cc.property && ab.componentType == cc.componentType &&
              ab.field == cc.field && ab.element == cc.element && ab.count == cc.curve.components)
            found = static_cast<int>(b);
        }
        if (found < 0) {
          AnimatedBinding ab;
          ab.path = cc.path;
          ab.property = cc.property;
          ab.componentType = cc.componentType;
          ab.field = cc.field;
          ab.element = cc.element;
          ab.count = cc.curve.components;
          ab.rotation = cc.curve.rotation;
          // Bindings lie back to back in the value buffer: counts of 3, 4 and 1 get offsets 0, 3
          // and 7 and leave valueCount at 8.
          ab.offset = c.valueCount;
          c.valueCount += ab.count;
          found = static_cast<int>(c.bindings.size());
          c.bindings.push_back(std::move(ab));
        }
        st.curveBinding.push_back(found);
      }
    }
}

}  // namespace

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindState(int layer, std::string_view name) const {
  // Any index outside the layers, including -1, gives the same answer as an unknown state.
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<size_t>(layer)].states;
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

std::shared_ptr<AnimatorController> AnimatorController::FromJson(const json& doc, AnimationFileReader& r) {
  r.Object(doc, {"parameters", "layers"});
  auto c = std::make_shared<AnimatorController>();
  if (doc.contains("parameters")) {
    Scope s(r, "parameters");
    const json& ps = doc["parameters"];
    r.Array(ps);
    for (size_t i = 0; i < ps.size(); ++i) {
      Scope e(r, i);
      auto p = ReadParameter(ps[i], r);
      // Runs before the parameter is added, as it would otherwise find itself.
      if (c->FindParameter(p.name) >= 0) {
        Scope n(r, "name");
        r.Fail("two parameters named \"" + p.name + "\"");
      }
      c->parameters.push_back(std::move(p));
    }
  }
  Scope ls(r, "layers");
  const json& layers = r.Require(doc, "layers");
  r.Array(layers);
  if (layers.empty()) r.Fail("a controller needs at least one layer");
  std::set<std::string> layerNames;
  for (size_t i = 0; i < layers.size(); ++i) {
    Scope e(r, i);
    AnimatorControllerLayer layer;
    ReadLayer(layers[i], i, layer, *c, r);
    // Tested after ReadLayer so that default names count too: a first layer called "Layer 1"
    // clashes with an unnamed second one.
    if (!layerNames.insert(layer.name).second) {
      Scope n(r, "name");
      r.Fail("two layers named \"" + layer.name + "\"");
    }
    const json& lj = layers[i];
    if (lj.contains("entry")) {
      Scope en(r, "entry");
      const std::string entry = r.String(lj["entry"]);
      // Replaces the default of 0 by a marker for "not found". Without an "entry" key the layer
      // starts in its first state, which exists because ReadLayer refuses an empty list.
      layer.entryState = -1;
      for (size_t k = 0; k < layer.states.size(); ++k)
        if (layer.states[k].name == entry) layer.entryState = static_cast<int>(k);
      if (layer.entryState < 0) r.Fail("unknown state \"" + entry + "\" in layer \"" + layer.name + "\"");
    }
    if (lj.contains("anyState")) {
      Scope as(r, "anyState");
      const json& ts = lj["anyState"];
      r.Array(ts);
      for (size_t k = 0; k < ts.size(); ++k) {
        Scope te(r, k);
        layer.anyStateTransitions.push_back(ReadTransition(ts[k], layer, *c, true, r));
      }
    }
    // Moving the layer is harmless to its transitions, since they refer to states by index and not
    // by address.
    c->layers.push_back(std::move(layer));
  }
  CollectBindings(*c);
  return c;
}

std::shared_ptr<AnimatorController> AnimatorController::Load(const std::string& name) {
  std::string error;
  auto a = Resources::Get().LoadAsset(typeid(AnimatorController), name, error);
  if (!a) Log::Error("AnimatorController: {}", error);
  // Casting a null pointer yields null, so a failed load reaches the caller as null after the log
  // entry.
  return std::static_pointer_cast<AnimatorController>(a);
}

// Registers during static initialisation. The lambda leaves its error string unused, because
// problems in the document leave FromJson as exceptions.
[[maybe_unused]] static const int kControllerLoader = RegisterAssetLoader(
    typeid(AnimatorController),
    JsonAssetLoader("animators",
                    [](const nlohmann::json& doc, const std::string& file, std::string&) -> std::shared_ptr<Asset> {
                      AnimationFileReader r(file);
                      return AnimatorController::FromJson(doc, r);
                    }));
