#pragma once
// The baker behind `critters-level bake-ao`: ambient occlusion as vertex colours.
//
// For every mesh of a level (each active MeshRenderer with a MeshFilter), rays leave each
// vertex over the hemisphere of its normal; the share of them that meet the level's geometry
// within `distance` darkens the vertex: colour = 1 - intensity x share. The geometry is every
// such mesh of the level, triangles tested one by one (both faces count), so a vertex tucked
// under a box darkens and one in the open stays white. The ray directions are a fixed,
// cosine-weighted set, so the same level always bakes the same colours.
//
// Left out entirely (neither coloured nor shadowing others): objects carrying
// GameEngineVertexAmbientOcclusionExclude, or below one that does, and renderers whose
// materials are all transparent. Objects switched off in the scene are not baked.
//
// The colours are stored in the scene file on each object as a
// GameEngineVertexAmbientOcclusionMesh ("colors", one "#rrggbb" per vertex); an object that
// comes from a template gets an entry for its child. The file is written back in one step
// (a temporary file moved over it), so a failure leaves the old file whole.

#include "framework/services/GameEngineVertexAmbientOcclusion.h"

#include <optional>
#include <string>
#include <vector>

struct AmbientOcclusionBakeOptions {
  /// Content folders searched before the built-in one, in this order.
  std::vector<std::string> contentDirs;
  /// Settings given on the command line; each replaces the scene's own (its
  /// GameEngineVertexAmbientOcclusion's `ambientOcclusion`, or the defaults).
  std::optional<int> rays;
  std::optional<float> distance;
  std::optional<float> intensity;
};

struct AmbientOcclusionBakeReport {
  /// The scene file, or the argument when none was found.
  std::string file;
  /// Empty when the bake was written.
  std::string error;
  GameEngineVertexAmbientOcclusionSettings settings;
  int objects = 0;
  int vertices = 0;
  /// Darkest vertex colour (0 black .. 1 white) and the mean over all vertices.
  float darkest = 1;
  float mean = 1;
  /// Objects left out that a level maker may want to know about, one line each.
  std::vector<std::string> notes;
  bool ok() const { return error.empty(); }
};

/// Bakes one level: `scene` is a scene name looked up in the content folders, or a path to
/// "<folder>/scenes/<Name>.json" (its <folder> is then searched first).
AmbientOcclusionBakeReport BakeAmbientOcclusion(const std::string& scene, const AmbientOcclusionBakeOptions& options);
