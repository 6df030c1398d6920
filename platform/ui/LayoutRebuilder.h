#pragma once
// Runs the layout passes (see LayoutInterfaces.h) over layout roots.
//
// Marking: MarkLayoutForRebuild(rect) climbs from the rect through the parents that carry an
// enabled layout group; the outermost of them is the layout root. The UI system rebuilds the
// marked roots once per frame before drawing (and whenever ForceUpdateCanvases is asked for);
// ForceRebuildLayoutImmediate runs the passes over one rect at once ("rebuild now").
//
// Termination: a rebuild only sets sizes; marks that its own passes cause on the root being
// rebuilt are dropped (a fitter inside a group that fits to it settles in one pass instead of
// rebuilding forever). Marks on other roots, caused by sizes the pass changed, are rebuilt in
// the same frame, at most kMaxRebuildsPerRoot times per root; anything beyond waits for the
// next frame.

#include "platform/core/Object.h"

#include <cstdint>
#include <vector>

class RectTransform;

class LayoutRebuilder {
 public:
  static constexpr int kMaxRebuildsPerRoot = 3;

  /// Marks the layout `rect` belongs to for the next rebuild (nothing when neither the rect
  /// nor a parent group takes part in layout).
  static void MarkLayoutForRebuild(RectTransform* rect);
  /// Runs the four passes over `root` now and places its subtree.
  static void ForceRebuildLayoutImmediate(RectTransform* root);
  /// Rebuilds every marked root (the UI system calls it each frame).
  static void RebuildMarked();
  /// True while passes run.
  static bool isRebuilding();
  /// Marked roots waiting for a rebuild.
  static size_t pendingCount();
  /// Roots rebuilt so far (for tests and benchmarks).
  static std::uint64_t rebuildCount();
  /// Forgets all marks (a new engine).
  static void Clear();
  /// Places `rect` and everything below it from their fields (top down).
  static void ApplySubtree(RectTransform* rect);

 private:
  static void Rebuild(RectTransform* root);
};
