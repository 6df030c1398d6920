// Physics speed: a level's worth of walking bodies, and single queries against it.
//
//   bench_physics --benchmark_filter=Step   one physics step of 1,000 walking capsules
//   bench_physics --benchmark_filter=Query  one overlap or ray query in that world
//   bench_physics --benchmark_filter=500    a 500-critter level frame, and plain Bullet stepping
//                                           500 capsules with a ground check each, side by side

#include "bench/BenchCrowd.h"
#include "bench/BenchSupport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Widget.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <memory>
#include <vector>

namespace {

constexpr int kGroundLayer = 9;
constexpr int kCritterLayer = 8;

/// What a critter does every step: a ground check with a sphere at its feet, then it drives
/// itself with a fixed speed, turning at the ends of the floor.
class BenchWalker : public Component {
 public:
  float speed = 2;
  std::array<Collider*, 16> found{};
  void FixedUpdate() override {
    Rigidbody* rb = body;
    Vector3 p = transform()->position();
    int n = Physics::OverlapSphereNonAlloc(p + Vector3(0, 0.2f, 0), 0.25f, found, 1 << kGroundLayer);
    if ((speed > 0 && p.x > 45) || (speed < 0 && p.x < -45)) speed = -speed;
    Vector3 v = rb->velocity();
    rb->SetVelocity(n > 0 ? Vector3(speed, v.y, 0) : v);
  }
  Rigidbody* body = nullptr;
};

}  // namespace

REGISTER_COMPONENT(BenchWalker) {}

namespace {

/// An engine with a floor of 200 boxes (a 20 × 10 grid of 5 × 1 × 5 tiles) and 1,000 capsule
/// bodies with frozen rotation standing on it, settled for a second.
class Level {
 public:
  Level() {
    Log::SetConsoleEnabled(false);
    EngineOptions o;
    o.frameTime = 0.02;
    o.builtInContent = false;
    bench_.Start(o);
    engine().scenes().CreateEmptyScene("Bench");
    Physics::IgnoreLayerCollision(kCritterLayer, kCritterLayer);
    for (int i = 0; i < 20; ++i)
      for (int k = 0; k < 10; ++k) {
        Widget* tile = Widget::Create("Tile");
        tile->layer = kGroundLayer;
        tile->transform().SetPosition({-47.5f + 5.0f * i, -0.5f, -22.5f + 5.0f * k});
        tile->AddComponent<BoxCollider>()->size = {5, 1, 5};
      }
    for (int i = 0; i < 40; ++i)
      for (int k = 0; k < 25; ++k) {
        Widget* c = Widget::Create("Critter");
        c->layer = kCritterLayer;
        c->transform().SetPosition({-44.0f + 2.2f * i, 0.01f, -22.0f + 1.8f * k});
        auto* cap = c->AddComponent<CapsuleCollider>();
        cap->radius = 0.25f;
        cap->height = 1.3f;
        cap->center = {0, 0.65f, 0};
        auto* rb = c->AddComponent<Rigidbody>();
        rb->constraints = RigidbodyConstraints::FreezeRotation | RigidbodyConstraints::FreezePositionZ;
        rb->sleepThreshold = 0;
        auto* w = c->AddComponent<BenchWalker>();
        w->body = rb;
        w->speed = (i + k) % 2 ? 2.0f : -2.0f;
      }
    engine().RunFrames(50);
  }
  Engine& engine() { return bench_.engine(); }
  /// Capsules still standing on the floor (a sanity check of the run).
  int standing() const {
    int n = 0;
    for (BenchWalker* w : FindObjectsOfType<BenchWalker>())
      if (w->transform()->position().y > -0.1f) ++n;
    return n;
  }

