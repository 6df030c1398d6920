// Blocker, bridge, rush, jump, explode and bomb on the game's critter, with real physics.

#include "level/Bomb.h"
#include "level/Bridge.h"
#include "level/CritterExploder.h"
#include "level/Explodable.h"
#include "level/GameEngineAnimatedCharacter.h"
#include "level/TouchExploding.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSystem.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "tests/level/LevelFixture.h"

#include <cmath>

namespace {

using nlohmann::json;

class AbilityTest : public LevelTest {
 public:
  void Floor(json extra = json::array()) {
    extra.push_back(Block("Floor", {0, -0.5f, 0}, {40, 1, 3}));
    LoadObjects(extra);
  }
  Critter* Walker(Vector3 at) {
    Critter* c = SpawnCritter(at);
    Steps(5);  // standing and walking
    return c;
  }
};

}  // namespace

TEST_F(AbilityTest, RushRunsAtFourAndAHalfForRushTimeThenWalksAtTwo) {
  Floor();
  Critter* c = Walker({-10, 0, 0});
  c->Rush();
  EXPECT_EQ(c->ability, Ability::Rush);
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 4.5f);
  int steps = 0;
  while (c->ability == Ability::Rush && steps < 100) {
    Steps(1);
    ++steps;
  }
  EXPECT_NEAR(steps * 0.02f, Critter::RUSH_TIME, 0.021f);
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 2);
  EXPECT_EQ(c->facingDirection, FacingDirection::Right);
}

TEST_F(AbilityTest, RushDuringAClimbIsTwoAndAQuarterThenFourAndAHalf) {
  Floor(json::array({Block("Step", {3.5f, 0.15f, 0}, {3, 0.3f, 3})}));
  Critter* c = Walker({0, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return c->walkingOverObstacle; }, 200));
  c->Rush();
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 2.25f);
  ASSERT_TRUE(StepUntil([&] { return !c->walkingOverObstacle; }, 40));
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 4.5f);
  ASSERT_TRUE(StepUntil([&] { return c->ability == Ability::Walker; }, 60));
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 2);
}

TEST_F(AbilityTest, AWalkOrStopDuringAClimbIsNotDoubledWhenTheClimbEnds) {
  // The end of a climb doubles the halved speed back; a speed set during the climb is what
  // it means (a rush that ran out: 2, not 4; a stop: stays stopped).
  struct Case {
    const char* name;
    std::function<void(Critter*)> during;
    float expected;
  };
  const Case cases[] = {
      {"walk", [](Critter* c) { c->Walk(true); }, 2},
      {"stop", [](Critter* c) { c->Stop(); }, 0},
      {"idle", [](Critter* c) { c->Idle(); }, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Floor(json::array({Block("Step", {3.5f, 0.15f, 0}, {3, 0.3f, 3})}));
    Critter* c = Walker({0, 0, 0});
    ASSERT_TRUE(StepUntil([&] { return c->walkingOverObstacle; }, 200));
    k.during(c);
    c->CancelWalkOver();
    EXPECT_FLOAT_EQ(c->moveSpeed.x, k.expected);
  }
}

TEST_F(AbilityTest, AJumpFromFlatGroundRisesAboutOnePointNineAndLandsAfterAboutOnePointEightFive) {
  Floor();
  Critter* c = Walker({-8, 0, 0});
  ASSERT_TRUE(c->isGrounded);
  float y0 = c->transform()->position().y;
  c->Jump();
  EXPECT_EQ(c->ability, Ability::Jump);
  EXPECT_FLOAT_EQ(c->moveSpeed.y, Critter::kJumpOffSpeedY);
  float top = y0;
  int steps = 0;
  while (c->ability == Ability::Jump && steps < 200) {
    Steps(1);
    ++steps;
    top = std::max(top, c->transform()->position().y);
  }
  EXPECT_NEAR(top - y0, 1.88f, 0.1f);
  EXPECT_NEAR(steps * 0.02f, 1.85f, 0.08f);
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 2);  // the x speed does not change
}

