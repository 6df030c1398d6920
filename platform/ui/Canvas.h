#pragma once
// The root of a UI tree, drawn over the 3D scene. Its RectTransform spans the screen: it is
// sized to the screen divided by the scale factor and scaled by it, so its children are laid
// out in canvas units while the world of the canvas is the screen in pixels. A CanvasScaler
// on the same object sets the scale factor. Canvases draw in order of `sortingOrder` (lower
// first, scene order among equals); a nested canvas with `overrideSorting` draws at its own
// order, otherwise with its parent canvas.

#include "platform/core/FieldCodec.h"
#include "platform/ui/UIBehaviour.h"

#include <vector>

/// Only ScreenSpaceOverlay is drawn as such; the other modes are accepted and drawn as
/// overlays too.
enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

template <>
struct EnumNames<RenderMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, RenderMode>> List() {
    return {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
            {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
            {"WorldSpace", RenderMode::WorldSpace}};
  }
};

class Canvas : public UIBehaviour {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  int sortingOrder = 0;
  bool overrideSorting = false;
  /// Pixels per unit of sprites drawn at their natural size (nine-slice borders).
  float referencePixelsPerUnit = 100;

  /// Screen pixels per canvas unit (set by the CanvasScaler, 1 without one).
  float scaleFactor() const;
  void SetScaleFactor(float f) { scaleFactor_ = f > 0 ? f : 1; }
  /// A root canvas: no canvas above it, or one that sorts on its own.
  bool isRootCanvas() const;
  /// The root canvas this one draws with.
  Canvas* rootCanvas() const;

  /// Places the root canvas over the screen (the UI system calls it every frame).
  void FitToScreen();

  void OnEnable() override;
  void OnDisable() override;
  /// Enabled canvases on active objects, in the order they were enabled.
  static const std::vector<Canvas*>& All();
  /// Refreshes every canvas now: placing from the fields and the marked layouts (what the
  /// UI system does before drawing), for code that needs current sizes at once.
  static void ForceUpdateCanvases();

 private:
  float scaleFactor_ = 1;
};
