#pragma once
// The overridable callbacks of a component, as bits.

#include <cstdint>

/// The per-frame and contact callbacks of a component type, as bits: the engine calls a
/// component only for those its type overrides, since Component's own do nothing.
enum ComponentHook : std::uint16_t {
  kHookFixedUpdate = 1 << 0,
  kHookUpdate = 1 << 1,
  kHookLateUpdate = 1 << 2,
  kHookCollisionEnter = 1 << 3,
  kHookCollisionStay = 1 << 4,
  kHookCollisionExit = 1 << 5,
  kHookTriggerEnter = 1 << 6,
  kHookTriggerStay = 1 << 7,
  kHookTriggerExit = 1 << 8,
  kAllHooks = (1 << 9) - 1,
};