TEST_F(AbilityTest, ABlockerTurnsWalkersThatComeAtItButNotThoseWalkingAway) {
  Floor();
  Critter* blocker = Walker({0, 0, 0});
  blocker->Block(true);
  const float pinnedAt = blocker->transform()->position().x;
  EXPECT_EQ(blocker->ability, Ability::Blocker);
  EXPECT_FLOAT_EQ(blocker->moveSpeed.x, 0);
  EXPECT_TRUE(HasFlag(blocker->body->constraints, RigidbodyConstraints::FreezePositionX));
  Critter* towards = Walker({-3, 0, 0});  // walking right, at the blocker
  Critter* away = Walker({1.0f, 0, 0});   // right of it, walking right, away
  Steps(80);
  EXPECT_EQ(towards->facingDirection, FacingDirection::Left);
  EXPECT_LT(towards->transform()->position().x, -0.5f);
  EXPECT_EQ(away->facingDirection, FacingDirection::Right);
  EXPECT_NEAR(blocker->transform()->position().x, pinnedAt, 0.01f);  // pinned
}

TEST_F(AbilityTest, SevenPiecesRiseAsAStaircaseAndTheBuilderWalksOnAfterTheLast) {
  Floor();
  Critter* c = Walker({-10, 0, 0});
  const float start = c->transform()->position().x;
  c->Bridge();
  EXPECT_EQ(c->ability, Ability::Bridge);
  EXPECT_EQ(c->bridgesToBuildLeft, 7);
  ASSERT_TRUE(StepUntil([&] { return c->ability == Ability::Walker; }, 1500));
  EXPECT_EQ(c->bridgesToBuildLeft, 0);
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 2);
  Steps(1);
  std::vector<Vector3> pieces;
  for (Bridge* b : FindObjectsOfType<Bridge>()) pieces.push_back(b->transform()->position());
  ASSERT_EQ(pieces.size(), 7u);
  std::sort(pieces.begin(), pieces.end(), [](const Vector3& a, const Vector3& b) { return a.x < b.x; });
  for (size_t i = 1; i < pieces.size(); ++i) {
    EXPECT_NEAR(pieces[i].y - pieces[i - 1].y, 0.2f, 0.03f) << i;  // one piece higher each time
    EXPECT_GT(pieces[i].x - pieces[i - 1].x, 0.4f) << i;
  }
  EXPECT_NEAR(pieces.front().y, 0.1f, 0.03f);  // the first rests on the floor
  EXPECT_FALSE(c->bridgeHand);
  // The builder climbs each piece at the climbing speed, so the pieces stand closer than the
  // walk between them would put them: these are the measures the level docs give.
  const float spacing = (pieces.back().x - pieces.front().x) / static_cast<float>(pieces.size() - 1);
  EXPECT_NEAR(spacing, 0.748f, 0.005f);
  EXPECT_NEAR(pieces.back().x - start, 5.39f, 0.02f);
}

TEST_F(AbilityTest, ACritterWithNoBridgePiecesWarnsOnceAtLoadAndWalksOnWhenAskedToBuild) {
  struct Case {
    const char* name;
    int pieces;
  };
  for (const Case& k : {Case{"NoPieces", 0}, Case{"FewerThanNone", -3}}) {
    SCOPED_TRACE(k.name);
    LogCapture log;
    json critter = {{"template", "Critter"},
                    {"name", k.name},
                    {"position", {-10, 0, 0}},
                    {"components", {{{"type", "Critter"}, {"bridgesToBuild", k.pieces}}}}};
    // A second copy by the same name (as a spawner's copies are) says nothing more.
    json twin = critter;
    twin["position"] = {-14, 0, 0};
    LoadObjects(json::array({critter, twin, Block("Floor", {0, -0.5f, 0}, {40, 1, 3})}), k.name);
    EXPECT_EQ(log.Count(LogLevel::Warning, fmt::format("\"{}\" has bridgesToBuild {}", k.name, k.pieces)), 1);
    Critter* c = Widget::Find(k.name)->GetComponent<Critter>();
    Steps(5);
    c->Bridge();
    EXPECT_EQ(c->ability, Ability::Walker);
    Steps(150);  // three seconds: a builder would have laid every piece by now
    EXPECT_TRUE(FindObjectsOfType<Bridge>().empty());
    EXPECT_EQ(c->ability, Ability::Walker);
    EXPECT_FLOAT_EQ(c->moveSpeed.x, 2);
    EXPECT_EQ(c->bridgesToBuildLeft, 0);
  }
}

