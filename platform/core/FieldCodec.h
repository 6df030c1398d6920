#pragma once
// How each kind of field value is read from and written to scene data, and how references
// are redirected when an object tree is copied.
//
//   bool, integers, floats      JSON booleans and numbers; a number the field cannot hold
//                               exactly (past an integer's range, a fraction for an
//                               integer, past the float range) fails the load
//   enumerations                their number (in the range of the underlying type), or a
//                               name when EnumNames<T> lists them
//   std::string                 a string
//   Vector2/3/4                 an array of 2, 3 or 4 numbers
//   Quaternion                  [x, y, z] Euler degrees, or [x, y, z, w]
//   Color                       [r, g, b] or [r, g, b, a] (0..1), or "#rrggbb" / "#rrggbbaa"
//   std::vector<T>              an array
//   Ref<T> (object/component)   {"ref": "Path/To/Object"} or null; "component": "Type" and
//                               "index": n pick the n-th component of a type on the object
//   std::shared_ptr<T> (asset)  the asset's name, or null
//   TemplateRef                 the template's name, or null

#include "platform/core/Asset.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

class Widget;
class Component;

/// A broken scene or template file: which file, where inside it (a JSON pointer), and why.
class LoadError : public std::runtime_error {
 public:
  LoadError(std::string file, std::string jsonPath, std::string message);
  std::string file, jsonPath, message;
};

/// What field readers need while a file is being read.
class LoadContext {
 public:
  virtual ~LoadContext() = default;
  /// Throws a LoadError for the current position.
  [[noreturn]] virtual void Fail(const std::string& message) = 0;
  /// Resolves "A/B/C" once the whole file is built, then calls `assign` (which returns
  /// false when the object found is of the wrong kind). For a component, `index` picks the
  /// n-th one of that kind on the object (0: the first).
  virtual void DeferReference(std::string path, std::string componentType, int index,
                              std::function<bool(Object*)> assign) = 0;
  /// Loads an asset of the given kind by name; null with Fail() when missing.
  virtual std::shared_ptr<Asset> LoadAsset(const std::type_info& kind, const std::string& name) = 0;
  virtual bool TemplateExists(const std::string& name) = 0;
  /// Descends into a JSON member or element for error messages.
  virtual void Push(const std::string& key) = 0;
  virtual void Pop() = 0;
};

struct JsonPathScope {
  JsonPathScope(LoadContext& c, const std::string& key) : ctx(c) { ctx.Push(key); }
  ~JsonPathScope() { ctx.Pop(); }
  LoadContext& ctx;
};

class SaveContext {
 public:
  virtual ~SaveContext() = default;
  /// Path of an object relative to the file being written; empty when outside it.
  virtual std::string PathOf(const Object* o) = 0;
};

/// Old object → its copy, for a tree being instantiated.
struct CloneMap {
  std::unordered_map<const Object*, Object*> map;
  Object* Find(const Object* o) const {
    auto it = map.find(o);
    return it == map.end() ? nullptr : it->second;
  }
};

/// Names for an enumeration's values in scene data (specialise to allow names).
template <typename E>
struct EnumNames {
  static constexpr bool kDefined = false;
  static std::vector<std::pair<const char*, E>> List() { return {}; }
};

/// A template referenced by name; looked up (and loaded) on first use.
class Template;
class TemplateRef {
 public:
  TemplateRef() = default;
  explicit TemplateRef(std::string name) : name_(std::move(name)) {}
  TemplateRef(std::shared_ptr<Template> t);
  const std::string& name() const { return name_; }
  bool empty() const { return name_.empty() && !resolved_; }
  explicit operator bool() const { return Get() != nullptr; }
  /// The template; null (with a warning) when it cannot be loaded.
  Template* Get() const;
  /// The template's root object.
  const Widget* Root() const;

 private:
  std::string name_;
  mutable std::shared_ptr<Template> resolved_;
  mutable bool tried_ = false;
};

template <typename T, typename = void>
struct FieldCodec;

