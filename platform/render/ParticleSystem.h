#pragma once
// CPU particles drawn as camera-facing quads: bursts and emission over time, lifetime, start
// speed, size and colour ranges, gravity, drag, colour and size over the lifetime, emission
// shapes. Enough for explosions, blood, splashes and goal sparkles. Runs on game time (it
// freezes with a time scale of 0) and draws from one vertex list per system.
// Random values come from the system's own generator (seeded by `randomSeed`, or by creation
// order when 0), so a headless run repeats exactly.

#include "platform/core/FieldCodec.h"
#include "platform/render/Renderer.h"

#include <cstdint>
#include <vector>

enum class ParticleShape { Point = 0, Sphere = 1, Hemisphere = 2, Cone = 3, Box = 4, Circle = 5 };
enum class SimulationSpace { Local = 0, World = 1 };
enum class ParticleStopAction { None = 0, Disable = 1, Destroy = 2 };

template <>
struct EnumNames<ParticleShape> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ParticleShape>> List() {
    return {
        {"Point", ParticleShape::Point}, {"Sphere", ParticleShape::Sphere}, {"Hemisphere", ParticleShape::Hemisphere},
        {"Cone", ParticleShape::Cone},   {"Box", ParticleShape::Box},       {"Circle", ParticleShape::Circle}};
  }
};
template <>
struct EnumNames<SimulationSpace> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, SimulationSpace>> List() {
    return {{"Local", SimulationSpace::Local}, {"World", SimulationSpace::World}};
  }
};
template <>
struct EnumNames<ParticleStopAction> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ParticleStopAction>> List() {
    return {{"None", ParticleStopAction::None},
            {"Disable", ParticleStopAction::Disable},
            {"Destroy", ParticleStopAction::Destroy}};
  }
};

/// `count` particles at `time` seconds into each cycle, `cycles` times `interval` apart.
struct ParticleBurst {
  float time = 0;
  int count = 10;
  int cycles = 1;
  float interval = 0.01f;
};

/// Scene data: {"time": 0, "count": 30, "cycles": 1, "interval": 0.01} or [time, count].
template <>
struct FieldCodec<ParticleBurst> {
  static void Read(const nlohmann::json& j, ParticleBurst& v, LoadContext& ctx);
  static nlohmann::json Write(const ParticleBurst& v, SaveContext&);
  static void Remap(ParticleBurst&, const CloneMap&) {}
};

struct Particle {
  Vector3 position{0}, velocity{0};
  float lifetime = 1, age = 0;
  float size = 1, rotation = 0, angularVelocity = 0;
  Color color = Color::White();
};

class ParticleSystem : public Renderer {
 public:
  // Main.
  float duration = 1;
  bool looping = false;
  bool playOnAwake = true;
  float startDelay = 0;
  /// Ranges [min, max].
  Vector2 startLifetime{1, 1};
  Vector2 startSpeed{5, 5};
  Vector2 startSize{0.2f, 0.2f};
  Vector2 startRotation{0, 0};  ///< degrees
  Color startColor = Color::White();
  /// When set, each particle's start colour is a random blend of startColor and startColor2.
  bool randomColor = false;
  Color startColor2 = Color::White();
  /// Times the world's gravity (9.81 units per second squared, down).
  float gravityModifier = 0;
  /// Speed lost per second, as a fraction.
  float drag = 0;
  SimulationSpace simulationSpace = SimulationSpace::World;
  int maxParticles = 1000;
  ParticleStopAction stopAction = ParticleStopAction::None;
  int randomSeed = 0;
  // Emission.
  float rateOverTime = 10;
  std::vector<ParticleBurst> bursts;
  // Shape.
  ParticleShape shape = ParticleShape::Cone;
  float shapeRadius = 0.5f;
  float shapeAngle = 25;  ///< cone half angle, degrees
  Vector3 shapeBox{1, 1, 1};
  bool randomDirection = false;
  // Over the lifetime.
  /// Colours spread evenly over the lifetime (multiplied with the start colour); empty: none.
  std::vector<Color> colorOverLifetime;
  /// Size multiplier at birth and at death.
  Vector2 sizeOverLifetime{1, 1};
  /// Degrees per second.
  float rotationOverLifetime = 0;

  void Play();
  /// Stops emitting; living particles finish their lives.
  void Stop();
  void Clear();
  void Pause() { paused_ = true; }
  /// Emits `count` particles at once.
  void Emit(int count);
  bool isPlaying() const { return playing_ && !paused_; }
  bool isEmitting() const { return playing_ && emitting_; }
  /// Playing or with living particles.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  int particleCount() const { return static_cast<int>(particles_.size()); }
  const std::vector<Particle>& particles() const { return particles_; }
  /// Seconds into the current cycle.
  float time() const { return time_; }
  /// Advances by `dt` seconds (Update does it with the frame's game time).
  void Simulate(float dt);

  void Awake() override;
  void Update() override;
  void WillRender(const Camera& camera) override;
  bool GetGeometry(RenderGeometry& out) override;
  Bounds bounds() override;

 private:
  float Random01();
  float Range(const Vector2& r) { return r.x + (r.y - r.x) * Random01(); }
  void Spawn(int count);
  Color LifetimeColor(float t) const;

  std::vector<Particle> particles_;
  Mesh mesh_;
  std::vector<Vector3> quadNormals_;
  std::uint64_t meshVersion_ = 0;
  std::uint64_t rng_ = 0;
  float time_ = 0, delay_ = 0, emitCarry_ = 0;
  bool playing_ = false, emitting_ = false, paused_ = false;
  std::vector<int> burstsDone_;
};
