#pragma once
// The registry of component types: name, factory, reflected fields (so scene data can set
// them) and operations callable by name (delayed calls, messages, animation events, button
// bindings). Every component type registers once, next to its class:
//
//   REGISTER_COMPONENT(Spawner) {
//     t.Field("crittersToSpawn", &Spawner::crittersToSpawn);
//     t.Operation("Spawn", &Spawner::Spawn);
//   }

#include "platform/core/ComponentHook.h"
#include "platform/core/FieldCodec.h"
#include "platform/core/Value.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

class Component;

/// One reflected field of a component type.
class FieldInfo {
 public:
  virtual ~FieldInfo() = default;
  std::string name;
  virtual void Read(Component& c, const nlohmann::json& j, LoadContext& ctx) const = 0;
  virtual nlohmann::json Write(const Component& c, SaveContext& ctx) const = 0;
  virtual void Copy(const Component& src, Component& dst) const = 0;
  virtual void Remap(Component& c, const CloneMap& map) const = 0;

  // Access for animation curves, one float element at a time.
  /// Elements an animation curve can drive: 1 for bool, integer and float fields, 2 to 4
  /// for vectors, 4 for colours (r, g, b, a); 0 when the field cannot be animated.
  virtual int FloatElements() const { return 0; }
  /// Writes element `element` (bools take v >= 0.5, integers the nearest whole number; false
  /// and nothing written for a number the integer cannot hold, or NaN).
  virtual bool SetFloat(Component& /*c*/, int /*element*/, float /*v*/) const { return false; }
  virtual bool GetFloat(const Component& /*c*/, int /*element*/, float& /*out*/) const { return false; }
};

struct OperationInfo {
  std::string name;
  std::function<void(Component&, const Args&)> call;
};

class ComponentType {
 public:
  std::string name;
  const ComponentType* base = nullptr;
  std::function<std::unique_ptr<Component>()> factory;  // empty for abstract types
  std::vector<std::unique_ptr<FieldInfo>> fields;
  std::vector<OperationInfo> operations;
  std::type_index cppType = typeid(void);
  /// Made on first use before the type's own registration ran; filled in by it.
  bool placeholder = false;
  /// The callbacks (ComponentHook bits) the C++ type overrides; all for a type not known.
  std::uint16_t hooks = kAllHooks;

  /// Looks the field up here and in the base types.
  const FieldInfo* FindField(std::string_view n) const;
  const OperationInfo* FindOperation(std::string_view n) const;
  bool IsA(const ComponentType* other) const;
  /// Every field of this type and its bases, base fields first.
  std::vector<const FieldInfo*> AllFields() const;
};

class TypeRegistry {
 public:
  static TypeRegistry& Get();
  const ComponentType* Find(std::string_view name) const;
  const ComponentType* Find(std::type_index t) const;
  ComponentType& Add(std::string name, std::type_index t);
  std::vector<const ComponentType*> All() const;

 private:
  std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> byName_;
  std::map<std::type_index, ComponentType*> byType_;
};

template <typename T>
struct TypeSlot {
  static inline ComponentType* type = nullptr;
};

/// The registered type of T; registers T with no fields under its C++ name if nobody did.
template <typename T>
const ComponentType* TypeOf();

namespace detail {

template <typename M>
struct MemberOwner;
template <typename C, typename F>
struct MemberOwner<F C::*> {
  using type = C;
};

}  // namespace detail

/// Whether T, or a class between it and Component, declares the callback `NAME`. One it
/// cannot see (private, overloaded) counts as declared, so it is still called.
#define CRITTERS_OWN_HOOK(T, NAME)                                                               \
  [] {                                                                                           \
    if constexpr (requires { &T::NAME; })                                                        \
      return !std::is_same_v<typename detail::MemberOwner<decltype(&T::NAME)>::type, Component>; \
    else                                                                                         \
      return true;                                                                               \
  }()

