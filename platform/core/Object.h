#pragma once
// Base of everything that lives in a scene (objects and their components).
//
// Objects are owned by their scene; other code holds them through Ref<T>, which reads
// as null once the object has been destroyed, so a stale reference never dangles.

#include <cstdint>
#include <memory>
#include <string>

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  /// Unique for the run, increasing in creation order.
  std::uint64_t InstanceId() const { return id_; }
  /// True once the object has been destroyed for good (not merely scheduled).
  bool IsDestroyed() const { return !*alive_; }
  /// True once Destroy has been called on it (it is still usable until the frame ends).
  bool IsDestroyScheduled() const { return destroyScheduled_; }

 protected:
  bool destroyScheduled_ = false;

 private:
  template <typename T>
  friend class Ref;
  friend class Scene;
  friend class Widget;
  friend class Engine;
  void MarkDead() { *alive_ = false; }
  std::shared_ptr<bool> alive_;
  std::uint64_t id_;
};

/// A non-owning reference to an object or component that becomes null when its target is
/// destroyed. Compare against nullptr or test it in a condition, like a pointer.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { Reset(p); }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    Reset(o.Get());
  }

  void Reset(T* p = nullptr) {
    ptr_ = p;
    alive_ = p ? static_cast<const Object*>(p)->alive_ : nullptr;
  }
  T* Get() const { return (ptr_ && *alive_) ? ptr_ : nullptr; }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  operator T*() const { return Get(); }
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }
  bool operator==(const T* p) const { return Get() == p; }

  /// The raw pointer even if it was destroyed (for identity only; never dereference).
  T* Raw() const { return ptr_; }
  /// Starts loading what Get() reads, for a loop about to call it on many references.
  void Prefetch() const {
    if (alive_) __builtin_prefetch(alive_.get());
  }

 private:
  T* ptr_ = nullptr;
  std::shared_ptr<bool> alive_;
};
