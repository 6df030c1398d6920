// Physics speed: a level's worth of walking bodies, and single queries against it.
//
//   bench_physics --benchmark_filter=Step   one physics step of 1,000 walking capsules
//   bench_physics --benchmark_filter=Query  one overlap or ray query in that world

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

#include <array>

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

}  // namespace

BENCHMARK_MAIN();
