#pragma once
// Swaps the material of every renderer of an object tree and swaps it back: a highlight, a
// ghost look, a flash. Replace gives each mesh and skinned mesh renderer below a root (active
// objects only) one material and records what each had; ReplaceReset puts the recorded
// materials back.
//
// With `useExistingTextures` the replacement keeps each renderer's own picture: every main
// texture gets one copy of the material with that texture, shared by all renderers that
// shared the texture. Renderers whose object carries GameEngineMaterialReplacerExclude, or is
// among `excludeObjects`, keep their material.

#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

#include <memory>
#include <vector>

class Texture;
class Widget;

/// One renderer's swap: what it had and what it got.
struct GameEngineMaterialReplacerNode {
  Ref<MeshRenderer> meshRenderer;
  Ref<SkinnedMeshRenderer> skinnedMeshRenderer;
  std::shared_ptr<Material> material;
  std::shared_ptr<Material> newMaterial;
};

/// A marker: renderers on this object keep their material.
class GameEngineMaterialReplacerExclude : public Component {};

/// Texture -> the replacement made for it, while one Replace runs.
using GameEngineMaterialReplacerCache = std::vector<std::pair<const Texture*, std::shared_ptr<Material>>>;

class GameEngineMaterialReplacer {
 public:
  /// Gives every renderer below `root` (mesh renderers first, then skinned ones) its
  /// replacement; returns the swaps in that order.
  static std::vector<GameEngineMaterialReplacerNode> Replace(Widget* root, const std::shared_ptr<Material>& material,
                                                             bool useExistingTextures,
                                                             const std::vector<Widget*>* excludeObjects = nullptr);
  /// Gives every recorded renderer that still exists its material from before the swap.
  static void ReplaceReset(Widget* root, const std::vector<GameEngineMaterialReplacerNode>& list);
  /// The replacement for a renderer that had `materialOriginal`: `material` itself, or with
  /// `useExistingTextures` and an original with a main texture, the copy for that texture
  /// (named "<material>_<original>"), made once and kept in `materials`.
  static std::shared_ptr<Material> GetMaterial(GameEngineMaterialReplacerCache& materials,
                                               const std::shared_ptr<Material>& materialOriginal,
                                               const std::shared_ptr<Material>& material, bool useExistingTextures);
};
