/*
 * Simulates particles on the CPU and draws them as camera-facing quads. Awake seeds the random
 * numbers and prepares material and mesh; Play resets the clock, and each Update runs Simulate,
 * which emits through Spawn, moves the particles and drops the expired ones. WillRender then
 * rebuilds the quads for one camera, and GetGeometry hands out pointers to that result, so it has
 * to follow WillRender. Particles are stored in world or local space according to simulationSpace,
 * while the quads are always in world space.
 */
#include "platform/render/ParticleSystem.h"

#include "platform/core/Time.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>

namespace {
std::shared_ptr<Material> ParticleMaterial() {
  // A soft round dot, unlit, blended, tinted by the vertex colours.
  static std::shared_ptr<Material> m = [] {
    auto tex = std::make_shared<Texture>(32, 32, Color(1, 1, 1, 0));
    tex->name = "Default-Particle";
    tex->wrapMode = TextureWrapMode::Clamp;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        // Distance from the texture's centre, 1 at the middle of an edge. The corners lie beyond 1
        // and clamp to zero alpha below.
        float d = std::hypot(static_cast<float>(x) - 15.5f, static_cast<float>(y) - 15.5f) / 15.5f;
        float a = Math::Clamp01(1.0f - d);
        // The smoothstep curve flattens the fade at both ends: a = 0.5 stays 0.5, while a = 0.25
        // drops to about 0.16.
        tex->SetPixel(x, y, Color(1, 1, 1, a * a * (3 - 2 * a)));
      }
    auto mat = std::make_shared<Material>();
    mat->name = "Default-Particle";
    mat->shader = ShaderKind::Unlit;
    mat->mainTexture = tex;
    mat->vertexColors = true;
    mat->transparent = true;
    mat->doubleSided = true;
    return mat;
  }();
  return m;
}
}  // namespace

void FieldCodec<ParticleBurst>::Read(const nlohmann::json& j, ParticleBurst& v, LoadContext& ctx) {
  // The short form sets time and count and leaves cycles and interval as they were.
  if (j.is_array() && j.size() == 2) {
    v.time = codec::ReadFloat(j[0], ctx);
    FieldCodec<int>::Read(j[1], v.count, ctx);
    return;
  }
  if (!j.is_object())
    codec::Expected(ctx, "a burst {\"time\", \"count\", \"cycles\", \"interval\"} or [time, count]", j);
  for (auto& [k, val] : j.items()) {
    JsonPathScope s(ctx, k);
    if (k == "time")
      v.time = codec::ReadFloat(val, ctx);
    else if (k == "count")
      FieldCodec<int>::Read(val, v.count, ctx);
    else if (k == "cycles")
      FieldCodec<int>::Read(val, v.cycles, ctx);
    else if (k == "interval")
      v.interval = codec::ReadFloat(val, ctx);
    else
      ctx.Fail("unknown member \"" + k + "\" of a burst");
  }
}

nlohmann::json FieldCodec<ParticleBurst>::Write(const ParticleBurst& v, SaveContext&) {
  return {{"time", v.time}, {"count", v.count}, {"cycles", v.cycles}, {"interval", v.interval}};
}

REGISTER_COMPONENT(ParticleSystem) {
  t.Base<Renderer>();
  t.Field("duration", &ParticleSystem::duration);
  t.Field("looping", &ParticleSystem::looping);
  t.Field("playOnAwake", &ParticleSystem::playOnAwake);
  t.Field("startDelay", &ParticleSystem::startDelay);
  t.Field("startLifetime", &ParticleSystem::startLifetime);
  t.Field("startSpeed", &ParticleSystem::startSpeed);
  t.Field("startSize", &ParticleSystem::startSize);
  t.Field("startRotation", &ParticleSystem::startRotation);
  t.Field("startColor", &ParticleSystem::startColor);
  t.Field("randomColor", &ParticleSystem::randomColor);
  t.Field("startColor2", &ParticleSystem::startColor2);
  t.Field("gravityModifier", &ParticleSystem::gravityModifier);
  t.Field("drag", &ParticleSystem::drag);
  t.Field("simulationSpace", &ParticleSystem::simulationSpace);
  t.Field("maxParticles", &ParticleSystem::maxParticles);
  t.Field("stopAction", &ParticleSystem::stopAction);
  t.Field("randomSeed", &ParticleSystem::randomSeed);
  t.Field("rateOverTime", &ParticleSystem::rateOverTime);
  t.Field("bursts", &ParticleSystem::bursts);
  t.Field("shape", &ParticleSystem::shape);
  t.Field("shapeRadius", &ParticleSystem::shapeRadius);
  t.Field("shapeAngle", &ParticleSystem::shapeAngle);
  t.Field("shapeBox", &ParticleSystem::shapeBox);
  t.Field("randomDirection", &ParticleSystem::randomDirection);
  t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
  t.Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime);
  t.Field("rotationOverLifetime", &ParticleSystem::rotationOverLifetime);
  t.Operation("Play", &ParticleSystem::Play);
  t.Operation("Stop", &ParticleSystem::Stop);
  t.Operation("Clear", &ParticleSystem::Clear);
  t.Operation("Emit", &ParticleSystem::Emit);
}

