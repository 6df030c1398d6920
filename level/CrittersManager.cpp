/*
 * Waits out an initial delay, then places one critter at the spawn point per interval until the
 * stock is used up.
 */
#include "level/CrittersManager.h"

#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"

REGISTER_COMPONENT(CrittersManager) {
  t.Field("crittersToSpawn", &CrittersManager::crittersToSpawn);
  t.Field("delayFirstSpawn", &CrittersManager::delayFirstSpawn);
  t.Field("delaySpawn", &CrittersManager::delaySpawn);
  t.Field("spawnPoint", &CrittersManager::spawnPoint);
  t.Field("templateCritter", &CrittersManager::templateCritter);
}

void CrittersManager::Awake() {
  if (!RequireReferences(*this, "spawnPoint", spawnPoint, "templateCritter", templateCritter))
    widget()->SetActive(false);
}

void CrittersManager::Update() {
  if (crittersToSpawn <= 0) return;
  // The frame that uses up the delay still returns, so the first critter comes a frame later.
  if (delayFirstSpawn > 0) {
    delayFirstSpawn -= Time::deltaTime();
    return;
  }
  nextSpawn -= Time::deltaTime();
  if (nextSpawn > 0) return;
  // Set afresh, not added to: a late frame's overshoot is dropped, and one frame releases at most
  // one critter.
  nextSpawn = delaySpawn;
  Instantiate(templateCritter.Root(), spawnPoint->transform().position(), Math::Identity());
  --crittersToSpawn;
  ++crittersSpawned;
}
