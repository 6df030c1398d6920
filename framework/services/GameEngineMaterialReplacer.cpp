/*
 * Swaps the materials of all renderers below a root and can put the old ones back. Replace records
 * each swap in a node that holds the renderer, its former material and the new one; the caller
 * keeps that list and hands it to ReplaceReset. GetMaterial picks the new material, sharing one
 * copy per texture through a cache that lives for a single Replace call.
 */
#include "framework/services/GameEngineMaterialReplacer.h"

#include "platform/animation/SkinnedMeshRenderer.h"
#include "platform/core/Widget.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineMaterialReplacerExclude) {}

namespace {

// Excluding an object covers that object's own renderers only; its children are still replaced
// unless they are marked or listed themselves.
bool IsExcluded(const Widget* w, const std::vector<Widget*>* excludeObjects) {
  if (w->GetComponent<GameEngineMaterialReplacerExclude>()) return true;
  return excludeObjects && std::find(excludeObjects->begin(), excludeObjects->end(), w) != excludeObjects->end();
}

}  // namespace

std::shared_ptr<Material> GameEngineMaterialReplacer::GetMaterial(GameEngineMaterialReplacerCache& materials,
                                                                  const std::shared_ptr<Material>& materialOriginal,
                                                                  const std::shared_ptr<Material>& material,
                                                                  bool useExistingTextures) {
  // With no texture to carry over, the given material itself is shared, not a copy, so later edits
  // to it show on those renderers.
  if (!useExistingTextures || !materialOriginal || !materialOriginal->mainTexture) return material;
  const Texture* texture = materialOriginal->mainTexture.get();
  for (const auto& [t, m] : materials)
    if (t == texture) return m;
  // A copy is needed because setting the texture on the given material would change it for every
  // user. Two originals with the same texture get one copy, named after whichever came first.
  auto copy = material ? std::make_shared<Material>(*material) : std::make_shared<Material>();
  copy->name = (material ? material->name : std::string()) + "_" + materialOriginal->name;
  copy->mainTexture = materialOriginal->mainTexture;
  materials.emplace_back(texture, copy);
  return copy;
}

std::vector<GameEngineMaterialReplacerNode> GameEngineMaterialReplacer::Replace(
    Widget* root, const std::shared_ptr<Material>& material, bool useExistingTextures,
    const std::vector<Widget*>* excludeObjects) {
  std::vector<GameEngineMaterialReplacerNode> nodes;
  if (!root) return nodes;
  // 1. One replacement per texture, for this call only.
  GameEngineMaterialReplacerCache cache;
  // 2. Mesh renderers, then skinned mesh renderers, of the root and its active descendants.
  for (MeshRenderer* r : root->GetComponentsInChildren<MeshRenderer>()) {
    if (IsExcluded(r->widget(), excludeObjects)) continue;
    GameEngineMaterialReplacerNode node;
    node.meshRenderer = r;
    // The former material has to be read before the swap, or there would be nothing to restore.
    node.material = r->sharedMaterial();
    node.newMaterial = GetMaterial(cache, node.material, material, useExistingTextures);
    r->SetSharedMaterial(node.newMaterial);
    nodes.push_back(std::move(node));
  }
  for (SkinnedMeshRenderer* r : root->GetComponentsInChildren<SkinnedMeshRenderer>()) {
    if (IsExcluded(r->widget(), excludeObjects)) continue;
    GameEngineMaterialReplacerNode node;
    node.skinnedMeshRenderer = r;
    node.material = r->sharedMaterial();
    node.newMaterial = GetMaterial(cache, node.material, material, useExistingTextures);
    r->SetSharedMaterial(node.newMaterial);
    nodes.push_back(std::move(node));
  }
  // 3. The swaps in that order.
  return nodes;
}

// Works from the list alone; the root is ignored. After two replacements on the same objects,
// reset the later list first, since it holds the first replacement's materials as its originals.
void GameEngineMaterialReplacer::ReplaceReset(Widget*, const std::vector<GameEngineMaterialReplacerNode>& list) {
  for (const GameEngineMaterialReplacerNode& node : list) {
    // Replace fills just one of the two renderer references in a node. When neither resolves, the
    // node is skipped.
    if (MeshRenderer* r = node.meshRenderer.Get())
      r->SetSharedMaterial(node.material);
    else if (SkinnedMeshRenderer* s = node.skinnedMeshRenderer.Get())
      s->SetSharedMaterial(node.material);
  }
}