 private:
  BenchEngine bench_;
};

void BM_Step1000WalkingCapsules(benchmark::State& state) {
  Level level;
  for (auto _ : state) level.engine().RunFrame(0.02);  // one physics step per frame
  state.counters["standing"] = level.standing();
  state.counters["contactPairs"] = PhysicsWorld::Current()->contactPairCount();
}
BENCHMARK(BM_Step1000WalkingCapsules)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_QueryOverlapBox(benchmark::State& state) {
  Level level;
  std::array<Collider*, 16> found{};
  int i = 0;
  for (auto _ : state) {
    // The obstacle box just ahead of some critter's body, as the critter tests it.
    Vector3 at(-44.0f + 2.2f * (i % 40) + 0.25f, 0.8625f, -22.0f + 1.8f * (i / 40 % 25));
    benchmark::DoNotOptimize(Physics::OverlapBoxNonAlloc(at, {0.05f, 0.4375f, 0.05f}, found));
    ++i;
  }
}
BENCHMARK(BM_QueryOverlapBox)->Unit(benchmark::kMicrosecond);

void BM_QueryOverlapSphere(benchmark::State& state) {
  Level level;
  std::array<Collider*, 16> found{};
  int i = 0;
  for (auto _ : state) {
    Vector3 at(-44.0f + 2.2f * (i % 40), 0.2f, -22.0f + 1.8f * (i / 40 % 25));
    benchmark::DoNotOptimize(Physics::OverlapSphereNonAlloc(at, 0.25f, found));
    ++i;
  }
}
BENCHMARK(BM_QueryOverlapSphere)->Unit(benchmark::kMicrosecond);

void BM_QueryRaycast(benchmark::State& state) {
  Level level;
  RaycastHit hit;
  int i = 0;
  for (auto _ : state) {
    Vector3 from(-44.0f + 2.2f * (i % 40), 0.05f, -22.0f + 1.8f * (i / 40 % 25));
    benchmark::DoNotOptimize(Physics::Raycast(from, {1, 0, 0}, hit, 1.5f));
    ++i;
  }
}
BENCHMARK(BM_QueryRaycast)->Unit(benchmark::kMicrosecond);

/// The game's headless level frame with 500 critters, to read beside the plain Bullet step.
void BM_LevelFrame500Critters(benchmark::State& state) {
  BenchCrowd crowd(500);
  if (!crowd.error().empty()) {
    state.SkipWithError(crowd.error().c_str());
    return;
  }
  for (auto _ : state) crowd.engine().RunFrame(1.0 / 60.0);
  state.counters["pairs"] = PhysicsWorld::Current()->broadphasePairCount();
}
BENCHMARK(BM_LevelFrame500Critters)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// Plain Bullet: a floor and 500 upright capsules in one row at z 0, each stepped with one
/// sphere overlap at its feet (the ground check) and a walking speed, as a critter does. The
/// capsules collide with the floor only, as critters do among themselves.
class RawBulletRow {
 public:
  static constexpr int kGround = 1;
  static constexpr int kCritter = 2;
  explicit RawBulletRow(int count)
      : dispatcher_(&config_),
        world_(&dispatcher_, &broadphase_, &solver_, &config_),
        floorShape_({40, 0.5f, 1.5f}),
        capsule_(0.25f, 0.8f),
        feet_(0.25f) {
    world_.setGravity({0, -9.81f, 0});
    floor_ = std::make_unique<btRigidBody>(0, nullptr, &floorShape_);
    floor_->getWorldTransform().setOrigin({0, -0.5f, 0});
    world_.addRigidBody(floor_.get(), kGround, kCritter);
    btVector3 inertia;
    capsule_.calculateLocalInertia(1, inertia);
    for (int i = 0; i < count; ++i) {
      auto body = std::make_unique<btRigidBody>(1, nullptr, &capsule_, inertia);
      body->getWorldTransform().setOrigin({-36.0f + 72.0f * i / count, 0.66f, 0});
      body->setLinearFactor({1, 1, 0});
      body->setAngularFactor(0);
      body->setActivationState(DISABLE_DEACTIVATION);
      world_.addRigidBody(body.get(), kCritter, kGround);
      speeds_.push_back(i % 2 ? -1.0f : 1.0f);
      bodies_.push_back(std::move(body));
    }
    probe_.setCollisionShape(&feet_);
    for (int i = 0; i < 50; ++i) Step();
  }
  ~RawBulletRow() {
    for (auto& b : bodies_) world_.removeRigidBody(b.get());
    world_.removeRigidBody(floor_.get());
  }
  void Step() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
      btRigidBody& b = *bodies_[i];
      const btVector3 p = b.getWorldTransform().getOrigin();
      probe_.getWorldTransform().setOrigin(p - btVector3(0, 0.5f, 0));
      Ground ground;
      world_.contactTest(&probe_, ground);
      if ((speeds_[i] > 0 && p.x() > 36) || (speeds_[i] < 0 && p.x() < -36)) speeds_[i] = -speeds_[i];
      if (ground.found) b.setLinearVelocity({speeds_[i], b.getLinearVelocity().y(), 0});
    }
    world_.stepSimulation(0.02f, 0);
  }
  int standing() const {
    int n = 0;
    for (const auto& b : bodies_)
      if (b->getWorldTransform().getOrigin().y() > 0.3f) ++n;
    return n;
  }
  int pairs() { return broadphase_.getOverlappingPairCache()->getNumOverlappingPairs(); }

 private:
  struct Ground : btCollisionWorld::ContactResultCallback {
    Ground() {
      m_collisionFilterGroup = kCritter;
      m_collisionFilterMask = kGround;
    }
    bool found = false;
    btScalar addSingleResult(btManifoldPoint&, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
      found = true;
      return 0;
    }
  };
  btDefaultCollisionConfiguration config_;
  btCollisionDispatcher dispatcher_;
  btDbvtBroadphase broadphase_;
  btSequentialImpulseConstraintSolver solver_;
  btDiscreteDynamicsWorld world_;
  btBoxShape floorShape_;
  btCapsuleShape capsule_;
  btSphereShape feet_;
  btCollisionObject probe_;
  std::unique_ptr<btRigidBody> floor_;
  std::vector<std::unique_ptr<btRigidBody>> bodies_;
  std::vector<float> speeds_;
};

void BM_BulletRaw500Capsules(benchmark::State& state) {
  RawBulletRow row(500);
  for (auto _ : state) row.Step();
  state.counters["standing"] = row.standing();
  state.counters["pairs"] = row.pairs();
}
BENCHMARK(BM_BulletRaw500Capsules)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();
