#include "platform/core/Engine.h"
#include "platform/core/SceneFormat.h"
#include "platform/core/Widget.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

enum class Mood { Calm = 0, Angry = 3 };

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
  Ref<Widget> target;
  Ref<Holder> partner;
  std::vector<Ref<Holder>> others;
  TemplateRef spawn;
  int awakeCount = 0;
  void Awake() override { ++awakeCount; }
};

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

class SceneLoadTest : public EngineTest {
 protected:
  std::string LoadError(const std::string& json) {
    env.WriteContent("scenes/Broken.json", json);
    return engine().scenes().LoadSceneNow("Broken");
  }
};

}  // namespace

template <>
struct EnumNames<Mood> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, Mood>> List() { return {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}}; }
};

TEST_F(SceneLoadTest, EveryFieldKindReadsFromSceneData) {
  env.WriteContent("templates/Thing.json", R"({"name": "Thing"})");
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
  EXPECT_NEAR(a->transform().forward().x, 1, 1e-5);
  EXPECT_EQ(a->transform().localScale(), Vector3(2));
  EXPECT_EQ(h->count, 7);
  EXPECT_FLOAT_EQ(h->speed, 2.5f);
  EXPECT_TRUE(h->flag);
  EXPECT_EQ(h->text, "hi");
  EXPECT_EQ(h->offset, Vector3(1, 0, -1));
  EXPECT_FLOAT_EQ(h->tint.g, 128 / 255.0f);
  EXPECT_FLOAT_EQ(h->tint.a, 128 / 255.0f);
  EXPECT_EQ(h->mood, Mood::Angry);
  EXPECT_EQ(h->numbers, (std::vector<int>{1, 2, 3}));
  ASSERT_TRUE(h->target);
  EXPECT_EQ(h->target->name, "C");  // inactive objects can be referenced
  ASSERT_TRUE(h->partner);
  EXPECT_EQ(h->partner->count, 1);
  ASSERT_EQ(h->others.size(), 2u);
  EXPECT_EQ(h->others[0].Get(), h->partner.Get());
  EXPECT_FALSE(h->others[1]);
  ASSERT_NE(h->spawn.Root(), nullptr);
  EXPECT_EQ(h->spawn.Root()->name, "Thing");
}

TEST_F(SceneLoadTest, BrokenFilesFailWithTheFileAndTheJsonPath) {
  static const std::string deep =
      R"({"settings": {"x": )" + std::string(300, '[') + std::string(300, ']') + R"(}, "objects": []})";
  struct Case {
    const char* name;
    const char* json;
    const char* path;     // expected JSON pointer in the message
    const char* message;  // expected part of the message
  };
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
  env.LoadSceneText("Good", R"({"objects": [{"name": "Keep"}]})");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    std::string error = LoadError(c.json);
    EXPECT_NE(error.find("Broken.json"), std::string::npos) << error;
    EXPECT_NE(error.find(std::string(": ") + (c.path[0] ? c.path : "/") + ": "), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Nothing half-loaded: the old scene stays and nothing is left over.
    EXPECT_EQ(engine().scenes().activeScene()->name(), "Good");
    EXPECT_NE(Widget::Find("Keep"), nullptr);
    EXPECT_EQ(Widget::Find("A"), nullptr);
    EXPECT_EQ(engine().stagingScene().objectCount(), 0u);
  }
}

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
  EXPECT_EQ(first->transform().Find("Slot/Leaf")->position(), Vector3(5, 3, 0));
  EXPECT_NE(first->transform().Find("Slot/Extra"), nullptr);
  EXPECT_EQ(second->transform().Find("Slot/Extra"), nullptr);
  // References inside a template point into each copy.
  EXPECT_EQ(firstSlot->target.Get(), first->transform().Find("Slot/Leaf")->widget());
  EXPECT_EQ(secondSlot->target.Get(), second->transform().Find("Slot/Leaf")->widget());
  EXPECT_EQ(second->GetComponent<Holder>()->partner.Get(), firstSlot);
  EXPECT_EQ(firstSlot->awakeCount, 1);
}

TEST_F(SceneLoadTest, ATemplateThatContainsItselfIsRefused) {
  env.WriteContent("templates/Loop.json", R"({"name": "Loop", "children": [{"template": "Loop"}]})");
  std::string error = LoadError(R"({"objects": [{"template": "Loop"}]})");
  EXPECT_NE(error.find("contains itself"), std::string::npos) << error;
}

