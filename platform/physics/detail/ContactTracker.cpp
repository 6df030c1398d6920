/*
 * Turns one step's contact manifolds into callbacks in three stages that must run in order:
 * Gather, Merge, Dispatch. Gather flattens the contact points into entries_, sorts them and folds
 * them into pairs in current_, whose points lie in points_. Merge compares current_ with previous_
 * to fill events_, then keeps the new pairs for the next step. Dispatch tells both colliders of
 * each event, side a first. Events refer to points_ by index, so Gather must not run again before
 * they are delivered.
 */
#include "platform/physics/detail/ContactTracker.h"

#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/physics/detail/BulletConvert.h"

#include <algorithm>
#include <exception>

namespace physics_detail {

namespace {

/// The callback an event calls.
std::uint16_t HookOf(bool trigger, ContactTracker::Phase phase) {
  // Exit leaves the switch for the final return, so each path yields a hook.
  switch (phase) {
    case ContactTracker::Phase::Enter:
      return trigger ? kHookTriggerEnter : kHookCollisionEnter;
    case ContactTracker::Phase::Stay:
      return trigger ? kHookTriggerStay : kHookCollisionStay;
    case ContactTracker::Phase::Exit:
      break;
  }
  return trigger ? kHookTriggerExit : kHookCollisionExit;
}

// Puts a's id in the high 32 bits: ids 3 and 7 give 0x0000000300000007. The lower id must come
// first, or one pair would get two keys and seem to end and begin again.
std::uint64_t KeyOf(const ColliderSlot* a, const ColliderSlot* b) {
  return (static_cast<std::uint64_t>(a->id) << 32) | b->id;
}

// A collider without a body, or whose body has no Bullet object, counts as at rest.
Vector3 VelocityOf(const ColliderSlot* s) {
  const ObjectSlot* body = s->owner;
  return body && body->bt ? FromBt(body->preVelocity) : Vector3(0, 0, 0);
}

/// Calls `call` on every component of `w` that exists when the delivery starts and whose
/// type overrides the callback `hook`, while `w` stays active and `guard` (a component of
/// `w`) alive. An exception is logged and the next component goes on.
template <typename G, typename F>
void CallComponents(Widget* w, std::uint16_t hook, const Ref<G>& guard, const char* what, F&& call) {
  if (!w || !(w->componentHooks() & hook) || !guard || !w->activeInHierarchy()) return;
  // The count is taken once, so components that a callback adds wait for a later event.
  const size_t count = w->components().size();
  for (size_t i = 0; i < count; ++i) {
    // Checked anew each round, since the last callback may have destroyed the guard, deactivated
    // the object or shortened the list.
    if (!guard || !w->activeInHierarchy() || i >= w->components().size()) return;
    Component* c = w->components()[i].get();
    if (!(c->hooks() & hook) || c->IsDestroyed()) continue;
    try {
      call(c);
    } catch (const std::exception& ex) {
      Log::Error("{}: {} failed: {}", c->TypeName(), what, ex.what());
    }
  }
}

}  // namespace

void ContactTracker::Gather(btDispatcher& dispatcher, const PairRules& rules, float contactOffset) {
  entries_.clear();
  points_.clear();
  current_.clear();
  std::uint32_t sequence = 0;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    const int count = m->getNumContacts();
    if (count == 0) continue;
    ObjectSlot* o0 = SlotOf(m->getBody0());
    ObjectSlot* o1 = SlotOf(m->getBody1());
    if (!o0 || !o1) continue;
    for (int j = 0; j < count; ++j) {
      const btManifoldPoint& p = m->getContactPoint(j);
      ColliderSlot* c0 = o0->ColliderAt(p.m_index0);
      ColliderSlot* c1 = o1->ColliderAt(p.m_index1);
      if (!c0 || !c1 || c0 == c1 || !c0->collider || !c1->collider) continue;
      const bool trigger = c0->isTrigger || c1->isTrigger;
      const float d = p.getDistance();
      // Written as negated comparisons so that a NaN distance is rejected too. With an offset of
      // 0.01, a gap of 0.005 is a collision but not yet a trigger contact.
      if (trigger ? !(d < 0) : !(d < contactOffset)) continue;
      // Pairs Bullet skipped this step (both asleep) keep last step's points; a rule that
      // changed since then (layers, ignores) still applies.
      if ((c0->hasIgnores || c1->hasIgnores || !rules.LayersMeet(*c0, *c1)) && !rules.Interact(*c0, *c1)) continue;
      // Bullet's normal points from body 1 to body 0; ours towards the lower id.
      const bool swap = c1->id < c0->id;
      Vector3 n = FromBt(p.m_normalWorldOnB);
      if (swap) n = -n;
      Point pt{FromBt((p.m_positionWorldOnA + p.m_positionWorldOnB) * btScalar(0.5)), n, d, p.getAppliedImpulse()};
      ColliderSlot* a = swap ? c1 : c0;
      ColliderSlot* b = swap ? c0 : c1;
      entries_.push_back({KeyOf(a, b), sequence++, a, b, trigger, pt});
    }
  }
  // A pair's points may be spread over several manifolds; sorting by key brings them together.
  // std::sort isn't stable, so the sequence number keeps points of equal key in the order they
  // were read.
  std::sort(entries_.begin(), entries_.end(),
            [](const Entry& x, const Entry& y) { return x.key != y.key ? x.key < y.key : x.sequence < y.sequence; });
  // Each round uses up one run of equal keys. Keys K, K, L give two pairs: first 0 with count 2,
  // then first 2 with count 1.
  for (size_t i = 0; i < entries_.size();) {
    const Entry& e = entries_[i];
    Pair pair;
    pair.key = e.key;
    pair.a = e.a;
    pair.b = e.b;
    pair.trigger = e.trigger;
    pair.first = static_cast<std::uint32_t>(points_.size());
    pair.relativeVelocity = VelocityOf(e.b) - VelocityOf(e.a);
    for (; i < entries_.size() && entries_[i].key == pair.key; ++i) {
      points_.push_back(entries_[i].point);
      // The normals point towards a, so the sum is the impulse on a; side b gets it negated.
      pair.impulse += entries_[i].point.normal * entries_[i].point.impulse;
    }
    pair.count = static_cast<std::uint32_t>(points_.size()) - pair.first;
    current_.push_back(pair);
  }
}

