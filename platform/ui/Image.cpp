/*
 * Builds the triangles of a sprite: a plain quad, a bordered grid of up to nine quads, or the part
 * a fill amount leaves visible. CheckChanges compares the fields with the values last built, so
 * they can be written directly. OnPopulateMesh fits the rectangle to the sprite's aspect where
 * asked, then hands it to the routine for the type. Sprite pixels become canvas units through one
 * ratio, pixelsPerUnit over the canvas's reference (100 without a canvas), used for native size,
 * preferred sizes and borders alike.
 */
#include "platform/ui/Image.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

REGISTER_COMPONENT(Image) {
  t.Base<Graphic>();
  t.Field("sprite", &Image::sprite);
  t.Field("imageType", &Image::type);  // "type" names the component in scene data
  t.Field("preserveAspect", &Image::preserveAspect);
  t.Field("fillCenter", &Image::fillCenter);
  t.Field("fillMethod", &Image::fillMethod);
  t.Field("fillAmount", &Image::fillAmount);
  t.Field("fillClockwise", &Image::fillClockwise);
  t.Field("fillOrigin", &Image::fillOrigin);
  t.Operation("SetNativeSize", &Image::SetNativeSize);
}

const Texture* Image::mainTexture() const { return sprite && sprite->texture ? sprite->texture.get() : nullptr; }

void Image::CheckChanges() {
  // The preferred sizes depend on the sprite and type but not on the fill fields, so a moving fill
  // causes no layout work. This test must come before the block below overwrites the built values.
  if (sprite.get() != builtSprite_ || type != builtType_) SetLayoutDirty();
  if (sprite.get() != builtSprite_ || type != builtType_ || fillAmount != builtFill_ || fillOrigin != builtOrigin_ ||
      fillMethod != builtMethod_ || fillClockwise != builtClockwise_ || preserveAspect != builtAspect_ ||
      fillCenter != builtCenter_) {
    builtSprite_ = sprite.get();
    builtType_ = type;
    builtFill_ = fillAmount;
    builtOrigin_ = fillOrigin;
    builtMethod_ = fillMethod;
    builtClockwise_ = fillClockwise;
    builtAspect_ = preserveAspect;
    builtCenter_ = fillCenter;
    SetVerticesDirty();
  }
}

Vector2 Image::nativeSize() const {
  if (!sprite) return {0, 0};
  const Canvas* c = canvas();
  const float ref = c ? c->referencePixelsPerUnit : 100.0f;
  // A sprite 200 pixels wide at 200 pixels per unit, against a reference of 100, gives k = 2 and a
  // width of 100.
  const float k = sprite->pixelsPerUnit / ref;
  return {sprite->rect.width / k, sprite->rect.height / k};
}

float Image::GetPreferredWidth() const {
  if (!sprite) return 0;
  // The middle can take any size, so just the two borders count: 10 and 20 pixels at k = 1 ask for
  // 30.
  if (type == ImageType::Sliced || type == ImageType::Tiled) {
    const Canvas* c = canvas();
    const float k = sprite->pixelsPerUnit / (c ? c->referencePixelsPerUnit : 100.0f);
    return k > 0 ? (sprite->border.x + sprite->border.z) / k : 0;
  }
  return nativeSize().x;
}

float Image::GetPreferredHeight() const {
  if (!sprite) return 0;
  if (type == ImageType::Sliced || type == ImageType::Tiled) {
    const Canvas* c = canvas();
    const float k = sprite->pixelsPerUnit / (c ? c->referencePixelsPerUnit : 100.0f);
    return k > 0 ? (sprite->border.y + sprite->border.w) / k : 0;
  }
  return nativeSize().y;
}