TEST_F(AbilityTest, ACritterWalkingUnderALaidPiecePassesThroughIt) {
  Floor();
  auto t = engine().resources().LoadTemplate("BridgePiece");
  Instantiate(t->root, {2, 1.0f, 0}, Math::Identity());  // hanging at head height
  Critter* c = Walker({0, 0, 0});
  Steps(100);
  EXPECT_GT(c->transform()->position().x, 3.5f);  // walked on under it
  EXPECT_EQ(c->facingDirection, FacingDirection::Right);
}

TEST_F(AbilityTest, ACountdownStartedAtHalfASecondGoesIdleAndSaysOhOhInItsFirstFrame) {
  Floor();
  Critter* c = Walker({0, 0, 0});
  auto* ex = c->exploder->GetComponent<CritterExploder>();
  ex->timeLeft = 0.5f;
  c->Explode(false);
  EXPECT_TRUE(c->IsExploding());
  Steps(1);
  EXPECT_TRUE(ex->playedOhOh);
  EXPECT_FLOAT_EQ(c->moveSpeed.x, 0);  // Idle stops it
  bool ohOh = false;
  for (const auto& p : AudioSystem::Get()->Playbacks())
    if (p.clip == "OhOh") ohOh = true;
  EXPECT_TRUE(ohOh);
  ASSERT_TRUE(StepUntil([&] { return !c->widget()->activeSelf(); }, 40));
  EXPECT_TRUE(ex->exploded);
}

TEST_F(AbilityTest, ABombBurstsCrittersWithinOnePointFiveAndSparesOneAtOnePointFive) {
  Floor();
  Critter* a = Walker({-1.4f, 0, 0});
  Critter* b = Walker({1.4f, 0, 0});
  Critter* spared = Walker({0, 0, 1.5f});
  for (Critter* c : {a, b, spared}) c->Block(true);  // hold them in place
  Steps(2);
  auto t = engine().resources().LoadTemplate("Bomb");
  Widget* w = Instantiate(t->root, {0, 0, 0}, Math::Identity());
  Bomb* bomb = w->GetComponent<Bomb>();
  // Measure from the critters' positions: place the bomb exactly between a and b.
  w->transform().SetPosition(
      {(a->transform()->position().x + b->transform()->position().x) / 2, a->transform()->position().y, 0});
  spared->transform()->SetPosition({w->transform().position().x, a->transform()->position().y, 1.5f});
  bomb->Detonate();
  Steps(1);
  EXPECT_FALSE(a->widget()->activeSelf());
  EXPECT_FALSE(b->widget()->activeSelf());
  EXPECT_TRUE(spared->widget()->activeSelf());
}

TEST_F(AbilityTest, ExplosionsReachExplodablesWithinTwoForACritterAndOnePointFiveForABomb) {
  auto explodable = [](const char* name, Vector3 at) {
    return json{{"name", name},
                {"tag", "Explodable"},
                {"position", {at.x, at.y, at.z}},
                {"components", {{{"type", "Explodable"}, {"templateExplosion", "Explosion"}}}}};
  };
  Floor(json::array({explodable("Near", {1.9f, 0, 0}), explodable("Far", {2.1f, 0, 0})}));
  Ref<Explodable> near = Widget::Find("Near")->GetComponent<Explodable>();
  Ref<Explodable> far = Widget::Find("Far")->GetComponent<Explodable>();
  Critter* c = Walker({0, 0, 0});
  c->transform()->SetPosition({0, 0, 0});
  c->DoExplode();
  Steps(1);
  EXPECT_FALSE(near);
  EXPECT_TRUE(far);
  // A bomb needs less than 1.5.
  auto t = engine().resources().LoadTemplate("Bomb");
  Widget* w = Instantiate(t->root, {2.1f - 1.6f, 0, 0}, Math::Identity());
  w->GetComponent<Bomb>()->Detonate();
  Steps(1);
  EXPECT_TRUE(far);
}

