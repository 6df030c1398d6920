#pragma once
// Named delayed and repeating calls on game time ("UpdateTime" every 0.5 s), plus internal
// delayed actions (a Destroy with a delay). Calls due in the same frame run in the order
// of their due time, then in the order they were started. Due times are on the scene clock
// (Clock::sceneTime), which starts from 0 at every scene load.

#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class Component;

class Scheduler {
 public:
  void Invoke(Component* target, std::string_view op, double dueTime, double rate);
  /// An action without a name; dropped when `owner` is destroyed first.
  void After(Object* owner, double dueTime, std::function<void()> action);
  void Cancel(const Component* target, std::string_view op);
  void CancelAll(const Component* target);
  bool IsInvoking(const Component* target, std::string_view op) const;
  bool IsInvoking(const Component* target) const;
  /// Runs every call due at `now` (scene time).
  void Run(double now);
  /// The scene clock restarted after `elapsed` seconds: calls that outlive the scene keep
  /// the time they had left.
  void Rebase(double elapsed);
  void Clear() { calls_.clear(); }
  size_t size() const { return calls_.size(); }

 private:
  struct Call {
    Ref<Object> owner;
    Component* target = nullptr;  // null for an internal action
    std::string op;
    std::function<void()> action;
    double due = 0;
    double rate = 0;  // > 0: repeating
    std::uint64_t seq = 0;
    bool cancelled = false;
  };
  std::vector<Call> calls_;
  std::uint64_t nextSeq_ = 0;
};
