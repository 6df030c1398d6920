/*
 * Checks how a singleton component finds or makes its instance and how long that instance lives.
 * Four small services stand for the variants: no marker, a template named like the class, a
 * template with another name, and an instance that ends with its scene. Their `value` defaults to
 * 1, so a different number shows that an instance came from a scene or a template. The tests
 * prepare scenes, templates or a quitting engine first, because the first call of Instance decides
 * where the instance comes from.
 */
#include "framework/core/GameEngineSingleton.h"
#include "platform/core/Log.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Counts the Awake calls of PlainService across its instances, so a second instance made by
// mistake would show.
int gAwakes = 0;

/// No marker: made as a new empty object.
class PlainService : public GameEngineSingleton<PlainService> {
 public:
  int value = 1;
  PlainService* seenInAwake = nullptr;
  // Calls Instance while the first Instance call is still making the object. It must get this same
  // object back; if the instance were recorded only after Awake, the nested call would not find
  // it.
  void Awake() override {
    ++gAwakes;
    seenInAwake = Instance();  // the start-up code may already ask for itself
  }
};
REGISTER_COMPONENT(PlainService) { t.Field("value", &PlainService::value); }

/// Made from the template named like the class.
class TemplatedService : public GameEngineSingleton<TemplatedService> {
 public:
  static inline const TemplateAttribute templateAttribute{};
  int value = 1;
};
REGISTER_COMPONENT(TemplatedService) { t.Field("value", &TemplatedService::value); }

/// Made from a template with another name.
class NamedTemplateService : public GameEngineSingleton<NamedTemplateService> {
 public:
  // The name given here replaces the class name in the search for the template.
  static inline const TemplateAttribute templateAttribute{"SomeOtherTemplate"};
  int value = 1;
};
REGISTER_COMPONENT(NamedTemplateService) { t.Field("value", &NamedTemplateService::value); }

/// Ends with its scene.
class SceneService : public GameEngineSingleton<SceneService> {
 public:
  static constexpr SceneLoadShouldDestroyInstance sceneLoadShouldDestroyInstance{};
};
REGISTER_COMPONENT(SceneService) {}

class SingletonTest : public EngineTest {
 protected:
  // The counter is a global and would otherwise carry over from the previous test.
  void SetUp() override { gAwakes = 0; }
  void LoadEmpty(const std::string& name) { env.LoadSceneText(name, R"({"objects": []})"); }
};

}  // namespace

TEST_F(SingletonTest, TheMarkersCanBeRead) {
  EXPECT_FALSE(GameEngineSingletonBase::IsTemplateAttributeDefined<PlainService>());
  EXPECT_TRUE(GameEngineSingletonBase::IsTemplateAttributeDefined<TemplatedService>());
  EXPECT_EQ(GameEngineSingletonBase::GetTemplateAttributeName<TemplatedService>(), "");
  EXPECT_EQ(GameEngineSingletonBase::GetTemplateAttributeName<NamedTemplateService>(), "SomeOtherTemplate");
  // The name query answers alike for an unnamed marker and for no marker, so only
  // IsTemplateAttributeDefined tells the two apart.
  EXPECT_EQ(GameEngineSingletonBase::GetTemplateAttributeName<PlainService>(), "");
  EXPECT_TRUE(GameEngineSingletonBase::IsSceneLoadShouldDestroyInstanceAttributeDefined<SceneService>());
  EXPECT_FALSE(GameEngineSingletonBase::IsSceneLoadShouldDestroyInstanceAttributeDefined<PlainService>());
}

TEST_F(SingletonTest, TheFirstRequestMakesOneInstanceThatLivesAcrossSceneLoads) {
  EXPECT_FALSE(PlainService::IsAwake());
  PlainService* s = PlainService::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(gAwakes, 1);
  EXPECT_EQ(s->seenInAwake, s);  // its start-up code ran before Instance returned
  EXPECT_TRUE(PlainService::Instantiated());
  EXPECT_EQ(s->widget()->name, "PlainService");
  // The instance sits in the scene that is kept across loads, which is why the load below neither
  // destroys it nor wakes a new one.
  EXPECT_EQ(s->widget()->scene(), &engine().scenes().dontDestroyOnLoadScene());
  LoadEmpty("Other");
  EXPECT_EQ(PlainService::Instance(), s);
  EXPECT_EQ(gAwakes, 1);
}

