/*
 * Gives components their link to the running engine: timed calls, routines and enabling are passed
 * on to it with this component as the owner. Timed calls name an operation as text, and
 * CallOperation finds it through the registered type. Apart from SetEnabled, the methods that use
 * the engine need one to be running.
 */
#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

Component::~Component() = default;

Transform* Component::transform() const { return widget_ ? &widget_->transform() : nullptr; }

const std::string& Component::TypeName() const {
  // Static, because the function returns a reference that must outlive the call.
  static const std::string unknown = "Component";
  return type_ ? type_->name : unknown;
}

void Component::SetEnabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  // Stands outside the HasCurrent test, so switching on is noted even while no engine runs.
  if (e) Engine::NoteSwitchedOn();
  if (Engine::HasCurrent()) Engine::Current().OnComponentEnabledChanged(this, e);
}

bool Component::isActiveAndEnabled() const { return enabled_ && widget_ && widget_->activeInHierarchy() && awoken_; }

void Component::Invoke(std::string_view op, float delay) {
  Engine& e = Engine::Current();
  e.scheduler().Invoke(this, op, e.clock().sceneTime + delay, 0);
}

void Component::InvokeRepeating(std::string_view op, float delay, float rate) {
  Engine& e = Engine::Current();
  // A rate of 0 is what Invoke passes for a single call, so it cannot mean a repeating one.
  if (rate <= 0) {
    Log::Warning("{}: InvokeRepeating '{}' needs a rate above 0", TypeName(), op);
    return;
  }
  e.scheduler().Invoke(this, op, e.clock().sceneTime + delay, rate);
}

void Component::CancelInvoke(std::string_view op) { Engine::Current().scheduler().Cancel(this, op); }
void Component::CancelInvoke() { Engine::Current().scheduler().CancelAll(this); }
bool Component::IsInvoking(std::string_view op) const { return Engine::Current().scheduler().IsInvoking(this, op); }
bool Component::IsInvoking() const { return Engine::Current().scheduler().IsInvoking(this); }

RoutineHandle Component::StartRoutine(Routine routine) {
  return Engine::Current().StartRoutine(this, std::move(routine));
}
void Component::StopRoutine(RoutineHandle handle) { Engine::Current().StopRoutine(handle); }
void Component::StopAllRoutines() { Engine::Current().StopRoutines(this); }

bool Component::CallOperation(std::string_view op, const Args& args) {
  if (!type_) return false;
  const OperationInfo* info = type_->FindOperation(op);
  if (!info) return false;
  info->call(*this, args);
  return true;
}
