#pragma once
// The engine system of the UI. In the layout phase of every frame it refreshes the canvases
// (below), advances the controls' colour fades and runs the event system. When the frame is
// drawn it refreshes again (event handlers may have changed things) and hands the render
// system the canvases' triangles in drawing order, batched by texture and clip rectangle.
//
// Refreshing a root canvas: fit it to the screen (with its scaler); check that the tree of
// objects below it is the one seen last frame (objects, their components and children, and
// what is switched on), and walk it again only when not; place every rect transform from
// its fields top down (size changes are reported to the object's UI components); let every
// UI component compare its fields with what it last used (DetectChanges); combine the
// canvas groups and masks down the tree; then rebuild the marked layouts.
//
// A canvas where nothing changed costs a comparison per object and graphic: its triangles,
// layouts and batches are kept as they are.

#include "platform/core/EngineSystem.h"
#include "platform/core/Object.h"
#include "platform/render/RenderFrame.h"

#include <cstdint>
#include <memory>
#include <vector>

class Canvas;
class CanvasGroup;
class Engine;
class Graphic;
class Mask;
class RectMask2D;
class RectTransform;
class Selectable;
class UIBehaviour;
class Widget;
struct RaycastResult;

class UISystem : public EngineSystem, public OverlaySource {
 public:
  explicit UISystem(Engine& engine);
  ~UISystem() override;
  static UISystem* Get();

  void Layout() override;
  void AppendOverlay(std::vector<const OverlayBatch*>& out) override;

  /// Refreshes every canvas now (placing and layout, no events), for code that needs
  /// positions at once.
  void UpdateLayout();
  /// Graphics taking touches under a screen point, top-most first.
  void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out);
  /// Root canvases in drawing order, and every graphic in drawing order (as of the last pass).
  const std::vector<Canvas*>& rootCanvases() const { return roots_; }
  const std::vector<Graphic*>& graphics() const { return graphics_; }
  /// Triangles handed to the renderer in the last frame.
  size_t overlayTriangles() const { return triangles_; }
  /// Times a canvas's batches were rebuilt, and its object tree walked again (for tests and
  /// benchmarks: an unchanged canvas adds nothing).
  std::uint64_t batchRebuilds() const { return batchRebuilds_; }
  std::uint64_t treeRebuilds() const { return treeRebuilds_; }

 private:
  struct Node {
    Ref<Widget> widget;
    int parent = -1;
    RectTransform* rect = nullptr;
    CanvasGroup* group = nullptr;
    RectMask2D* mask = nullptr;
    Canvas* canvas = nullptr;
    std::vector<UIBehaviour*> behaviours;
    std::uint64_t signature = 0, childSignature = 0;
    // Combined down the tree each refresh.
    Rect rectValue;
    float alpha = 1;
    bool interactable = true, raycasts = true, clip = false, hideOwnGraphic = false;
    bool groupsKnown = false;
    Rect clipRect;
  };
  struct DrawKey {
    std::uint64_t mesh = 0, placement = 0;
    Color color;
    const Texture* texture = nullptr;
    bool clip = false, hidden = false;
    Rect clipRect;
    bool operator==(const DrawKey&) const = default;
  };
  struct Drawn {
    Graphic* graphic = nullptr;
    /// For code that runs after handlers may have destroyed things (raycasts).
    Ref<Graphic> alive;
    int node = 0;
    DrawKey key;
  };
  struct Tree {
    Ref<Canvas> canvas;
    std::vector<Node> nodes;
    std::vector<Drawn> drawn;
    std::vector<OverlayBatch> batches;
    size_t batchCount = 0, triangles = 0;
    bool batchesValid = false;
  };

  void CollectRoots();
  void Refresh();
  Tree& TreeFor(Canvas* root);
  bool TreeValid(const Tree& tree) const;
  void BuildTree(Tree& tree);
  void Sync(Tree& tree);
  void Combine(Tree& tree);
  void BuildBatches(Tree& tree);
  static std::uint64_t Signature(const Widget* w);

  Engine& engine_;
  std::vector<Canvas*> roots_, previousRoots_;
  /// Frame and event count of the last refresh: drawing needs another one only when event
  /// handlers ran since.
  std::uint64_t refreshedFrame_ = ~0ull, refreshedEvents_ = 0;
  std::vector<std::unique_ptr<Tree>> trees_;
  std::vector<Graphic*> graphics_;
  bool graphicsValid_ = false, refreshing_ = false;
  size_t triangles_ = 0;
  std::uint64_t batchRebuilds_ = 0, treeRebuilds_ = 0;
};
