/*
 * Turns a string into textured glyph quads and reports the size it wants to layouts. CheckChanges
 * compares the settings with those of the last build and marks layout or vertices dirty;
 * OnPopulateMesh then lays the text out and emits the quads. Drawing and measuring share
 * activeFont for the face and Settings for the layout parameters, so they agree on font and pixel
 * size.
 */
#include "platform/ui/Text.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(Text) {
  t.Base<Graphic>();
  t.Field("text", &Text::text);
  t.Field("font", &Text::font);
  t.Field("fontSize", &Text::fontSize);
  t.Field("fontStyle", &Text::fontStyle);
  t.Field("lineSpacing", &Text::lineSpacing);
  t.Field("alignment", &Text::alignment);
  t.Field("horizontalOverflow", &Text::horizontalOverflow);
  t.Field("verticalOverflow", &Text::verticalOverflow);
  t.Field("resizeTextForBestFit", &Text::resizeTextForBestFit);
  t.Field("resizeTextMinSize", &Text::resizeTextMinSize);
  t.Field("resizeTextMaxSize", &Text::resizeTextMaxSize);
  t.Operation("SetText", &Text::SetText);
}

Font* Text::activeFont() {
  // The fetched default is kept even while `font` is set, ready for when it becomes null again.
  if (!font && !default_) default_ = Font::Default();
  const std::shared_ptr<Font>& base = font ? font : default_;
  if (!base) return nullptr;
  if (fontStyle == FontStyle::Normal) return base.get();
  // The styled face is looked up again only when the base font or the style changes.
  if (styled_ && styledFrom_ == base.get() && styledStyle_ == fontStyle) return styled_.get();
  // DejaVu names its faces "-Bold", "-Oblique" and "-BoldOblique".
  static const char* suffix[4] = {"", "-Bold", "-Oblique", "-BoldOblique"};
  std::string n = base->name + suffix[static_cast<int>(fontStyle) & 3];
  styled_ = Font::Find(n);
  if (!styled_ && fontStyle == FontStyle::Italic) styled_ = Font::Find(base->name + "-Italic");
  // The plain face stands in for a missing style and is cached like a found one, so a failed
  // lookup is not repeated on each call.
  if (!styled_) styled_ = base;
  styledFrom_ = base.get();
  styledStyle_ = fontStyle;
  return styled_.get();
}

const Texture* Text::mainTexture() const {
  // activeFont fills its caches, so it cannot be const.
  auto* self = const_cast<Text*>(this);
  Font* f = self->activeFont();
  return f ? f->atlas().get() : nullptr;
}

TextSettings Text::Settings(int size, float scale) {
  TextSettings s;
  s.font = activeFont();
  // Size 15 at scale 1.5 is 22.5, rounded to 23 pixels; the minimum of 1 covers tiny scales. The
  // scale must not be 0, since the next line divides by it.
  s.pixelSize = std::max(1, static_cast<int>(std::lround(static_cast<float>(size) * scale)));
  s.unitsPerPixel = 1.0f / scale;
  s.lineSpacing = lineSpacing;
  s.anchor = alignment;
  Rect r = rectTransform()->rect();
  s.box = {r.width, r.height};
  s.wrap = horizontalOverflow == HorizontalWrapMode::Wrap;
  s.truncate = verticalOverflow == VerticalWrapMode::Truncate;
  return s;
}

