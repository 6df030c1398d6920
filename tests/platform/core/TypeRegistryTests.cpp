/*
 * Checks what the type registry knows about components: fields and operations reached by name, and
 * the set of callbacks a type overrides. The first half sends floats into integer fields and an
 * integer operation, where a number that does not fit must leave the component untouched. The
 * second half compares callback bit masks, first for each type, then for objects holding several
 * components and for a copy of one.
 */
#include "platform/core/TypeRegistry.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// The three fields have three integer ranges. The count of calls tells a refused call from one
// that added 0, which the total alone could not.
class Counter : public Component {
 public:
  int total = 0;
  int calls = 0;
  unsigned hits = 0;
  std::int8_t small = 0;
  void Add(int n) {
    total += n;
    ++calls;
  }
};

REGISTER_COMPONENT(Counter) {
  t.Field("total", &Counter::total);
  t.Field("hits", &Counter::hits);
  t.Field("small", &Counter::small);
  t.Operation("Add", &Counter::Add);
}

class TypeRegistryTest : public EngineTest {
 protected:
  Counter* counter = Widget::Create("c")->AddComponent<Counter>();
};

}  // namespace

TEST_F(TypeRegistryTest, AnIntegerOperationTakesOnlyRealsAnIntHolds) {
  struct Case {
    float argument;
    bool called;
    int added;  // when called: towards zero, as a cast
  };
  // Floats are 128 apart just below 2^31 and 256 apart just above it, so 2147483520 and
  // -2147483904 are the nearest floats on either side of what an int holds. The range is lopsided:
  // -2^31 fits, 2^31 does not.
  const Case cases[] = {
      {2.9f, true, 2},
      {-2.9f, true, -2},
      {2147483520.0f, true, 2147483520},  // the largest float below 2^31
      {2147483648.0f, false, 0},          // 2^31 would wrap
      {-2147483648.0f, true, std::numeric_limits<int>::min()},
      {-2147483904.0f, false, 0},
      {1e20f, false, 0},
      {std::numeric_limits<float>::infinity(), false, 0},
      {std::numeric_limits<float>::quiet_NaN(), false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.argument);
    counter->total = 0;
    counter->calls = 0;
    // Made anew for each case, so that a warning from an earlier case is not counted again.
    LogCapture log;
    // The call returns true even when the argument is refused. Only the warning and the untouched
    // counters show the refusal.
    EXPECT_TRUE(counter->CallOperation("Add", {c.argument}));
    EXPECT_EQ(counter->calls, c.called ? 1 : 0);
    EXPECT_EQ(counter->total, c.added);
    EXPECT_EQ(log.Count(LogLevel::Warning, "called with an argument of the wrong kind"), c.called ? 0 : 1);
  }
}

TEST_F(TypeRegistryTest, AnimatedIntegerFieldsTakeOnlyNumbersTheyHold) {
  const ComponentType* type = TypeOf<Counter>();
  const FieldInfo* total = type->FindField("total");
  const FieldInfo* hits = type->FindField("hits");
  const FieldInfo* small = type->FindField("small");
  struct Case {
    const FieldInfo* field;
    float value;
    bool written;
    float read;  // the field afterwards (it starts at 7)
  };
  // Fields round where the operation above cuts: 2.5 becomes 3 here, while 2.9 became 2 there. The
  // range applies to the rounded number, so -128.4 still fits the small field as -128. 4294967040
  // is the largest float below 2^32.
  const Case cases[] = {
      {total, 2.5f, true, 3},  // the nearest whole number, halves away from zero
      {total, -2.5f, true, -3},
      {total, 3e9f, false, 7},
      {total, -3e9f, false, 7},
      {total, std::numeric_limits<float>::quiet_NaN(), false, 7},
      {hits, 4294967040.0f, true, 4294967040.0f},
      {hits, -1, false, 7},
      {hits, 5e9f, false, 7},
      {small, 127, true, 127},
      {small, 128, false, 7},
      {small, -128.4f, true, -128},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field->name + " " + std::to_string(c.value));
    // Starting from 7 makes a refused write visible as 7, and not as something the previous case
    // left behind.
    ASSERT_TRUE(c.field->SetFloat(*counter, 0, 7));
    EXPECT_EQ(c.field->SetFloat(*counter, 0, c.value), c.written);
    float read = 0;
    ASSERT_TRUE(c.field->GetFloat(*counter, 0, read));
    // Exact comparison works because every expected value is a whole number that a float holds
    // exactly.
    EXPECT_EQ(read, c.read);
  }
}

namespace {

class Quiet : public Component {};
class Updater : public Component {
 public:
  void Update() override {}
};
class Toucher : public Component {
 public:
  void OnCollisionEnter(const Collision&) override {}
  void OnTriggerExit(Collider*) override {}
};
/// Inherits its base's callbacks and adds one.
class LateToucher : public Toucher {
 public:
  void LateUpdate() override {}
};
/// Overrides out of sight of the registry.
class Secretive : public Component {
  void FixedUpdate() override {}
};
/// Never registered by name: made on first use.
class Unnamed : public Updater {
 public:
  void OnCollisionStay(const Collision&) override {}
};

}  // namespace

REGISTER_COMPONENT(Quiet) {}
REGISTER_COMPONENT(Updater) {}
REGISTER_COMPONENT(Toucher) {}
REGISTER_COMPONENT(LateToucher) { t.Base<Toucher>(); }
REGISTER_COMPONENT(Secretive) {}

TEST_F(TypeRegistryTest, ATypeKnowsWhichCallbacksItOverrides) {
  struct Case {
    const char* name;
    const ComponentType* type;
    std::uint16_t hooks;
  };
  // Each callback is one bit and a type's set is their union. Comparing whole masks also catches a
  // bit that should not be there.
  const Case cases[] = {
      {"none", TypeOf<Quiet>(), 0},
      {"one of its own", TypeOf<Updater>(), kHookUpdate},
      {"contacts", TypeOf<Toucher>(), kHookCollisionEnter | kHookTriggerExit},
      {"its base's and its own", TypeOf<LateToucher>(), kHookCollisionEnter | kHookTriggerExit | kHookLateUpdate},
      {"a private one", TypeOf<Secretive>(), kHookFixedUpdate},
      {"made on first use", TypeOf<Unnamed>(), kHookUpdate | kHookCollisionStay},
  };
  for (const Case& c : cases) EXPECT_EQ(c.type->hooks, c.hooks) << c.name;
}

TEST_F(TypeRegistryTest, AnObjectKnowsTheCallbacksOfAllItsComponents) {
  Widget* w = Widget::Create("w");
  auto* quiet = w->AddComponent<Quiet>();
  EXPECT_EQ(quiet->hooks(), 0);
  EXPECT_EQ(w->componentHooks(), 0);
  // This component is added by its registered name, the others by their type; both ways must give
  // the same callbacks.
  Component* byName = w->AddComponent("Toucher");
  ASSERT_NE(byName, nullptr);
  EXPECT_EQ(byName->hooks(), kHookCollisionEnter | kHookTriggerExit);
  w->AddComponent<Updater>();
  // The object's mask is the union over its components: two bits from Toucher, one from Updater,
  // none from Quiet.
  EXPECT_EQ(w->componentHooks(), kHookCollisionEnter | kHookTriggerExit | kHookUpdate);
  // A copy of the object knows the same.
  Widget* copy = Instantiate(w);
  EXPECT_EQ(copy->componentHooks(), w->componentHooks());
  EXPECT_EQ(copy->GetComponent<Toucher>()->hooks(), kHookCollisionEnter | kHookTriggerExit);
}
