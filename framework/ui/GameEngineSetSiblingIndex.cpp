#include "framework/ui/GameEngineSetSiblingIndex.h"

#include "platform/core/Widget.h"

REGISTER_COMPONENT(GameEngineSetSiblingIndex) {
  t.Field("index", &GameEngineSetSiblingIndex::index);
  t.Field("fromEnd", &GameEngineSetSiblingIndex::fromEnd);
}

void GameEngineSetSiblingIndex::Awake() {
  Transform* self = transform();
  const Transform* parent = self->parent();
  if (!fromEnd) {
    self->SetSiblingIndex(index);
    return;
  }
  // Counted from the last sibling; objects at the scene root have no parent to count in.
  if (parent) self->SetSiblingIndex(parent->childCount() - index - 1);
}
