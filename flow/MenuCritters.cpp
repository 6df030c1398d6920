/*
 * Picks one random delay between `minSpawn` and `maxSpawn` at start, keeping it in `nextSpawn`;
 * the range is registered as fields.
 */
#include "flow/MenuCritters.h"

#include "platform/core/Random.h"

REGISTER_COMPONENT(MenuCritters) {
  t.Field("critterTemplate", &MenuCritters::critterTemplate);
  t.Field("nextSpawn", &MenuCritters::nextSpawn);
  t.Field("minSpawn", &MenuCritters::minSpawn);
  t.Field("maxSpawn", &MenuCritters::maxSpawn);
  t.Field("crittersMax", &MenuCritters::crittersMax);
  t.Field("crittersActive", &MenuCritters::crittersActive);
}

void MenuCritters::Start() { nextSpawn = Random::Range(minSpawn, maxSpawn); }
