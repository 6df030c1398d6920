/*
 * Writes the size of this object's rectangle, plus padding, into the minimum and preferred size of
 * layoutElement, so that a layout reading the element follows the rectangle. Each axis is written
 * only if its switch is on, and nothing is written without an element or a rectangle.
 */
#include "framework/ui/GameEngineLayoutElementSameSize.h"

#include "platform/ui/LayoutElement.h"
#include "platform/ui/LayoutUtility.h"
#include "platform/ui/RectTransform.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineLayoutElementSameSize) {
  t.Base<UIBehaviour>();
  t.Field("layoutElement", &GameEngineLayoutElementSameSize::layoutElement);
  t.Field("fitHorizontal", &GameEngineLayoutElementSameSize::fitHorizontal);
  t.Field("fitVertical", &GameEngineLayoutElementSameSize::fitVertical);
  t.Field("horizontalPadding", &GameEngineLayoutElementSameSize::horizontalPadding);
  t.Field("verticalPadding", &GameEngineLayoutElementSameSize::verticalPadding);
  t.Field("referenceTransform", &GameEngineLayoutElementSameSize::referenceTransform);
  t.Field("enlargeOnly", &GameEngineLayoutElementSameSize::enlargeOnly);
  t.Field("m_Rect", &GameEngineLayoutElementSameSize::m_Rect);
  t.Operation("UpdateLayoutElement", &GameEngineLayoutElementSameSize::UpdateLayoutElement);
}

void GameEngineLayoutElementSameSize::UpdateLayoutElement() {
  if (!m_Rect) m_Rect = rectTransform();
  LayoutElement* le = layoutElement.Get();
  const RectTransform* self = m_Rect.Get();
  if (!le || !self) return;
  const Vector2 size = self->size();
  // Step 1: the width.
  if (fitHorizontal) le->minWidth = le->preferredWidth = size.x + horizontalPadding;
  // Step 2: the height, at least the reference's preferred height when only enlarging.
  if (fitVertical) {
    float height = size.y + verticalPadding;
    if (referenceTransform && enlargeOnly) {
      // Clears the height left by an earlier call before measuring; if the element counts towards
      // the reference's preferred height, the old value would be measured again and the height
      // could not shrink. A padded height of 50 becomes 80 against a reference preferring 80, and
      // stays 50 against 30.
      le->minHeight = le->preferredHeight = -1;
      height = std::max(height, LayoutUtility::GetPreferredHeight(referenceTransform.Get()));
    }
    le->minHeight = le->preferredHeight = height;
  }
}
