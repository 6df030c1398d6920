/*
 * Turns JSON values into typed fields and back, and refuses a value the field cannot hold. A
 * reader checks the value's kind and range first, then converts it; a mismatch goes through
 * Expected or OutOfRange into LoadContext::Fail, which throws, so no reader carries on with bad
 * input. Position in the file is kept by the context, and JsonPathScope adds an element's index
 * while that element is read. Template references stay names until first use, when TemplateRef
 * fetches the template and remembers the outcome.
 */
#include "platform/core/FieldCodec.h"

#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/Widget.h"

#include <charconv>
#ifdef __EMSCRIPTEN__
#include <fmt/format.h>
#endif
#include <cmath>
#include <cstdio>
#include <limits>

// The base class is built first, so its text is composed from the strings before they are moved
// into the members. With no file name the text is the bare message; an empty path, meaning the
// document root, is shown as "/".
LoadError::LoadError(std::string f, std::string p, std::string m)
    : std::runtime_error(f.empty() ? m : f + ": " + (p.empty() ? std::string("/") : p) + ": " + m),
      file(std::move(f)),
      jsonPath(std::move(p)),
      message(std::move(m)) {}

namespace codec {

// The three number types share one wording, so a message cannot tell a fraction from an integer;
// OutOfRange prints the value itself for that reason.
const char* KindOf(const nlohmann::json& j) {
  switch (j.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "a boolean";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
    case nlohmann::json::value_t::number_float:
      return "a number";
    case nlohmann::json::value_t::string:
      return "a string";
    case nlohmann::json::value_t::array:
      return "an array";
    case nlohmann::json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

// Escapes one character at a time, so the '~' of an escape is never escaped again: the keys "a/b"
// and "m~n" give "/a~1b/m~0n". No keys give an empty string.
std::string JsonPointer(const std::vector<std::string>& keys) {
  std::string out;
  for (const auto& k : keys) {
    out += '/';
    for (char c : k) {
      if (c == '~')
        out += "~0";
      else if (c == '/')
        out += "~1";
      else
        out += c;
    }
  }
  return out;
}

void Expected(LoadContext& ctx, const char* what, const nlohmann::json& got) {
  ctx.Fail(std::string("expected ") + what + ", found " + KindOf(got));
  // Keeps the [[noreturn]] promise even if an implementation of Fail were to return; callers go on
  // to use the value without another check.
  throw std::logic_error("LoadContext::Fail returned");
}

namespace {

[[noreturn]] void OutOfRange(LoadContext& ctx, const std::string& lo, const std::string& hi,
                             const nlohmann::json& got) {
  ctx.Fail("expected an integer from " + lo + " to " + hi + ", found " + got.dump());
  throw std::logic_error("LoadContext::Fail returned");
}

/// A JSON number written with a fraction or an exponent ("3.0", "1e20"): its value when it is
/// whole, else the load fails.
double WholeNumber(const nlohmann::json& j, LoadContext& ctx) {
  const double d = j.get<double>();
  // 3.0 equals its truncation and passes; 2.5 truncates to 2 and fails the load.
  if (d != std::trunc(d)) Expected(ctx, "an integer", j);
  return d;
}

/// The shortest text that reads back as `f` ("3.4028235e+38").
std::string ShortestText(float f) {
#ifdef __EMSCRIPTEN__
  // The browser build's standard library has no floating-point to_chars; fmt writes the
  // same shortest digits (it may choose plain digits where to_chars would use an exponent).
  return fmt::format("{}", f);
#else
  // to_chars writes no terminating zero, so the string is built from the returned end pointer.
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, f).ptr;
  return std::string(text, end);
#endif
}

}  // namespace

long long ReadSigned(const nlohmann::json& j, LoadContext& ctx, long long lo, long long hi) {
  // nlohmann keeps numbers from 0 up as unsigned, negative ones as signed, and any number
  // with a fraction or an exponent as a double; each is compared before it is converted.
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    // The test of `hi` must come first: a negative `hi` cast to unsigned would become a huge limit
    // that lets everything through. Once `u` is at most `hi`, it also fits a long long, so the
    // cast for the `lo` test keeps its value.
    if (hi >= 0 && u <= static_cast<unsigned long long>(hi) && static_cast<long long>(u) >= lo)
      return static_cast<long long>(u);
  } else if (j.is_number_integer()) {
    const auto s = j.get<long long>();
    if (s >= lo && s <= hi) return s;
  } else if (j.is_number_float()) {
    const double d = WholeNumber(j, ctx);
    // Converting a double outside the target's range is undefined, so the range is tested on the
    // double. The upper bound is exclusive because 2^63 is one more than the largest long long,
    // which a double cannot represent exactly.
    if (d >= -0x1p63 && d < 0x1p63) {
      const auto s = static_cast<long long>(d);
      if (s >= lo && s <= hi) return s;
    }
  } else {
    Expected(ctx, "an integer", j);
  }
  // Reached by whole numbers of each JSON number type that failed their range test; other kinds
  // have already thrown.
  OutOfRange(ctx, std::to_string(lo), std::to_string(hi), j);
}

unsigned long long ReadUnsigned(const nlohmann::json& j, LoadContext& ctx, unsigned long long lo,
                                unsigned long long hi) {
  if (j.is_number_unsigned()) {
    const auto u = j.get<unsigned long long>();
    if (u >= lo && u <= hi) return u;
  } else if (j.is_number_integer()) {
    // A negative number: below every unsigned range.
  } else if (j.is_number_float()) {
    const double d = WholeNumber(j, ctx);
    // Same guard as in ReadSigned, with 2^64 as the exclusive limit: 1e20 is whole but exceeds it,
    // and is reported as out of range.
    if (d >= 0 && d < 0x1p64) {
      const auto u = static_cast<unsigned long long>(d);
      if (u >= lo && u <= hi) return u;
    }
  } else {
    Expected(ctx, "an integer", j);
  }
  OutOfRange(ctx, std::to_string(lo), std::to_string(hi), j);
}

float ReadFloat(const nlohmann::json& j, LoadContext& ctx) {
  if (!j.is_number()) Expected(ctx, "a number", j);
  // Rounding to float decides the range: a number that rounds to the largest float (as the
  // shortest text of that float does) is taken, one that rounds to infinity is not.
  const float f = static_cast<float>(j.get<double>());
  if (std::isinf(f))
    ctx.Fail("expected a number from " + ShortestText(std::numeric_limits<float>::lowest()) + " to " +
             ShortestText(std::numeric_limits<float>::max()) + ", found " + j.dump());
  return f;
}

// An unregistered type gives an empty name, which is also what the Ref reader passes for a plain
// Widget.
std::string ComponentTypeName(const std::type_info& t) {
  const ComponentType* type = TypeRegistry::Get().Find(std::type_index(t));
  return type ? type->name : std::string();
}

// Matches Widget exactly; a class derived from it gives false.
bool IsWidgetType(const std::type_info& t) { return t == typeid(Widget); }

}  // namespace codec

