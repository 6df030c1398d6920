/*
 * Loads small JSON scenes and templates through the engine and checks either the objects that
 * result or the text of the error. Two registered component classes supply fields of many kinds,
 * so that a scene can set them by name and a test can read them back through Widget::Find and
 * GetComponent. The failure tests run tables of faulty scenes through one helper and compare the
 * file, the JSON pointer and the reason in the message; the two range and syntax tables first load
 * a good scene, which has to survive each failed load. Later tests cover template overrides,
 * copying with Instantiate, writing a scene out again, background loading, the build list and
 * references by index.
 */
#include "platform/core/Engine.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

// The values have a gap, so reading "Angry" has to give 3 and not its position in the list of
// names, which is 1. The underlying type is int, which sets the range for a mood written as a
// number: 2147483648 is refused.
enum class Mood { Calm = 0, Angry = 3 };
// The one byte underlying type narrows the accepted numbers to 0 to 255. The range comes from the
// type and not from the enumerators: 255 loads although no enumerator has that value, while 256 is
// refused.
enum class Shade : std::uint8_t { Light = 0, Dark = 200 };

// Carries the field kinds that need more than a plain number, such as text, vectors, colours,
// lists, references and templates. The defaults differ from the values the scenes set, so a field
// the loader skipped shows up as a failed check.
class Holder : public Component {
 public:
  int count = 0;
  float speed = 1;
  bool flag = false;
  std::string text;
  Vector3 offset{0};
  Color tint;
  Mood mood = Mood::Calm;
  std::vector<int> numbers;
  // A reference to an object, written in JSON as {"ref": "B/C"}, a path of names from parent to
  // child.
  Ref<Widget> target;
  // A reference to a component uses the same path, but the object found must also carry a Holder.
  // An optional "index" picks one when it has several.
  Ref<Holder> partner;
  std::vector<Ref<Holder>> others;
  TemplateRef spawn;
  // Left out of the registration below, as it is a counter for the tests and not scene data. A
  // value above 1 would mean that an object was woken again after its overrides or references were
  // applied.
  int awakeCount = 0;
  void Awake() override { ++awakeCount; }
};

// The strings are the keys that scene JSON uses, so renaming one breaks the scenes in the tests
// below. A key that is not registered here fails the load: "cnt" gives the error has no field
// "cnt".
REGISTER_COMPONENT(Holder) {
  t.Field("count", &Holder::count);
  t.Field("speed", &Holder::speed);
  t.Field("flag", &Holder::flag);
  t.Field("text", &Holder::text);
  t.Field("offset", &Holder::offset);
  t.Field("tint", &Holder::tint);
  t.Field("mood", &Holder::mood);
  t.Field("numbers", &Holder::numbers);
  t.Field("target", &Holder::target);
  t.Field("partner", &Holder::partner);
  t.Field("others", &Holder::others);
  t.Field("spawn", &Holder::spawn);
}

/// One field of each integer and real kind the codecs read, beside Holder's.
class Numbers : public Component {
 public:
  int whole = 0;
  unsigned count = 0;
  std::int64_t big = 0;
  std::uint64_t huge = 0;
  float ratio = 0;
  double precise = 0;
  Shade shade = Shade::Light;
};

// Each field has its own C++ type, and the loader's range check follows that type. The same number
// can therefore pass for one key and fail for another: 4294967295 fits "count" but not "whole".
REGISTER_COMPONENT(Numbers) {
  t.Field("whole", &Numbers::whole);
  t.Field("count", &Numbers::count);
  t.Field("big", &Numbers::big);
  t.Field("huge", &Numbers::huge);
  t.Field("ratio", &Numbers::ratio);
  t.Field("precise", &Numbers::precise);
  t.Field("shade", &Numbers::shade);
}

class SceneLoadTest : public EngineTest {
 protected:
  // Returns the error text of the load, which the failure tests search. The file name is fixed, so
  // each call overwrites the scene of the call before, and messages about the scene's own values
  // name Broken.json.
  std::string LoadError(const std::string& json) {
    env.WriteContent("scenes/Broken.json", json);
    return engine().scenes().LoadSceneNow("Broken");
  }
};

}  // namespace

// Gives the loader the names it accepts for a Mood. The specialization stands outside the unnamed
// namespace because it has to be declared in a namespace that encloses the primary template. A
// name missing from List, such as "Sad", fails the load with "unknown value".
template <>
struct EnumNames<Mood> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, Mood>> List() { return {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}}; }
};

