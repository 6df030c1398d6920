/*
 * Turns UTF-8 text into positioned glyph quads. Layout decodes the text, has BreakLines split it
 * into ranges of code points with pixel widths, drops lines that do not fit, then walks each line
 * from its aligned start. Work is done in font pixels and scaled to the caller's units only on
 * output. Measure runs the same path, so measured and drawn text break alike under the same
 * settings and width.
 */
#include "platform/render/TextLayout.h"

#include "platform/render/Font.h"

#include <algorithm>
#include <cmath>

std::u32string TextLayout::DecodeUtf8(std::string_view s) {
  std::u32string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    // An unrecognised lead byte, or a sequence cut off by the end of the text, keeps these
    // defaults: one replacement character, one byte consumed. The loop therefore moves forward
    // whatever the input.
    char32_t cp = 0xFFFD;
    size_t n = 1;
    if (c < 0x80) {
      cp = c;
    } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
      // The bytes C3 A9 give (3 << 6) | 0x29 = 0xE9.
      cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
      n = 2;
    } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
      cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
           (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
      n = 3;
    } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
      cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
           ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) | (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
      n = 4;
    }
    out.push_back(cp);
    i += n;
  }
  return out;
}

namespace {

struct Line {
  size_t begin = 0, end = 0;  // code points [begin, end)
  float width = 0;            // pixels
};

// Both line measuring and pen movement use this, kerning with the next code point included, so
// they stay in step.
float Advance(Font& f, const std::u32string& t, size_t i, int px) {
  const Glyph* g = f.GetGlyph(t[i], px);
  float a = g ? g->advance : 0;
  if (i + 1 < t.size()) a += f.Kerning(t[i], t[i + 1], px);
  return a;
}

/// Splits into lines at "\n" and, when wrapping, before words that would pass `maxWidth`.
std::vector<Line> BreakLines(Font& f, const std::u32string& t, int px, float maxWidth) {
  std::vector<Line> lines;
  Line cur;
  size_t lastSpace = std::u32string::npos;
  // Width of the line before its last blank, so a break there needs no measuring of the finished
  // part.
  float widthAtSpace = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == U'\n') {
      cur.end = i;
      lines.push_back(cur);
      // The new line starts empty after the newline, so "a\n" yields two lines.
      cur = Line{i + 1, i + 1, 0};
      lastSpace = std::u32string::npos;
      continue;
    }
    const float a = Advance(f, t, i, px);
    // The small tolerance absorbs rounding. Requiring i past the line's start keeps at least one
    // character per line, however narrow the box, and blanks may overhang since they are trimmed
    // later.
    if (maxWidth > 0 && cur.width + a > maxWidth + 0.01f && i > cur.begin && t[i] != U' ') {
      if (lastSpace != std::u32string::npos && lastSpace > cur.begin) {
        // Break at the last blank; the blank itself is dropped.
        Line done{cur.begin, lastSpace, widthAtSpace};
        lines.push_back(done);
        cur.begin = lastSpace + 1;
        cur.width = 0;
        // Characters already passed since the blank move to the new line and are measured again.
        // With advances of 10 and a limit of 50, "aaa bbb" overflows at the second b: the first
        // line ends with width 30, and the new one starts at 10 before that b is added.
        for (size_t k = cur.begin; k < i; ++k) cur.width += Advance(f, t, k, px);
      } else {
        // One long word: break inside it.
        cur.end = i;
        lines.push_back(cur);
        cur = Line{i, i, 0};
      }
      // The remembered blank lies before the new line's start and must not be used again.
      lastSpace = std::u32string::npos;
    }
    if (t[i] == U' ') {
      lastSpace = i;
      widthAtSpace = cur.width;
    }
    cur.width += a;
  }
  cur.end = t.size();
  lines.push_back(cur);
  // Trailing blanks do not count for alignment.
  for (auto& l : lines)
    while (l.end > l.begin && t[l.end - 1] == U' ') {
      l.width -= Advance(f, t, l.end - 1, px);
      --l.end;
    }
  return lines;
}

}  // namespace

