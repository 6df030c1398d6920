#include "level/Spawner.h"

#include "level/Critter.h"
#include "level/Game.h"
#include "platform/animation/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/RequireReference.h"
#include "platform/render/TextMesh.h"

REGISTER_COMPONENT(Spawner) {
  t.Field("crittersToSpawn", &Spawner::crittersToSpawn);
  t.Field("delayFirstSpawn", &Spawner::delayFirstSpawn);
  t.Field("delaySpawn", &Spawner::delaySpawn);
  t.Field("spawnPoint", &Spawner::spawnPoint);
  t.Field("spawnDirection", &Spawner::spawnDirection);
  t.Field("spriteProgres", &Spawner::spriteProgres);
  t.Field("templateCritter", &Spawner::templateCritter);
  t.Field("audioSpawn", &Spawner::audioSpawn);
  t.Field("textMesh", &Spawner::textMesh);
  t.Field("animator", &Spawner::animator);
  t.Field("paused", &Spawner::paused);
  t.Operation("Spawn", &Spawner::Spawn);
  t.Operation("UpdateProgress", &Spawner::UpdateProgress);
}

void Spawner::Awake() {
  // The level controller is optional (a spawner also plays in a scene without one).
  if (Widget* g = Widget::Find("Game")) game = g->GetComponent<Game>();
  if (!RequireReferences(*this, "spawnPoint", spawnPoint, "spriteProgres", spriteProgres, "templateCritter",
                         templateCritter, "animator", animator)) {
    // It cannot release anything: the box is not shown.
    widget()->SetActive(false);
    return;
  }
  spriteMax = spriteProgres->transform().localScale().x;
  delayFirstSpawnInitial = delayFirstSpawn;
}

void Spawner::Start() {
  nextSpawn = 0;
  if (textMesh) textMesh->SetText(std::to_string(crittersToSpawn));
}

void Spawner::Update() {
  // 1. Nothing to do.
  if (paused || crittersToSpawn <= 0 || finished) return;
  // 2. The start delay runs down first.
  if (delayFirstSpawn > 0) {
    delayFirstSpawn -= Time::deltaTime();
  } else {
    // 3. Then one critter per interval.
    nextSpawn -= Time::deltaTime();
    if (nextSpawn <= 0) {
      Spawn();
      nextSpawn = nextSpawnInitial = delaySpawn;
    }
  }
  // 4. The bar.
  UpdateProgress();
}

void Spawner::UpdateProgress() {
  Vector3 s = spriteProgres->transform().localScale();
  if (delayFirstSpawn > 0 && delayFirstSpawnInitial > 0)
    s.x = spriteMax - delayFirstSpawn * (spriteMax / delayFirstSpawnInitial);
  else if (nextSpawn > 0 && nextSpawnInitial > 0)
    s.x = spriteMax - nextSpawn * (spriteMax / nextSpawnInitial);
  else
    return;
  spriteProgres->transform().SetLocalScale(s);
}

void Spawner::Spawn() {
  // 1. A new critter at the spawn point, facing right (one that could not be set up has
  // switched itself off and is only counted).
  Widget* w = Instantiate(templateCritter.Root(), spawnPoint->transform().position(), Math::Identity());
  Critter* critter = w->GetComponent<Critter>();
  const bool plays = critter && w->activeSelf();
  // 2. Left, or every second one when alternating.
  if (plays && (spawnDirection == SpawnDirection::Left ||
                (spawnDirection == SpawnDirection::Alternate && crittersSpawned % 2 == 1)))
    critter->Turn();
  // 3. Count; the box closes after the last.
  bool last = crittersToSpawn == 1;
  --crittersToSpawn;
  ++crittersSpawned;
  if (last) animator->Play("StartingBoxClose");
  // 4. Tell the level, play the sound and show the count (sound and count are optional).
  if (game) game->OnCritterSpawned(critter);
  if (audioSpawn) audioSpawn->Play();
  if (textMesh) textMesh->SetText(std::to_string(crittersToSpawn));
}
