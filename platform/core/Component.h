#pragma once
// Base of every component. Game and framework code override the lifecycle hooks.
//
// Order of calls: Awake and OnEnable when the object is built (scene load, Instantiate,
// AddComponent) or first activated; Start once before the first FixedUpdate or Update;
// then every frame FixedUpdate (per physics step), Update, LateUpdate; OnDisable when the
// object or component is switched off; OnDestroy when it is destroyed. Inactive objects and
// disabled components get no per-frame calls.

#include "platform/core/ComponentHook.h"
#include "platform/core/Object.h"
#include "platform/core/Routine.h"
#include "platform/core/Value.h"

#include <string>
#include <string_view>

class Widget;
class Transform;
class ComponentType;
class Collider;
struct Collision;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override;

  Widget* widget() const { return widget_; }
  Transform* transform() const;
  /// Registered type of this component (its most derived registered class).
  const ComponentType* type() const { return type_; }
  const std::string& TypeName() const;
  /// The callbacks (ComponentHook bits) its type overrides; the engine skips the others.
  std::uint16_t hooks() const { return hooks_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool e);
  bool isActiveAndEnabled() const;

  template <typename T>
  T* GetComponent() const;

  // Lifecycle hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Physics callbacks (delivered to the components of both objects in contact).
  virtual void OnCollisionEnter(const Collision&) {}
  virtual void OnCollisionStay(const Collision&) {}
  virtual void OnCollisionExit(const Collision&) {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerStay(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}

  // Application hooks.
  /// Called with true when the app goes to the background (window minimised or unfocused)
  /// and with false when it comes back.
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}

  // Delayed and repeating calls of registered operations, on game time.
  void Invoke(std::string_view op, float delay);
  void InvokeRepeating(std::string_view op, float delay, float rate);
  void CancelInvoke(std::string_view op);
  void CancelInvoke();
  bool IsInvoking(std::string_view op) const;
  bool IsInvoking() const;

  // Step-wise routines; they end when the object is deactivated or destroyed.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

  /// Calls a registered operation of this component by name; false when it has none.
  bool CallOperation(std::string_view op, const Args& args = {});

 private:
  friend class Widget;
  friend class Engine;
  friend class Scene;
  friend struct CloneMap;
  Widget* widget_ = nullptr;
  const ComponentType* type_ = nullptr;
  std::uint16_t hooks_ = kAllHooks;
  bool enabled_ = true;
  bool awoken_ = false;
  bool enableCalled_ = false;  // OnEnable ran without a matching OnDisable
  bool started_ = false;
  bool registered_ = false;  // known to the engine's update lists
  bool inPending_ = false;   // in the engine's list of components woken this frame
  size_t slot_ = 0;          // index in that list
};

#include "platform/core/TypeRegistry.h"
#include "platform/core/Widget.h"

template <typename T>
T* Component::GetComponent() const {
  return widget_ ? widget_->GetComponent<T>() : nullptr;
}