TEST_F(SceneLoadTest, EveryFieldKindReadsFromSceneData) {
  env.WriteContent("templates/Thing.json", R"({"name": "Thing"})");
  // Object A refers to B and to B/C, which come later in the text, so references can be resolved
  // only once the objects they name exist. The spawn field names a template file instead, which is
  // why Thing.json is written first.
  env.LoadSceneText("Kinds", R"({"objects": [
    {"name": "A", "tag": "Player", "layer": 8, "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": [2, 2, 2],
     "components": [{"type": "Holder", "count": 7, "speed": 2.5, "flag": true, "text": "hi",
       "offset": [1, 0, -1], "tint": "#ff800080", "mood": "Angry", "numbers": [1, 2, 3],
       "target": {"ref": "B/C"}, "partner": {"ref": "B"}, "others": [{"ref": "B"}, null], "spawn": "Thing"}]},
    {"name": "B", "components": [{"type": "Holder", "count": 1}],
     "children": [{"name": "C", "active": false}]}
  ]})");
  Widget* a = Widget::Find("A");
  ASSERT_NE(a, nullptr);
  auto* h = a->GetComponent<Holder>();
  EXPECT_EQ(a->tag, "Player");
  EXPECT_EQ(a->layer, 8);
  EXPECT_EQ(a->transform().position(), Vector3(1, 2, 3));
  // A turn of 90 degrees about the y axis swings the forward direction onto the x axis. The
  // tolerance absorbs the rounding of the trigonometry.
  EXPECT_NEAR(a->transform().forward().x, 1, 1e-5);
  EXPECT_EQ(a->transform().localScale(), Vector3(2));
  EXPECT_EQ(h->count, 7);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->text, "hi");
  EXPECT_EQ(h->offset, Vector3(1, 0, -1));
  // The colour text is read as pairs of hex digits in the order red, green, blue, alpha. In
  // #ff800080 the second and fourth pairs are 80, which is 128, so green and alpha are both
  // 128/255, while blue is 0.
  EXPECT_FLOAT_EQ(h->tint.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(h->tint.a, 128 / 255.0f);
  EXPECT_EQ(h->mood, Mood::Angry);
  EXPECT_EQ(h->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_TRUE(h->target);
  EXPECT_EQ(h->target->name, "C");  // inactive objects can be referenced
  ASSERT_TRUE(h->partner);
  EXPECT_EQ(h->partner->count, 1);
  // The null entry keeps its place in the list as an empty reference. Dropping it would shift the
  // indices of later entries. The size is asserted because the next checks index into the list.
  ASSERT_EQ(h->others.size(), 2u);
  EXPECT_EQ(h->others[0].Get(), h->partner.Get());
  EXPECT_FALSE(h->others[1]);
  ASSERT_NE(h->spawn.Root(), nullptr);
  EXPECT_EQ(h->spawn.Root()->name, "Thing");
}

TEST_F(SceneLoadTest, BrokenFilesFailWithTheFileAndTheJsonPath) {
  // Builds 300 nested arrays, well past the limit of 256 levels. The string has to outlive the
  // table below, which stores only the pointer from c_str().
  static const std::string deep =
      R"({"settings": {"x": )" + std::string(300, '[') + std::string(300, ']') + R"(}, "objects": []})";
  // An empty path stands for the document as a whole, which the message prints as "/". It is used
  // where parsing itself fails, since no single value can be named then.
  struct Case {
    const char* name;
    const char* json;
    const char* path;     // expected JSON pointer in the message
    const char* message;  // expected part of the message
  };
  // Each entry holds one fault, so the expected pointer is unambiguous. Similar faults are told
  // apart by their messages: a path to "Nowhere" points nowhere, while a path to B finds an object
  // that has no Holder component. The string "7" is not converted to a number.
  const Case cases[] = {
      {"invalid JSON", R"({"objects": [ {"name": "A",, } ]})", "", "invalid JSON"},
      {"unknown component", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
       "/objects/0/components/0/type", "unknown component type \"Nope\""},
      {"unknown field", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "cnt": 1}]}]})",
       "/objects/0/components/0/cnt", "has no field \"cnt\""},
      {"wrong kind", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "count": "7"}]}]})",
       "/objects/0/components/0/count", "expected an integer, found a string"},
      {"wrong kind deep", R"({"objects": [{"name": "A", "children": [{"name": "B", "position": [1, "x", 3]}]}]})",
       "/objects/0/children/0/position/1", "expected a number"},
      {"dangling reference",
       R"({"objects": [{"name": "A", "components": [{"type": "Holder", "target": {"ref": "Nowhere"}}]}]})",
       "/objects/0/components/0/target", "points nowhere"},
      {"reference of the wrong kind",
       R"({"objects": [{"name": "A", "components": [{"type": "Holder", "partner": {"ref": "B"}}]}, {"name": "B"}]})",
       "/objects/0/components/0/partner", "has no Holder component"},
      {"missing template", R"({"objects": [{"template": "Ghost"}]})", "/objects/0/template", "no template named"},
      {"missing template in a field",
       R"({"objects": [{"name": "A", "components": [{"type": "Holder", "spawn": "Ghost"}]}]})",
       "/objects/0/components/0/spawn", "no template named"},
      {"unknown enum name", R"({"objects": [{"name": "A", "components": [{"type": "Holder", "mood": "Sad"}]}]})",
       "/objects/0/components/0/mood", "unknown value"},
      {"unknown object key", R"({"objects": [{"name": "A", "colour": 1}]})", "/objects/0/colour", "unknown key"},
      {"bad layer", R"({"objects": [{"name": "A", "layer": 40}]})", "/objects/0/layer", "0 to 31"},
      // Limits of every reader of outside data: a number no double holds, nesting past 256.
      {"number too large", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})", "", "number overflow"},
      {"nested too deep", deep.c_str(), "", "nested deeper than 256 levels"},
  };
  // Gives the failing loads something to preserve. It is loaded once, before the loop, so damage
  // done by one case would also show in the cases after it.
  env.LoadSceneText("Good", R"({"objects": [{"name": "Keep"}]})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    std::string error = LoadError(c.json);
    EXPECT_NE(error.find("Broken.json"), std::string::npos) << error;
    // The colons on both sides make the pointer match in full. For a bad layer the text sought is
    // ": /objects/0/layer: ", so a message that stopped at /objects/0 or went on below the layer
    // would not match.
    EXPECT_NE(error.find(std::string(": ") + (c.path[0] ? c.path : "/") + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Nothing half-loaded: the old scene stays and nothing is left over.
    EXPECT_EQ(engine().scenes().activeScene()->name(), "Good");
    EXPECT_NE(Widget::Find("Keep"), nullptr);
    EXPECT_EQ(Widget::Find("A"), nullptr);
    // Checks the staging scene too, because objects left there by a failed load would not show up
    // in the active scene.
    EXPECT_EQ(engine().stagingScene().objectCount(), 0u);
  }
}

// The values sit exactly on the limits, so a range check that is off by one, or a detour through a
// type with less precision, fails here. The largest 64 bit integers are the sensitive ones: a
// double cannot hold 9223372036854775807 and would round it to 9223372036854775808.
TEST_F(SceneLoadTest, NumbersAtTheEdgesOfTheirRangeReadExactly) {
  env.LoadSceneText("Edges", R"({"objects": [
    {"name": "Top", "layer": 31, "components": [{"type": "Numbers", "whole": 2147483647, "count": 4294967295,
      "big": 9223372036854775807, "huge": 18446744073709551615, "ratio": 3.4028235e38, "precise": 1e300,
      "shade": 255}]},
    {"name": "Bottom", "components": [{"type": "Numbers", "whole": -2147483648, "big": -9223372036854775808,
      "ratio": -3.4028235e38, "precise": -1e300}]},
    {"name": "Written", "components": [{"type": "Numbers", "whole": 3.0, "count": 4e9, "big": -1e18, "huge": 1e19}]}
  ]})");
  auto* top = Widget::Find("Top")->GetComponent<Numbers>();
  EXPECT_EQ(Widget::Find("Top")->layer, 31);
  EXPECT_EQ(top->whole, std::numeric_limits<int>::max());
  EXPECT_EQ(top->count, std::numeric_limits<unsigned>::max());
  EXPECT_EQ(top->big, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(top->huge, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(top->ratio, std::numeric_limits<float>::max());  // the shortest text of the largest float
  EXPECT_EQ(top->precise, 1e300);
  // The comparison goes through int because 255 has no enumerator to compare with.
  EXPECT_EQ(static_cast<int>(top->shade), 255);
  auto* bottom = Widget::Find("Bottom")->GetComponent<Numbers>();
  EXPECT_EQ(bottom->whole, std::numeric_limits<int>::min());
  EXPECT_EQ(bottom->big, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(bottom->ratio, std::numeric_limits<float>::lowest());
  EXPECT_EQ(bottom->precise, -1e300);
  // Whole numbers written with a fraction or an exponent.
  auto* written = Widget::Find("Written")->GetComponent<Numbers>();
  // A real is accepted for an integer field when its value is whole and in range. 4e9 is above the
  // int limit but fits unsigned, and 1e19 is above the signed 64 bit limit but fits the unsigned
  // one, so each check has to use the field's own type.
  EXPECT_EQ(written->whole, 3);
  EXPECT_EQ(written->count, 4000000000u);
  EXPECT_EQ(written->big, -1000000000000000000);
  EXPECT_EQ(written->huge, 10000000000000000000u);
}

TEST_F(SceneLoadTest, NumbersAFieldCannotHoldFailTheLoad) {
  // The entries leave out the name, because the loop below adds it. That keeps each row down to
  // the value under test.
  struct Case {
    const char* name;
    const char* object;   // one object entry
    const char* path;     // JSON pointer of the bad value
    const char* message;  // expected part of the message
  };
  // These prefixes stop after "found ", so one constant serves many rows whatever the bad value
  // is. They also pin the limits that the message prints for each type.
  static constexpr const char* kInt = "expected an integer from -2147483648 to 2147483647, found ";
  static constexpr const char* kUnsigned = "expected an integer from 0 to 4294967295, found ";
  static constexpr const char* kInt64 = "expected an integer from -9223372036854775808 to 9223372036854775807, found ";
  static constexpr const char* kFloat = "expected a number from -3.4028235e+38 to 3.4028235e+38, found ";
  // Several values are chosen so that plain truncation to 32 bits would give a harmless number:
  // 4294967299 would become 3, 4294967298 would become 2 and 4294967296 would become 0. A fraction
  // is a different error from a number out of range: 2.5 is reported as the wrong kind, 1e20 with
  // the limits. For padding the pointer stops at the list, while vectors, colours and number lists
  // name the item.
  const Case cases[] = {
      // Integers: past the top, past the bottom, past 32 bits, written as a large real.
      {"int above", R"({"components": [{"type": "Holder", "count": 2147483648}]})", "/objects/0/components/0/count",
       kInt},
      {"int below", R"({"components": [{"type": "Numbers", "whole": -2147483649}]})", "/objects/0/components/0/whole",
       kInt},
      {"int past 32 bits", R"({"components": [{"type": "Numbers", "whole": 4294967299}]})",
       "/objects/0/components/0/whole", kInt},
      {"int past 64 bits", R"({"components": [{"type": "Numbers", "whole": 18446744073709551616}]})",
       "/objects/0/components/0/whole", kInt},
      {"int as a large real", R"({"components": [{"type": "Numbers", "whole": 1e20}]})",
       "/objects/0/components/0/whole", "found 1e+20"},
      {"int with a fraction", R"({"components": [{"type": "Numbers", "whole": 2.5}]})", "/objects/0/components/0/whole",
       "expected an integer, found a number"},
      {"unsigned negative", R"({"components": [{"type": "Numbers", "count": -1}]})", "/objects/0/components/0/count",
       kUnsigned},
      {"unsigned above", R"({"components": [{"type": "Numbers", "count": 4294967296}]})",
       "/objects/0/components/0/count", kUnsigned},
      {"unsigned as a negative real", R"({"components": [{"type": "Numbers", "count": -1e3}]})",
       "/objects/0/components/0/count", kUnsigned},
      {"int64 above", R"({"components": [{"type": "Numbers", "big": 9223372036854775808}]})",
       "/objects/0/components/0/big", kInt64},
      {"int64 as a large real", R"({"components": [{"type": "Numbers", "big": 1e19}]})", "/objects/0/components/0/big",
       kInt64},
      {"int64 as a real below", R"({"components": [{"type": "Numbers", "big": -1e19}]})", "/objects/0/components/0/big",
       kInt64},
      {"uint64 negative", R"({"components": [{"type": "Numbers", "huge": -1}]})", "/objects/0/components/0/huge",
       "expected an integer from 0 to 18446744073709551615, found -1"},
      {"uint64 as a large real", R"({"components": [{"type": "Numbers", "huge": 2e19}]})",
       "/objects/0/components/0/huge", "found 2e+19"},
      // Enumerations take the range of their underlying type.
      {"enum past int", R"({"components": [{"type": "Holder", "mood": 2147483648}]})", "/objects/0/components/0/mood",
       kInt},
      {"enum past a byte", R"({"components": [{"type": "Numbers", "shade": 256}]})", "/objects/0/components/0/shade",
       "expected an integer from 0 to 255, found 256"},
      // Reals past the float range would become infinity; doubles hold every number JSON does.
      {"float above", R"({"components": [{"type": "Holder", "speed": 3.5e38}]})", "/objects/0/components/0/speed",
       kFloat},
      {"float below", R"({"components": [{"type": "Numbers", "ratio": -1e39}]})", "/objects/0/components/0/ratio",
       kFloat},
      {"double past any double", R"({"components": [{"type": "Numbers", "precise": 1e400}]})", "", "number overflow"},
      // Layers and masks.
      {"layer past 32 bits", R"({"layer": 4294967296})", "/objects/0/layer",
       "expected an integer from 0 to 31, found 4294967296"},
      {"layer negative", R"({"layer": -1})", "/objects/0/layer", "from 0 to 31"},
      {"mask past 32 bits", R"({"components": [{"type": "Camera", "cullingMask": 4294967296}]})",
       "/objects/0/components/0/cullingMask", kInt},
      {"constraint bits past 32 bits", R"({"components": [{"type": "Rigidbody", "constraints": 4294967298}]})",
       "/objects/0/components/0/constraints", kInt},
      // Components of vectors, rotations and colours, items of lists, and numbers inside other values.
      {"position component", R"({"position": [0, 1e39, 0]})", "/objects/0/position/1", kFloat},
      {"rotation component", R"({"rotation": [0, 0, 0, -1e39]})", "/objects/0/rotation/3", kFloat},
      {"vector field component", R"({"components": [{"type": "Holder", "offset": [1e39, 0, 0]}]})",
       "/objects/0/components/0/offset/0", kFloat},
      {"colour component", R"({"components": [{"type": "Holder", "tint": [1, 1, 1e39]}]})",
       "/objects/0/components/0/tint/2", kFloat},
      {"list item", R"({"components": [{"type": "Holder", "numbers": [1, 4294967296]}]})",
       "/objects/0/components/0/numbers/1", kInt},
      {"component index", R"({"components": [{"type": "Holder", "partner": {"ref": "A", "index": 4294967296}}]})",
       "/objects/0/components/0/partner/index", "expected an integer from 0 to 2147483647, found 4294967296"},
      {"padding side", R"({"components": [{"type": "HorizontalLayoutGroup", "padding": [0, 4294967296, 0, 0]}]})",
       "/objects/0/components/0/padding", kInt},
      {"call argument", R"({"components": [{"type": "Button", "onClick": [{"method": "Go", "argument": 1e39}]}]})",
       "/objects/0/components/0/onClick/0/argument", kFloat},
      {"whole call argument",
       R"({"components": [{"type": "Button", "onClick": [{"method": "Go", "argument": 4294967296}]}]})",
       "/objects/0/components/0/onClick/0/argument", kInt},
  };
  env.LoadSceneText("Good", R"({"objects": [{"name": "Keep"}]})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The last argument turns exceptions off, so text that cannot be parsed gives a discarded
    // value instead of throwing. The loop relies on this to tell the 1e400 row from the others.
    nlohmann::json object = nlohmann::json::parse(c.object, nullptr, false);
    // Plain text is the fallback for the row that does not parse. The loader then meets the number
    // exactly as written and has to report the overflow itself.
    std::string json = std::string(R"({"objects": [)") + c.object + "]}";
    if (!object.is_discarded()) {  // names the object "A" (1e400 does not parse: kept as text)
      object["name"] = "A";
      // The inner braces make a list with one entry, so the object sits at /objects/0 as the
      // expected pointers assume. Adding the name does not disturb them, since pointers go by key
      // and not by the order of the keys.
      json = nlohmann::json{{"objects", {object}}}.dump();
    }
    std::string error = LoadError(json);
    EXPECT_NE(error.find("Broken.json: " + std::string(c.path[0] ? c.path : "/") + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    EXPECT_EQ(engine().scenes().activeScene()->name(), "Good");
    EXPECT_EQ(Widget::Find("A"), nullptr);
    EXPECT_EQ(engine().stagingScene().objectCount(), 0u);
  }
}

// An error has to lead to the file where the bad value is written, which need not be the scene.
// Bad.json holds a bad layer of its own, Outer.json only places Bad, and Overriding.json holds a
// bad override of a sound child of Two. The first belongs to Bad.json, even when reached through
// Outer, and the last to Overriding.json.
TEST_F(SceneLoadTest, ErrorsNameTheFileAndPathThatHoldTheBadValue) {
  env.WriteContent("templates/Two.json", R"({"name": "Two", "components": [{"type": "Holder"}],
    "children": [{"name": "A"}, {"name": "B"}]})");
  env.WriteContent("templates/Bad.json", R"({"name": "Bad", "children": [{"name": "C"}, {"name": "D", "layer": 99}]})");
  env.WriteContent("templates/Outer.json", R"({"name": "Outer", "children": [{"template": "Bad"}]})");
  env.WriteContent(
      "templates/Overriding.json",
      R"({"name": "Overriding", "children": [{"template": "Two", "children": [{"name": "B", "layer": 99}]}]})");
  struct Case {
    const char* name;
    const char* scene;
    // Pointers count entries in the named file and not in the finished object. The override of B
    // is the second child listed in the scene, hence /children/1, while the one in Overriding.json
    // is the first listed, hence /children/0, although B is the second child of Two.
    const char* where;   // "<file>: <JSON pointer>: " of the bad value
    const char* placed;  // where the template holding it was placed, or null
  };
  const Case cases[] = {
      {"an override of a placed template's child",
       R"({"objects": [{"template": "Two", "children": [{"name": "A"}, {"name": "B", "layer": 99}]}]})",
       "scenes/Broken.json: /objects/0/children/1/layer: ", nullptr},
      {"an override of a placed template's component",
       R"({"objects": [{"template": "Two", "components": [{"type": "Holder", "count": "x"}]}]})",
       "scenes/Broken.json: /objects/0/components/0/count: ", nullptr},
      {"a dangling reference in an override",
       R"({"objects": [{"template": "Two", "components": [{"type": "Holder", "target": {"ref": "Nowhere"}}]}]})",
       "scenes/Broken.json: /objects/0/components/0/target: ", nullptr},
      {"a value inside the template file", R"({"objects": [{"name": "X"}, {"template": "Bad"}]})",
       "templates/Bad.json: /children/1/layer: ", "; placed at "},
      {"a value inside a template placed by a template", R"({"objects": [{"template": "Outer"}]})",
       "templates/Bad.json: /children/1/layer: ", "Outer.json: /children/0/template; placed at "},
      {"an override inside a template file", R"({"objects": [{"template": "Overriding"}]})",
       "templates/Overriding.json: /children/0/children/0/layer: ", "; placed at "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error = LoadError(c.scene);
    EXPECT_NE(error.find(c.where), std::string::npos) << error;
    // A pointer may end in /template but must not continue below it, because the template's
    // contents are in another file with pointers of their own.
    EXPECT_EQ(error.find("/template/"), std::string::npos) << error;
    // With nesting, the message runs from the bad value outwards. For Outer it names Bad.json,
    // then Outer.json at /children/0/template, then the scene's entry.
    if (c.placed) {
      EXPECT_NE(error.find(c.placed), std::string::npos) << error;
      // The last place named is the scene's own entry.
      EXPECT_NE(error.find("Broken.json: /objects/"), std::string::npos) << error;
      // Searching from the back and comparing with the tail length proves that the message ends
      // with /template, so nothing follows the scene's own entry.
      EXPECT_EQ(error.rfind("/template"), error.size() - std::string("/template").size()) << error;
    } else {
      // A value written in the scene itself needs no chain of places, even when it overrides part
      // of a template.
      EXPECT_EQ(error.find("placed at"), std::string::npos) << error;
    }
  }
}

// Overrides apply in layers, the outermost last. Inner sets count to 1 and Outer places it under
// the name Slot; First then changes the count to 2, while Second leaves it at 1. Children are
// matched by name: Leaf exists and is moved, Extra does not and is added. Each use of Outer gets
// its own copy, so the changes to First must not reach Second.
TEST_F(SceneLoadTest, NestedTemplatesTakeOverridesOfFieldsAndChildren) {
  env.WriteContent("templates/Inner.json", R"({"name": "Inner",
    "components": [{"type": "Holder", "count": 1, "target": {"ref": "Leaf"}}],
    "children": [{"name": "Leaf", "position": [0, 1, 0]}]})");
  env.WriteContent("templates/Outer.json", R"({"name": "Outer",
    "components": [{"type": "Holder", "count": 10}],
    "children": [{"template": "Inner", "name": "Slot"}]})");
  env.LoadSceneText("Nested", R"({"objects": [
    {"template": "Outer", "name": "First", "position": [5, 0, 0],
     "children": [{"name": "Slot", "components": [{"type": "Holder", "count": 2}],
                   "children": [{"name": "Leaf", "position": [0, 3, 0]}, {"name": "Extra"}]}]},
    {"template": "Outer", "name": "Second", "components": [{"type": "Holder", "partner": {"ref": "First/Slot"}}]}
  ]})");
  Widget* first = Widget::Find("First");
  Widget* second = Widget::Find("Second");
  ASSERT_TRUE(first && second);
  auto* firstSlot = first->transform().Find("Slot")->widget()->GetComponent<Holder>();
  auto* secondSlot = second->transform().Find("Slot")->widget()->GetComponent<Holder>();
  EXPECT_EQ(firstSlot->count, 2);
  EXPECT_EQ(secondSlot->count, 1);
  EXPECT_EQ(first->GetComponent<Holder>()->count, 10);
  // position() is in world space: 5 along x comes from First, and 3 along y from the override,
  // which replaces Leaf's own 1 and is not added to it. Slot adds nothing.
  EXPECT_EQ(first->transform().Find("Slot/Leaf")->position(), Vector3(5, 3, 0));
  EXPECT_NE(first->transform().Find("Slot/Extra"), nullptr);
  EXPECT_EQ(second->transform().Find("Slot/Extra"), nullptr);
  // References inside a template point into each copy.
  EXPECT_EQ(firstSlot->target.Get(), first->transform().Find("Slot/Leaf")->widget());
  EXPECT_EQ(secondSlot->target.Get(), second->transform().Find("Slot/Leaf")->widget());
  // A path in the scene can reach into a placed template, using the name the object has there:
  // Slot, not Inner.
  EXPECT_EQ(second->GetComponent<Holder>()->partner.Get(), firstSlot);
  // The overrides are part of building the object, so it wakes once, with its final values.
  EXPECT_EQ(firstSlot->awakeCount, 1);
}