float ParticleSystem::Random01() {
  // SplitMix64: small, fast and the same everywhere.
  std::uint64_t z = (rng_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  // The shift leaves 24 bits, which a float holds exactly, so the result can reach 0 but stays
  // below 1.
  return static_cast<float>(z >> 40) / static_cast<float>(1ull << 24);
}

void ParticleSystem::Awake() {
  // A non-zero seed repeats the same random sequence on every run; zero falls back to the instance
  // id.
  rng_ = randomSeed != 0 ? static_cast<std::uint64_t>(randomSeed) : InstanceId();
  castShadows = false;
  if (sharedMaterials.empty()) sharedMaterials.push_back(ParticleMaterial());
  // A particle's colour (its start colour times its colour over the lifetime) travels in the
  // vertex colours: a material that would ignore them is drawn from a copy that takes them.
  for (auto& m : sharedMaterials)
    if (m && !m->vertexColors) {
      // Only this system's list entry is replaced, so other users of the shared material are
      // unaffected.
      auto copy = std::make_shared<Material>(*m);
      copy->name = m->name + " (Particles)";
      copy->vertexColors = true;
      m = std::move(copy);
    }
  // WillRender writes to subMeshes[0] without checking that it exists.
  mesh_.subMeshes.resize(1);
  mesh_.name = "Particles";
  if (playOnAwake) Play();
}

// A running system ignores the call, a paused one goes on with its clock where it stood, and a
// finished one starts over with delay, carry and burst counters reset.
void ParticleSystem::Play() {
  if (playing_ && !paused_) return;
  if (!playing_) {
    time_ = 0;
    delay_ = startDelay;
    emitCarry_ = 0;
    // Simulate indexes these counters by burst, so the list must stay as long as bursts.
    burstsDone_.assign(bursts.size(), 0);
  }
  playing_ = emitting_ = true;
  paused_ = false;
}

// Live particles keep moving; Simulate ends the playing state once the last of them has expired.
void ParticleSystem::Stop() { emitting_ = false; }

void ParticleSystem::Clear() { particles_.clear(); }

// Works without Play, because Spawn does not look at the playing state. Negative counts become
// zero.
void ParticleSystem::Emit(int count) { Spawn(std::max(0, count)); }

Color ParticleSystem::LifetimeColor(float t) const {
  if (colorOverLifetime.empty()) return Color::White();
  if (colorOverLifetime.size() == 1) return colorOverLifetime[0];
  float f = Math::Clamp01(t) * static_cast<float>(colorOverLifetime.size() - 1);
  // With three colours and t = 0.75, f is 1.5 and i is 1: halfway from the second to the third. At
  // t = 1 the cap holds i at 1 with a fraction of 1, so the last colour is reached without reading
  // past the end.
  size_t i = std::min(static_cast<size_t>(f), colorOverLifetime.size() - 2);
  return Color::Lerp(colorOverLifetime[i], colorOverLifetime[i + 1], f - static_cast<float>(i));
}

void ParticleSystem::Spawn(int count) {
  const Matrix4& m = transform()->localToWorldMatrix();
  const bool world = simulationSpace == SimulationSpace::World;
  // Particles beyond maxParticles are dropped, not queued for later.
  for (int n = 0; n < count && static_cast<int>(particles_.size()) < maxParticles; ++n) {
    Particle p;
    Vector3 pos(0), dir(0, 0, 1);
    auto randomUnit = [&] {
      // A uniform height and a uniform angle spread directions evenly over the sphere. The max
      // keeps rounding from passing a negative number to sqrt.
      float z = Random01() * 2 - 1, a = Random01() * Math::kPi * 2, r = std::sqrt(std::max(0.0f, 1 - z * z));
      return Vector3(r * std::cos(a), r * std::sin(a), z);
    };
    switch (shape) {
      case ParticleShape::Point:
        dir = randomUnit();
        break;
      case ParticleShape::Sphere:
        dir = randomUnit();
        // The cube root fills the volume evenly, where a plain random radius would crowd the
        // centre: 0.125 lands at half the radius.
        pos = dir * shapeRadius * std::cbrt(Random01());
        break;
      case ParticleShape::Hemisphere:
        dir = randomUnit();
        // Mirrors the back half forward, so the directions stay evenly spread.
        if (dir.z < 0) dir.z = -dir.z;
        pos = dir * shapeRadius * std::cbrt(Random01());
        break;
      case ParticleShape::Cone: {
        // Out of a disc facing +z, spreading by the cone's angle.
        float a = Random01() * Math::kPi * 2, r = std::sqrt(Random01());
        // The square root above does for the disc what the cube root does for the sphere: 0.25
        // lands at half the radius.
        Vector2 d(std::cos(a) * r, std::sin(a) * r);
        pos = Vector3(d * shapeRadius, 0);
        // The clamp stays below 90 degrees, where the tangent grows without bound.
        float spread = std::tan(Math::Clamp(shapeAngle, 0, 89) * Math::kDeg2Rad);
        // The lean grows with the distance from the axis: a particle at the centre flies straight
        // along +z, one at the rim leans by the full shapeAngle.
        dir = glm::normalize(Vector3(d * spread, 1));
        break;
      }
      case ParticleShape::Box:
        // Subtracting 0.5 centres the box on the object, so each axis runs from minus half to plus
        // half of shapeBox.
        pos = (Vector3(Random01(), Random01(), Random01()) - 0.5f) * shapeBox;
        dir = {0, 0, 1};
        break;
      case ParticleShape::Circle: {
        float a = Random01() * Math::kPi * 2, r = std::sqrt(Random01());
        Vector3 d(std::cos(a), std::sin(a), 0);
        pos = d * r * shapeRadius;
        dir = d;
        break;
      }
    }
    // Replaces the direction only; the start position still comes from the shape.
    if (randomDirection) dir = randomUnit();
    const float speed = Range(startSpeed);
    if (world) {
      p.position = Vector3(m * Vector4(pos, 1));
      // The zero w leaves the object's translation out, and normalising removes its scale, so
      // speed is in world units. The tiny offset keeps a direction scaled to zero from dividing by
      // zero.
      p.velocity = glm::normalize(Vector3(m * Vector4(dir, 0)) + Vector3(1e-9f)) * speed;
    } else {
      p.position = pos;
      p.velocity = dir * speed;
    }
    // The lower limit keeps age / lifetime in WillRender from dividing by zero.
    p.lifetime = std::max(0.001f, Range(startLifetime));
    p.size = Range(startSize);
    p.rotation = Range(startRotation);
    p.angularVelocity = rotationOverLifetime;
    p.color = randomColor ? Color::Lerp(startColor, startColor2, Random01()) : startColor;
    particles_.push_back(p);
  }
}

void ParticleSystem::Simulate(float dt) {
  if (dt <= 0 || paused_) return;
  // Emission.
  if (playing_ && emitting_) {
    if (delay_ > 0) {
      // Emission begins on the step after the delay has run out; the unused rest of this step is
      // not carried over.
      delay_ -= dt;
    } else {
      const float t0 = time_, t1 = time_ + dt;
      // The carry keeps fractions between steps: at a rate of 10 and dt 0.016 each step adds 0.16,
      // so the seventh reaches 1.12, spawns one particle and keeps 0.12.
      emitCarry_ += rateOverTime * dt;
      int n = static_cast<int>(emitCarry_);
      emitCarry_ -= static_cast<float>(n);
      Spawn(n);
      for (size_t b = 0; b < bursts.size(); ++b) {
        const ParticleBurst& bu = bursts[b];
        // Repetition k is due at time + interval * k, so time 0.5, interval 0.2 and three cycles
        // fire at 0.5, 0.7 and 0.9. The loop lets one long step fire several. The small tolerance
        // makes neighbouring steps overlap, and the counter stops a repetition from firing in
        // both.
        while (burstsDone_[b] < std::max(1, bu.cycles) &&
               bu.time + bu.interval * static_cast<float>(burstsDone_[b]) < t1 + 1e-6f &&
               bu.time + bu.interval * static_cast<float>(burstsDone_[b]) >= t0 - 1e-6f) {
          Spawn(bu.count);
          ++burstsDone_[b];
        }
      }
      time_ = t1;
      if (time_ >= duration) {
        if (looping) {
          // Keeps the overshoot, so the cycle length does not drift: with duration 5, a time of
          // 5.02 continues at 0.02. The max avoids a division by zero.
          time_ = std::fmod(time_, std::max(duration, 0.001f));
          burstsDone_.assign(bursts.size(), 0);
        } else {
          emitting_ = false;
        }
      }
    }
  }
  // Motion.
  const Vector3 gravity = Vector3(0, -9.81f, 0) * gravityModifier;
  // Drag 2 at dt 0.1 keeps 0.8 of the velocity. The limit at zero makes strong drag or a long step
  // stop a particle instead of reversing it.
  const float keep = std::max(0.0f, 1.0f - drag * dt);
  // Particles spawned earlier in this step also age and move by the full dt.
  for (Particle& p : particles_) {
    p.age += dt;
    // Velocity is updated before position, so this step's gravity already affects the move.
    p.velocity = (p.velocity + gravity * dt) * keep;
    p.position += p.velocity * dt;
    p.rotation += p.angularVelocity * dt;
  }
  std::erase_if(particles_, [](const Particle& p) { return p.age >= p.lifetime; });
  if (playing_ && !emitting_ && particles_.empty()) {
    // Cleared before the stop action, so the action runs once per playback.
    playing_ = false;
    if (stopAction == ParticleStopAction::Disable) widget()->SetActive(false);
    if (stopAction == ParticleStopAction::Destroy) Destroy(widget());
  }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

void ParticleSystem::WillRender(const Camera& camera) {
  // Quads facing the camera, in world space.
  const Vector3 right = camera.transform()->right(), up = camera.transform()->up();
  const bool world = simulationSpace == SimulationSpace::World;
  const Matrix4& m = transform()->localToWorldMatrix();
  const size_t n = particles_.size();
  mesh_.vertices.resize(n * 4);
  mesh_.colors.resize(n * 4);
  mesh_.uv.resize(n * 4);
  // The normals point back at the camera. They are kept outside mesh_ and reach the renderer
  // through GetGeometry.
  quadNormals_.assign(n * 4, -camera.transform()->forward());
  auto& tri = mesh_.subMeshes[0];
  // The indices depend only on the particle count, so they are rebuilt only when it changes.
  if (tri.size() != n * 6) {
    tri.resize(n * 6);
    for (std::uint32_t i = 0; i < n; ++i) {
      std::uint32_t b = i * 4;
      // Two triangles share the diagonal from corner 0 to corner 2; the second quad, with b = 4,
      // gets 4, 6, 5 and 4, 7, 6.
      std::uint32_t q[6] = {b, b + 2, b + 1, b, b + 3, b + 2};
      std::copy(q, q + 6, tri.begin() + i * 6);
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const Particle& p = particles_[i];
    const float t = p.age / p.lifetime;
    // Half the edge length, since the corners lie on both sides of the centre: size 2 shrinking
    // from 1 to 0 gives 0.5 at half the lifetime, a quad 1 wide.
    const float size = p.size * (sizeOverLifetime.x + (sizeOverLifetime.y - sizeOverLifetime.x) * t) * 0.5f;
    const float a = p.rotation * Math::kDeg2Rad, c = std::cos(a), s = std::sin(a);
    // The camera's axes turned by the particle's rotation within the view plane; at 90 degrees r
    // follows up and u follows minus right.
    const Vector3 r = (right * c + up * s) * size, u = (up * c - right * s) * size;
    // Only the centre goes through the object's matrix, so the object's scale moves local
    // particles but does not resize their quads.
    const Vector3 centre = world ? p.position : Vector3(m * Vector4(p.position, 1));
    Vector3* v = &mesh_.vertices[i * 4];
    v[0] = centre - r - u;
    v[1] = centre + r - u;
    v[2] = centre + r + u;
    v[3] = centre - r + u;
    const Color col = p.color * LifetimeColor(t);
    std::fill_n(&mesh_.colors[i * 4], 4, col);
    Vector2* uv = &mesh_.uv[i * 4];
    uv[0] = {0, 0};
    uv[1] = {1, 0};
    uv[2] = {1, 1};
    uv[3] = {0, 1};
  }
  // The vertices differ for each camera and step. GetGeometry passes this version on, so without
  // the bump an uploaded copy could be taken for current.
  mesh_.MarkChanged();
}

// The pointers lead into this component, and the next WillRender overwrites what they point to.
// The vertices already include the object's transform, which is why worldSpace is set.
bool ParticleSystem::GetGeometry(RenderGeometry& out) {
  if (particles_.empty()) return false;
  out.mesh = &mesh_;
  out.vertices = &mesh_.vertices;
  out.normals = &quadNormals_;
  out.deformVersion = mesh_.version;
  out.worldSpace = true;
  return true;
}

// Works from the particles, not the quads, so it does not depend on WillRender having run.
Bounds ParticleSystem::bounds() {
  if (particles_.empty()) return {transform()->position(), Vector3(0)};
  const bool world = simulationSpace == SimulationSpace::World;
  const Matrix4& m = transform()->localToWorldMatrix();
  Vector3 lo(1e30f), hi(-1e30f);
  float big = 0;
  for (const Particle& p : particles_) {
    Vector3 c = world ? p.position : Vector3(m * Vector4(p.position, 1));
    lo = glm::min(lo, c);
    hi = glm::max(hi, c);
    big = std::max(big, p.size);
  }
  // A quad's corners lie about 0.71 of its size from the centre, so padding by the largest full
  // size covers any rotation and a sizeOverLifetime factor up to about 1.4.
  return Bounds::FromMinMax(lo - big, hi + big);
}
