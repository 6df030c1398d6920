/*
 * Registers the tests' component and state behaviour so that content files can refer to them by
 * name, and holds the one call list shared by all RecordingBehaviour objects.
 */
#include "tests/platform/animation/AnimationFixture.h"

REGISTER_COMPONENT(AnimTarget) {
  t.Field("alpha", &AnimTarget::alpha);
  t.Field("color", &AnimTarget::color);
  t.Field("flag", &AnimTarget::flag);
  t.Field("count", &AnimTarget::count);
  t.Field("offset", &AnimTarget::offset);
  t.Field("label", &AnimTarget::label);
  t.Operation("OnEvent", &AnimTarget::OnEvent);
  t.Operation("Hit", &AnimTarget::Hit);
  t.Operation("Say", &AnimTarget::Say);
}

std::vector<BehaviourCall>& RecordingBehaviour::Calls() {
  static std::vector<BehaviourCall> calls;
  return calls;
}

REGISTER_STATE_BEHAVIOUR(RecordingBehaviour);
