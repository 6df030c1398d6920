#pragma once
// A UI text: UTF-8 with line breaks ("\n"), laid out in the element's rectangle with word
// wrapping, alignment and line spacing, rasterised with FreeType at the canvas' pixel scale so
// it stays sharp. The default font is DejaVu Sans; `fontStyle` picks its bold and oblique
// faces. Lines that do not fit the rectangle's height are dropped when `verticalOverflow` is
// Truncate; `resizeTextForBestFit` shrinks the size (down to resizeTextMinSize) until the
// text fits. In layouts a text asks for its unwrapped width and for the height it takes when
// wrapped at the width it was given.

#include "platform/core/FieldCodec.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutInterfaces.h"

#include <memory>
#include <string>

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

template <>
struct EnumNames<FontStyle> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, FontStyle>> List() {
    return {{"Normal", FontStyle::Normal},
            {"Bold", FontStyle::Bold},
            {"Italic", FontStyle::Italic},
            {"BoldAndItalic", FontStyle::BoldAndItalic}};
  }
};
template <>
struct EnumNames<HorizontalWrapMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, HorizontalWrapMode>> List() {
    return {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}};
  }
};
template <>
struct EnumNames<VerticalWrapMode> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, VerticalWrapMode>> List() {
    return {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}};
  }
};

class Text : public Graphic, public ILayoutElement {
 public:
  std::string text;
  /// Null: DejaVu Sans.
  std::shared_ptr<Font> font;
  /// Canvas units.
  int fontSize = 14;
  FontStyle fontStyle = FontStyle::Normal;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
  VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
  bool resizeTextForBestFit = false;
  int resizeTextMinSize = 10;
  int resizeTextMaxSize = 40;

  void SetText(std::string t) { text = std::move(t); }
  const Texture* mainTexture() const override;
  void OnPopulateMesh(VertexHelper& vh) override;
  /// Size the text needs: unwrapped width, and height when wrapped at the rectangle's width.
  float preferredWidth();
  float preferredHeight();
  /// The font face drawn (style applied).
  Font* activeFont();
  /// Lines in the last layout.
  int lineCount() const { return layout_.lineCount; }
  /// The last layout's glyph boxes, in the rectangle's space from its bottom left.
  const TextLayoutResult& layoutResult() const { return layout_; }
  /// Width of `prefix` of the text on one line (caret placement), canvas units.
  float MeasureWidth(std::string_view utf8);

  void CalculateLayoutInputHorizontal() override {}
  void CalculateLayoutInputVertical() override {}
  float GetMinWidth() const override { return 0; }
  float GetPreferredWidth() const override { return const_cast<Text*>(this)->preferredWidth(); }
  float GetFlexibleWidth() const override { return -1; }
  float GetMinHeight() const override { return 0; }
  float GetPreferredHeight() const override { return const_cast<Text*>(this)->preferredHeight(); }
  float GetFlexibleHeight() const override { return -1; }
  int GetLayoutPriority() const override { return 0; }

 protected:
  void CheckChanges() override;

 private:
  TextSettings Settings(int size, float scale);
  std::shared_ptr<Font> default_;  // looked up once: finding a font by name is slow
  std::shared_ptr<Font> styled_;
  const Font* styledFrom_ = nullptr;
  FontStyle styledStyle_ = FontStyle::Normal;
  TextLayoutResult layout_;
  std::string builtText_;
  int builtSize_ = -1;
  float builtScale_ = -1, builtSpacing_ = -1;
  std::uint64_t builtGeneration_ = 0;
  TextAnchor builtAlign_ = TextAnchor::UpperLeft;
  int builtWrap_ = -1;
  FontStyle builtStyle_ = FontStyle::Normal;
  const Font* builtFont_ = nullptr;
  // Measured sizes, kept while what they depend on stays the same.
  struct Measured {
    std::string text;
    const Font* font = nullptr;
    int size = -1;
    float scale = -1, spacing = -1, width = -1;
    bool wrap = false;
    float value = 0;
  };
  Measured measuredWidth_, measuredHeight_;
};
