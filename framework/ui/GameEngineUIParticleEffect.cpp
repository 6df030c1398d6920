/*
 * Flings copies of a template widget and drives them until they are gone. createCustomEffect draws
 * each particle's motion once, when it is made, and appends it to activeParticles, so several
 * bursts can run side by side. Update then ticks the whole list with the frame time and drops
 * entries whose widget has gone.
 */
#include "framework/ui/GameEngineUIParticleEffect.h"

#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/core/Widget.h"

REGISTER_COMPONENT(GameEngineUIParticleEffect) {
  t.Field("templateParticle", &GameEngineUIParticleEffect::templateParticle);
}

void GameEngineUIParticleEffect::createCustomEffect(int cntParticles, Transform* parent, float minSpeedX,
                                                    float maxSpeedX, float minSpeedY, float maxSpeedY,
                                                    float minRotationX, float maxRotationX, float minRotationY,
                                                    float maxRotationY, float minRotationZ, float maxRotationZ,
                                                    float minGravity, float maxGravity, float scaleChangeX,
                                                    float scaleChangeY) {
  const Widget* original = templateParticle.Root();
  if (!original) return;
  for (int i = 0; i < cntParticles; ++i) {
    GameEngineUIParticle p;
    // Placed under the parent with the template's own local placement.
    p.widget = Instantiate(original, parent);
    p.speed = {Random::Range(minSpeedX, maxSpeedX), Random::Range(minSpeedY, maxSpeedY), 0};
    p.rotation = {Random::Range(minRotationX, maxRotationX), Random::Range(minRotationY, maxRotationY),
                  Random::Range(minRotationZ, maxRotationZ)};
    p.gravity = Random::Range(minGravity, maxGravity);
    p.scaleChange = {scaleChangeX, scaleChangeY};
    activeParticles.push_back(p);
  }
}

void GameEngineUIParticleEffect::createExplodeAndFallDownEffect(int cntParticles, Transform* parent) {
  // Speeds lie between -1.5 and 1.5 on both axes. The turn is about z alone (-10 to 10), because
  // the x and y ranges are 0 to 0. Gravity is -120 to -80, and the scale change is -2 in x and 1
  // in y.
  createCustomEffect(cntParticles, parent, -1.5f, 1.5f, -1.5f, 1.5f, 0, 0, 0, 0, -10, 10, -120, -80, -2, 1);
}

void GameEngineUIParticleEffect::Update() {
  const float t = Time::deltaTime();
  // Erasing waits until the loop is over so that the indices stay valid. If entries 1 and 4 are
  // both finished, 4 leaves in this frame and 1 in a later one.
  int gone = -1;
  for (size_t i = 0; i < activeParticles.size(); ++i) {
    activeParticles[i].Tick(t);
    if (!activeParticles[i].widget) gone = static_cast<int>(i);
  }
  // One finished particle leaves the list per frame (the last one found).
  if (gone >= 0) activeParticles.erase(activeParticles.begin() + gone);
}