TEST_F(AbilityTest, ThrowingABombFreezesTheThrowerTossesTheBombAndWalksOn) {
  Floor();
  Critter* c = Walker({-8, 0, 0});
  c->ThrowBomb();
  EXPECT_EQ(c->ability, Ability::Bomb);
  ASSERT_TRUE(StepUntil([&] { return c->ability == Ability::Walker; }, 200));
  EXPECT_FALSE(HasFlag(c->body->constraints, RigidbodyConstraints::FreezePositionX));
  std::vector<Bomb*> bombs = FindObjectsOfType<Bomb>();
  ASSERT_EQ(bombs.size(), 1u);
  EXPECT_TRUE(bombs[0]->isArmed);
  EXPECT_FALSE(bombs[0]->body->isKinematic);  // thrown: simulated
  EXPECT_GT(bombs[0]->transform()->position().x, c->transform()->position().x - 0.5f);
  ASSERT_TRUE(StepUntil([&] { return bombs[0]->isDetonated; }, 200));
}

TEST_F(AbilityTest, ATouchExplodingPlatformBreaksWhenItsOneCritterLeavesIt) {
  // A plank over a gap, level with the ground on both sides.
  json plank = Block("Plank", {1, -0.1f, 0}, {2, 0.2f, 3});
  plank["components"] = {{{"type", "TouchExploding"}, {"templateExplosion", "Explosion"}, {"clipBreak", "Break"}}};
  LoadObjects(
      json::array({Block("Left", {-5, -0.5f, 0}, {10, 1, 3}), plank, Block("Right", {7, -0.5f, 0}, {10, 1, 3})}));
  Ref<Widget> plankObject = Widget::Find("Plank");
  Critter* c = Walker({-2, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return c->transform()->position().x > 1.5f; }, 200));
  EXPECT_TRUE(plankObject);  // carries its one critter
  ASSERT_TRUE(StepUntil([&] { return !plankObject; }, 200));
  EXPECT_GT(c->transform()->position().x, 2.0f);  // broke as it stepped off
}

TEST_F(AbilityTest, ATouchExplodingPlatformBreaksOnceEvenWhenTwoContactsEndTogether) {
  json plank = Block("Plank", {0, -0.1f, 0}, {2, 0.2f, 3});
  plank["components"] = {{{"type", "TouchExploding"}, {"templateExplosion", "Explosion"}, {"clipBreak", "Break"}}};
  LoadObjects(json::array({plank}));
  auto* te = Widget::Find("Plank")->GetComponent<TouchExploding>();
  // In one physics step a second critter steps on while the first steps off: both contacts
  // would break the platform.
  Widget* first = Widget::Create("First");
  Widget* second = Widget::Create("Second");
  first->tag = second->tag = "Critter";
  Collision onFirst, onSecond;
  onFirst.widget = first;
  onSecond.widget = second;
  te->OnCollisionEnter(onFirst);
  te->OnCollisionEnter(onSecond);
  te->OnCollisionExit(onFirst);
  Steps(1);
  EXPECT_EQ(FindObjectsOfType<TouchExploding>().size(), 0u);
  // One break: one effect and one sound.
  int effects = 0;
  for (Widget* w : Widget::FindGameObjectsWithTag("Untagged"))
    if (w->name == "Explosion(Clone)") ++effects;
  int sounds = 0;
  for (const auto& p : AudioSystem::Get()->Playbacks())
    if (p.clip == "Break") ++sounds;
  EXPECT_EQ(effects, 1);
  EXPECT_EQ(sounds, 1);
}

TEST_F(AbilityTest, FallingOntoTheGroundPlaneDuringACountdownStopsIt) {
  LoadObjects(json::array({json{{"template", "GroundPlane"}, {"name", "GroundPlane"}}}));
  Critter* c = SpawnCritter({0, 0, 0});
  c->Explode(false);
  ASSERT_TRUE(StepUntil([&] { return c->isThroughGroundPlane; }, 200));
  EXPECT_FALSE(c->IsExploding());
  Steps(300);
  EXPECT_FALSE(c->exploder->GetComponent<CritterExploder>()->exploded);
}

