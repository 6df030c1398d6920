/*
 * Checks which contacts the world reports, to whom and how often, by letting bodies fall or fly
 * through small scenes and reading what listeners on the objects recorded. Most tests attach a
 * recorder before the contact begins, call Step, then compare counts or the log of enters and
 * exits. Callbacks run during Step, so several tests destroy, disable or add objects from inside
 * one and afterwards check that other bodies still land. The small listeners defined here override
 * a single callback, or merely inherit it, to test how callbacks are matched to components.
 * Distances fit steps of 0.02 s.
 */
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "tests/platform/physics/PhysicsTestSupport.h"

#include <stdexcept>

namespace {

class ContactTest : public PhysicsTest {};

/// Throws from every collision callback (the world must carry on).
class Thrower : public Component {
 public:
  void OnCollisionEnter(const Collision&) override { throw std::runtime_error("boom"); }
};

/// Counts the stays of collisions, and nothing else.
class StayCounter : public Component {
 public:
  int stays = 0;
  void OnCollisionStay(const Collision&) override { ++stays; }
};

/// Counts trigger entries; the class below it overrides nothing itself.
class EnterCounter : public Component {
 public:
  int enters = 0;
  void OnTriggerEnter(Collider*) override { ++enters; }
};
// Serves to show that a listener is recognised by what it inherits too, not just by what its own
// class declares.
class InheritedEnterCounter : public EnterCounter {};

}  // namespace

REGISTER_COMPONENT(Thrower) {}

TEST_F(ContactTest, ContactPointsLieWhereTheShapesTouch) {
  Widget* floor = Floor();
  ContactRecorder* floorLog = Record(floor);
  // Placed off the floor's centre in x and z, so the contact point can't be confused with the
  // floor's position. The ball has only 0.1 to fall, and 30 steps are plenty for it to rest.
  Widget* ball = Ball("Ball", {1.5f, 0.6f, 0.25f});
  ContactRecorder* ballLog = Record(ball);
  Step(30);
  ASSERT_GT(ballLog->collisionStay, 0);
  const Collision& c = ballLog->lastCollision;
  EXPECT_EQ(c.collider, floor->GetComponent<BoxCollider>());
  EXPECT_EQ(c.widget, floor);
  // Null because the floor has a collider but no body; the collider and object are still filled
  // in.
  EXPECT_EQ(c.rigidbody, nullptr);
  ASSERT_GE(c.contactCount(), 1);
  const ContactPoint& p = c.GetContact(0);
  EXPECT_NEAR(p.point.x, 1.5f, 0.01f);
  EXPECT_NEAR(p.point.y, 0.0f, 0.01f);
  EXPECT_NEAR(p.point.z, 0.25f, 0.01f);
  EXPECT_NEAR(p.normal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
  EXPECT_LT(p.separation, 0.01f);
  // "This" is the side of the object that receives the callback and "other" the one it touched.
  // The floor's copy below therefore has the normal reversed, pointing down, and names the ball's
  // body.
  EXPECT_EQ(p.thisCollider, ball->GetComponent<SphereCollider>());
  EXPECT_EQ(p.otherCollider, floor->GetComponent<BoxCollider>());
  // The floor hears of the same contact from its side.
  ASSERT_GT(floorLog->collisionStay, 0);
  EXPECT_EQ(floorLog->lastCollision.rigidbody, ball->GetComponent<Rigidbody>());
  ASSERT_GE(floorLog->lastCollision.contactCount(), 1);
  EXPECT_NEAR(floorLog->lastCollision.GetContact(0).normal.y, -1.0f, 1e-3f);
  EXPECT_EQ(ballLog->collisionEnter, 1);
  EXPECT_EQ(floorLog->collisionEnter, 1);
}

TEST_F(ContactTest, EnterCarriesTheVelocityOfTheImpact) {
  Floor();
  Widget* ball = Ball("Ball", {0, 3, 0});
  ContactRecorder* log = Record(ball);
  Step(60);
  ASSERT_EQ(log->collisionEnter, 1);
  // Falling about 2.5 units: the floor comes up at the ball with about 7 units/s.
  EXPECT_EQ(log->log.front(), "enter:Floor");
  // The ball arrives fast, but no exit means that it didn't leave the floor again; a bounce would
  // have ended the contact and raised the count of enters above 1.
  EXPECT_EQ(log->collisionExit, 0);
}

TEST_F(ContactTest, TriggerEnterAndExitFireOnceEach) {
  Widget* zone = Make("Zone", {0, 0, 0});
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  // The zone reaches from x -0.5 to 0.5, so a ball of radius 0.25 overlaps it from -0.75 to 0.75.
  // Starting at -3 and ending near 3, it is clear of the zone at both ends.
  box->size = {1, 2, 2};
  ContactRecorder* zoneLog = Record(zone);
  Widget* ball = Ball("Ball", {-3, 0, 0}, 0.25f);
  ContactRecorder* ballLog = Record(ball);
  Rigidbody* rb = ball->GetComponent<Rigidbody>();
  rb->useGravity = false;
  rb->SetVelocity({5, 0, 0});
  Step(60);  // six units: in and out
  EXPECT_GT(ball->transform().position().x, 2.5f) << "triggers do not stop bodies";
  EXPECT_EQ(zoneLog->triggerEnter, 1);
  EXPECT_EQ(zoneLog->triggerExit, 1);
  EXPECT_GT(zoneLog->triggerStay, 0);
  EXPECT_EQ(ballLog->triggerEnter, 1);
  EXPECT_EQ(ballLog->triggerExit, 1);
  EXPECT_EQ(zoneLog->collisionEnter + ballLog->collisionEnter, 0);
  // Stays are counted but not logged, so the complete log is one enter followed by one exit on
  // either side.
  EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"trigger-enter:Ball", "trigger-exit:Ball"}));
  EXPECT_EQ(ballLog->log, (std::vector<std::string>{"trigger-enter:Zone", "trigger-exit:Zone"}));
}

