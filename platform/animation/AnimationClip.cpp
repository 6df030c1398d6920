/*
 * Builds animation clips from JSON, checking each entry on the way; a bad one makes the reader
 * throw with its position. A curve's target is read before its keys, because it sets the component
 * count and rotation flag by which the keys are judged. The clip's length is settled after the
 * curves, and the events come last, since times given in seconds become fractions of that length.
 * The loader registered at the end makes the type known to the asset system, through which Load
 * fetches clips by name.
 */
#include "platform/animation/AnimationClip.h"

#include "platform/animation/AnimationFileReader.h"
#include "platform/core/Log.h"
#include "platform/core/Math.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/TypeRegistry.h"

#include <algorithm>

using nlohmann::json;

namespace {

CurveInterpolation ReadInterpolation(const json& j, AnimationFileReader& r) {
  if (!j.contains("interpolation")) return CurveInterpolation::Linear;
  AnimationFileReader::Scope s(r, "interpolation");
  const std::string v = r.String(j["interpolation"]);
  if (v == "linear") return CurveInterpolation::Linear;
  if (v == "step") return CurveInterpolation::Step;
  if (v == "smooth") return CurveInterpolation::Smooth;
  // Fail is declared noreturn, so no value has to be returned after it.
  r.Fail("unknown interpolation \"" + v + "\" (linear, step or smooth)");
}

/// Reads what the curve drives and sets its component count.
void ReadTarget(const json& j, ClipCurve& c, AnimationFileReader& r) {
  if (j.contains("component")) {
    if (j.contains("property")) r.Fail("a curve drives either a \"property\" or a component's \"field\", not both");
    std::string typeName, fieldName;
    {
      AnimationFileReader::Scope s(r, "component");
      typeName = r.String(j["component"]);
      const ComponentType* type = TypeRegistry::Get().Find(typeName);
      // The type must be resolved before the field is read, because the field is looked up in it.
      if (!type || type->placeholder) r.Fail("unknown component type \"" + typeName + "\"");
      c.componentType = type;
    }
    {
      AnimationFileReader::Scope s(r, "field");
      fieldName = r.String(r.Require(j, "field"));
      c.field = c.componentType->FindField(fieldName);
      if (!c.field) r.Fail("component type \"" + typeName + "\" has no field \"" + fieldName + "\"");
      if (c.field->FloatElements() == 0)
        r.Fail("field \"" + fieldName + "\" of " + typeName +
               " cannot be animated (only bool, number, vector and colour fields can)");
    }
    c.property = AnimatedProperty::Field;
    // The curve covers the whole field unless an element is named, which narrows it to one float
    // per key. For a field of three elements, "element": 2 is accepted with keys of the form
    // [time, value], while 3 is refused.
    c.curve.components = c.field->FloatElements();
    if (j.contains("element")) {
      c.element = r.Integer(j, "element", 0);
      AnimationFileReader::Scope s(r, "element");
      if (c.element < 0 || c.element >= c.field->FloatElements())
        r.Fail("field \"" + fieldName + "\" has elements 0 to " + std::to_string(c.field->FloatElements() - 1));
      c.curve.components = 1;
    }
    return;
  }
  // Without a "component" these keys would have no effect, so they are reported and not silently
  // ignored.
  if (j.contains("field") || j.contains("element")) r.Fail("a curve with a \"field\" names its \"component\"");
  AnimationFileReader::Scope s(r, "property");
  const std::string p = r.String(r.Require(j, "property"));
  if (p == "position") {
    c.property = AnimatedProperty::Position;
    c.curve.components = 3;
  } else if (p == "rotation") {
    c.property = AnimatedProperty::Rotation;
    c.curve.components = 4;
    // This flag lets ReadKeys accept Euler angles and makes the curve sample with slerp instead of
    // component by component.
    c.curve.rotation = true;
  } else if (p == "scale") {
    c.property = AnimatedProperty::Scale;
    c.curve.components = 3;
  } else if (p == "active") {
    c.property = AnimatedProperty::Active;
    c.curve.components = 1;
  } else {
    r.Fail("unknown property \"" + p + "\" (position, rotation, scale or active)");
  }
}

void ReadKeys(const json& j, ClipCurve& c, AnimationFileReader& r) {
  AnimationFileReader::Scope s(r, "keys");
  const json& keys = r.Require(j, "keys");
  r.Array(keys);
  if (keys.empty()) r.Fail("a curve needs at least one key");
  // Relies on ReadTarget having set the count; the size of a plain key is this plus one for the
  // time.
  const size_t n = static_cast<size_t>(c.curve.components);
  for (size_t i = 0; i < keys.size(); ++i) {
    AnimationFileReader::Scope k(r, i);
    std::vector<float> v;
    if (c.curve.rotation) {
      if (!keys[i].is_array() || (keys[i].size() != 4 && keys[i].size() != 5))
        r.Fail("a rotation key is [time, x, y, z] (Euler degrees) or [time, x, y, z, w] (a quaternion)");
      v = r.Numbers(keys[i]);
      // Four numbers are a time and Euler angles, five a time and a quaternion. The Quaternion
      // constructor takes w first while the file puts it last, so [0, 0, 0, 0, 1] becomes the
      // identity rotation.
      Quaternion q = v.size() == 4 ? Math::Euler(v[1], v[2], v[3]) : Quaternion(v[4], v[1], v[2], v[3]);
      // Must come before normalize, which would divide by a length of zero.
      if (glm::length(q) < 1e-6f) r.Fail("a rotation quaternion cannot be zero");
      q = glm::normalize(q);
      // Both rotation forms end up as time, x, y, z, w, so the checks and AddKey below serve every
      // kind of curve.
      v = {v[0], q.x, q.y, q.z, q.w};
    } else {
      if (!keys[i].is_array() || keys[i].size() != n + 1)
        r.Fail("a key of this curve is [time" + std::string(n == 1 ? ", value" : ", " + std::to_string(n) + " values") +
               "]");
      v = r.Numbers(keys[i]);
    }
    if (v[0] < 0) r.Fail("key times are seconds from 0");
    // Equal times are refused too, so two neighbouring keys have a span above zero when the curve
    // is sampled. The comparison is made on floats, after any rounding from the file's number.
    if (i > 0 && v[0] <= c.curve.times.back()) r.Fail("key times must increase");
    // The key's values start after the time in v[0].
    c.curve.AddKey(v[0], v.data() + 1);
  }
}

AnimationEvent ReadEvent(const json& j, float length, AnimationFileReader& r) {
  r.Object(j, {"time", "normalizedTime", "function", "int", "float", "string"});
  AnimationEvent e;
  {
    AnimationFileReader::Scope s(r, "function");
    e.functionName = r.String(r.Require(j, "function"));
    if (e.functionName.empty()) r.Fail("an event needs a function name");
  }
  // The two tests are equal when both keys are present or both are missing, so one comparison
  // catches either mistake.
  if (j.contains("time") == j.contains("normalizedTime"))
    r.Fail("an event gives either \"time\" (seconds) or \"normalizedTime\" (0..1)");
  if (j.contains("time")) {
    float t = r.Number(j, "time", 0);
    AnimationFileReader::Scope s(r, "time");
    if (t < 0 || t > length) r.Fail("an event time lies within the clip (0 to " + std::to_string(length) + " s)");
    // In a clip of 2 s, a time of 0.5 s becomes 0.25. A clip of length 0 admits only time 0, and
    // the guard keeps that from being 0 / 0.
    e.normalizedTime = length > 0 ? t / length : 0.0f;
  } else {
    e.normalizedTime = r.Number(j, "normalizedTime", 0);
    AnimationFileReader::Scope s(r, "normalizedTime");
    if (e.normalizedTime < 0 || e.normalizedTime > 1) r.Fail("a normalized time lies between 0 and 1");
  }
  int kinds = static_cast<int>(j.contains("int")) + static_cast<int>(j.contains("float")) +
              static_cast<int>(j.contains("string"));
  // With more than one refused here, the pushes below leave args empty or with a single entry.
  if (kinds > 1) r.Fail("an event passes at most one argument (\"int\", \"float\" or \"string\")");
  if (j.contains("int")) e.args.push_back(r.Integer(j, "int", 0));
  if (j.contains("float")) e.args.push_back(r.Number(j, "float", 0));
  if (j.contains("string")) e.args.push_back(r.String(j, "string", ""));
  return e;
}

}  // namespace

