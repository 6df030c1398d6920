#include "platform/ui/UIBehaviour.h"

#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(UIBehaviour) {}

RectTransform* UIBehaviour::rectTransform() const {
  if (!rect_) rect_ = GetComponent<RectTransform>();
  return rect_.Get();
}