namespace codec {
template <typename T>
struct IsRef : std::false_type {};
template <typename T>
struct IsRef<Ref<T>> : std::true_type {
  using Target = T;
};
template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {
  using Element = T;
};
template <typename T>
struct IsSharedPtr : std::false_type {};
template <typename T>
struct IsSharedPtr<std::shared_ptr<T>> : std::true_type {
  using Element = T;
};

[[noreturn]] void Expected(LoadContext& ctx, const char* what, const nlohmann::json& got);
/// "a number", "an object" and so on, for error messages.
const char* KindOf(const nlohmann::json& j);
/// The JSON pointer ("/objects/0/name") of a path of keys, '~' and '/' escaped.
std::string JsonPointer(const std::vector<std::string>& keys);
/// A whole number from `lo` to `hi`. A fraction, a number past the range or anything but a
/// number fails the load ("expected an integer from 0 to 31, found 40").
long long ReadSigned(const nlohmann::json& j, LoadContext& ctx, long long lo, long long hi);
unsigned long long ReadUnsigned(const nlohmann::json& j, LoadContext& ctx, unsigned long long lo,
                                unsigned long long hi);
/// A whole number that T holds exactly, by default anything in T's range.
template <typename T>
T ReadInteger(const nlohmann::json& j, LoadContext& ctx, T lo = std::numeric_limits<T>::lowest(),
              T hi = std::numeric_limits<T>::max()) {
  static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
  if constexpr (std::is_signed_v<T>)
    return static_cast<T>(ReadSigned(j, ctx, lo, hi));
  else
    return static_cast<T>(ReadUnsigned(j, ctx, lo, hi));
}
/// A number a float holds: past the float range (where it would become infinity) fails the
/// load; within it the number is rounded to the nearest float.
float ReadFloat(const nlohmann::json& j, LoadContext& ctx);
std::string ComponentTypeName(const std::type_info& t);
bool IsWidgetType(const std::type_info& t);
}  // namespace codec

template <>
struct FieldCodec<bool> {
  static void Read(const nlohmann::json& j, bool& v, LoadContext& ctx) {
    if (!j.is_boolean()) codec::Expected(ctx, "a boolean", j);
    v = j.get<bool>();
  }
  static nlohmann::json Write(const bool& v, SaveContext&) { return v; }
  static void Remap(bool&, const CloneMap&) {}
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Read(const nlohmann::json& j, T& v, LoadContext& ctx) { v = codec::ReadInteger<T>(j, ctx); }
  static nlohmann::json Write(const T& v, SaveContext&) { return v; }
  static void Remap(T&, const CloneMap&) {}
};

template <typename T>
struct FieldCodec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Read(const nlohmann::json& j, T& v, LoadContext& ctx) {
    if constexpr (std::is_same_v<T, float>) {
      v = codec::ReadFloat(j, ctx);
    } else {
      // Every number the parser accepts fits a double (larger ones are refused as invalid JSON).
      if (!j.is_number()) codec::Expected(ctx, "a number", j);
      v = j.get<T>();
    }
  }
  static nlohmann::json Write(const T& v, SaveContext&) { return v; }
  static void Remap(T&, const CloneMap&) {}
};

template <typename E>
struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void Read(const nlohmann::json& j, E& v, LoadContext& ctx) {
    if (j.is_number_integer()) {
      v = static_cast<E>(codec::ReadInteger<std::underlying_type_t<E>>(j, ctx));
      return;
    }
    if (j.is_string() && EnumNames<E>::kDefined) {
      for (auto& [n, e] : EnumNames<E>::List())
        if (j.get<std::string>() == n) {
          v = e;
          return;
        }
      ctx.Fail("unknown value \"" + j.get<std::string>() + "\"");
    }
    codec::Expected(ctx, EnumNames<E>::kDefined ? "an enumeration name or number" : "an integer", j);
  }
  static nlohmann::json Write(const E& v, SaveContext&) {
    if constexpr (EnumNames<E>::kDefined)
      for (auto& [n, e] : EnumNames<E>::List())
        if (e == v) return n;
    return static_cast<long long>(v);
  }
  static void Remap(E&, const CloneMap&) {}
};

template <>
struct FieldCodec<std::string> {
  static void Read(const nlohmann::json& j, std::string& v, LoadContext& ctx) {
    if (!j.is_string()) codec::Expected(ctx, "a string", j);
    v = j.get<std::string>();
  }
  static nlohmann::json Write(const std::string& v, SaveContext&) { return v; }
  static void Remap(std::string&, const CloneMap&) {}
};

template <int N>
struct FloatArrayCodec {
  template <typename V>
  static void Read(const nlohmann::json& j, V& v, LoadContext& ctx) {
    if (!j.is_array() || j.size() != N)
      codec::Expected(ctx,
                      N == 2   ? "an array of 2 numbers"
                      : N == 3 ? "an array of 3 numbers"
                               : "an array of 4 numbers",
                      j);
    for (int i = 0; i < N; ++i) {
      JsonPathScope s(ctx, std::to_string(i));
      v[i] = codec::ReadFloat(j[static_cast<size_t>(i)], ctx);
    }
  }
  template <typename V>
  static nlohmann::json Write(const V& v) {
    nlohmann::json a = nlohmann::json::array();
    for (int i = 0; i < N; ++i) a.push_back(v[i]);
    return a;
  }
};