// Expanding Loop would place another Loop without end, so the loader has to detect the cycle and
// return an error instead of recursing.
TEST_F(SceneLoadTest, ATemplateThatContainsItselfIsRefused) {
  env.WriteContent("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  std::string error = LoadError(R"({"objects": [{"template": "Loop"}]})");
  EXPECT_NE(error.find("contains itself"), std::string::npos) << error;
}

// Two copies are made from one template, so a reference that still pointed at the template, or at
// the other copy, is caught. In the root's entry "." means the root itself, which makes the
// partner of each copy's root its own Holder.
TEST_F(SceneLoadTest, InstantiateCopiesATemplateAndRemapsItsReferences) {
  env.WriteContent("templates/Pair.json", R"({"name": "Pair",
    "components": [{"type": "Holder", "count": 3, "target": {"ref": "Child"}, "partner": {"ref": "."}}],
    "children": [{"name": "Child", "components": [{"type": "Holder", "partner": {"ref": "."}}]}]})");
  auto tmpl = engine().resources().LoadTemplate("Pair");
  ASSERT_TRUE(tmpl);
  // The copies get different positions and turns. The quarter turn given to b is checked below
  // through its forward direction, which ends up along x.
  Widget* a = Instantiate(tmpl->root, {1, 0, 0}, Math::Identity());
  Widget* b = Instantiate(tmpl->root, {2, 0, 0}, Math::Euler(0, 90, 0));
  EXPECT_EQ(a->name, "Pair(Clone)");
  auto* ha = a->GetComponent<Holder>();
  auto* hb = b->GetComponent<Holder>();
  EXPECT_EQ(ha->count, 3);
  EXPECT_EQ(ha->target.Get(), a->transform().Find("Child")->widget());
  EXPECT_EQ(hb->target.Get(), b->transform().Find("Child")->widget());
  EXPECT_EQ(ha->partner.Get(), ha);
  // The child's reference to its root ("." inside the child's own entry is the template root).
  EXPECT_EQ(a->transform().Find("Child")->widget()->GetComponent<Holder>()->partner.Get(), ha);
  EXPECT_EQ(ha->awakeCount, 1);
  EXPECT_NEAR(b->transform().forward().x, 1, 1e-5);
  // The template itself never runs.
  EXPECT_EQ(tmpl->root->GetComponent<Holder>()->awakeCount, 0);
  EXPECT_EQ(Widget::Find("Pair"), nullptr);
}

