#pragma once
// A plain spawner: releases critters on a timer and tells nobody about them.

#include "platform/core/Component.h"

class CrittersManager : public Component {
 public:
  int crittersToSpawn = 0;
  int crittersSpawned = 0;
  float delayFirstSpawn = 0;
  float delaySpawn = 1;
  Ref<Widget> spawnPoint;
  TemplateRef templateCritter;
  float nextSpawn = 0;

  void Awake() override;
  void Start() override { nextSpawn = 0; }
  void Update() override;
};
