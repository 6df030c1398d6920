/*
 * Runs a control's reactions and converts the bound ones to and from JSON. Invoke works through
 * the bound calls, finding each operation by name at that moment, then hands the same value to the
 * code listeners. The codec deals only with the bound calls: Read replaces them and leaves
 * listeners alone, Write saves them, and Remap adjusts their targets for a clone.
 */
#include "platform/ui/UIEvent.h"

#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

int UIEvent::AddListener(std::function<void()> f) {
  // Ids start at 1, so 0 tells the caller that nothing was added.
  if (!f) return 0;
  listeners_.emplace_back(nextId_, [f = std::move(f)](const Value&) { f(); });
  return nextId_++;
}

int UIEvent::AddListener(std::function<void(const Value&)> f) {
  if (!f) return 0;
  listeners_.emplace_back(nextId_, std::move(f));
  return nextId_++;
}

void UIEvent::RemoveListener(int id) {
  std::erase_if(listeners_, [id](const auto& l) { return l.first == id; });
}

void UIEvent::Invoke() { Invoke(Value{}); }

void UIEvent::Invoke(const Value& value) {
  // Copies: a call may change this event (remove listeners, destroy the button).
  std::vector<PersistentCall> bound = calls;
  for (const PersistentCall& c : bound) {
    Widget* w = c.target.Get();
    if (!w) {
      Log::Warning("UIEvent: the target of \"{}\" is gone", c.method);
      continue;
    }
    // The call's own argument wins over the event's value; with neither, the operation gets no
    // arguments. A toggle switched on passes true, but a call bound with "Hello" gets "Hello".
    Args args;
    if (!std::holds_alternative<std::monostate>(c.argument))
      args.push_back(c.argument);
    else if (!std::holds_alternative<std::monostate>(value))
      args.push_back(value);
    int received = 0;
    if (c.component.empty()) {
      received = w->SendMessage(c.method, args);
    } else if (const ComponentType* t = TypeRegistry::Get().Find(c.component)) {
      // Stops at the first live component of the type that carries out the operation, so a second
      // one of that type is not called.
      for (const auto& comp : w->components())
        if (!comp->IsDestroyed() && comp->type() && comp->type()->IsA(t) && comp->CallOperation(c.method, args)) {
          ++received;
          break;
        }
    }
    if (!received) Log::Warning("UIEvent: no operation \"{}\" on {}", c.method, w->Path());
  }
  // Copied after the bound calls, so listeners they add or remove already count; one removed by
  // another listener still runs this time.
  auto listeners = listeners_;
  for (auto& [id, f] : listeners)
    if (f) f(value);
}

void FieldCodec<UIEvent>::Read(const nlohmann::json& j, UIEvent& v, LoadContext& ctx) {
  if (!j.is_array()) codec::Expected(ctx, "an array of calls", j);
  v.calls.clear();
  v.calls.resize(j.size());  // sized first: references resolve into these elements later
  for (size_t i = 0; i < j.size(); ++i) {
    JsonPathScope s(ctx, std::to_string(i));
    const auto& e = j[i];
    PersistentCall& c = v.calls[i];
    if (!e.is_object()) codec::Expected(ctx, "a call {\"target\": ..., \"method\": ...}", e);
    for (auto& [k, val] : e.items()) {
      JsonPathScope ks(ctx, k);
      if (k == "target") {
        FieldCodec<Ref<Widget>>::Read(val, c.target, ctx);
      } else if (k == "method") {
        FieldCodec<std::string>::Read(val, c.method, ctx);
      } else if (k == "component") {
        FieldCodec<std::string>::Read(val, c.component, ctx);
        if (!TypeRegistry::Get().Find(c.component)) ctx.Fail("unknown component type \"" + c.component + "\"");
      } else if (k == "argument") {
        // Integers are tested before numbers because is_number is true for both: 3 becomes an int,
        // 3.0 a float.
        if (val.is_boolean())
          c.argument = val.get<bool>();
        else if (val.is_number_integer())
          c.argument = codec::ReadInteger<int>(val, ctx);
        else if (val.is_number())
          c.argument = codec::ReadFloat(val, ctx);
        else if (val.is_string())
          c.argument = val.get<std::string>();
        else
          codec::Expected(ctx, "a boolean, number or string", val);
      } else {
        ctx.Fail("unknown member \"" + k + "\" of a call");
      }
    }
    if (c.method.empty()) ctx.Fail("a call needs a \"method\"");
  }
}

nlohmann::json FieldCodec<UIEvent>::Write(const UIEvent& v, SaveContext& ctx) {
  nlohmann::json a = nlohmann::json::array();
  for (const auto& c : v.calls) {
    nlohmann::json e{{"target", FieldCodec<Ref<Widget>>::Write(c.target, ctx)}, {"method", c.method}};
    // Left out when empty, because Read looks up every component name it is given.
    if (!c.component.empty()) e["component"] = c.component;
    // An empty argument matches no type below and is left out, so after loading the call still
    // passes on the event's value.
    std::visit(
        [&](const auto& x) {
          using T = std::decay_t<decltype(x)>;
          if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, int> || std::is_same_v<T, float> ||
                        std::is_same_v<T, std::string>)
            e["argument"] = x;
        },
        c.argument);
    a.push_back(std::move(e));
  }
  return a;
}

void FieldCodec<UIEvent>::Remap(UIEvent& v, const CloneMap& map) {
  for (auto& c : v.calls) FieldCodec<Ref<Widget>>::Remap(c.target, map);
}
