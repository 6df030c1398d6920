#pragma once
// Whether a ray cast or overlap test reports trigger colliders.

enum class QueryTriggerInteraction {
  /// Follow the project setting Physics::queriesHitTriggers (default: triggers count).
  UseGlobal = 0,
  /// Triggers are never reported.
  Ignore = 1,
  /// Triggers are always reported.
  Collide = 2,
};