template <>
struct FieldCodec<Vector2> {
  static void Read(const nlohmann::json& j, Vector2& v, LoadContext& ctx) { FloatArrayCodec<2>::Read(j, v, ctx); }
  static nlohmann::json Write(const Vector2& v, SaveContext&) { return FloatArrayCodec<2>::Write(v); }
  static void Remap(Vector2&, const CloneMap&) {}
};
template <>
struct FieldCodec<Vector3> {
  static void Read(const nlohmann::json& j, Vector3& v, LoadContext& ctx) { FloatArrayCodec<3>::Read(j, v, ctx); }
  static nlohmann::json Write(const Vector3& v, SaveContext&) { return FloatArrayCodec<3>::Write(v); }
  static void Remap(Vector3&, const CloneMap&) {}
};
template <>
struct FieldCodec<Vector4> {
  static void Read(const nlohmann::json& j, Vector4& v, LoadContext& ctx) { FloatArrayCodec<4>::Read(j, v, ctx); }
  static nlohmann::json Write(const Vector4& v, SaveContext&) { return FloatArrayCodec<4>::Write(v); }
  static void Remap(Vector4&, const CloneMap&) {}
};

template <>
struct FieldCodec<Quaternion> {
  static void Read(const nlohmann::json& j, Quaternion& v, LoadContext& ctx);
  static nlohmann::json Write(const Quaternion& v, SaveContext&);
  static void Remap(Quaternion&, const CloneMap&) {}
};

template <>
struct FieldCodec<Color> {
  static void Read(const nlohmann::json& j, Color& v, LoadContext& ctx);
  static nlohmann::json Write(const Color& v, SaveContext&);
  static void Remap(Color&, const CloneMap&) {}
};

template <>
struct FieldCodec<TemplateRef> {
  static void Read(const nlohmann::json& j, TemplateRef& v, LoadContext& ctx);
  static nlohmann::json Write(const TemplateRef& v, SaveContext&);
  static void Remap(TemplateRef&, const CloneMap&) {}
};

template <typename T>
struct FieldCodec<std::vector<T>> {
  static void Read(const nlohmann::json& j, std::vector<T>& v, LoadContext& ctx) {
    if (!j.is_array()) codec::Expected(ctx, "an array", j);
    v.clear();
    v.resize(j.size());
    for (size_t i = 0; i < j.size(); ++i) {
      JsonPathScope s(ctx, std::to_string(i));
      FieldCodec<T>::Read(j[i], v[i], ctx);
    }
  }
  static nlohmann::json Write(const std::vector<T>& v, SaveContext& ctx) {
    nlohmann::json a = nlohmann::json::array();
    for (const auto& e : v) a.push_back(FieldCodec<T>::Write(e, ctx));
    return a;
  }
  static void Remap(std::vector<T>& v, const CloneMap& map) {
    for (auto& e : v) FieldCodec<T>::Remap(e, map);
  }
};

template <typename T>
struct FieldCodec<Ref<T>> {
  static void Read(const nlohmann::json& j, Ref<T>& v, LoadContext& ctx) {
    v.Reset();
    if (j.is_null()) return;
    if (!j.is_object() || !j.contains("ref") || !j["ref"].is_string())
      codec::Expected(ctx, "a reference {\"ref\": \"Path/To/Object\"} or null", j);
    std::string component = codec::IsWidgetType(typeid(T)) ? "" : codec::ComponentTypeName(typeid(T));
    if (j.contains("component")) {
      if (!j["component"].is_string()) codec::Expected(ctx, "a component type name", j["component"]);
      component = j["component"].get<std::string>();
    }
    int index = 0;
    if (j.contains("index")) {
      JsonPathScope s(ctx, "index");
      if (!j["index"].is_number_integer()) codec::Expected(ctx, "a component index of 0 or more", j["index"]);
      index = codec::ReadInteger<int>(j["index"], ctx, 0);
    }
    ctx.DeferReference(j["ref"].get<std::string>(), component, index, [&v](Object* o) {
      T* t = dynamic_cast<T*>(o);
      if (!t) return false;
      v.Reset(t);
      return true;
    });
  }
  static nlohmann::json Write(const Ref<T>& v, SaveContext& ctx) {
    T* p = v.Get();
    if (!p) return nullptr;
    std::string path = ctx.PathOf(p);
    if (path.empty()) return nullptr;
    return nlohmann::json{{"ref", path}};
  }
  static void Remap(Ref<T>& v, const CloneMap& map) {
    if (Object* n = map.Find(v.Get())) v.Reset(dynamic_cast<T*>(n));
  }
};

template <typename T>
struct FieldCodec<std::shared_ptr<T>, std::enable_if_t<std::is_base_of_v<Asset, T>>> {
  static void Read(const nlohmann::json& j, std::shared_ptr<T>& v, LoadContext& ctx) {
    v.reset();
    if (j.is_null()) return;
    if (!j.is_string()) codec::Expected(ctx, "an asset name or null", j);
    if (j.get<std::string>().empty()) return;
    v = std::static_pointer_cast<T>(ctx.LoadAsset(typeid(T), j.get<std::string>()));
  }
  static nlohmann::json Write(const std::shared_ptr<T>& v, SaveContext&) {
    if (!v) return nullptr;
    return v->name;
  }
  static void Remap(std::shared_ptr<T>&, const CloneMap&) {}
};
