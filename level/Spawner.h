#pragma once
// A starting box that releases a fixed number of critters: the first after a start delay,
// then one per interval, each facing right, left or alternately.

#include "platform/core/Component.h"
#include "platform/core/FieldCodec.h"

class Animator;
class AudioSource;
class Game;
class TextMesh;

enum class SpawnDirection : int { Left = 0, Right = 1, Alternate = 2 };

template <>
struct EnumNames<SpawnDirection> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, SpawnDirection>> List() {
    return {{"Left", SpawnDirection::Left}, {"Right", SpawnDirection::Right}, {"Alternate", SpawnDirection::Alternate}};
  }
};

class Spawner : public Component {
 public:
  /// Critters still to release (summed by the level controller at set-up).
  int crittersToSpawn = 10;
  int crittersSpawned = 0;
  /// Seconds before the first release; counts down.
  float delayFirstSpawn = 1;
  /// Seconds between releases.
  float delaySpawn = 1.5f;
  /// Where critters are created.
  Ref<Widget> spawnPoint;
  SpawnDirection spawnDirection = SpawnDirection::Right;
  /// Progress bar, scaled in x.
  Ref<Widget> spriteProgres;
  TemplateRef templateCritter;
  float nextSpawn = 0;
  Ref<Game> game;
  Ref<AudioSource> audioSpawn;
  Ref<TextMesh> textMesh;
  float spriteMax = 1;
  float delayFirstSpawnInitial = 0;
  float nextSpawnInitial = 0;
  Ref<Animator> animator;
  /// Set when the level is won: no more releases.
  bool finished = false;
  /// A paused spawner waits (a tutorial hint releases it).
  bool paused = false;

  void Spawn();
  void UpdateProgress();

  void Awake() override;
  void Start() override;
  void Update() override;
};
