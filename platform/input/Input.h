#pragma once
// Touch, mouse and keyboard state for game code, one snapshot per frame.
//
// Window events and events injected from code (tests, replays) take the same road: they are
// queued and applied at the start of the next frame by the input system, so a replay that
// injects what a window delivered reproduces the run exactly. The left mouse button is also
// reported as touch 0, so code written for touches works with a mouse. Screen points are
// pixels from the bottom left of the screen, y up. Key names are lower case ("a", "space",
// "escape", "return", "up", "left shift", "f12"); "enter" is the same key as "return".
// Game controller buttons are keys too ("button a", "dpad up", "stick left"; see
// GameControllers.h), injected and recorded like any key.

#include "platform/core/Math.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

enum class TouchPhase { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
  /// 0 for the mouse (left button), 1.. for fingers.
  int fingerId = 0;
  Vector2 position{0};
  /// Movement since the last frame, pixels.
  Vector2 deltaPosition{0};
  TouchPhase phase = TouchPhase::Began;
  int tapCount = 1;
};

/// One queued input change; what window events become and what recorders see.
struct InputEvent {
  enum class Kind {
    PointerDown,
    PointerUp,
    PointerMove,
    KeyDown,
    KeyUp,
    Text,
    Scroll,
    FingerDown,
    FingerMove,
    FingerUp,
    /// A controller axis moved: `name` the axis, `x` its value.
    Axis
  };
  Kind kind = Kind::PointerMove;
  /// Pointer position (pixels, bottom-left origin) or scroll amount.
  float x = 0, y = 0;
  /// Mouse button (0 left, 1 right, 2 middle) or finger id.
  int button = 0;
  /// Key name, axis name, or typed text.
  std::string name;
};

class Input {
 public:
  // Touches.
  static int touchCount();
  static const Touch& GetTouch(int index);
  static const std::vector<Touch>& touches();

  // Mouse.
  static Vector2 mousePosition();
  static bool mousePresent();
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  /// Wheel movement of this frame (y positive away from the user).
  static Vector2 mouseScrollDelta();

  // Keyboard.
  static bool GetKey(std::string_view name);
  static bool GetKeyDown(std::string_view name);
  static bool GetKeyUp(std::string_view name);
  static bool anyKey();
  static bool anyKeyDown();
  /// Text typed this frame (UTF-8).
  static const std::string& inputString();

  // Game controllers.
  /// A controller axis, -1..1: "leftx", "lefty", "rightx", "righty" (x right, y up, so a
  /// stick pushed up reads +1), "left trigger", "right trigger" (0..1). Unknown names read 0.
  static float GetAxis(std::string_view name);
  /// The axis as it was at the end of the frame before.
  static float GetAxisPrevious(std::string_view name);
  /// Names of the connected controllers (none in a headless run unless set).
  static const std::vector<std::string>& controllerNames();
  static int controllerCount() { return static_cast<int>(controllerNames().size()); }
  /// Set by the controller layer when pads come and go (tests may set it too).
  static void SetControllers(std::vector<std::string> names);

  // Feeding input, from the window or from code. Each call queues an event; the queue is
  // applied at the start of the next frame. A change that conflicts with one already applied
  // in that frame (a press and a release of the same button) waits for the frame after.
  /// Moves the mouse to (x, y) and presses (down) or releases the left button there.
  static void InjectPointer(bool down, float x, float y, int button = 0);
  static void InjectPointerMove(float x, float y);
  /// A key tap: down in the next frame, up in the frame after.
  static void InjectKey(std::string_view name);
  static void InjectKeyDown(std::string_view name);
  static void InjectKeyUp(std::string_view name);
  static void InjectText(std::string_view utf8);
  static void InjectScroll(float dx, float dy);
  /// A controller axis takes `value` (clamped to -1..1). The left stick also presses the
  /// keys "stick left", "stick right", "stick up", "stick down" past half way and lets go
  /// below 30 %. Several moves of one axis in a frame: the last one holds.
  static void InjectAxis(std::string_view name, float value);
  /// A real finger (ids 1 and up): down, moves and up.
  static void InjectFinger(int fingerId, TouchPhase phase, float x, float y);
  static void Inject(const InputEvent& e);

  /// Called with every event as it is applied, with the frame number (for recording replays).
  static void SetRecorder(std::function<void(std::uint64_t frame, const InputEvent&)> recorder);
  /// Lower-case key name as used above.
  static std::string NormalizeKeyName(std::string_view name);

  /// Forgets all state and queued events (a new engine, tests).
  static void Reset();
  /// Applies the queue and ages the per-frame flags; the input system calls it each frame.
  static void BeginFrame(std::uint64_t frame);
};