// Walks two lists sorted by key, as in a merge sort. With previous keys 2, 5 and current keys 5, 8
// the events are Exit 2, Stay 5, Enter 8.
void ContactTracker::Merge() {
  events_.clear();
  size_t i = 0, j = 0;
  while (i < previous_.size() || j < current_.size()) {
    if (j == current_.size() || (i < previous_.size() && previous_[i].key < current_[j].key)) {
      // This pair is from the last step, so its first and count no longer match points_;
      // DeliverSide reads no points for an Exit.
      events_.push_back({Phase::Exit, previous_[i++]});
    } else if (i == previous_.size() || current_[j].key < previous_[i].key) {
      events_.push_back({Phase::Enter, current_[j++]});
    } else {
      // Still touching; a collider that became a trigger (or stopped being one) ends one kind
      // of contact and begins the other.
      if (previous_[i].trigger != current_[j].trigger) {
        events_.push_back({Phase::Exit, previous_[i]});
        events_.push_back({Phase::Enter, current_[j]});
      } else {
        events_.push_back({Phase::Stay, current_[j]});
      }
      ++i;
      ++j;
    }
  }
  // The old list goes to current_, where Gather clears it and reuses its storage.
  previous_.swap(current_);
}

void ContactTracker::Dispatch() {
  for (size_t i = 0; i < events_.size(); ++i) Deliver(events_[i]);
  events_.clear();
}

void ContactTracker::Deliver(const Event& e) {
  // A destroyed collider gets nothing and is reported to nobody; one that merely left the
  // world since the step only ends its contacts.
  if (!e.pair.a->ref || !e.pair.b->ref) return;
  if (e.phase != Phase::Exit && (!e.pair.a->collider || !e.pair.b->collider)) return;
  DeliverSide(e, true);
  DeliverSide(e, false);
}

