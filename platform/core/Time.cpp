/*
 * Advances the clock once per frame from measured real seconds and exposes it through static
 * accessors on the current engine. Unscaled times take the real step as it is, while game and
 * scene time add the same capped and scaled step.
 */
#include "platform/core/Time.h"

#include "platform/core/Engine.h"

#include <algorithm>
#include <cmath>

void Clock::BeginFrame(double realSeconds) {
  // The negated comparison also catches NaN, which would otherwise stay in the running totals for
  // good.
  if (!(realSeconds >= 0) || !std::isfinite(realSeconds)) realSeconds = 0;
  unscaledDeltaTime = realSeconds;
  unscaledTime += realSeconds;
  realtimeSinceStartup += realSeconds;
  double scale = timeScale < 0 ? 0 : timeScale;
  // The cap applies before scaling: a 1 s frame with the default cap and a scale of 2 advances
  // game time by about 0.667 s.
  deltaTime = std::min(realSeconds, maximumDeltaTime) * scale;
  frameDeltaTime = deltaTime;
  time += deltaTime;
  sceneTime += deltaTime;
  ++frameCount;
}

// Leaves total game time running; the returned value is what Scheduler::Rebase needs to shift
// pending calls.
double Clock::StartScene() {
  const double elapsed = sceneTime;
  sceneTime = 0;
  levelLoadTime = time;
  return elapsed;
}

Clock& Time::clock() { return Engine::Current().clock(); }
float Time::deltaTime() { return static_cast<float>(clock().deltaTime); }
float Time::unscaledDeltaTime() { return static_cast<float>(clock().unscaledDeltaTime); }
float Time::fixedDeltaTime() { return static_cast<float>(clock().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float seconds) {
  if (seconds > 0) clock().fixedDeltaTime = seconds;
}
float Time::time() {
  const Clock& c = clock();
  return static_cast<float>(c.inFixedStep ? c.fixedTime : c.time);
}
float Time::unscaledTime() { return static_cast<float>(clock().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(clock().realtimeSinceStartup); }
float Time::timeSinceLevelLoad() { return static_cast<float>(clock().sceneTime); }
std::uint64_t Time::frameCount() { return clock().frameCount; }
float Time::timeScale() { return clock().timeScale; }
void Time::SetTimeScale(float scale) { clock().timeScale = scale < 0 ? 0 : scale; }
int Time::targetFrameRate() { return clock().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { clock().targetFrameRate = fps; }
int Time::sleepTimeout() { return clock().sleepTimeout; }
void Time::SetSleepTimeout(int value) { clock().sleepTimeout = value; }
