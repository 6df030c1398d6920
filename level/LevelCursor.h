#pragma once
// Level play with a controller or the keyboard, on the object "Game" beside the level
// controller. A cursor glides over the level with the left stick, the D-pad or the arrow
// keys; the nearest critter within reach is marked, and while the stick rests the cursor
// settles on it and follows it. The shoulder buttons (or Q and E) step through the ability
// panel; A (or Space) gives the marked critter the selected ability through the same road a
// touch takes (Game::PressAt); X and Y (or N and S) press the nuke and double speed.
//
// The cursor and the mark are pictures of the level's HUD (content); the cursor shows once it
// is used, while a controller is connected, and always in couch mode. A touch or a click
// hides it again outside couch mode. It moves on unscaled time, so double speed does not
// hurry it, and rests while the level is paused or over.

#include "platform/core/Component.h"

class Critter;
class Game;
class RectTransform;

class LevelCursor : public Component {
 public:
  // Level values (set per placed object), in declared order.
  /// The cursor's picture (a HUD object anchored at the bottom left of its canvas).
  Ref<RectTransform> cursor;
  /// The picture over the marked critter.
  Ref<RectTransform> mark;
  /// Speed at full tilt, screen heights per second.
  float speed = 0.9f;
  /// Reach around the cursor in which a critter is marked, as a multiple of the touch radius.
  float reach = 2.5f;
  /// How fast a resting cursor settles on the marked critter, per second.
  float snapRate = 10;
  /// Stick tilt below which the cursor rests.
  float deadZone = 0.2f;

  /// The cursor, screen pixels from the bottom left.
  Vector2 position() const { return position_; }
  /// The marked critter; null when none is within reach.
  Critter* marked() const { return marked_.Get(); }
  bool shown() const { return shown_; }

  void Awake() override;
  void Update() override;

 private:
  void StepAbility(int step);
  void PressPanelButton(int ability);
  Critter* NearestInReach() const;
  void Show(bool cursorShown, bool markShown);
  void Place(RectTransform* rect, Vector2 screen) const;

  Ref<Game> game_;
  Vector2 position_{0};
  Ref<Critter> marked_;
  /// Where the marked critter was on screen in the frame before.
  Vector2 markedAt_{0};
  bool used_ = false;
  bool shown_ = false;
  bool placed_ = false;
};