void TextLayout::Layout(std::string_view utf8, const TextSettings& s, TextLayoutResult& out) {
  out.quads.clear();
  // The result is reset before any early return, so a reused one holds nothing from the previous
  // text.
  out.lineCount = 0;
  out.extent = {0, 0};
  if (!s.font || utf8.empty()) return;
  Font& f = *s.font;
  const int px = std::max(1, s.pixelSize);
  const float k = s.unitsPerPixel > 0 ? s.unitsPerPixel : 1;
  const std::u32string t = DecodeUtf8(utf8);
  // The box is in caller units, so it is divided by k: 100 units at 0.5 units per pixel allow 200
  // pixels. Zero turns wrapping off.
  const float maxWidth = s.wrap && s.box.x > 0 ? s.box.x / k : 0;
  std::vector<Line> lines = BreakLines(f, t, px, maxWidth);

  const float lineH = f.LineHeight(px) * s.lineSpacing;
  const float ascender = f.Ascender(px);
  const float descender = f.Descender(px);
  // The first line needs ascender plus descender, each further one lineH. With 12, 4 and 20 at
  // scale 1, two lines take 36 and three take 56, so a box 40 high keeps two.
  if (s.truncate && s.box.y > 0) {
    // Keep the lines whose glyphs fit the box height (at least none).
    size_t fit = 0;
    while (fit < lines.size() && (ascender + descender + lineH * static_cast<float>(fit)) * k <= s.box.y + 0.01f) ++fit;
    lines.resize(fit);
  }
  if (lines.empty()) return;
  const float textH = ascender + descender + lineH * static_cast<float>(lines.size() - 1);
  float maxLine = 0;
  for (auto& l : lines) maxLine = std::max(maxLine, l.width);
  out.lineCount = static_cast<int>(lines.size());
  out.extent = {maxLine * k, textH * k};

  const int a = static_cast<int>(s.anchor);
  // The anchor counts through a 3 x 3 grid row by row from the top left: 5 gives column 2, row 1,
  // which is right and middle.
  const int col = a % 3, row = a / 3;
  const float boxW = s.box.x / k, boxH = s.box.y / k;
  // Baseline of the first line, pixels from the box's bottom.
  float top = row == 0 ? boxH : row == 1 ? (boxH + textH) * 0.5f : textH;
  // For middle rows, a box of 100 and text of 40 put the top at 70, leaving 30 above and below.
  float baseline = top - ascender;
  for (const Line& l : lines) {
    float x = col == 0 ? 0 : col == 1 ? (boxW - l.width) * 0.5f : boxW - l.width;
    x = std::round(x);
    // Only this copy is rounded to a whole pixel; the running baseline keeps its fraction, so
    // rounding errors do not add up over many lines.
    const float by = std::round(baseline);
    for (size_t i = l.begin; i < l.end; ++i) {
      const Glyph* g = f.GetGlyph(t[i], px);
      if (!g) continue;
      // Glyphs without a picture, such as blanks, emit no quad but still move the pen.
      if (g->width > 0 && g->height > 0) {
        GlyphQuad q;
        q.min = {(x + static_cast<float>(g->left)) * k, (by + static_cast<float>(g->top - g->height)) * k};
        q.max = {(x + static_cast<float>(g->left + g->width)) * k, (by + static_cast<float>(g->top)) * k};
        q.uvMin = g->uvMin;
        q.uvMax = g->uvMax;
        out.quads.push_back(q);
      }
      x += Advance(f, t, i, px);
    }
    baseline -= lineH;
  }
}

// The settings arrive by value, so these changes stay local. A width of zero or less measures
// unwrapped lines, and the height is never limited.
Vector2 TextLayout::Measure(std::string_view utf8, TextSettings s, float wrapWidth) {
  s.box = {wrapWidth, 0};
  s.wrap = wrapWidth > 0;
  s.truncate = false;
  TextLayoutResult r;
  Layout(utf8, s, r);
  return r.extent;
}
