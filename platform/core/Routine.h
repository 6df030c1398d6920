#pragma once
// Step-wise routines written as C++20 coroutines:
//
//   Routine Fade() {
//     while (alpha > 0) { alpha -= Time::deltaTime(); co_await NextFrame(); }
//     co_await WaitForSeconds(0.5f);
//     co_await Other();            // runs another routine to its end
//   }
//   StartRoutine(Fade());
//
// A routine runs at once up to its first wait; the engine resumes it after the frame's
// delayed calls (end-of-frame waits at the end of the frame).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>

/// Something that finishes later (a scene load, a web request).
class AsyncOperation {
 public:
  virtual ~AsyncOperation() = default;
  virtual bool isDone() const = 0;
  /// 0..1.
  virtual float progress() const { return isDone() ? 1.0f : 0.0f; }
};

class Routine;

enum class WaitKind { None, Frame, EndOfFrame, Seconds, RealSeconds, Until, Child };

struct WaitState {
  WaitKind kind = WaitKind::None;
  double until = 0;                 // Seconds / RealSeconds: the time to resume at
  std::uint64_t frame = 0;          // Frame / EndOfFrame: the frame the wait began in
  std::function<bool()> condition;  // Until
  std::shared_ptr<Routine> child;   // Child
};

class Routine {
 public:
  struct promise_type {
    WaitState wait;
    std::exception_ptr error;
    Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : h_(h) {}
  Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(h_); }
  bool done() const { return !h_ || h_.done(); }
  Handle handle() const { return h_; }
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }

  /// Awaiting a routine runs it as a child; the parent goes on when the child ends.
  struct ChildAwaiter {
    std::shared_ptr<Routine> child;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(Handle parent);
    void await_resume() const noexcept {}
  };
  ChildAwaiter operator co_await() && { return ChildAwaiter{std::make_shared<Routine>(std::move(*this))}; }

 private:
  Handle h_;
};

/// Identifies a started routine for StopRoutine; 0 is none.
using RoutineHandle = std::uint64_t;

namespace routine_detail {
std::uint64_t CurrentFrame();
double CurrentTime();
double CurrentRealTime();

template <typename F>
struct SetWait {
  F fill;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { fill(h.promise().wait); }
  void await_resume() const noexcept {}
};
template <typename F>
SetWait<F> MakeWait(F f) {
  return SetWait<F>{std::move(f)};
}
}  // namespace routine_detail

/// Resumes in the next frame.
inline auto NextFrame() {
  return routine_detail::MakeWait([](WaitState& w) {
    w = {};
    w.kind = WaitKind::Frame;
    w.frame = routine_detail::CurrentFrame();
  });
}
/// Resumes at the end of this frame, after LateUpdate.
inline auto WaitForEndOfFrame() {
  return routine_detail::MakeWait([](WaitState& w) {
    w = {};
    w.kind = WaitKind::EndOfFrame;
    w.frame = routine_detail::CurrentFrame();
  });
}
/// Resumes after `seconds` of game time (stretched by the time scale; 0 holds it).
inline auto WaitForSeconds(float seconds) {
  return routine_detail::MakeWait([seconds](WaitState& w) {
    w = {};
    w.kind = WaitKind::Seconds;
    w.until = routine_detail::CurrentTime() + seconds;
  });
}
/// Resumes after `seconds` of unscaled time.
inline auto WaitForSecondsRealtime(float seconds) {
  return routine_detail::MakeWait([seconds](WaitState& w) {
    w = {};
    w.kind = WaitKind::RealSeconds;
    w.until = routine_detail::CurrentRealTime() + seconds;
  });
}
/// Resumes in the first frame (from the next one on) in which `condition` holds.
inline auto WaitUntil(std::function<bool()> condition) {
  return routine_detail::MakeWait([c = std::move(condition)](WaitState& w) mutable {
    w = {};
    w.kind = WaitKind::Until;
    w.condition = std::move(c);
  });
}
inline auto WaitWhile(std::function<bool()> condition) {
  return WaitUntil([c = std::move(condition)] { return !c(); });
}
/// Resumes once the operation reports done.
inline auto WaitFor(std::shared_ptr<AsyncOperation> op) {
  return WaitUntil([op = std::move(op)] { return !op || op->isDone(); });
}
