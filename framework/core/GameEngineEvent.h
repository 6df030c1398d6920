#pragma once
// An event of the framework: subscribers are called, in the order they subscribed, each time
// it is raised. Events carry no argument or one (a location name, a reason).
//
// A subscriber that belongs to a scene object passes that object (or its component) as the
// owner: it is dropped automatically once the owner is destroyed, so an event that outlives
// a scene never calls into a dead object. Subscribers without an owner stay until
// Unsubscribe.

#include "platform/core/Object.h"

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <typename... Args>
class GameEngineEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Handle = std::uint64_t;

  /// Adds a subscriber; returns a handle for Unsubscribe.
  Handle Subscribe(Handler handler, Object* owner = nullptr) {
    Handle h = ++next_;
    subscribers_.push_back({h, std::move(handler), Ref<Object>(owner), owner != nullptr});
    return h;
  }
  void Unsubscribe(Handle handle) {
    std::erase_if(subscribers_, [handle](const Subscriber& s) { return s.handle == handle; });
  }
  /// Removes every subscriber owned by `owner`.
  void UnsubscribeOwner(const Object* owner) {
    std::erase_if(subscribers_, [owner](const Subscriber& s) { return s.owned && s.owner.Raw() == owner; });
  }
  void Clear() { subscribers_.clear(); }

  /// Whether anybody (still alive) listens.
  bool HasSubscribers() const {
    for (const auto& s : subscribers_)
      if (!s.owned || s.owner) return true;
    return false;
  }
  std::size_t SubscriberCount() const {
    std::size_t n = 0;
    for (const auto& s : subscribers_)
      if (!s.owned || s.owner) ++n;
    return n;
  }

  /// Calls every live subscriber. Subscribers added while it runs are called from the next raise.
  void Raise(Args... args) {
    std::erase_if(subscribers_, [](const Subscriber& s) { return s.owned && !s.owner; });
    auto snapshot = subscribers_;
    for (auto& s : snapshot) {
      if (s.owned && !s.owner) continue;
      if (s.handler) s.handler(args...);
    }
  }

 private:
  struct Subscriber {
    Handle handle;
    Handler handler;
    Ref<Object> owner;
    bool owned;
  };
  std::vector<Subscriber> subscribers_;
  Handle next_ = 0;
};