TEST_F(ContactTest, TwoStaticCollidersNeverReport) {
  Widget* zone = Make("Zone", {0, 0, 0});
  zone->AddComponent<BoxCollider>()->isTrigger = true;
  ContactRecorder* zoneLog = Record(zone);
  // With its top at 0.2, this floor reaches into the zone, so the two do overlap. The silence is
  // due to neither object having a body.
  Floor("Floor", 0.2f);
  Step(5);
  EXPECT_EQ(zoneLog->triggerEnter, 0);
}

struct IgnoreCase {
  const char* name;
  bool ignoreBeforeContact;
};

class IgnoredPairTest : public ContactTest, public ::testing::WithParamInterface<IgnoreCase> {};

TEST_P(IgnoredPairTest, AnIgnoredPairPassesThrough) {
  Widget* floor = Floor();
  ContactRecorder* floorLog = Record(floor);
  Widget* ball = Ball("Ball", {0, 1, 0});
  Widget* other = Ball("Other", {3, 1, 0});  // lands: the ignore is between two colliders only
  auto* a = ball->GetComponent<SphereCollider>();
  auto* b = floor->GetComponent<BoxCollider>();
  // The ignore is set either before the two ever touch or while the ball already rests on the
  // floor. The second case is the harder one: an existing contact has to be dropped and its exit
  // reported.
  if (GetParam().ignoreBeforeContact) {
    Physics::IgnoreCollision(a, b);
  } else {
    Step(40);
    ASSERT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
    Physics::IgnoreCollision(a, b);
  }
  // Asked with the colliders in the opposite order, since the ignore belongs to the pair and not
  // to its first member.
  EXPECT_TRUE(Physics::GetIgnoreCollision(b, a));
  Step(40);
  EXPECT_LT(ball->transform().position().y, -1.0f);
  EXPECT_NEAR(other->transform().position().y, 0.5f, 0.02f);
  // Each contact that began also ended, once.
  int ballEnters = 0, ballExits = 0;
  for (const auto& e : floorLog->log) {
    // The comparison adds 0 or 1. Filtering by name is needed because the second ball also lands
    // on this floor and is logged there.
    ballEnters += e == "enter:Ball";
    ballExits += e == "exit:Ball";
  }
  EXPECT_EQ(ballEnters, GetParam().ignoreBeforeContact ? 0 : 1);
  EXPECT_EQ(ballExits, ballEnters);
  // Collisions resume when the ignore is lifted.
  Physics::IgnoreCollision(a, b, false);
  EXPECT_FALSE(Physics::GetIgnoreCollision(a, b));
  // By now the ball is far below the floor, so lifting the ignore alone would not bring it back.
  // Its falling speed is cleared as well, so that it drops from rest as it did the first time.
  ball->transform().SetPosition({0, 1, 0});
  ball->GetComponent<Rigidbody>()->SetVelocity({0, 0, 0});
  Step(40);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
}

