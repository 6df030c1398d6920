#include "level/CrittersManager.h"

#include "platform/core/Engine.h"

REGISTER_COMPONENT(CrittersManager) {
  t.Field("crittersToSpawn", &CrittersManager::crittersToSpawn);
  t.Field("delayFirstSpawn", &CrittersManager::delayFirstSpawn);
  t.Field("delaySpawn", &CrittersManager::delaySpawn);
  t.Field("spawnPoint", &CrittersManager::spawnPoint);
  t.Field("templateCritter", &CrittersManager::templateCritter);
}

void CrittersManager::Update() {
  if (crittersToSpawn <= 0) return;
  if (delayFirstSpawn > 0) {
    delayFirstSpawn -= Time::deltaTime();
    return;
  }
  nextSpawn -= Time::deltaTime();
  if (nextSpawn > 0) return;
  nextSpawn = delaySpawn;
  if (const Widget* tmpl = templateCritter.Root()) {
    Vector3 at = spawnPoint ? spawnPoint->transform().position() : transform()->position();
    Instantiate(tmpl, at, Math::Identity());
  }
  --crittersToSpawn;
  ++crittersSpawned;
}