// Loads a scene, writes it out, loads the written form and writes that again. The scene has a
// reference between objects, a tag and a disabled component, which the writer has to turn back
// into JSON that the loader accepts.
TEST_F(SceneLoadTest, ScenesRoundTripThroughTheWriter) {
  const char* json = R"({"objects": [
    {"name": "A", "position": [1, 2, 3], "components": [{"type": "Holder", "count": 4, "partner": {"ref": "B"}}]},
    {"name": "B", "tag": "T", "components": [{"type": "Holder", "text": "x", "enabled": false}]}
  ]})";
  env.LoadSceneText("Round", json);
  nlohmann::json written = WriteSceneObjects(engine().scenes().activeScene()->roots());
  env.LoadSceneText("Round2", written.dump());
  // The components are looked up after the second load, so the checks below see the objects built
  // from the written text and not those of the first scene.
  auto* a = Widget::Find("A")->GetComponent<Holder>();
  auto* b = Widget::Find("B")->GetComponent<Holder>();
  EXPECT_EQ(a->count, 4);
  EXPECT_EQ(a->partner.Get(), b);
  EXPECT_EQ(b->text, "x");
  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(Widget::Find("B")->tag, "T");
  // Compares the output of the two writes and not the original text, since the writer may express
  // the same scene differently from the hand written JSON.
  EXPECT_EQ(WriteSceneObjects(engine().scenes().activeScene()->roots()), written);
}

