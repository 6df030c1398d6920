#pragma once
// The engine system of the UI. In the layout phase of every frame it fits the root canvases
// to the screen (with their scalers), places every RectTransform from the root down (calling
// OnRectTransformDimensionsChange where a size changed), advances the controls' colour fades
// and runs the event system. When the frame is drawn it hands the render system the canvases'
// triangles in drawing order, batched by texture.

#include "platform/core/EngineSystem.h"
#include "platform/render/RenderFrame.h"

#include <vector>

class Canvas;
class Engine;
class Graphic;
struct RaycastResult;

class UISystem : public EngineSystem, public OverlaySource {
 public:
  explicit UISystem(Engine& engine);
  ~UISystem() override;
  static UISystem* Get();

  void Layout() override;
  void AppendOverlay(std::vector<const OverlayBatch*>& out) override;

  /// Places every canvas now (layout without events), for code that needs positions at once.
  void UpdateLayout();
  /// Graphics taking touches under a screen point, top-most first.
  void Raycast(const Vector2& screenPoint, std::vector<RaycastResult>& out);
  /// Root canvases in drawing order, and every graphic in drawing order (as of the last pass).
  const std::vector<Canvas*>& rootCanvases() const { return roots_; }
  const std::vector<Graphic*>& graphics() const { return graphics_; }
  /// Triangles handed to the renderer in the last frame.
  size_t overlayTriangles() const { return triangles_; }

 private:
  void CollectRoots();
  void Walk(Canvas* root, bool layout);
  Engine& engine_;
  std::vector<Canvas*> roots_;
  std::vector<Graphic*> graphics_;
  std::vector<OverlayBatch> batches_;
  size_t batchCount_ = 0;
  size_t triangles_ = 0;
};