void Image::SetNativeSize() {
  if (!sprite || !rectTransform()) return;
  RectTransform* rt = rectTransform();
  // Brings the anchors together so that the size delta is the size itself and not an addition to
  // the parent's.
  rt->anchorMax = rt->anchorMin;
  rt->SetSizeDelta(nativeSize());
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  vh.Clear();
  Rect r = rectTransform()->rect();
  const Vector4 uv = sprite ? sprite->uv() : Vector4(0, 0, 1, 1);
  if (preserveAspect && sprite && sprite->rect.height > 0 && r.height > 0 &&
      (type == ImageType::Simple || type == ImageType::Filled)) {
    // A sprite wider than the rectangle keeps the width and gives up height, otherwise the
    // reverse; the pivot splits the room left over. A 2:1 sprite in 200 by 200 gets h = 100, and a
    // pivot of 0.5 moves r.y by 50.
    const float sa = sprite->rect.width / sprite->rect.height, ra = r.width / r.height;
    const Vector2 piv = rectTransform()->pivot;
    if (sa > ra) {
      float h = r.width / sa;
      r.y += (r.height - h) * piv.y;
      r.height = h;
    } else {
      float w = r.height * sa;
      r.x += (r.width - w) * piv.x;
      r.width = w;
    }
  }
  if (type == ImageType::Sliced && sprite && sprite->hasBorder()) {
    Sliced(vh, r, uv);
  } else if (type == ImageType::Filled) {
    Filled(vh, r, uv);
  } else {
    vh.AddRect({r.x, r.y}, {r.xMax(), r.yMax()}, uv, color);
  }
}

void Image::Sliced(VertexHelper& vh, const Rect& r, const Vector4& uv) const {
  const Texture* tex = sprite->texture.get();
  const float tw = tex ? static_cast<float>(tex->width()) : 1, th = tex ? static_cast<float>(tex->height()) : 1;
  const Canvas* c = canvas();
  const float k = sprite->pixelsPerUnit / (c ? c->referencePixelsPerUnit : 100.0f);
  // Border in canvas units; shrunk evenly when the rectangle is smaller than the two borders.
  Vector4 b = sprite->border / k;
  if (b.x + b.z > r.width && b.x + b.z > 0) {
    // Borders of 30 and 10 in a width of 20 scale by 0.5 to 15 and 5, so the inner edges meet and
    // do not cross.
    float s = r.width / (b.x + b.z);
    b.x *= s;
    b.z *= s;
  }
  if (b.y + b.w > r.height && b.y + b.w > 0) {
    float s = r.height / (b.y + b.w);
    b.y *= s;
    b.w *= s;
  }
  const float xs[4] = {r.x, r.x + b.x, r.xMax() - b.z, r.xMax()};
  const float ys[4] = {r.y, r.y + b.y, r.yMax() - b.w, r.yMax()};
  // Texture coordinates take the border in sprite pixels, not the shrunk one, so a squeezed corner
  // still shows its whole picture.
  const Vector4& bp = sprite->border;
  const float us[4] = {uv.x, uv.x + bp.x / tw, uv.z - bp.z / tw, uv.z};
  const float vs[4] = {uv.y, uv.y + bp.y / th, uv.w - bp.w / th, uv.w};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      // Strips without area are skipped, such as the middle once the borders have been shrunk to
      // fit.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      vh.AddRect({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j], us[i + 1], vs[j + 1]}, color);
    }
}

