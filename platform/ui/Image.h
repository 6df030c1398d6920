#pragma once
// Draws a sprite (or a plain colour without one) in the element's rectangle.
//   Simple: the sprite stretched over the rectangle (or fitted with preserveAspect).
//   Sliced: nine-slice by the sprite's border; corners keep their size, edges and centre stretch.
//   Tiled: drawn as Simple.
//   Filled: only `fillAmount` (0..1) of the sprite shows, cut horizontally, vertically or
//           radially (90, 180 or 360 degrees) from `fillOrigin`, clockwise or not.
// In layouts an image asks for its sprite's size (Simple, Filled) or its borders (Sliced,
// Tiled); without a sprite for nothing.

#include "platform/core/FieldCodec.h"
#include "platform/render/Sprite.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutInterfaces.h"

#include <memory>

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

template <>
struct EnumNames<ImageType> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, ImageType>> List() {
    return {{"Simple", ImageType::Simple},
            {"Sliced", ImageType::Sliced},
            {"Tiled", ImageType::Tiled},
            {"Filled", ImageType::Filled}};
  }
};
template <>
struct EnumNames<FillMethod> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, FillMethod>> List() {
    return {{"Horizontal", FillMethod::Horizontal},
            {"Vertical", FillMethod::Vertical},
            {"Radial90", FillMethod::Radial90},
            {"Radial180", FillMethod::Radial180},
            {"Radial360", FillMethod::Radial360}};
  }
};

class Image : public Graphic, public ILayoutElement {
 public:
  std::shared_ptr<Sprite> sprite;
  ImageType type = ImageType::Simple;
  bool preserveAspect = false;
  bool fillCenter = true;
  FillMethod fillMethod = FillMethod::Radial360;
  float fillAmount = 1;
  bool fillClockwise = true;
  /// Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial90: 0 bottom left,
  /// 1 top left, 2 top right, 3 bottom right. Radial180 and Radial360: 0 bottom, 1 left
  /// (Radial360: right), 2 top, 3 right (Radial360: left).
  int fillOrigin = 0;

  void SetSprite(std::shared_ptr<Sprite> s) {
    sprite = std::move(s);
    SetVerticesDirty();
  }
  const Texture* mainTexture() const override;
  void OnPopulateMesh(VertexHelper& vh) override;
  /// The sprite's size in canvas units (pixels over the pixels-per-unit ratio).
  Vector2 nativeSize() const;
  void SetNativeSize();

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float GetMinWidth() const override { return 0; }
  float GetPreferredWidth() const override;
  float GetFlexibleWidth() const override { return -1; }
  float GetMinHeight() const override { return 0; }
  float GetPreferredHeight() const override;
  float GetFlexibleHeight() const override { return -1; }
  int GetLayoutPriority() const override { return 0; }

 protected:
  void CheckChanges() override;

 private:
  void Sliced(VertexHelper& vh, const Rect& r, const Vector4& uv) const;
  void Filled(VertexHelper& vh, const Rect& r, const Vector4& uv) const;
  const Sprite* builtSprite_ = nullptr;
  ImageType builtType_ = ImageType::Simple;
  float builtFill_ = -1;
  int builtOrigin_ = -1;
  FillMethod builtMethod_ = FillMethod::Radial360;
  bool builtClockwise_ = true, builtAspect_ = false, builtCenter_ = true;
};