TEST_F(AbilityTest, ADeadlyContactMakesARagdollAndEnableRagdollCopesWithMissingBodies) {
  json spikes = Block("Spikes", {3, 0.25f, 0}, {1, 0.5f, 3});
  spikes["tag"] = "Finish";
  Floor(json::array({spikes}));
  Critter* c = Walker({0, 0, 0});
  ASSERT_TRUE(StepUntil([&] { return c->IsRagdoll(); }, 200));
  EXPECT_FALSE(c->collisionCollider);
  // The bodies fall and tumble where it died (not with the critter's own body, which falls
  // away without its collider); the critter does nothing more.
  auto* ch = c->character.Get();
  EXPECT_FALSE(ch->bodyPelvis->isKinematic);
  const float diedAt = ch->bodyPelvis->widget()->transform().position().x;
  const float headStanding = ch->bodyHead->widget()->transform().position().y;
  Steps(120);
  const Vector3 pelvis = ch->bodyPelvis->widget()->transform().position();
  EXPECT_NEAR(pelvis.x, diedAt, 1.0f);
  EXPECT_GT(pelvis.y, -0.05f);                                                       // on the floor, not through it
  EXPECT_LT(ch->bodyHead->widget()->transform().position().y, headStanding - 0.2f);  // fallen over
  // Some bodies missing: the others still become physical, nothing fails.
  Critter* d = Walker({-5, 0, 0});
  GameEngineAnimatedCharacter* dc = d->character.Get();
  dc->ragdollBodyParts[1].Reset();
  dc->ragdollBodyParts[4].Reset();
  LogCapture log;
  d->EnableRagdoll();
  EXPECT_TRUE(dc->isRagdoll);
  EXPECT_FALSE(dc->bodyPelvis->isKinematic);
  EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(AbilityTest, ADeadlyOrErasingContactWithoutPointsStillActs) {
  Floor();
  Critter* c = Walker({0, 0, 0});
  Widget* trap = Widget::Create("Trap");
  trap->tag = "Finish";
  Collision none;
  none.widget = trap;
  c->OnCollisionEnter(none);
  EXPECT_TRUE(c->IsRagdoll());
  Critter* d = Walker({-4, 0, 0});
  Ref<Widget> dw(d->widget());
  trap->tag = "Erase";
  d->OnCollisionEnter(none);
  Steps(1);
  EXPECT_FALSE(dw);
  // Any other contact without points is ignored.
  Critter* e = Walker({-8, 0, 0});
  trap->tag = "Untagged";
  e->OnCollisionEnter(none);
  EXPECT_FLOAT_EQ(e->moveSpeed.x, 2);
}

TEST_F(AbilityTest, ABombSmoothsTheSeamBetweenFloorTilesAndCopesWithAContactWithoutPoints) {
  Floor();
  auto t = engine().resources().LoadTemplate("Bomb");
  Widget* w = Instantiate(t->root, {0, 0.5f, 0}, Math::Identity());
  Bomb* bomb = w->GetComponent<Bomb>();
  Steps(1);
  bomb->prevSpeed = {3, 0, 0};
  // Two contacts in one step, under the bomb and level with each other, on two objects: the
  // bomb keeps 90 % of its speed instead of bouncing off the seam.
  Widget* tileA = Widget::Create("TileA");
  Widget* tileB = Widget::Create("TileB");
  auto contactOn = [&](Widget* tile, Vector3 p) {
    Collision c;
    c.widget = tile;
    ContactPoint cp;
    cp.point = p;
    c.contacts.push_back(cp);
    return c;
  };
  Vector3 under = w->transform().position() - Vector3(0, 0.22f, 0);
  bomb->OnCollisionEnter(contactOn(tileA, under));
  bomb->OnCollisionEnter(contactOn(tileB, under + Vector3(0.1f, 0.01f, 0)));
  EXPECT_NEAR(bomb->body->velocity().x, 2.7f, 1e-4);
  EXPECT_FALSE(bomb->collidedWithWall);
  // A contact beside the bomb is a wall: smoothing stops for good.
  bomb->OnCollisionEnter(contactOn(tileA, under + Vector3(0.5f, 0.3f, 0)));
  EXPECT_TRUE(bomb->collidedWithWall);
  // A contact reported without points is counted and otherwise left alone.
  Collision none;
  none.widget = tileA;
  int before = bomb->collisionCountInFrame;
  bomb->OnCollisionEnter(none);
  EXPECT_EQ(bomb->collisionCountInFrame, before + 1);
}
