/*
 * Converts the platform's safe area from pixels to reference units, scaling x and y independently,
 * and formats rectangles as text.
 */
#include "framework/services/GameEngineSafeArea.h"

#include "framework/services/GameEngineMath.h"
#include "platform/core/Format.h"

// Maps the edges and takes the size from their differences. On a screen 2272 wide, a safe area
// from 100 to 2172 gives x 50 and width 1036.
Rect GameEngineSafeArea::GetSafeArea() {
  const Rect s = Screen::safeArea();
  const float w = static_cast<float>(Screen::width()), h = static_cast<float>(Screen::height());
  const float left = GameEngineMath::ScaleValueWithSource(s.x, 0, w, 0, kReferenceWidth);
  const float right = GameEngineMath::ScaleValueWithSource(s.xMax(), 0, w, 0, kReferenceWidth);
  const float bottom = GameEngineMath::ScaleValueWithSource(s.y, 0, h, 0, kReferenceHeight);
  const float top = GameEngineMath::ScaleValueWithSource(s.yMax(), 0, h, 0, kReferenceHeight);
  return Rect{left, bottom, right - left, top - bottom};
}

std::string GameEngineSafeArea::ToString(const Rect& r) {
  return Format("(x:{:.2f}, y:{:.2f}, width:{:.2f}, height:{:.2f})", r.x, r.y, r.width, r.height);
}
