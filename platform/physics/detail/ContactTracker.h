#pragma once
// Internal: turns Bullet's contact manifolds into collision and trigger callbacks.
//
// After each step the touching collider pairs are read from the manifolds and sorted by the
// pair's slot ids; comparing them with the last step's pairs gives the enter, stay and exit
// events, so each begin and each end is reported exactly once. A pair whose collider left the
// world (disabled, deactivated) ends at the next step; a destroyed collider ends its pairs
// silently. Events are delivered after the whole list is built, so callbacks may add, remove,
// enable, disable or destroy anything.

#include "platform/physics/Collision.h"
#include "platform/physics/detail/WorldSlots.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace physics_detail {

/// The world's collision rules, asked again for every contact point.
class PairRules {
 public:
  virtual ~PairRules() = default;
  virtual bool Interact(const ColliderSlot& a, const ColliderSlot& b) const = 0;
  /// The cheap part of Interact: whether the layers meet.
  virtual bool LayersMeet(const ColliderSlot& a, const ColliderSlot& b) const = 0;
};

class ContactTracker {
 public:
  /// Reads the touching pairs from the dispatcher's manifolds. `contactOffset`: surfaces
  /// closer than this touch (triggers need a real overlap).
  void Gather(btDispatcher& dispatcher, const PairRules& rules, float contactOffset);
  /// Compares with the pairs of the last step and lists the events.
  void Merge();
  /// Calls the components' callbacks for the listed events.
  void Dispatch();
  /// Forgets, without callbacks, every pair with a slot for which `drop` is true.
  void Forget(const std::function<bool(const ColliderSlot&)>& drop);
  /// Number of pairs touching after the last step.
  size_t pairCount() const { return previous_.size(); }

  enum class Phase { Enter, Stay, Exit };

 private:
  struct Point {
    Vector3 point;
    Vector3 normal;  // towards the pair's `a`
    float separation;
    float impulse;
  };
  struct Pair {
    std::uint64_t key = 0;
    ColliderSlot* a = nullptr;  // the lower slot id
    ColliderSlot* b = nullptr;
    bool trigger = false;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    Vector3 relativeVelocity{0, 0, 0};  // b's velocity minus a's
    Vector3 impulse{0, 0, 0};           // applied to a
  };
  struct Entry {
    std::uint64_t key;
    std::uint32_t sequence;
    ColliderSlot* a;
    ColliderSlot* b;
    bool trigger;
    Point point;
  };
  struct Event {
    Phase phase;
    Pair pair;
  };

  void Deliver(const Event& e);
  void DeliverSide(const Event& e, bool sideA);

  std::vector<Entry> entries_;
  std::vector<Point> points_;
  std::vector<Pair> current_;
  std::vector<Pair> previous_;
  std::vector<Event> events_;
  Collision scratch_;
};

}  // namespace physics_detail
