/*
 * Answers what a component is and implements, caching what it finds.
 */
#include "platform/ui/UIBehaviour.h"

#include "platform/ui/LayoutInterfaces.h"
#include "platform/ui/RectTransform.h"

REGISTER_COMPONENT(UIBehaviour) {}

UIBehaviour* UIBehaviour::From(Component* c) {
  if (!c) return nullptr;
  static const ComponentType* const kType = TypeOf<UIBehaviour>();
  const ComponentType* t = c->type();
  // A registered type decides alone: without a registered UI base the answer is null, even for a
  // class derived from UIBehaviour.
  if (t) return t->IsA(kType) ? static_cast<UIBehaviour*>(c) : nullptr;
  return dynamic_cast<UIBehaviour*>(c);
}

void UIBehaviour::FindInterfaces() const {
  if (interfacesKnown_) return;
  // Must not first run in a constructor: the casts would miss derived parts and the nulls would
  // stick.
  interfacesKnown_ = true;
  auto* self = const_cast<UIBehaviour*>(this);
  element_ = dynamic_cast<ILayoutElement*>(self);
  controller_ = dynamic_cast<ILayoutController*>(self);
  ignorer_ = dynamic_cast<ILayoutIgnorer*>(self);
  group_ = dynamic_cast<ILayoutGroup*>(self) != nullptr;
  self_ = dynamic_cast<ILayoutSelfController*>(self) != nullptr;
}

RectTransform* UIBehaviour::rectTransform() const {
  if (!rect_) rect_ = GetComponent<RectTransform>();
  return rect_.Get();
}