std::shared_ptr<AnimationClip> AnimationClip::FromJson(const json& doc, AnimationFileReader& r) {
  r.Object(doc, {"length", "loop", "curves", "events"});
  auto clip = std::make_shared<AnimationClip>();
  clip->loop = r.Bool(doc, "loop", false);
  if (doc.contains("curves")) {
    AnimationFileReader::Scope s(r, "curves");
    const json& curves = doc["curves"];
    r.Array(curves);
    for (size_t i = 0; i < curves.size(); ++i) {
      AnimationFileReader::Scope e(r, i);
      const json& cj = curves[i];
      r.Object(cj, {"path", "property", "component", "field", "element", "interpolation", "keys"});
      ClipCurve c;
      c.path = r.String(cj, "path", "");
      ReadTarget(cj, c, r);
      c.curve.interpolation = ReadInterpolation(cj, r);
      ReadKeys(cj, c, r);
      // The length grows to the latest last key of all curves: curves ending at 1.5 s and 2 s give
      // 2 s.
      clip->length = std::max(clip->length, c.curve.duration());
      clip->curves.push_back(std::move(c));
    }
  }
  // A given length replaces the one found from the keys and may be shorter or longer. It must be
  // above 0, whereas a clip without curves and without this entry keeps length 0.
  if (doc.contains("length")) {
    clip->length = r.Number(doc, "length", 0);
    AnimationFileReader::Scope s(r, "length");
    if (clip->length <= 0) r.Fail("a clip's length is a number of seconds above 0");
  }
  if (doc.contains("events")) {
    AnimationFileReader::Scope s(r, "events");
    const json& events = doc["events"];
    r.Array(events);
    for (size_t i = 0; i < events.size(); ++i) {
      AnimationFileReader::Scope e(r, i);
      clip->events.push_back(ReadEvent(events[i], clip->length, r));
    }
    // A stable sort keeps events at the same moment in the order the file lists them.
    std::stable_sort(clip->events.begin(), clip->events.end(), [](const AnimationEvent& a, const AnimationEvent& b) {
      return a.normalizedTime < b.normalizedTime;
    });
  }
  return clip;
}

std::shared_ptr<AnimationClip> AnimationClip::Load(const std::string& name) {
  std::string error;
  auto a = Resources::Get().LoadAsset(typeid(AnimationClip), name, error);
  if (!a) Log::Error("AnimationClip: {}", error);
  // The cast is unchecked and relies on the loader registered below for this type; a null result
  // stays null.
  return std::static_pointer_cast<AnimationClip>(a);
}

// Initialising this constant is what registers the loader; its value is not read, hence
// maybe_unused.
[[maybe_unused]] static const int kClipLoader = RegisterAssetLoader(
    typeid(AnimationClip),
    JsonAssetLoader("animations",
                    [](const nlohmann::json& doc, const std::string& file, std::string&) -> std::shared_ptr<Asset> {
                      // The reader gets the file name for its error messages. Failures leave as
                      // exceptions, so the error string parameter stays unnamed.
                      AnimationFileReader r(file);
                      return AnimationClip::FromJson(doc, r);
                    }));
