#pragma once
// An event of a UI control (a button's onClick): calls bound in scene data plus listeners
// added in code. A bound call names a target object and an operation, and optionally the
// component type and one argument:
//
//   "onClick": [{"target": {"ref": "Game"}, "method": "Pause"},
//               {"target": {"ref": "Panel/Blocker"}, "component": "AbilityButton", "method": "OnClicked"},
//               {"target": {"ref": "Label"}, "method": "SetText", "argument": "Hello"}]
//
// Without a component type the operation goes to every component of the target that has it
// (Widget::SendMessage). Copies (templates) keep the bound calls and drop code listeners.
//
// Events with a value (a toggle's new state, an input field's text) pass it to the bound
// calls that give no "argument" of their own and to listeners that take a Value.

#include "platform/core/FieldCodec.h"
#include "platform/core/Value.h"
#include "platform/core/Widget.h"

#include <functional>
#include <string>
#include <vector>

struct PersistentCall {
  Ref<Widget> target;
  std::string component;
  std::string method;
  Value argument;
};

class UIEvent {
 public:
  UIEvent() = default;
  UIEvent(const UIEvent& o) : calls(o.calls) {}
  UIEvent& operator=(const UIEvent& o) {
    calls = o.calls;
    return *this;
  }

  std::vector<PersistentCall> calls;

  /// Adds a listener; returns its id for RemoveListener.
  int AddListener(std::function<void()> f);
  /// Adds a listener that receives the event's value (empty for events without one).
  int AddListener(std::function<void(const Value&)> f);
  void RemoveListener(int id);
  void RemoveAllListeners() { listeners_.clear(); }
  int listenerCount() const { return static_cast<int>(listeners_.size()); }
  /// Runs the bound calls in order, then the listeners.
  void Invoke();
  /// The same, handing `value` on (see above).
  void Invoke(const Value& value);

 private:
  std::vector<std::pair<int, std::function<void(const Value&)>>> listeners_;
  int nextId_ = 1;
};

template <>
struct FieldCodec<UIEvent> {
  static void Read(const nlohmann::json& j, UIEvent& v, LoadContext& ctx);
  static nlohmann::json Write(const UIEvent& v, SaveContext& ctx);
  static void Remap(UIEvent& v, const CloneMap& map);
};
