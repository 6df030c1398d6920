#pragma once
// A UI text: UTF-8 with line breaks ("\n"), laid out in the element's rectangle with word
// wrapping, alignment and line spacing, rasterised with FreeType at the canvas' pixel scale so
// it stays sharp. The default font is DejaVu Sans; `fontStyle` picks its bold and oblique
// faces. Lines that do not fit the rectangle's height are dropped when `verticalOverflow` is
// Truncate; `resizeTextForBestFit` shrinks the size (down to resizeTextMinSize) until the
// text fits.

#include "platform/core/FieldCodec.h"
#include "platform/render/Font.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <string>

enum class FontStyle { Normal = 0, Bold = 1, Italic = 2, BoldAndItalic = 3 };
enum class HorizontalWrapMode { Wrap = 0, Overflow = 1 };
enum class VerticalWrapMode { Truncate = 0, Overflow = 1 };

template <>
struct EnumNames<FontStyle> {
  static constexpr bool kDefined = true;
  static std::vector<std::pair<const char*, FontStyle>> List() {
    return {{"Normal", FontStyle::Normal}, {"Bold", FontStyle::Bold}, {"Italic", FontStyle::Italic}, {"BoldAndItalic", FontStyle::BoldAndItalic}};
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

class Text : public Graphic {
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

 protected:
  void CheckChanges() override;

 private:
  TextSettings Settings(int size, float scale);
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
};
