/*
 * Registers the baker's settings component with its three data fields, and the exclusion marker,
 * which has none because its presence alone counts.
 */
#include "framework/services/GameEngineVertexAmbientOcclusion.h"

REGISTER_COMPONENT(GameEngineVertexAmbientOcclusion) {
  t.Field("ambientOcclusion", &GameEngineVertexAmbientOcclusion::ambientOcclusion);
  t.Field("indirectLighting", &GameEngineVertexAmbientOcclusion::indirectLighting);
  t.Field("isTemplatePreComputed", &GameEngineVertexAmbientOcclusion::isTemplatePreComputed);
}

REGISTER_COMPONENT(GameEngineVertexAmbientOcclusionExclude) {}