TEST_F(SingletonTest, ATemplateGivesTheInstanceItsValues) {
  // The template carries a position and a value. The value must reach the instance, while the
  // position must not: the instance is placed at the origin.
  env.WriteContent("templates/TemplatedService.json",
                   R"({"name": "TemplatedService", "position": [3, 4, 5],
                       "components": [{"type": "TemplatedService", "value": 42}]})");
  env.WriteContent("templates/SomeOtherTemplate.json",
                   R"({"name": "Other", "components": [{"type": "NamedTemplateService", "value": 7}]})");
  TemplatedService* t = TemplatedService::Instance();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->value, 42);
  // The "(Clone)" ending tells an instance made from a template from one made as a new empty
  // object, which has the bare class name.
  EXPECT_EQ(t->widget()->name, "TemplatedService(Clone)");
  EXPECT_EQ(t->transform()->position(), Vector3(0));  // at the origin
  NamedTemplateService* n = NamedTemplateService::Instance();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->value, 7);
}

TEST_F(SingletonTest, AMissingTemplateGivesAnEmptyObjectWithoutComplaint) {
  LogCapture log;
  TemplatedService* t = TemplatedService::Instance();
  ASSERT_NE(t, nullptr);
  // The default value and the bare name show that the fallback object was used, and the log must
  // hold no error about the template.
  EXPECT_EQ(t->value, 1);
  EXPECT_EQ(t->widget()->name, "TemplatedService");
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(SingletonTest, AServicePlacedInTheSceneIsTheInstanceAndIsKept) {
  env.LoadSceneText("Placed",
                    R"({"objects": [{"name": "Holder", "components": [{"type": "PlainService", "value": 9}]}]})");
  PlainService* s = PlainService::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->value, 9);
  EXPECT_EQ(s->widget()->name, "Holder");
  // The placed object belonged to the first scene, so it survives this load only because the
  // request above made it the kept instance.
  LoadEmpty("Other");
  EXPECT_EQ(PlainService::Instance(), s);
}

TEST_F(SingletonTest, AnObjectNamedLikeTheClassGetsTheComponent) {
  env.LoadSceneText("Named", R"({"objects": [{"name": "PlainService"}]})");
  Widget* named = Widget::Find("PlainService");
  // The named object has no component of the class yet; the request adds one to it instead of
  // making a second object of that name.
  PlainService* s = PlainService::Instance();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->widget(), named);
}

TEST_F(SingletonTest, TwoPlacedCopiesAreABrokenSetUp) {
  env.LoadSceneText("Two", R"({"objects": [{"name": "A", "components": [{"type": "PlainService"}]},
                                            {"name": "B", "components": [{"type": "PlainService"}]}]})");
  LogCapture log;
  try {
    PlainService::Instance();
    // Reached only if Instance returns normally. The broken set-up must be reported both ways, as
    // an exception with this exact text and as one logged error.
    FAIL() << "no error raised";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "Too many (2) template singletons of type: PlainService");
  }
  EXPECT_EQ(log.Count(LogLevel::Error, "Singleton: there are 2 of PlainService"), 1);
}

TEST_F(SingletonTest, NoInstanceIsMadeWhileTheAppQuits) {
  // Quits before the first request, so there is no earlier instance to hand out. Each request then
  // gives null and logs its own warning, hence the count of 2.
  engine().Quit();
  LogCapture log;
  EXPECT_EQ(PlainService::Instance(), nullptr);
  EXPECT_EQ(PlainService::Instance(), nullptr);
  EXPECT_EQ(log.Count(LogLevel::Warning, "GameEngineSingleton: requested Instance while terminating PlainService"), 2);
  EXPECT_TRUE(GameEngineSingletonBase::quitting());
}

TEST_F(SingletonTest, AnInstanceMadeBeforeQuittingIsStillAnswered) {
  PlainService* s = PlainService::Instance();
  // Quitting only stops new instances from being made; one that already exists is still returned.
  engine().Quit();
  EXPECT_EQ(PlainService::Instance(), s);
}

TEST_F(SingletonTest, TheSceneMarkerEndsTheInstanceWithItsScene) {
  LoadEmpty("First");
  SceneService* s = SceneService::Instance();
  ASSERT_NE(s, nullptr);
  // Unlike an unmarked service, this one lives in the active scene and so goes when the next scene
  // is loaded.
  EXPECT_EQ(s->widget()->scene(), engine().scenes().activeScene());
  LoadEmpty("Second");
  EXPECT_FALSE(SceneService::IsAwake());
  EXPECT_NE(SceneService::Instance(), nullptr);  // made again on the next request
}

TEST_F(SingletonTest, InitializeMakesTheInstanceAndTheOtherQueriesDoNot) {
  // These calls come before Initialize to show that neither they nor the queries create an
  // instance as a side effect.
  PlainService::DummyWarning();
  EXPECT_FALSE(PlainService::IsAwake());
  EXPECT_FALSE(PlainService::Instantiated());
  PlainService::Initialize();
  EXPECT_TRUE(PlainService::IsAwake());
}