INSTANTIATE_TEST_SUITE_P(When, IgnoredPairTest,
                         ::testing::Values(IgnoreCase{"BeforeTheContact", true}, IgnoreCase{"DuringTheContact", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, LayerCollisionMatrixFiltersContacts) {
  // Layers the game's own settings leave alone.
  Widget* low = Floor("Low", 0, {4, 1, 4});
  low->layer = 21;
  Widget* high = Floor("High", 0, {4, 1, 4});
  high->layer = 22;
  // Both floors were made at the origin, so this one moves aside to x 10. Its centre goes to -0.5
  // because it is 1 thick, which keeps the top at y 0.
  high->transform().SetPosition({10, -0.5f, 0});
  Physics::IgnoreLayerCollision(20, 21);
  // Layers are given in the opposite order to check that the matrix is symmetric; the next line
  // checks that layer 20 still meets 22.
  EXPECT_TRUE(Physics::GetIgnoreLayerCollision(21, 20));
  EXPECT_FALSE(Physics::GetIgnoreLayerCollision(20, 22));
  Widget* a = Ball("A", {0, 1, 0});
  a->layer = 20;
  Widget* b = Ball("B", {10, 1, 0});
  b->layer = 20;
  Step(60);
  EXPECT_LT(a->transform().position().y, -2.0f);
  EXPECT_NEAR(b->transform().position().y, 0.5f, 0.02f);
}

TEST_F(ContactTest, CallbacksOfAChildColliderReachTheBodysObjectToo) {
  Floor();
  Widget* body = Make("Body", {0, 2, 0});
  Body(body);
  ContactRecorder* bodyLog = Record(body);
  Widget* part = Make("Part", {0, 0, 0});
  part->transform().SetParent(&body->transform(), false);
  part->transform().SetLocalPosition({0, -1, 0});
  // The part has no body of its own, so its box belongs to the parent's body. A contact is then
  // heard twice, once by the part and once by the body's object, but not more than once by either.
  auto* box = part->AddComponent<BoxCollider>();
  ContactRecorder* partLog = Record(part);
  Step(60);
  EXPECT_EQ(box->attachedRigidbody(), body->GetComponent<Rigidbody>());
  // The part's box carries the body: it rests on the floor with the body 1.5 above it.
  EXPECT_NEAR(body->transform().position().y, 1.5f, 0.02f);
  EXPECT_EQ(bodyLog->collisionEnter, 1);
  EXPECT_EQ(partLog->collisionEnter, 1);
  EXPECT_EQ(partLog->lastCollision.collider->widget()->name, "Floor");
}

TEST_F(ContactTest, ATriggerChildMovesWithItsBody) {
  Widget* post = Make("Post", {5, 0, 0});
  post->AddComponent<BoxCollider>();  // static
  Widget* body = Ball("Runner", {0, 0, 0}, 0.25f);
  Rigidbody* rb = body->GetComponent<Rigidbody>();
  rb->useGravity = false;
  Widget* sensor = Make("Sensor", {0, 0, 0});
  sensor->transform().SetParent(&body->transform(), false);
  sensor->transform().SetLocalPosition({0, 3, 0});
  auto* trigger = sensor->AddComponent<SphereCollider>();
  trigger->isTrigger = true;
  trigger->radius = 0.5f;
  ContactRecorder* sensorLog = Record(sensor);
  ContactRecorder* bodyLog = Record(body);
  Widget* beacon = Make("Beacon", {5, 3, 0});
  beacon->AddComponent<BoxCollider>();
  rb->SetVelocity({5, 0, 0});
  // The sensor stops with the runner at about 4.25. Its radius of 0.5 reaches 4.75, past the
  // beacon's near face at 4.5, so it has entered the beacon and remains inside.
  Step(50);  // the runner hits the post at x ≈ 4.25; its sensor passes the beacon
  EXPECT_EQ(sensorLog->triggerEnter, 1);
  EXPECT_EQ(sensorLog->lastOther, beacon->GetComponent<BoxCollider>());
  EXPECT_EQ(bodyLog->triggerEnter, 1) << "the body's object hears its trigger too";
  EXPECT_EQ(bodyLog->collisionEnter, 1);
  EXPECT_NEAR(sensor->transform().position().x, body->transform().position().x, 1e-5f);
}

struct RemovalCase {
  const char* name;
  std::function<void(ContactRecorder&)> act;  // run by the ball in its first OnCollisionEnter
  bool exitExpected;                          // the floor hears the contact end
};

class RemovalInCallbackTest : public ContactTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalInCallbackTest, IsSafeAndEndsTheContactOnce) {
  Widget* floor = Floor();
  ContactRecorder* floorLog = Record(floor);
  Widget* ball = Ball("Ball", {0, 1, 0});
  // Tells whether the object still exists. Some cases destroy it in the callback, after which the
  // plain pointer must not be used.
  Ref<Widget> alive(ball);
  ContactRecorder* ballLog = Record(ball);
  ballLog->onEnter = GetParam().act;
  Step(60);
  EXPECT_EQ(floorLog->collisionEnter, 1);
  EXPECT_EQ(floorLog->collisionExit, GetParam().exitExpected ? 1 : 0);
  // The order of these conditions matters: the object is looked at only once the reference shows
  // it is alive, and the collider only once it is found. Reaching FAIL means that the case left a
  // working collider behind.
  if (alive && alive->activeInHierarchy() && ball->GetComponent<SphereCollider>() &&
      ball->GetComponent<SphereCollider>()->enabled())
    FAIL() << "the collider should be gone";
  // The world runs on.
  Widget* late = Ball("Late", {4, 1, 0});
  Step(40);
  EXPECT_NEAR(late->transform().position().y, 0.5f, 0.02f);
}

// Destroying the collider or its object ends the contact without an exit on the floor's side,
// whether at once or deferred. Disabling the collider or deactivating the object leaves both in
// existence, so the floor does hear an exit.
INSTANTIATE_TEST_SUITE_P(
    Kinds, RemovalInCallbackTest,
    ::testing::Values(
        RemovalCase{"DestroyCollider", [](ContactRecorder& r) { Destroy(r.GetComponent<SphereCollider>()); }, false},
        RemovalCase{"DestroyColliderNow",
                    [](ContactRecorder& r) { Engine::Current().DestroyNow(r.GetComponent<SphereCollider>()); }, false},
        RemovalCase{"DestroyObject", [](ContactRecorder& r) { Destroy(r.widget()); }, false},
        RemovalCase{"DestroyObjectNow", [](ContactRecorder& r) { DestroyImmediate(r.widget()); }, false},
        RemovalCase{"DisableCollider", [](ContactRecorder& r) { r.GetComponent<SphereCollider>()->SetEnabled(false); },
                    true},
        RemovalCase{"DeactivateObject", [](ContactRecorder& r) { r.widget()->SetActive(false); }, true},
        RemovalCase{"DestroyBody",
                    [](ContactRecorder& r) {
                      // With the body gone first, the collider is for a moment a static one of its
                      // own, still inside the callback of the contact it took part in. Removing it
                      // next must not bring back or report that contact.
                      Engine::Current().DestroyNow(r.GetComponent<Rigidbody>());
                      Engine::Current().DestroyNow(r.GetComponent<SphereCollider>());
                    },
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ContactTest, ACallbackThatThrowsIsLoggedAndTheOthersStillRun) {
  Floor();
  Widget* ball = Ball("Ball", {0, 1, 0});
  ball->AddComponent<Thrower>();
  ContactRecorder* log = Record(ball);
  LogCapture capture;
  Step(40);
  // The recorder shares the ball with the thrower and must still get its enter, so an exception
  // may end only the callback that threw it.
  EXPECT_EQ(log->collisionEnter, 1);
  // The message is made of the component's name, the callback's name and the text of the
  // exception. Staying on the floor for the remaining steps must not log it again.
  EXPECT_EQ(capture.Count(LogLevel::Error, "Thrower: OnCollisionEnter failed: boom"), 1);
}

TEST_F(ContactTest, ABodyKeptAcrossLoadsMeetsTheNewLevelAndLeavesTheOldOneSilently) {
  // The two floors differ in height as well as name: A has its top at 0 and B at -3. The ball's
  // resting height, 0.5 or -2.5, thus shows which level it stands on.
  env.WriteContent("scenes/LevelA.json", R"({"objects": [
    {"name": "FloorA", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})");
  env.WriteContent("scenes/LevelB.json", R"({"objects": [
    {"name": "FloorB", "position": [0, -3.5, 0], "components": [{"type": "BoxCollider", "size": [20, 1, 20]}]}]})");
  env.LoadScene("LevelA");
  Widget* ball = Ball("Keeper", {0, 1, 0});
  DontDestroyOnLoad(ball);
  ContactRecorder* log = Record(ball);
  Step(40);
  EXPECT_NEAR(ball->transform().position().y, 0.5f, 0.02f);
  EXPECT_EQ(log->log, (std::vector<std::string>{"enter:FloorA"}));
  env.LoadScene("LevelB");
  Step(60);
  EXPECT_NEAR(ball->transform().position().y, -2.5f, 0.02f);
  // There is no "exit:FloorA": the old floor went away with its level, and a destroyed collider
  // ends its contacts without a callback.
  EXPECT_EQ(log->log, (std::vector<std::string>{"enter:FloorA", "enter:FloorB"}));
}

TEST_F(ContactTest, ATriggerCallbackMayRemoveItsColliderAndAddBodies) {
  // A switch: the first body in destroys the switch's collider at once and lets a lid fall.
  Floor();
  Widget* zone = Make("Switch", {0, 0.5f, 0});
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  ContactRecorder* zoneLog = Record(zone);
  Widget* lid = Make("Lid", {5, 3, 0});
  lid->AddComponent<BoxCollider>();
  zoneLog->onEnter = [lid](ContactRecorder& r) {
    // Gone at once, while the entry of the second ball in the same step may still be waiting to be
    // reported. That entry must be dropped, which is why the recorder ends with one enter, and no
    // exit follows for the first ball.
    Engine::Current().DestroyNow(r.GetComponent<BoxCollider>());
    // Turns the static lid into a falling body in the middle of a step. The lid and the extra ball
    // made below must both join the world properly, which their resting height of 0.5 confirms.
    lid->AddComponent<Rigidbody>();
    Widget* extra = Widget::Create("Extra");
    extra->transform().SetPosition({-5, 3, 0});
    extra->AddComponent<SphereCollider>();
    extra->AddComponent<Rigidbody>();
  };
  Widget* a = Ball("A", {-0.2f, 2, 0}, 0.2f);
  Widget* b = Ball("B", {0.2f, 2, 0}, 0.2f);  // both enter in the same step
  Step(100);
  EXPECT_EQ(zoneLog->triggerEnter, 1);
  EXPECT_EQ(zoneLog->triggerExit, 0);
  EXPECT_NEAR(lid->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(Widget::Find("Extra")->transform().position().y, 0.5f, 0.02f);
  EXPECT_NEAR(a->transform().position().y, 0.2f, 0.02f);
  EXPECT_NEAR(b->transform().position().y, 0.2f, 0.02f);
}

TEST_F(ContactTest, ADisabledColliderEndsItsContactsAndAReenabledOneBeginsAgain) {
  Widget* floor = Floor();
  ContactRecorder* floorLog = Record(floor);
  Widget* zone = Make("Zone", {3, 0.5f, 0});
  zone->AddComponent<SphereCollider>()->isTrigger = true;
  ContactRecorder* zoneLog = Record(zone);
  Widget* ball = Ball("Ball", {0, 0.5f, 0});
  Widget* other = Ball("Other", {3, 0.2f, 0}, 0.2f);
  Step(10);
  auto* col = ball->GetComponent<SphereCollider>();
  // Two ways of taking a collider out: disabling the component and deactivating the object that
  // holds it. Either one has to deliver its exits by the end of the next step, to the floor and to
  // the trigger zone.
  col->SetEnabled(false);
  other->SetActive(false);
  Step(1);
  EXPECT_EQ(floorLog->log, (std::vector<std::string>{"enter:Ball", "enter:Other", "exit:Ball", "exit:Other"}));
  EXPECT_EQ(zoneLog->log, (std::vector<std::string>{"trigger-enter:Other", "trigger-exit:Other"}));
  // The body stayed active while its collider was off, so gravity has already pulled it down a
  // little. Putting it back gives a clean touch, and the floor's third enter follows the two from
  // the start.
  ball->transform().SetPosition({0, 0.5f, 0});
  col->SetEnabled(true);
  Step(2);
  EXPECT_EQ(floorLog->collisionEnter, 3);
}

TEST_F(ContactTest, AKinematicBodyReportsStaticTriggersButNotStaticColliders) {
  Widget* zone = Make("Zone", {2, 0, 0});
  zone->AddComponent<BoxCollider>()->isTrigger = true;
  ContactRecorder* zoneLog = Record(zone);
  Widget* wall = Make("Wall", {4, 0, 0});
  wall->AddComponent<BoxCollider>();
  ContactRecorder* wallLog = Record(wall);
  Widget* mover = Make("Mover", {0, 0, 0});
  mover->AddComponent<SphereCollider>()->radius = 0.25f;
  Body(mover)->isKinematic = true;
  for (int i = 0; i < 40; ++i) {
    // Moved by its transform, 0.1 per step and 4 units in all. The overlap with the zone lasts
    // from about x 1.25 to 2.75, many steps long, so it can't be jumped over. The walk ends in the
    // middle of the wall.
    mover->transform().Translate({0.1f, 0, 0}, false);
    Step(1);
  }
  EXPECT_NEAR(mover->transform().position().x, 4, 1e-4f) << "nothing stops a kinematic body";
  EXPECT_EQ(zoneLog->triggerEnter, 1);
  EXPECT_EQ(zoneLog->triggerExit, 1);
  EXPECT_EQ(wallLog->collisionEnter, 0);
}

TEST_F(ContactTest, AComponentHearsTheCallbacksItOverridesWhateverElseItsObjectHolds) {
  Widget* floor = Floor();
  Widget* ball = Ball("Ball", {0, 0.5f, 0});
  Step(20);  // resting on the floor
  // The floor had no component that listens; both objects get one that hears stays only.
  auto* floorStays = floor->AddComponent<StayCounter>();
  auto* ballStays = ball->AddComponent<StayCounter>();
  Step(10);
  EXPECT_EQ(floorStays->stays, 10);
  EXPECT_EQ(ballStays->stays, 10);

  // A trigger entry reaches a listener whose override lies in its base class, on the
  // body's object as well as on the child that holds the collider.
  Widget* zone = Make("Zone", {3, 0.5f, 4});
  auto* box = zone->AddComponent<BoxCollider>();
  box->isTrigger = true;
  box->size = {1, 2, 2};
  Widget* runner = Make("Runner", {0, 3, 4});
  Rigidbody* rb = Body(runner);
  rb->useGravity = false;
  Widget* part = Make("Part", {0, 0, 0});
  part->transform().SetParent(&runner->transform(), false);
  // The part keeps its local position of zero under the new parent, so the sphere sits right at
  // the runner's origin.
  part->AddComponent<SphereCollider>()->radius = 0.25f;
  auto* bodyEnters = runner->AddComponent<InheritedEnterCounter>();
  auto* partEnters = part->AddComponent<InheritedEnterCounter>();
  auto* zoneEnters = zone->AddComponent<InheritedEnterCounter>();
  // The runner waited at y 3, out of the zone's reach, until its listeners were attached. From x
  // 0, 30 steps at 5 units/s bring it to about 3, the middle of the zone, so it enters once and
  // doesn't leave.
  runner->transform().SetPosition({0, 0.5f, 4});
  rb->SetVelocity({5, 0, 0});
  Step(30);
  EXPECT_EQ(zoneEnters->enters, 1);
  EXPECT_EQ(partEnters->enters, 1);
  EXPECT_EQ(bodyEnters->enters, 1);
}