TEST_F(SceneLoadTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  env.WriteContent("scenes/Later.json", R"({"objects": [{"name": "L"}]})");
  auto op = engine().scenes().LoadSceneAsync("Later");
  // Set before a frame runs, so the load cannot activate the scene during the loop below.
  op->allowSceneActivation = false;
  float last = 0;
  // Progress may stand still but must not fall from one frame to the next. After five frames it
  // has to rest at 0.9, with the new objects still hidden from Find.
  for (int i = 0; i < 5; ++i) {
    engine().RunFrames(1);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(Widget::Find("L"), nullptr);
  // Permission alone changes nothing at once; the next frame activates the scene and completes the
  // operation.
  op->allowSceneActivation = true;
  engine().RunFrames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(Widget::Find("L"), nullptr);
  EXPECT_EQ(engine().scenes().activeScene()->name(), "Later");
}

// The index counts from zero, so 2 picks Level_2, the third name. The count of 3 comes from the
// list, as this test writes a file only for Level_2. The switch is checked after a frame has run.
TEST_F(SceneLoadTest, TheBuildListNamesScenesByIndex) {
  env.WriteContent("build.json", R"({"scenes": ["Menu", "Level_1", "Level_2"]})");
  env.WriteContent("scenes/Level_2.json", R"({"objects": [{"name": "Two"}]})");
  EXPECT_EQ(engine().scenes().sceneCountInBuildSettings(), 3);
  engine().scenes().LoadScene(2);
  engine().RunFrames(1);
  EXPECT_EQ(engine().scenes().activeScene()->name(), "Level_2");
  EXPECT_EQ(engine().scenes().activeScene()->buildIndex(), 2);
  EXPECT_NE(Widget::Find("Two"), nullptr);
}

TEST_F(SceneLoadTest, AnInstanceUnderAParentIsPlacedBeforeItWakes) {
  class PositionAtAwake : public Component {
   public:
    // Starts at a value that neither copy can have, so an Awake that did not run is not mistaken
    // for a right position.
    Vector3 seen{-1};
    void Awake() override { seen = transform()->position(); }
  };
  // The prototype is created in the staging scene and not in the active one, and the test destroys
  // it explicitly at the end.
  Widget* proto = Widget::Create("Proto", &engine().stagingScene());
  proto->AddComponent<PositionAtAwake>();
  Widget* parent = Widget::Create("Parent");
  parent->transform().SetPosition({10, 0, 0});
  // With a position argument the copy is placed in world space, whatever the parent's position.
  // Under a parent at x = 10 it still has to see (1, 2, 3), which makes its local position (-9, 2,
  // 3). Waking it before the placement would record something else.
  Widget* a = Instantiate(proto, {1, 2, 3}, Math::Identity(), &parent->transform());
  EXPECT_EQ(a->GetComponent<PositionAtAwake>()->seen, Vector3(1, 2, 3));
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  proto->transform().SetLocalPosition({0, 1, 0});
  // Without a position argument the copy keeps the prototype's local position, now relative to the
  // parent: (0, 1, 0) under (10, 0, 0) gives (10, 1, 0).
  Widget* b = Instantiate(proto, &parent->transform());
  EXPECT_EQ(b->GetComponent<PositionAtAwake>()->seen, Vector3(10, 1, 0));
  Engine::DestroyDetached(proto);
}

// The index counts from zero among the components of the field's type on the object, so index 1 is
// the second Holder. The order is that of the JSON list, which GetComponents also returns.
TEST_F(SceneLoadTest, AReferenceCanPickTheNthComponentOfAKind) {
  env.LoadSceneText("Two", R"({"objects": [
    {"name": "A", "components": [{"type": "Holder", "count": 1}, {"type": "Holder", "count": 2},
                                 {"type": "Holder", "partner": {"ref": "A", "index": 1}}]}]})");
  auto hs = Widget::Find("A")->GetComponents<Holder>();
  ASSERT_EQ(hs.size(), 3u);
  EXPECT_EQ(hs[2]->partner.Get(), hs[1]);
  // Here A has a single Holder, so index 3 is a valid number that finds nothing. The error names
  // the reference as a whole, unlike an index outside the int range, which is reported at
  // /partner/index.
  std::string error = LoadError(
      R"({"objects": [{"name": "A", "components": [{"type": "Holder", "partner": {"ref": "A", "index": 3}}]}]})");
  EXPECT_NE(error.find("/objects/0/components/0/partner"), std::string::npos) << error;
}