TEST_F(SceneLoadTest, InstantiateCopiesATemplateAndRemapsItsReferences) {
  env.WriteContent("templates/Pair.json", R"({"name": "Pair",
    "components": [{"type": "Holder", "count": 3, "target": {"ref": "Child"}, "partner": {"ref": "."}}],
    "children": [{"name": "Child", "components": [{"type": "Holder", "partner": {"ref": "."}}]}]})");
  auto tmpl = engine().resources().LoadTemplate("Pair");
  ASSERT_TRUE(tmpl);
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

TEST_F(SceneLoadTest, ScenesRoundTripThroughTheWriter) {
  const char* json = R"({"objects": [
    {"name": "A", "position": [1, 2, 3], "components": [{"type": "Holder", "count": 4, "partner": {"ref": "B"}}]},
    {"name": "B", "tag": "T", "components": [{"type": "Holder", "text": "x", "enabled": false}]}
  ]})";
  env.LoadSceneText("Round", json);
  nlohmann::json written = WriteSceneObjects(engine().scenes().activeScene()->roots());
  env.LoadSceneText("Round2", written.dump());
  auto* a = Widget::Find("A")->GetComponent<Holder>();
  auto* b = Widget::Find("B")->GetComponent<Holder>();
  EXPECT_EQ(a->count, 4);
  EXPECT_EQ(a->partner.Get(), b);
  EXPECT_EQ(b->text, "x");
  EXPECT_FALSE(b->enabled());
  EXPECT_EQ(Widget::Find("B")->tag, "T");
  EXPECT_EQ(WriteSceneObjects(engine().scenes().activeScene()->roots()), written);
}

TEST_F(SceneLoadTest, BackgroundLoadHoldsAtNinetyPercentUntilAllowed) {
  env.WriteContent("scenes/Later.json", R"({"objects": [{"name": "L"}]})");
  auto op = engine().scenes().LoadSceneAsync("Later");
  op->allowSceneActivation = false;
  float last = 0;
  for (int i = 0; i < 5; ++i) {
    engine().RunFrames(1);
    EXPECT_GE(op->progress(), last);
    last = op->progress();
  }
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(Widget::Find("L"), nullptr);
  op->allowSceneActivation = true;
  engine().RunFrames(1);
  EXPECT_TRUE(op->isDone());
  EXPECT_NE(Widget::Find("L"), nullptr);
  EXPECT_EQ(engine().scenes().activeScene()->name(), "Later");
}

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
    Vector3 seen{-1};
    void Awake() override { seen = transform()->position(); }
  };
  Widget* proto = Widget::Create("Proto", &engine().stagingScene());
  proto->AddComponent<PositionAtAwake>();
  Widget* parent = Widget::Create("Parent");
  parent->transform().SetPosition({10, 0, 0});
  Widget* a = Instantiate(proto, {1, 2, 3}, Math::Identity(), &parent->transform());
  EXPECT_EQ(a->GetComponent<PositionAtAwake>()->seen, Vector3(1, 2, 3));
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  proto->transform().SetLocalPosition({0, 1, 0});
  Widget* b = Instantiate(proto, &parent->transform());
  EXPECT_EQ(b->GetComponent<PositionAtAwake>()->seen, Vector3(10, 1, 0));
  Engine::DestroyDetached(proto);
}

TEST_F(SceneLoadTest, AReferenceCanPickTheNthComponentOfAKind) {
  env.LoadSceneText("Two", R"({"objects": [
    {"name": "A", "components": [{"type": "Holder", "count": 1}, {"type": "Holder", "count": 2},
                                 {"type": "Holder", "partner": {"ref": "A", "index": 1}}]}]})");
  auto hs = Widget::Find("A")->GetComponents<Holder>();
  ASSERT_EQ(hs.size(), 3u);
  EXPECT_EQ(hs[2]->partner.Get(), hs[1]);
  std::string error = LoadError(
      R"({"objects": [{"name": "A", "components": [{"type": "Holder", "partner": {"ref": "A", "index": 3}}]}]})");
  EXPECT_NE(error.find("/objects/0/components/0/partner"), std::string::npos) << error;
}
