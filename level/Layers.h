#pragma once
// Physics layers used by level play. Layer masks in level data are written against these.

enum class Layers : int {
  Default = 0,
  Critter = 8,  ///< the layer critters live on
};

/// Bit of one layer in a layer mask.
constexpr int LayerBit(Layers l) { return 1 << static_cast<int>(l); }