void ContactTracker::DeliverSide(const Event& e, bool sideA) {
  const ColliderSlot* self = sideA ? e.pair.a : e.pair.b;
  const ColliderSlot* other = sideA ? e.pair.b : e.pair.a;
  Collider* me = self->ref.Get();
  Collider* them = other->ref.Get();
  // Deliver's checks are repeated because the first side's callbacks may have destroyed or
  // disabled either collider before the second side's turn.
  if (!me || !them) return;
  if (e.phase != Phase::Exit && (!self->collider || !other->collider)) return;
  // The collider's object, then its body's object when that is another one.
  Widget* own = me->widget();
  Rigidbody* body = self->bodyRef.Get();
  // Null when the body sits on the collider's own object, so its components aren't called twice.
  Widget* bodyWidget = body && body->widget() != own ? body->widget() : nullptr;
  const std::uint16_t hook = HookOf(e.pair.trigger, e.phase);
  const auto listens = [hook](const Widget* w) { return w && (w->componentHooks() & hook); };
  // Leaves before the Collision is filled in when neither object listens.
  if (!listens(own) && !listens(bodyWidget)) return;
  auto deliver = [&](auto&& call, const char* what) {
    CallComponents(own, hook, self->ref, what, call);
    // The collider's own object was called first and may have destroyed either collider, hence the
    // new check.
    if (bodyWidget && self->ref && other->ref) CallComponents(bodyWidget, hook, self->bodyRef, what, call);
  };

  if (e.pair.trigger) {
    switch (e.phase) {
      case Phase::Enter:
        deliver([them](Component* c) { c->OnTriggerEnter(them); }, "OnTriggerEnter");
        break;
      case Phase::Stay:
        deliver([them](Component* c) { c->OnTriggerStay(them); }, "OnTriggerStay");
        break;
      case Phase::Exit:
        deliver([them](Component* c) { c->OnTriggerExit(them); }, "OnTriggerExit");
        break;
    }
    return;
  }

  // One shared object keeps its contact storage between events. The next collision overwrites it,
  // so a callback must copy what it wants to keep.
  Collision& col = scratch_;
  col.collider = them;
  col.rigidbody = other->bodyRef.Get();
  col.widget = col.rigidbody ? col.rigidbody->widget() : them->widget();
  col.transform = &col.widget->transform();
  // Each side sees the other's velocity minus its own. If a rests and b moves at (0, -3, 0), a is
  // told (0, -3, 0) and b is told (0, 3, 0).
  col.relativeVelocity = sideA ? e.pair.relativeVelocity : -e.pair.relativeVelocity;
  col.impulse = sideA ? e.pair.impulse : -e.pair.impulse;
  col.contacts.clear();
  if (e.phase != Phase::Exit)
    for (std::uint32_t k = 0; k < e.pair.count; ++k) {
      const Point& p = points_[e.pair.first + k];
      col.contacts.push_back({p.point, sideA ? p.normal : -p.normal, p.separation, me, them});
    }
  switch (e.phase) {
    case Phase::Enter:
      deliver([&col](Component* c) { c->OnCollisionEnter(col); }, "OnCollisionEnter");
      break;
    case Phase::Stay:
      deliver([&col](Component* c) { c->OnCollisionStay(col); }, "OnCollisionStay");
      break;
    case Phase::Exit:
      deliver([&col](Component* c) { c->OnCollisionExit(col); }, "OnCollisionExit");
      break;
  }
}

void ContactTracker::Forget(const std::function<bool(const ColliderSlot&)>& drop) {
  // Pairs hold plain slot pointers that later events follow, so a slot must be forgotten before it
  // is freed. Erasing keeps the rest in key order, as Merge needs.
  std::erase_if(previous_, [&](const Pair& p) { return drop(*p.a) || drop(*p.b); });
}

}  // namespace physics_detail
