/*
 * Registers the lightmap size as a named field of the component.
 */
#include "framework/core/GameEngineLightmapBuildSettings.h"

REGISTER_COMPONENT(GameEngineLightmapBuildSettings) {
  t.Field("lightmapPostBuildSize", &GameEngineLightmapBuildSettings::lightmapPostBuildSize);
}