/// The ComponentHook bits of the callbacks T overrides.
template <typename T>
std::uint16_t HooksOf() {
  std::uint16_t h = 0;
  if (CRITTERS_OWN_HOOK(T, FixedUpdate)) h |= kHookFixedUpdate;
  if (CRITTERS_OWN_HOOK(T, Update)) h |= kHookUpdate;
  if (CRITTERS_OWN_HOOK(T, LateUpdate)) h |= kHookLateUpdate;
  if (CRITTERS_OWN_HOOK(T, OnCollisionEnter)) h |= kHookCollisionEnter;
  if (CRITTERS_OWN_HOOK(T, OnCollisionStay)) h |= kHookCollisionStay;
  if (CRITTERS_OWN_HOOK(T, OnCollisionExit)) h |= kHookCollisionExit;
  if (CRITTERS_OWN_HOOK(T, OnTriggerEnter)) h |= kHookTriggerEnter;
  if (CRITTERS_OWN_HOOK(T, OnTriggerStay)) h |= kHookTriggerStay;
  if (CRITTERS_OWN_HOOK(T, OnTriggerExit)) h |= kHookTriggerExit;
  return h;
}
#undef CRITTERS_OWN_HOOK

namespace detail {

/// How animation reads and writes the float elements of a field kind.
template <typename M, typename = void>
struct FloatAccess {
  static constexpr int kCount = 0;
  static bool Set(M&, int, float) { return false; }
  static bool Get(const M&, int, float&) { return false; }
};
template <typename M>
struct FloatAccess<M, std::enable_if_t<std::is_arithmetic_v<M>>> {
  static constexpr int kCount = 1;
  static bool Set(M& m, int e, float v) {
    if (e != 0) return false;
    if constexpr (std::is_same_v<M, bool>)
      m = v >= 0.5f;
    else if constexpr (std::is_integral_v<M>) {
      // Compared as a double, before the conversion: 2^31 and up would wrap.
      const double whole = std::round(static_cast<double>(v));
      const double below = std::is_signed_v<M> ? -std::ldexp(1.0, std::numeric_limits<M>::digits) : 0.0;
      if (!(whole >= below && whole < std::ldexp(1.0, std::numeric_limits<M>::digits))) return false;
      m = static_cast<M>(whole);
    } else
      m = static_cast<M>(v);
    return true;
  }
  static bool Get(const M& m, int e, float& out) {
    if (e != 0) return false;
    out = static_cast<float>(m);
    return true;
  }
};
template <typename M>
struct FloatAccess<M, std::enable_if_t<std::is_same_v<M, Vector2> || std::is_same_v<M, Vector3> ||
                                       std::is_same_v<M, Vector4> || std::is_same_v<M, Color>>> {
  static constexpr int kCount = std::is_same_v<M, Color> ? 4 : static_cast<int>(sizeof(M) / sizeof(float));
  template <typename V>
  static auto& At(V& m, int e) {
    if constexpr (std::is_same_v<M, Color>)
      return e == 0 ? m.r : e == 1 ? m.g : e == 2 ? m.b : m.a;
    else
      return m[e];
  }
  static bool Set(M& m, int e, float v) {
    if (e < 0 || e >= kCount) return false;
    At(m, e) = v;
    return true;
  }
  static bool Get(const M& m, int e, float& out) {
    if (e < 0 || e >= kCount) return false;
    out = At(m, e);
    return true;
  }
};

template <typename Owner, typename M>
class MemberField final : public FieldInfo {
 public:
  explicit MemberField(M Owner::*m) : member_(m) {}
  void Read(Component& c, const nlohmann::json& j, LoadContext& ctx) const override {
    FieldCodec<M>::Read(j, static_cast<Owner&>(c).*member_, ctx);
  }
  nlohmann::json Write(const Component& c, SaveContext& ctx) const override {
    return FieldCodec<M>::Write(static_cast<const Owner&>(c).*member_, ctx);
  }
  void Copy(const Component& src, Component& dst) const override {
    static_cast<Owner&>(dst).*member_ = static_cast<const Owner&>(src).*member_;
  }
  void Remap(Component& c, const CloneMap& map) const override {
    FieldCodec<M>::Remap(static_cast<Owner&>(c).*member_, map);
  }
  int FloatElements() const override { return FloatAccess<M>::kCount; }
  bool SetFloat(Component& c, int element, float v) const override {
    return FloatAccess<M>::Set(static_cast<Owner&>(c).*member_, element, v);
  }
  bool GetFloat(const Component& c, int element, float& out) const override {
    return FloatAccess<M>::Get(static_cast<const Owner&>(c).*member_, element, out);
  }

