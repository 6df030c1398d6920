#pragma once
// Baked ambient occlusion as vertex colours.
//
// `critters-level bake-ao` casts rays from every vertex of a level's meshes and stores the
// result on each object as a GameEngineVertexAmbientOcclusionMesh (one colour per vertex).
// The scene may hold one GameEngineVertexAmbientOcclusion with the baker's settings, and
// objects the baker is to leave alone carry GameEngineVertexAmbientOcclusionExclude.

#include "framework/core/RecordCodec.h"
#include "platform/core/Component.h"

#include <cstdint>

/// How the baker samples the hemisphere above each vertex.
struct GameEngineVertexAmbientOcclusionSettings {
  /// Rays per vertex.
  std::int32_t rays = 64;
  /// How far a ray looks for an occluder, world units.
  float distance = 2;
  /// How dark a fully occluded vertex gets: its colour is 1 - intensity x occlusion.
  float intensity = 0.8f;
  bool operator==(const GameEngineVertexAmbientOcclusionSettings&) const = default;
};

template <>
struct RecordFields<GameEngineVertexAmbientOcclusionSettings> {
  static constexpr bool kDefined = true;
  template <typename V>
  static void Visit(V&& v) {
    v("rays", &GameEngineVertexAmbientOcclusionSettings::rays);
    v("distance", &GameEngineVertexAmbientOcclusionSettings::distance);
    v("intensity", &GameEngineVertexAmbientOcclusionSettings::intensity);
  }
};

/// The baker's settings for a scene. No behaviour at run time.
class GameEngineVertexAmbientOcclusion : public Component {
 public:
  /// Read by the baker (its command-line options win).
  GameEngineVertexAmbientOcclusionSettings ambientOcclusion;
  /// Kept for the data: the baker computes no indirect light.
  GameEngineVertexAmbientOcclusionSettings indirectLighting;
  /// Kept for the data: every object is baked where it stands in the scene.
  bool isTemplatePreComputed = false;
};

/// A marker: the baker neither colours this object (nor anything below it) nor lets it
/// shadow others.
class GameEngineVertexAmbientOcclusionExclude : public Component {};