void Image::Filled(VertexHelper& vh, const Rect& r, const Vector4& uv) const {
  const float amount = Math::Clamp01(fillAmount);
  // The caller has cleared the mesh, so an amount of 0 draws nothing.
  if (amount <= 0) return;
  // Maps a point by its fraction of the rectangle, so a partial fill crops the sprite and does not
  // squeeze it.
  auto uvAt = [&](Vector2 p) {
    float fx = r.width > 0 ? (p.x - r.x) / r.width : 0, fy = r.height > 0 ? (p.y - r.y) / r.height : 0;
    return Vector2(uv.x + (uv.z - uv.x) * fx, uv.y + (uv.w - uv.y) * fy);
  };
  if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
    Vector2 lo(r.x, r.y), hi(r.xMax(), r.yMax());
    const int axis = fillMethod == FillMethod::Horizontal ? 0 : 1;
    const float len = (hi[axis] - lo[axis]) * amount;
    // Origin 1 fills from the high end and other values from the low one: a span of 0 to 100 at
    // amount 0.25 covers 75 to 100 or 0 to 25.
    if (fillOrigin == 1)
      lo[axis] = hi[axis] - len;
    else
      hi[axis] = lo[axis] + len;
    Vector2 a = uvAt(lo), b = uvAt(hi);
    vh.AddRect(lo, hi, {a.x, a.y, b.x, b.y}, color);
    return;
  }
  // Radial: the part of the rectangle swept by a ray from the centre point, as a fan.
  const Vector2 lo(r.x, r.y), hi(r.xMax(), r.yMax()), mid = (lo + hi) * 0.5f;
  Vector2 centre;
  float start = 0, range = 0;  // clockwise start angle and full range, degrees
  // The second modulo brings negative origins into 0 to 3: -1 becomes (-1 + 4) % 4 = 3.
  const int o = ((fillOrigin % 4) + 4) % 4;
  if (fillMethod == FillMethod::Radial90) {
    const Vector2 corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
    // Each start points along an edge from which a clockwise quarter turn stays inside: at the
    // corner (lo.x, lo.y), from 90 to 0.
    const float starts[4] = {90, 0, -90, 180};
    centre = corners[o];
    start = starts[o];
    range = 90;
  } else if (fillMethod == FillMethod::Radial180) {
    const Vector2 edges[4] = {{mid.x, lo.y}, {lo.x, mid.y}, {mid.x, hi.y}, {hi.x, mid.y}};
    const float starts[4] = {180, 90, 0, -90};
    centre = edges[o];
    start = starts[o];
    range = 180;
  } else {
    const float starts[4] = {-90, 0, 90, 180};  // bottom, right, top, left
    centre = mid;
    start = starts[o];
    range = 360;
  }
  const float sweep = range * amount;
  // Angles run clockwise (decreasing) from `start`; counter-clockwise mirrors the range.
  const float dir = fillClockwise ? -1.0f : 1.0f;
  // Counter-clockwise begins where the clockwise range ends: a quarter from 90 down to 0 is then
  // swept from 0 up to 90.
  const float from = fillClockwise ? start : start - range;
  auto boundary = [&](float deg) {
    Vector2 d(std::cos(deg * Math::kDeg2Rad), std::sin(deg * Math::kDeg2Rad));
    // Takes the nearest side the ray heads for. Tiny components are skipped, not just to avoid
    // dividing by zero: at 90 degrees the cosine is a rounding remainder, and with the centre on
    // an edge it could end the ray at distance 0.
    float t = 1e30f;
    if (d.x > 1e-6f) t = std::min(t, (hi.x - centre.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, (lo.x - centre.x) / d.x);
    if (d.y > 1e-6f) t = std::min(t, (hi.y - centre.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, (lo.y - centre.y) / d.y);
    return centre + d * std::max(t, 0.0f);
  };
  std::vector<std::pair<float, Vector2>> rim;  // (progress along the sweep, point)
  rim.emplace_back(0.0f, boundary(from));
  rim.emplace_back(sweep, boundary(from + dir * sweep));
  const Vector2 corners[4] = {{lo.x, lo.y}, {lo.x, hi.y}, {hi.x, hi.y}, {hi.x, lo.y}};
  for (const Vector2& c : corners) {
    Vector2 d = c - centre;
    // A corner that is itself the centre, as in Radial90, has no direction.
    if (glm::length(d) < 1e-4f) continue;
    float a = std::atan2(d.y, d.x) * Math::kRad2Deg;
    // Degrees travelled from `from` in the sweep's direction; 720 keeps fmod's argument positive.
    // Clockwise from 90, a corner at 45 gives (45 - 90) * -1 = 45.
    float prog = std::fmod((a - from) * dir + 720.0f, 360.0f);
    // Corners at either end are left out because the boundary points already stand there and would
    // make empty triangles.
    if (prog > 1e-3f && prog < sweep - 1e-3f) rim.emplace_back(prog, c);
  }
  // The corners come in a fixed order; the fan needs neighbouring rim points next to each other.
  std::sort(rim.begin(), rim.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  const int base = vh.currentVertCount();
  vh.AddVert(Vector3(centre, 0), color, uvAt(centre));
  for (auto& [p, pt] : rim) vh.AddVert(Vector3(pt, 0), color, uvAt(pt));
  // Index `base` is the centre and the rim follows it. A full Radial90 has three rim points, the
  // two ends and the far corner, and so two triangles.
  for (size_t i = 0; i + 1 < rim.size(); ++i)
    vh.AddTriangle(base, base + static_cast<int>(i) + 1, base + static_cast<int>(i) + 2);
}