void FieldCodec<Quaternion>::Read(const nlohmann::json& j, Quaternion& v, LoadContext& ctx) {
  if (j.is_array() && j.size() == 3) {
    Vector3 e;
    FloatArrayCodec<3>::Read(j, e, ctx);
    v = Math::Euler(e);
    return;
  }
  if (j.is_array() && j.size() == 4) {
    Vector4 q;
    FloatArrayCodec<4>::Read(j, q, ctx);
    // The file lists w last while the constructor takes it first. Normalizing lets the file hold a
    // quaternion of another length: [0, 0, 0, 2] becomes the identity.
    v = glm::normalize(Quaternion(q.w, q.x, q.y, q.z));
    return;
  }
  codec::Expected(ctx, "Euler angles [x, y, z] or a quaternion [x, y, z, w]", j);
}

// Rotations are written as three Euler angles, so one read from four numbers is saved in the
// shorter form.
nlohmann::json FieldCodec<Quaternion>::Write(const Quaternion& v, SaveContext&) {
  Vector3 e = Math::ToEuler(v);
  return nlohmann::json::array({e.x, e.y, e.z});
}

void FieldCodec<Color>::Read(const nlohmann::json& j, Color& v, LoadContext& ctx) {
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha starts at 1, so an array of three numbers gives an opaque colour.
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      JsonPathScope s(ctx, std::to_string(i));
      c[i] = codec::ReadFloat(j[i], ctx);
    }
    v = Color(c[0], c[1], c[2], c[3]);
    return;
  }
  if (j.is_string()) {
    const std::string s = j.get<std::string>();
    // Alpha starts at 255 for the form without it: "#ff8000" reads as 255, 128, 0 and becomes
    // about (1, 0.502, 0, 1). A string of another length or without '#' leaves `n` at 0 and ends
    // in the error below.
    unsigned r = 0, g = 0, b = 0, a = 255;
    int n = 0;
    if (s.size() == 7 && s[0] == '#')
      n = std::sscanf(s.c_str() + 1, "%02x%02x%02x", &r, &g, &b);
    else if (s.size() == 9 && s[0] == '#')
      n = std::sscanf(s.c_str() + 1, "%02x%02x%02x%02x", &r, &g, &b, &a);
    if (n >= 3) {
      v = Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
      return;
    }
  }
  codec::Expected(ctx, "a colour [r, g, b(, a)] or \"#rrggbb(aa)\"", j);
}

nlohmann::json FieldCodec<Color>::Write(const Color& v, SaveContext&) {
  return nlohmann::json::array({v.r, v.g, v.b, v.a});
}

void FieldCodec<TemplateRef>::Read(const nlohmann::json& j, TemplateRef& v, LoadContext& ctx) {
  // Cleared first, so null or an empty name leaves an empty reference instead of the field's
  // earlier value.
  v = TemplateRef();
  if (j.is_null()) return;
  if (!j.is_string()) codec::Expected(ctx, "a template name or null", j);
  const std::string name = j.get<std::string>();
  if (name.empty()) return;
  // Only existence is checked here, so an unknown name fails the load at its position while the
  // template itself waits for Get.
  if (!ctx.TemplateExists(name)) ctx.Fail("no template named \"" + name + "\"");
  v = TemplateRef(name);
}

nlohmann::json FieldCodec<TemplateRef>::Write(const TemplateRef& v, SaveContext&) {
  if (v.name().empty()) return nullptr;
  return v.name();
}

// Marked as tried even when `t` is null, so Get returns exactly what was passed and does no lookup
// by name.
TemplateRef::TemplateRef(std::shared_ptr<Template> t) : resolved_(std::move(t)), tried_(true) {
  if (resolved_) name_ = resolved_->name;
}

Template* TemplateRef::Get() const {
  if (!tried_) {
    // Set before loading, so a failed load is not repeated on each call; later calls return the
    // stored null.
    tried_ = true;
    if (!name_.empty()) resolved_ = Resources::Get().LoadTemplate(name_);
  }
  return resolved_.get();
}

const Widget* TemplateRef::Root() const {
  Template* t = Get();
  return t ? t->root : nullptr;
}
