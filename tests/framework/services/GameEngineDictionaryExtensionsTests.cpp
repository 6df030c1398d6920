/*
 * Looks values up by key in a map of variants and checks how TryGetValue converts them to the type
 * of the out parameter, then checks the draws of GameEngineMinMaxRange. The conversion cases share
 * one map and reuse the same out variables, so a check on a variable reads what the call before it
 * left there. Object values run on the engine fixture because they need live widgets and
 * components.
 */
#include "framework/services/GameEngineDictionaryExtensions.h"
#include "framework/services/GameEngineMinMaxRange.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <map>
#include <unordered_map>

namespace {

using Dict = GameEngineDictionaryExtensions;

TEST(GameEngineDictionaryExtensionsTest, ValuesOfTheKindAskedForOrConvertible) {
  std::map<std::string, Value> d{{"int", 3},
                                 {"float", 2.5f},
                                 {"odd", 3.5f},
                                 {"text", std::string("1.5")},
                                 {"whole", std::string(" 42 ")},
                                 {"flag", std::string("TRUE")},
                                 {"bool", true},
                                 {"none", std::monostate{}},
                                 {"huge", 3.0e10f}};
  int i = -1;
  float f = -1;
  bool b = false;
  std::string s;
  EXPECT_TRUE(Dict::TryGetValue(&d, "int", i));
  EXPECT_EQ(i, 3);
  // 2.5 and 3.5 together pin the rounding down: cutting off would give 2 and 3, rounding halves up
  // would give 3 and 4.
  EXPECT_TRUE(Dict::TryGetValue(&d, "float", i));
  EXPECT_EQ(i, 2);  // halves round to even
  EXPECT_TRUE(Dict::TryGetValue(&d, "odd", i));
  EXPECT_EQ(i, 4);
  EXPECT_TRUE(Dict::TryGetValue(&d, "text", f));
  EXPECT_EQ(f, 1.5f);
  EXPECT_TRUE(Dict::TryGetValue(&d, "whole", i));
  EXPECT_EQ(i, 42);
  EXPECT_TRUE(Dict::TryGetValue(&d, "flag", b));
  EXPECT_TRUE(b);
  EXPECT_TRUE(Dict::TryGetValue(&d, "bool", i));
  EXPECT_EQ(i, 1);
  EXPECT_TRUE(Dict::TryGetValue(&d, "int", s));
  EXPECT_EQ(s, "3");
  EXPECT_TRUE(Dict::TryGetValue(&d, "bool", s));
  EXPECT_EQ(s, "True");

  // Set to 7 so that the 0 below must come from the failed call, which clears the out parameter.
  i = 7;
  EXPECT_FALSE(Dict::TryGetValue(&d, "text", i));  // "1.5" is no whole number
  EXPECT_EQ(i, 0);
  EXPECT_FALSE(Dict::TryGetValue(&d, "huge", i));  // out of range
  EXPECT_FALSE(Dict::TryGetValue(&d, "none", s));
  EXPECT_FALSE(Dict::TryGetValue(&d, "missing", f));
  const std::map<std::string, Value>* noDictionary = nullptr;
  EXPECT_FALSE(Dict::TryGetValue(noDictionary, "int", i));
  // b is still true from the "flag" lookup, so the false below shows that this failure cleared it.
  std::unordered_map<std::string, Value> u{{"x", std::string("nope")}};
  EXPECT_FALSE(Dict::TryGetValue(&u, "x", b));
  EXPECT_FALSE(b);
}

class DictProbe : public Component {};
REGISTER_COMPONENT(DictProbe) {}

class GameEngineDictionaryEngineTest : public EngineTest {};

TEST_F(GameEngineDictionaryEngineTest, ObjectsComeOutOnlyAsTheirOwnKind) {
  Widget* w = Widget::Create("w");
  auto* probe = w->AddComponent<DictProbe>();
  // Both entries are stored as plain Object pointers, so the kind has to be found out from the
  // object at run time.
  std::map<std::string, Value> d{{"probe", static_cast<Object*>(probe)}, {"object", static_cast<Object*>(w)}};
  DictProbe* p = nullptr;
  Widget* o = nullptr;
  EXPECT_TRUE(Dict::TryGetValue(&d, "probe", p));
  EXPECT_EQ(p, probe);
  // p still points to the probe here; a mismatch has to overwrite it with null.
  EXPECT_FALSE(Dict::TryGetValue(&d, "object", p));
  EXPECT_EQ(p, nullptr);
  EXPECT_TRUE(Dict::TryGetValue(&d, "object", o));
  EXPECT_EQ(o, w);
}

TEST_F(GameEngineDictionaryEngineTest, MinMaxRangeDrawsWithinItsEnds) {
  GameEngineMinMaxRange r(2, 5);
  for (int i = 0; i < 200; ++i) {
    float v = r.GetRandomValue();
    EXPECT_GE(v, 2.0f);
    EXPECT_LE(v, 5.0f);
  }
  EXPECT_EQ(GameEngineMinMaxRange(3, 3).GetRandomValue(), 3.0f);
}

}  // namespace