void Text::CheckChanges() {
  Font* f = activeFont();
  const float scale = canvas() ? canvas()->scaleFactor() : 1.0f;
  const std::uint64_t gen = f ? f->atlasGeneration() : 0;
  // Packs three settings into one number from 0 to 7: Wrap, Overflow and best fit give 0 + 1 + 4 =
  // 5. The initial -1 matches none, so the first check marks everything dirty.
  const int wrap =
      static_cast<int>(horizontalOverflow) * 2 + static_cast<int>(verticalOverflow) + (resizeTextForBestFit ? 4 : 0);
  // Must run before the values are stored below. Scale, alignment and atlas generation are left
  // out here, so a change of those rebuilds only the mesh.
  if (text != builtText_ || fontSize != builtSize_ || lineSpacing != builtSpacing_ || wrap != builtWrap_ ||
      fontStyle != builtStyle_ || f != builtFont_)
    SetLayoutDirty();
  if (text != builtText_ || fontSize != builtSize_ || scale != builtScale_ || gen != builtGeneration_ ||
      lineSpacing != builtSpacing_ || alignment != builtAlign_ || wrap != builtWrap_ || fontStyle != builtStyle_ ||
      f != builtFont_) {
    builtStyle_ = fontStyle;
    builtFont_ = f;
    builtText_ = text;
    builtSize_ = fontSize;
    builtScale_ = scale;
    builtGeneration_ = gen;
    builtSpacing_ = lineSpacing;
    builtAlign_ = alignment;
    builtWrap_ = wrap;
    SetVerticesDirty();
  }
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  Font* f = activeFont();
  if (!f || text.empty()) {
    // Clears the old result so that lineCount and layoutResult do not describe text that is gone.
    layout_ = {};
    return;
  }
  const float scale = canvas() ? canvas()->scaleFactor() : 1.0f;
  int size = fontSize;
  if (resizeTextForBestFit) {
    // The largest size from the maximum down that fits the rectangle.
    Rect r = rectTransform()->rect();
    // Keeps 1 <= lo <= hi, so the loop runs at least once. Sizes 10 to 40 can take 31 layouts, and
    // if none fits, lo is used.
    int lo = std::max(1, resizeTextMinSize), hi = std::max(lo, resizeTextMaxSize);
    size = lo;
    for (int s = hi; s >= lo; --s) {
      TextSettings t = Settings(s, scale);
      // Truncation would drop the lines that do not fit, and the height test could then pass at
      // too large a size.
      t.truncate = false;
      TextLayoutResult res;
      TextLayout::Layout(text, t, res);
      bool fitsWidth = horizontalOverflow == HorizontalWrapMode::Overflow ? true : res.extent.x <= r.width + 0.5f;
      if (res.extent.y <= r.height + 0.5f && fitsWidth) {
        size = s;
        break;
      }
    }
  }
  // Read after the best fit trials, so only a restart during the final layout counts.
  const std::uint64_t generation = f->atlasGeneration();
  TextLayout::Layout(text, Settings(size, scale), layout_);
  // The layout's box starts at the rectangle's bottom left.
  Rect r = rectTransform()->rect();
  // The rectangle's origin is its pivot: with r.x = -100, a glyph at 10 is drawn at -90.
  for (const GlyphQuad& q : layout_.quads)
    vh.AddRect({r.x + q.min.x, r.y + q.min.y}, {r.x + q.max.x, r.y + q.max.y},
               {q.uvMin.x, q.uvMin.y, q.uvMax.x, q.uvMax.y}, color);
  // The atlas started over while laying out: earlier glyphs are gone, lay out again next frame.
  if (f->atlasGeneration() != generation) builtGeneration_ = 0;
}

float Text::preferredWidth() {
  const float scale = canvas() ? canvas()->scaleFactor() : 1.0f;
  Font* f = activeFont();
  Measured& m = measuredWidth_;
  // Layouts may ask often, so the text is measured again only when one of these inputs changes.
  // Without a font the result is 0.
  if (m.text != text || m.font != f || m.size != fontSize || m.scale != scale || m.spacing != lineSpacing) {
    m.text = text;
    m.font = f;
    m.size = fontSize;
    m.scale = scale;
    m.spacing = lineSpacing;
    m.value = f ? TextLayout::Measure(text, Settings(fontSize, scale)).x : 0;
  }
  return m.value;
}

float Text::preferredHeight() {
  const float scale = canvas() ? canvas()->scaleFactor() : 1.0f;
  Font* f = activeFont();
  TextSettings s = Settings(fontSize, scale);
  // Stays 0 without wrapping, so resizing the rectangle then does not cause a new measurement.
  const float width = s.wrap ? s.box.x : 0;
  Measured& m = measuredHeight_;
  if (m.text != text || m.font != f || m.size != fontSize || m.scale != scale || m.spacing != lineSpacing ||
      m.width != width || m.wrap != s.wrap) {
    m.text = text;
    m.font = f;
    m.size = fontSize;
    m.scale = scale;
    m.spacing = lineSpacing;
    m.width = width;
    m.wrap = s.wrap;
    m.value = f ? TextLayout::Measure(text, s, width).y : 0;
  }
  return m.value;
}

float Text::MeasureWidth(std::string_view utf8) {
  const float scale = canvas() ? canvas()->scaleFactor() : 1.0f;
  if (!activeFont() || utf8.empty()) return 0;
  TextSettings s = Settings(fontSize, scale);
  // One line is wanted whatever the wrap mode, so that a caret position is a plain distance from
  // the line's start.
  s.wrap = false;
  return TextLayout::Measure(utf8, s).x;
}
