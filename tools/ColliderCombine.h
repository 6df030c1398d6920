#pragma once
// The collider combiner behind `critters-level combine`: for each GameEngineMeshColliderCombine
// placed in a level, folds the mesh colliders below it into one collider mesh, welds its
// vertices and removes the triangles hidden inside, then writes the result back:
//
//   - the mesh to "<folder>/meshes/<Level>_<meshName>.json" beside the level's "scenes" folder
//     (the level's name in front, so that two levels never share one file);
//   - the level file with the combiner's collider naming that mesh (the collider is added when
//     the object had none), the folded colliders disabled and `combinedGameOjects` filled in.
//
// Files are replaced in one step (written beside and renamed), so a failure leaves the old
// ones whole. Running it again folds the same colliders again: the result does not grow.

#include "tools/LevelCheck.h"

#include <string>
#include <vector>

struct CombineOptions {
  /// Content folders searched before the built-in one, in this order.
  std::vector<std::string> contentDirs;
  /// Show the game's log while the level loads and combines.
  bool verbose = false;
};

/// What one combiner saved.
struct CombineSaving {
  /// The combiner's object in the level file (a JSON pointer) and its name.
  std::string where;
  std::string object;
  int colliders = 0;
  int trianglesBefore = 0, trianglesAfter = 0;
  int verticesBefore = 0, verticesAfter = 0;
  /// The mesh file written.
  std::string meshFile;

  /// "triangles 48 -> 40 (16% fewer), vertices 96 -> 24 (75% fewer)" and the rest, as printed.
  std::string Line() const;
};

struct CombineReport {
  /// The level's scene file (errors and notes in `findings` name their own files).
  LevelReport level;
  std::vector<CombineSaving> savings;
  /// Whether the files were written.
  bool written = false;
};

/// Combines the colliders of one level: `scene` is a scene name or a path to
/// "<folder>/scenes/<Name>.json", as for validate. Writes nothing when there is an error.
CombineReport CombineLevel(const std::string& scene, const CombineOptions& options);
