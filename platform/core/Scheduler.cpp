/*
 * Keeps pending calls in an unsorted list, and Run searches it for the earliest due one until
 * nothing is due. Named calls go to a component's CallOperation, while internal actions carry a
 * function and no target. Cancelling just sets a flag; Run removes flagged calls and those whose
 * owner is gone.
 */
#include "platform/core/Scheduler.h"

#include "platform/core/Component.h"
#include "platform/core/Log.h"

#include <algorithm>

void Scheduler::Invoke(Component* target, std::string_view op, double dueTime, double rate) {
  if (!target) return;
  Call c;
  c.owner.Reset(target);
  c.target = target;
  c.op = std::string(op);
  c.due = dueTime;
  c.rate = rate;
  c.seq = nextSeq_++;
  calls_.push_back(std::move(c));
}

void Scheduler::After(Object* owner, double dueTime, std::function<void()> action) {
  Call c;
  c.owner.Reset(owner);
  c.action = std::move(action);
  c.due = dueTime;
  c.seq = nextSeq_++;
  calls_.push_back(std::move(c));
}

void Scheduler::Cancel(const Component* target, std::string_view op) {
  for (auto& c : calls_)
    if (c.target == target && c.op == op) c.cancelled = true;
}

void Scheduler::CancelAll(const Component* target) {
  // The check for a non-null target keeps a null argument from cancelling the internal actions,
  // whose target is null.
  for (auto& c : calls_)
    if (c.target == target && c.target) c.cancelled = true;
}

bool Scheduler::IsInvoking(const Component* target, std::string_view op) const {
  for (const auto& c : calls_)
    if (!c.cancelled && c.target == target && c.op == op && c.owner) return true;
  return false;
}

bool Scheduler::IsInvoking(const Component* target) const {
  for (const auto& c : calls_)
    if (!c.cancelled && c.target == target && c.target && c.owner) return true;
  return false;
}

void Scheduler::Rebase(double elapsed) {
  // A call due at 12 when the clock restarts after 10 seconds becomes due at 2.
  for (auto& c : calls_) c.due -= elapsed;
}

void Scheduler::Run(double now) {
  // Repeatedly take the earliest due call, so that calls made or cancelled by a call are
  // seen at once and a repeating call catches up on every period it missed.
  for (;;) {
    calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const Call& c) { return c.cancelled || !c.owner; }),
                 calls_.end());
    auto best = calls_.end();
    for (auto it = calls_.begin(); it != calls_.end(); ++it) {
      if (it->due > now) continue;
      if (best == calls_.end() || it->due < best->due || (it->due == best->due && it->seq < best->seq)) best = it;
    }
    if (best == calls_.end()) return;

    // Works on a copy, since the call itself may add to calls_ and invalidate the iterator.
    Call call = *best;
    if (call.rate > 0) {
      // Advances from the due time, not from now: due 1.0 with rate 0.5 at now 2.1 runs for 1.0,
      // 1.5 and 2.0, then waits for 2.5. Updating the entry before the call lets the operation
      // cancel its own repetition.
      best->due += call.rate;
      best->seq = nextSeq_++;
    } else {
      calls_.erase(best);
    }
    if (call.action) {
      call.action();
    } else if (Component* t = call.target; t && call.owner) {
      if (!t->CallOperation(call.op))
        Log::Warning("Scheduler: {} has no operation '{}' to invoke", t->TypeName(), call.op);
    }
  }
}