 private:
  M Owner::*member_;
};

template <typename Arg>
using Bare = std::remove_cvref_t<Arg>;

template <typename T>
bool ArgTo(const Args& args, size_t i, T& out) {
  if (i >= args.size()) return false;
  if constexpr (std::is_enum_v<T>) {
    int v = 0;
    if (!ValueCast::To<int>(args[i], v)) return false;
    out = static_cast<T>(v);
    return true;
  } else if constexpr (std::is_pointer_v<T>) {
    auto p = std::get_if<Object*>(&args[i]);
    if (!p) return false;
    out = dynamic_cast<T>(*p);
    return *p == nullptr || out != nullptr;
  } else {
    return ValueCast::To<T>(args[i], out);
  }
}

}  // namespace detail

template <typename T>
class TypeBuilder {
 public:
  explicit TypeBuilder(ComponentType& t) : type_(t) {}

  /// Declares the registered base class, whose fields and operations T inherits.
  template <typename B>
  TypeBuilder& Base() {
    static_assert(std::is_base_of_v<B, T>);
    type_.base = TypeOf<B>();
    return *this;
  }

  template <typename M>
  TypeBuilder& Field(std::string name, M T::*member) {
    auto f = std::make_unique<detail::MemberField<T, M>>(member);
    f->name = std::move(name);
    type_.fields.push_back(std::move(f));
    return *this;
  }

  /// Registers a member function with no argument or with one argument of kind bool, int,
  /// float, string, an enumeration or an object pointer.
  template <typename R, typename C>
  TypeBuilder& Operation(std::string name, R (C::*fn)()) {
    type_.operations.push_back({std::move(name), [fn](Component& c, const Args&) { (static_cast<C&>(c).*fn)(); }});
    return *this;
  }
  template <typename R, typename C, typename A>
  TypeBuilder& Operation(std::string name, R (C::*fn)(A)) {
    std::string n = name;
    type_.operations.push_back({std::move(name), [fn, n](Component& c, const Args& args) {
                                  detail::Bare<A> a{};
                                  if (!args.empty() && !detail::ArgTo(args, 0, a)) {
                                    ReportBadArgument(c, n);
                                    return;
                                  }
                                  (static_cast<C&>(c).*fn)(a);
                                }});
    return *this;
  }
  /// Registers any callable taking (T&, const Args&).
  TypeBuilder& Operation(std::string name, std::function<void(T&, const Args&)> fn) {
    type_.operations.push_back(
        {std::move(name), [fn = std::move(fn)](Component& c, const Args& args) { fn(static_cast<T&>(c), args); }});
    return *this;
  }

 private:
  static void ReportBadArgument(Component& c, const std::string& op);
  ComponentType& type_;
};

void ReportBadOperationArgument(const Component& c, const std::string& op);

template <typename T>
void TypeBuilder<T>::ReportBadArgument(Component& c, const std::string& op) {
  ReportBadOperationArgument(c, op);
}

std::string DemangledName(const std::type_info& t);

/// Registers T under `name` (a null `reflect` makes a placeholder that a later real
/// registration fills in; static initialisers run in no fixed order across files).
template <typename T>
const ComponentType* RegisterComponent(const char* name, void (*reflect)(TypeBuilder<T>&)) {
  ComponentType* existing = TypeSlot<T>::type;
  if (existing && (!existing->placeholder || !reflect)) return existing;
  ComponentType& t = TypeRegistry::Get().Add(name, typeid(T));
  TypeSlot<T>::type = &t;
  t.placeholder = reflect == nullptr;
  t.hooks = HooksOf<T>();
  if constexpr (!std::is_abstract_v<T>) t.factory = [] { return std::unique_ptr<Component>(new T()); };
  TypeBuilder<T> b(t);
  if (reflect) reflect(b);
  return &t;
}

template <typename T>
const ComponentType* TypeOf() {
  if (!TypeSlot<T>::type) RegisterComponent<T>(DemangledName(typeid(T)).c_str(), nullptr);
  return TypeSlot<T>::type;
}

#define REGISTER_COMPONENT_NAMED(T, NAME)                                                                        \
  static void Reflect_##T(TypeBuilder<T>& t);                                                                    \
  [[maybe_unused]] static const ComponentType* const kRegistered_##T = RegisterComponent<T>(NAME, &Reflect_##T); \
  static void Reflect_##T([[maybe_unused]] TypeBuilder<T>& t)

#define REGISTER_COMPONENT(T) REGISTER_COMPONENT_NAMED(T, #T)
