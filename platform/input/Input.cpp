/*
 * Events handed to Inject wait in one queue, and BeginFrame turns them into the state that the
 * query methods read. It first ages last frame's flags, then applies events in order until one
 * would change a button, key or finger a second time; that event and those behind it wait for the
 * next frame. The state sits in one object behind S(), so key, mouse and touch queries give the
 * same answer until the next BeginFrame or Reset. SetControllers, SetRecorder and Reset bypass the
 * queue and take effect at once.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <set>

namespace {

// `held` lasts from press to release, while `down` and `up` mark the frame of the change and are
// cleared by BeginFrame. In the frame of a release `held` is already false and `up` is true.
struct KeyState {
  bool held = false, down = false, up = false;
};

struct State {
  std::deque<InputEvent> queue;
  std::vector<Touch> touches;
  std::vector<Touch> endedTouches;  // reported once, then dropped
  Vector2 mouse{0};
  bool mousePresent = false;
  bool buttons[3] = {false, false, false};
  bool buttonsDown[3] = {false, false, false};
  bool buttonsUp[3] = {false, false, false};
  Vector2 scroll{0};
  std::vector<std::pair<std::string, KeyState>> keys;
  bool anyDown = false;
  std::string text;
  std::vector<std::string> controllers;
  std::vector<std::pair<std::string, float>> axes, axesBefore;
  std::function<void(std::uint64_t, const InputEvent&)> recorder;
};

State& S() {
  static State s;
  return s;
}

KeyState* FindKey(const std::string& name) {
  for (auto& [n, k] : S().keys)
    if (n == name) return &k;
  return nullptr;
}

KeyState& Key(const std::string& name) {
  if (KeyState* k = FindKey(name)) return *k;
  S().keys.emplace_back(name, KeyState{});
  return S().keys.back().second;
}

Touch* FindTouch(int id) {
  for (auto& t : S().touches)
    if (t.fingerId == id) return &t;
  return nullptr;
}

void TouchDown(int id, Vector2 p) {
  State& s = S();
  if (Touch* t = FindTouch(id)) {
    t->phase = TouchPhase::Moved;
    t->deltaPosition = p - t->position;
    t->position = p;
    return;
  }
  Touch t;
  t.fingerId = id;
  t.position = p;
  t.phase = TouchPhase::Began;
  s.touches.push_back(t);
}

void TouchMove(int id, Vector2 p) {
  if (Touch* t = FindTouch(id)) {
    // Moves within a frame add up: x going from 10 to 14 to 20 gives 4 + 6 = 10, the whole way
    // since the last frame.
    t->deltaPosition += p - t->position;
    t->position = p;
    // A touch that began in this frame stays Began even if it also moved, or game code would miss
    // its start.
    if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
  }
}

// The touch stays in the list as Ended for one frame, and BeginFrame removes it at the start of
// the next. A release of an unknown id does nothing.
void TouchUp(int id, Vector2 p) {
  if (Touch* t = FindTouch(id)) {
    t->deltaPosition += p - t->position;
    t->position = p;
    t->phase = TouchPhase::Ended;
  }
}

/// What an event changes, so two conflicting changes never land in the same frame. (Built by
/// append: GCC 12 warns falsely on a literal plus a temporary string here.)
std::string Channel(const InputEvent& e) {
  using K = InputEvent::Kind;
  switch (e.kind) {
    case K::PointerDown:
    case K::PointerUp:
      return std::string(1, 'b').append(std::to_string(e.button));
    case K::KeyDown:
    case K::KeyUp:
      return std::string(1, 'k').append(e.name);
    case K::FingerDown:
    case K::FingerUp:
      return std::string(1, 'f').append(std::to_string(e.button));
    default:
      // Moves, text, scroll and axis changes have no channel, so many of them fit in one frame and
      // they do not hold up the queue.
      return {};
  }
}

void ApplyAxis(const InputEvent& e);

void Apply(const InputEvent& e) {
  State& s = S();
  using K = InputEvent::Kind;
  Vector2 p{e.x, e.y};
  switch (e.kind) {
    case K::PointerMove:
      s.mousePresent = true;
      s.mouse = p;
      if (s.buttons[0]) TouchMove(0, p);
      break;
    case K::PointerDown:
    case K::PointerUp: {
      s.mousePresent = true;
      s.mouse = p;
      int b = std::clamp(e.button, 0, 2);
      bool down = e.kind == K::PointerDown;
      // The position is taken before this check, so a repeated press or release still moves the
      // mouse but raises no second edge.
      if (s.buttons[b] == down) break;
      s.buttons[b] = down;
      (down ? s.buttonsDown : s.buttonsUp)[b] = true;
      if (b == 0) {
        if (down)
          TouchDown(0, p);
        else
          TouchUp(0, p);
      }
      break;
    }
    case K::KeyDown: {
      KeyState& k = Key(e.name);
      if (!k.held) {
        k.held = true;
        k.down = true;
        s.anyDown = true;
      }
      break;
    }
    case K::KeyUp: {
      KeyState& k = Key(e.name);
      if (k.held) {
        k.held = false;
        k.up = true;
      }
      break;
    }
    case K::Text:
      s.text += e.name;
      break;
    case K::Scroll:
      s.scroll += p;
      break;
    case K::FingerDown:
      TouchDown(e.button, p);
      break;
    case K::FingerMove:
      TouchMove(e.button, p);
      break;
    case K::FingerUp:
      TouchUp(e.button, p);
      break;
    case K::Axis:
      ApplyAxis(e);
      break;
  }
}

const Touch kNoTouch{};

// Two limits instead of one: a stick key goes down above 0.5 and comes up only at 0.3 or below.
// Pushed to 0.55, "stick right" is pressed; at 0.4 it is still held; at 0.25 it is released.
// Coming from rest, 0.4 presses nothing.
constexpr float kStickPress = 0.5f;
constexpr float kStickRelease = 0.3f;

float* FindAxis(std::vector<std::pair<std::string, float>>& axes, std::string_view name) {
  for (auto& [n, v] : axes)
    if (n == name) return &v;
  return nullptr;
}

// Writes the key state directly instead of queueing an event, so a recorder sees just the axis
// event, and replaying that event presses the key again.
void StickKey(const char* name, bool wanted) {
  KeyState& k = Key(name);
  if (wanted == k.held) return;
  k.held = wanted;
  if (wanted) {
    k.down = true;
    S().anyDown = true;
  } else {
    k.up = true;
  }
}

/// The left stick as four keys, with some slack so a stick resting near the threshold does
/// not chatter.
void StickKeys(std::string_view axis, float v) {
  const char* negative = axis == "leftx" ? "stick left" : "stick down";
  const char* positive = axis == "leftx" ? "stick right" : "stick up";
  const KeyState* n = FindKey(negative);
  const KeyState* p = FindKey(positive);
  StickKey(negative, (n && n->held) ? v < -kStickRelease : v < -kStickPress);
  StickKey(positive, (p && p->held) ? v > kStickRelease : v > kStickPress);
}

void ApplyAxis(const InputEvent& e) {
  State& s = S();
  const float v = std::clamp(e.x, -1.0f, 1.0f);
  if (float* a = FindAxis(s.axes, e.name))
    *a = v;
  else
    s.axes.emplace_back(e.name, v);
  if (e.name == "leftx" || e.name == "lefty") StickKeys(e.name, v);
}

}  // namespace

int Input::touchCount() { return static_cast<int>(S().touches.size()); }
const Touch& Input::GetTouch(int index) {
  const auto& t = S().touches;
  // A bad index yields a default touch instead of failing. Its id 0 and phase Began look like a
  // fresh mouse press, so compare with touchCount() first.
  if (index < 0 || index >= static_cast<int>(t.size())) return kNoTouch;
  return t[static_cast<size_t>(index)];
}
const std::vector<Touch>& Input::touches() { return S().touches; }

Vector2 Input::mousePosition() { return S().mouse; }
bool Input::mousePresent() { return S().mousePresent; }
bool Input::GetMouseButton(int b) { return b >= 0 && b < 3 && S().buttons[b]; }
bool Input::GetMouseButtonDown(int b) { return b >= 0 && b < 3 && S().buttonsDown[b]; }
bool Input::GetMouseButtonUp(int b) { return b >= 0 && b < 3 && S().buttonsUp[b]; }
Vector2 Input::mouseScrollDelta() { return S().scroll; }

bool Input::GetKey(std::string_view name) {
  const KeyState* k = FindKey(NormalizeKeyName(name));
  return k && k->held;
}
bool Input::GetKeyDown(std::string_view name) {
  const KeyState* k = FindKey(NormalizeKeyName(name));
  return k && k->down;
}
bool Input::GetKeyUp(std::string_view name) {
  const KeyState* k = FindKey(NormalizeKeyName(name));
  return k && k->up;
}
bool Input::anyKey() {
  for (auto& [n, k] : S().keys)
    if (k.held) return true;
  for (bool b : S().buttons)
    if (b) return true;
  return false;
}
bool Input::anyKeyDown() {
  if (S().anyDown) return true;
  for (bool b : S().buttonsDown)
    if (b) return true;
  return false;
}
const std::string& Input::inputString() { return S().text; }

// Axis names are compared as given. Unlike key names they are not brought to lower case, so
// "LeftX" does not find "leftx".
float Input::GetAxis(std::string_view name) {
  const float* a = FindAxis(S().axes, name);
  return a ? *a : 0.0f;
}

float Input::GetAxisPrevious(std::string_view name) {
  const float* a = FindAxis(S().axesBefore, name);
  return a ? *a : 0.0f;
}

const std::vector<std::string>& Input::controllerNames() { return S().controllers; }

void Input::SetControllers(std::vector<std::string> names) { S().controllers = std::move(names); }

std::string Input::NormalizeKeyName(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "enter") n = "return";
  if (n == "esc") n = "escape";
  return n;
}

void Input::Inject(const InputEvent& e) {
  InputEvent copy = e;
  // Names are brought to one form before queueing, so "Enter" going down and "return" coming up
  // share a channel and a key entry. Typed text keeps its capitals.
  if (copy.kind == InputEvent::Kind::KeyDown || copy.kind == InputEvent::Kind::KeyUp)
    copy.name = NormalizeKeyName(copy.name);
  S().queue.push_back(std::move(copy));
}

void Input::InjectPointer(bool down, float x, float y, int button) {
  InputEvent e;
  e.kind = down ? InputEvent::Kind::PointerDown : InputEvent::Kind::PointerUp;
  e.x = x;
  e.y = y;
  e.button = button;
  Inject(e);
}

void Input::InjectPointerMove(float x, float y) {
  InputEvent e;
  e.kind = InputEvent::Kind::PointerMove;
  e.x = x;
  e.y = y;
  Inject(e);
}

void Input::InjectKey(std::string_view name) {
  // Both halves enter the queue together and BeginFrame spreads them out: two taps of "a" in a row
  // give down, up, down, up over four frames.
  InjectKeyDown(name);
  InjectKeyUp(name);
}

void Input::InjectKeyDown(std::string_view name) {
  InputEvent e;
  e.kind = InputEvent::Kind::KeyDown;
  e.name = name;
  Inject(e);
}

void Input::InjectKeyUp(std::string_view name) {
  InputEvent e;
  e.kind = InputEvent::Kind::KeyUp;
  e.name = name;
  Inject(e);
}

void Input::InjectText(std::string_view utf8) {
  InputEvent e;
  e.kind = InputEvent::Kind::Text;
  e.name = utf8;
  Inject(e);
}

void Input::InjectScroll(float dx, float dy) {
  InputEvent e;
  e.kind = InputEvent::Kind::Scroll;
  e.x = dx;
  e.y = dy;
  Inject(e);
}

void Input::InjectAxis(std::string_view name, float value) {
  InputEvent e;
  e.kind = InputEvent::Kind::Axis;
  e.name = name;
  e.x = value;
  Inject(e);
}

void Input::InjectFinger(int fingerId, TouchPhase phase, float x, float y) {
  InputEvent e;
  e.kind = phase == TouchPhase::Began                                      ? InputEvent::Kind::FingerDown
           : (phase == TouchPhase::Ended || phase == TouchPhase::Canceled) ? InputEvent::Kind::FingerUp
                                                                           : InputEvent::Kind::FingerMove;
  e.button = fingerId;
  e.x = x;
  e.y = y;
  Inject(e);
}

void Input::SetRecorder(std::function<void(std::uint64_t, const InputEvent&)> recorder) {
  S().recorder = std::move(recorder);
}

void Input::Reset() {
  // The recorder survives the reset, so one set before an InputSystem is built, whose constructor
  // calls Reset, still records that run.
  auto recorder = std::move(S().recorder);
  S() = State{};
  S().recorder = std::move(recorder);
}

void Input::BeginFrame(std::uint64_t frame) {
  State& s = S();
  // Age last frame's state: ended touches go, the others stand still until they move.
  std::erase_if(s.touches,
                [](const Touch& t) { return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled; });
  for (auto& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2(0);
  }
  for (int b = 0; b < 3; ++b) s.buttonsDown[b] = s.buttonsUp[b] = false;
  for (auto& [n, k] : s.keys) k.down = k.up = false;
  s.anyDown = false;
  s.scroll = Vector2(0);
  s.text.clear();
  s.axesBefore = s.axes;

  // Apply the queue up to the first change of something already changed in this frame.
  std::set<std::string> changed;
  while (!s.queue.empty()) {
    const InputEvent& e = s.queue.front();
    std::string ch = Channel(e);
    // Stopping at the first conflict, instead of skipping over it, keeps the events in order. For
    // "a" down, "a" up, "b" down, this frame takes the first alone and the next frame takes the
    // other two.
    if (!ch.empty() && !changed.insert(ch).second) break;
    // The recorder runs before the event takes effect and gets the frame that applies it, not the
    // one that queued it, so an event that was held back is recorded where it landed.
    if (s.recorder) s.recorder(frame, e);
    Apply(e);
    s.queue.pop_front();
  }
}
