/*
 * Turns named elements of keyboard, mouse and joystick into numbered actions for each player. Load
 * parses the JSON into a fresh state and swaps it in only when the whole text is accepted; each
 * player then owns a copy of the maps. JoystickConnected and JoystickDisconnected keep the pad
 * list, update the players' pads and call the listeners. No input is stored here: a query such as
 * GetButtonDown goes through Value, which reads Input's current and previous values at that
 * moment, so it belongs after Input::BeginFrame in the frame. Players exist only after a
 * successful Load.
 */
#include "platform/input/Padlink.h"

#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/input/Input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

namespace {

/// An axis counts as a pressed button past half way.
constexpr float kAxisButtonThreshold = 0.5f;

struct PadlinkCategory {
  int id = 0;
  std::string name;
};

// `maps` is the template from the file, while the players' own copies are what queries read and
// what SetMapsEnabled changes. `joysticks` is in order of connection and also holds pads that no
// player owns, as when no file is loaded.
struct PadlinkState {
  bool loaded = false;
  std::vector<Padlink::Action> actions;
  std::vector<PadlinkCategory> categories;
  std::vector<Padlink::ControllerMap> maps;
  std::vector<std::unique_ptr<Padlink::Player>> players;
  std::vector<Padlink::Joystick> joysticks;
  std::vector<std::pair<std::uint64_t, Padlink::Listener>> connected, disconnected;
  std::uint64_t nextHandle = 0;
};

PadlinkState& Maps() {
  static PadlinkState l;
  return l;
}

// The element names a map file may use, which are not all Input's key names; JoystickKey
// translates between the two. A name added here needs an Input key of the same name or a case
// there.
const char* const kJoystickButtons[] = {"a",
                                        "b",
                                        "x",
                                        "y",
                                        "back",
                                        "guide",
                                        "start",
                                        "left shoulder",
                                        "right shoulder",
                                        "left stick",
                                        "right stick",
                                        "dpad up",
                                        "dpad down",
                                        "dpad left",
                                        "dpad right"};
const char* const kJoystickAxes[] = {"leftx", "lefty", "rightx", "righty", "left trigger", "right trigger"};
const char* const kMouseButtons[] = {"left button", "right button", "middle button"};

bool IsOneOfNames(std::string_view s, const auto& list) {
  return std::any_of(std::begin(list), std::end(list), [s](const char* e) { return s == e; });
}

int MouseButtonOf(std::string_view element) {
  for (int i = 0; i < 3; ++i)
    if (element == kMouseButtons[i]) return i;
  return -1;
}

/// The value of one element now or in the frame before: held buttons 1, axes -1..1.
float ElementValueOf(Padlink::ControllerType type, const std::string& element, bool before) {
  switch (type) {
    case Padlink::ControllerType::Keyboard: {
      // Input keeps this frame's flags: a key held now was held before unless it went down
      // now; a key that went up now was held before.
      const bool held = Input::GetKey(element);
      if (!before) return held ? 1.0f : 0.0f;
      return ((held && !Input::GetKeyDown(element)) || Input::GetKeyUp(element)) ? 1.0f : 0.0f;
    }
    case Padlink::ControllerType::Mouse: {
      const int b = MouseButtonOf(element);
      if (b < 0) return 0;
      const bool held = Input::GetMouseButton(b);
      if (!before) return held ? 1.0f : 0.0f;
      return ((held && !Input::GetMouseButtonDown(b)) || Input::GetMouseButtonUp(b)) ? 1.0f : 0.0f;
    }
    case Padlink::ControllerType::Joystick: {
      if (Padlink::IsJoystickAxis(element)) return before ? Input::GetAxisPrevious(element) : Input::GetAxis(element);
      const std::string key = Padlink::JoystickKey(element);
      const bool held = Input::GetKey(key);
      if (!before) return held ? 1.0f : 0.0f;
      return ((held && !Input::GetKeyDown(key)) || Input::GetKeyUp(key)) ? 1.0f : 0.0f;
    }
  }
  return 0;
}

bool ParseControllerType(const std::string& s, Padlink::ControllerType& out) {
  if (s == "keyboard")
    out = Padlink::ControllerType::Keyboard;
  else if (s == "mouse")
    out = Padlink::ControllerType::Mouse;
  else if (s == "joystick")
    out = Padlink::ControllerType::Joystick;
  else
    return false;
  return true;
}

bool IsKnownElement(Padlink::ControllerType type, const std::string& element) {
  switch (type) {
    case Padlink::ControllerType::Keyboard:
      // Key names are not checked against a list, so a mistyped one loads and then simply reads 0.
      return !element.empty();
    case Padlink::ControllerType::Mouse:
      return MouseButtonOf(element) >= 0;
    case Padlink::ControllerType::Joystick:
      return IsOneOfNames(element, kJoystickButtons) || IsOneOfNames(element, kJoystickAxes);
  }
  return false;
}

// A listener removed by an earlier one in the same round is still called, since the round runs on
// the copy. One added meanwhile waits for the next event.
void NotifyListeners(const std::vector<std::pair<std::uint64_t, Padlink::Listener>>& list) {
  // A listener may subscribe or unsubscribe: walk a copy.
  auto copy = list;
  for (auto& [h, l] : copy)
    if (l) l();
}

// On a tie the lower id wins: with two players, pads 5, 7 and 9 go to player 0, player 1 and
// player 0. The result is null when there are no players.
Padlink::Player* PlayerWithFewestJoysticks() {
  Padlink::Player* best = nullptr;
  for (auto& p : Maps().players)
    if (!best || p->joysticks.size() < best->joysticks.size()) best = p.get();
  return best;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Configuration

bool Padlink::Load(std::string_view jsonText, std::string& error) {
  Json doc = Json::parse(jsonText, nullptr, false);
  auto fail = [&](const std::string& why) {
    error = why;
    return false;
  };
  if (doc.is_discarded() || !doc.is_object()) return fail("not a JSON object");
  PadlinkState next;
  // 1. Actions.
  if (!doc.contains("actions") || !doc["actions"].is_array()) return fail("\"actions\" must be a list");
  for (const Json& a : doc["actions"]) {
    if (!a.is_object() || !a.contains("name") || !a["name"].is_string() || !a.contains("id") ||
        !a["id"].is_number_integer())
      return fail("an action needs \"name\" and a whole number \"id\"");
    Action action{a["id"].get<int>(), a["name"].get<std::string>(), a.value("type", std::string("button")) == "axis"};
    for (const Action& other : next.actions)
      if (other.id == action.id || other.name == action.name)
        return fail("action \"" + action.name + "\" is given twice");
    next.actions.push_back(std::move(action));
  }
  // 2. Categories.
  if (doc.contains("categories")) {
    if (!doc["categories"].is_array()) return fail("\"categories\" must be a list");
    for (const Json& c : doc["categories"]) {
      if (!c.is_object() || !c.contains("name") || !c["name"].is_string() || !c.contains("id") ||
          !c["id"].is_number_integer())
        return fail("a category needs \"name\" and a whole number \"id\"");
      next.categories.push_back({c["id"].get<int>(), c["name"].get<std::string>()});
    }
  }
  // A file without categories still gets one with id 0, the id that categoryOf gives to a map that
  // names none.
  if (next.categories.empty()) next.categories.push_back({0, "Default"});
  // Accepts a category by name or by id: "Menu" and 2 mean the same if the file gives Menu the id
  // 2.
  auto categoryOf = [&](const Json& m, int& out) {
    if (!m.contains("category")) {
      out = 0;
      return true;
    }
    const Json& c = m["category"];
    for (const PadlinkCategory& cat : next.categories)
      if ((c.is_string() && cat.name == c.get<std::string>()) || (c.is_number_integer() && cat.id == c.get<int>())) {
        out = cat.id;
        return true;
      }
    return false;
  };
  // 3. Maps.
  if (doc.contains("maps")) {
    if (!doc["maps"].is_array()) return fail("\"maps\" must be a list");
    for (const Json& m : doc["maps"]) {
      ControllerMap map;
      if (!m.is_object() || !m.contains("device") || !m["device"].is_string() ||
          !ParseControllerType(m["device"].get<std::string>(), map.controllerType))
        return fail("a map needs \"device\": \"keyboard\", \"mouse\" or \"joystick\"");
      if (!categoryOf(m, map.categoryId)) return fail("a map names an unknown category");
      map.layoutId = m.value("layout", 0);
      // The empty default marks a map that is not tied to a type of pad. It is used when the pad's
      // own type has no maps.
      map.joystickType = m.value("controllerType", std::string());
      map.enabled = m.value("enabled", true);
      if (!m.contains("elements") || !m["elements"].is_array()) return fail("a map needs a list \"elements\"");
      for (const Json& e : m["elements"]) {
        if (!e.is_object() || !e.contains("element") || !e["element"].is_string() || !e.contains("action") ||
            !e["action"].is_string())
          return fail("a map line needs \"element\" and \"action\"");
        ActionElementMap line;
        line.element = e["element"].get<std::string>();
        // Stored in Input's form, so "Enter" in the file becomes "return". Mouse and joystick
        // names are not converted and must match the lists above exactly.
        if (map.controllerType == ControllerType::Keyboard) line.element = Input::NormalizeKeyName(line.element);
        if (!IsKnownElement(map.controllerType, line.element))
          return fail("unknown " + m["device"].get<std::string>() + " element \"" + line.element + "\"");
        const std::string action = e["action"].get<std::string>();
        auto it =
            std::find_if(next.actions.begin(), next.actions.end(), [&](const Action& a) { return a.name == action; });
        if (it == next.actions.end()) return fail("a map line names the unknown action \"" + action + "\"");
        line.actionId = it->id;
        const std::string pole = e.value("pole", std::string());
        // Text other than these two words counts as 0, which leaves the value of the element as it
        // is.
        line.pole = pole == "positive" ? 1 : pole == "negative" ? -1 : 0;
        line.invert = e.value("invert", false);
        map.elements.push_back(std::move(line));
      }
      next.maps.push_back(std::move(map));
    }
  }
  // 4. Players, each with its own copy of the maps.
  const int players = doc.value("players", 1);
  if (players < 1 || players > 8) return fail("\"players\" must be from 1 to 8");
  for (int i = 0; i < players; ++i) {
    auto p = std::make_unique<Player>();
    p->id = i;
    p->name = "Player" + std::to_string(i);
    // A full copy, so one player can switch maps on and off without touching those of the others.
    p->maps = next.maps;
    next.players.push_back(std::move(p));
  }
  next.loaded = true;
  // The connected joysticks and the listeners stay; the joysticks go to the new players.
  PadlinkState& l = Maps();
  // A second Load must not lose pads or subscribers. The handle counter comes along too: with
  // handles 1 and 2 in use, a fresh counter would give out 1 again, and Unsubscribe(1) would then
  // remove two listeners.
  next.joysticks = std::move(l.joysticks);
  next.connected = std::move(l.connected);
  next.disconnected = std::move(l.disconnected);
  next.nextHandle = l.nextHandle;
  // The old players are destroyed here, so pointers from GetPlayer have to be fetched again after
  // a Load.
  l = std::move(next);
  // Dealt out after the move, since PlayerWithFewestJoysticks looks at the players already in
  // place. No listener is called, as no pad came or went.
  for (const Joystick& j : l.joysticks)
    if (Player* p = PlayerWithFewestJoysticks()) p->joysticks.push_back(j.id);
  return true;
}

bool Padlink::LoadFromContent(const Resources& resources) {
  auto file = resources.Find(kContentFile);
  if (!file) {
    Log::Info("Padlink: no {} in the content: no input actions", kContentFile);
    return false;
  }
  std::ifstream in(*file);
  std::stringstream text;
  // A file that cannot be opened gives empty text here, which Load turns down as not a JSON
  // object.
  text << in.rdbuf();
  std::string error;
  if (!Load(text.str(), error)) {
    Log::Error("Padlink: {}: {}", file->string(), error);
    return false;
  }
  return true;
}

// Drops listeners, pads, maps and players together and starts the handles at 1 again, so handles
// and Player pointers from before must not be used afterwards.
void Padlink::Reset() { Maps() = PadlinkState{}; }

bool Padlink::isReady() { return Maps().loaded; }

int Padlink::playerCount() { return static_cast<int>(Maps().players.size()); }

Padlink::Player* Padlink::GetPlayer(int id) {
  if (id < 0 || id >= playerCount()) return nullptr;
  return Maps().players[static_cast<std::size_t>(id)].get();
}

int Padlink::ActionId(std::string_view name) {
  for (const Action& a : Maps().actions)
    if (a.name == name) return a.id;
  return -1;
}

bool Padlink::HasAction(int id) { return GetAction(id) != nullptr; }

const Padlink::Action* Padlink::GetAction(int id) {
  for (const Action& a : Maps().actions)
    if (a.id == id) return &a;
  return nullptr;
}

int Padlink::CategoryId(std::string_view name) {
  for (const PadlinkCategory& c : Maps().categories)
    if (c.name == name) return c.id;
  return -1;
}

// ---------------------------------------------------------------------------------------
// Joysticks

void Padlink::JoystickConnected(int id, std::string name, std::string type) {
  PadlinkState& l = Maps();
  // A pad reported twice is ignored, so it cannot end up with two players or in the list twice.
  if (std::any_of(l.joysticks.begin(), l.joysticks.end(), [id](const Joystick& j) { return j.id == id; })) return;
  // This has to come before the next line, which moves `name` away.
  if (type.empty()) type = TypeOfName(name);
  l.joysticks.push_back({id, std::move(name), std::move(type)});
  if (Player* p = PlayerWithFewestJoysticks()) p->joysticks.push_back(id);
  // Called last, so a listener that asks finds the pad in the list and already with its player.
  NotifyListeners(l.connected);
}

void Padlink::JoystickDisconnected(int id) {
  PadlinkState& l = Maps();
  const auto before = l.joysticks.size();
  std::erase_if(l.joysticks, [id](const Joystick& j) { return j.id == id; });
  if (l.joysticks.size() == before) return;
  // The other pads stay with their players; nothing is dealt out anew when one leaves.
  for (auto& p : l.players) std::erase(p->joysticks, id);
  NotifyListeners(l.disconnected);
}

int Padlink::joystickCount() { return static_cast<int>(Maps().joysticks.size()); }

const std::vector<Padlink::Joystick>& Padlink::joysticks() { return Maps().joysticks; }

std::string Padlink::TypeOfName(std::string_view name) {
  std::string n(name);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The first family found wins, so a name containing both "xbox" and "switch" gives "xbox".
  if (n.find("xbox") != std::string::npos || n.find("x-box") != std::string::npos) return "xbox";
  if (n.find("ps3") != std::string::npos || n.find("ps4") != std::string::npos || n.find("ps5") != std::string::npos ||
      n.find("playstation") != std::string::npos || n.find("dualshock") != std::string::npos ||
      n.find("dualsense") != std::string::npos)
    return "playstation";
  if (n.find("switch") != std::string::npos || n.find("nintendo") != std::string::npos ||
      n.find("joy-con") != std::string::npos)
    return "switch";
  return "generic";
}

std::uint64_t Padlink::SubscribeConnected(Listener l) {
  // One counter serves both lists, so a handle stands for one listener across the two. The first
  // handle is 1, which leaves 0 free to mean none.
  const std::uint64_t h = ++Maps().nextHandle;
  Maps().connected.emplace_back(h, std::move(l));
  return h;
}

std::uint64_t Padlink::SubscribeDisconnected(Listener l) {
  const std::uint64_t h = ++Maps().nextHandle;
  Maps().disconnected.emplace_back(h, std::move(l));
  return h;
}

void Padlink::Unsubscribe(std::uint64_t handle) {
  std::erase_if(Maps().connected, [handle](const auto& e) { return e.first == handle; });
  std::erase_if(Maps().disconnected, [handle](const auto& e) { return e.first == handle; });
}

bool Padlink::IsSubscribed(std::uint64_t handle) {
  auto has = [handle](const auto& list) {
    return std::any_of(list.begin(), list.end(), [handle](const auto& e) { return e.first == handle; });
  };
  return handle != 0 && (has(Maps().connected) || has(Maps().disconnected));
}

std::size_t Padlink::ListenerCount() { return Maps().connected.size() + Maps().disconnected.size(); }

// Gives the key under which Input knows an element: "a" becomes "button a", because plain "a"
// would read the letter key, while "dpad up" and the shoulders are spelled the same in both. Axes
// give an empty string, as they are read through Input::GetAxis.
std::string Padlink::JoystickKey(std::string_view element) {
  if (IsJoystickAxis(element)) return {};
  if (element == "a" || element == "b" || element == "x" || element == "y" || element == "back" || element == "guide" ||
      element == "start")
    return "button " + std::string(element);
  if (element == "left stick") return "left stick button";
  if (element == "right stick") return "right stick button";
  return std::string(element);
}

bool Padlink::IsJoystickAxis(std::string_view element) { return IsOneOfNames(element, kJoystickAxes); }
bool Padlink::IsJoystickButton(std::string_view element) { return IsOneOfNames(element, kJoystickButtons); }

// ---------------------------------------------------------------------------------------
// Player queries

bool Padlink::Player::UsesMap(const ControllerMap& m) const {
  if (!m.enabled) return false;
  if (m.controllerType != ControllerType::Joystick) return true;
  // Player 0 also hears controller input no joystick of another player claims (a replay's).
  if (joysticks.empty() && id != 0) return false;
  // Maps for the type of the player's first joystick win over the maps without a type.
  std::string type;
  if (!joysticks.empty())
    for (const Joystick& j : Maps().joysticks)
      if (j.id == joysticks.front()) type = j.type;
  // Disabled maps count here too, so switching off the maps of a type does not bring the untyped
  // ones back. For an "xbox" pad, a single "xbox" map is enough to silence the untyped maps.
  const bool typeHasMaps = !type.empty() && std::any_of(maps.begin(), maps.end(), [&](const ControllerMap& o) {
    return o.controllerType == ControllerType::Joystick && o.joystickType == type;
  });
  return typeHasMaps ? m.joystickType == type : m.joystickType.empty();
}

// Both moments are judged with the maps enabled right now. Turning a map off while its key is held
// makes the value 0 now and before, so no Up edge follows; turning it on during a hold gives no
// Down.
float Padlink::Player::Value(int actionId, int pole, When when) const {
  // The strongest element wins; `pole` picks one side (0: the whole axis).
  float best = 0;
  for (const ControllerMap& m : maps) {
    if (!UsesMap(m)) continue;
    for (const ActionElementMap& e : m.elements) {
      if (e.actionId != actionId) continue;
      // With a negative pole, "leftx" at -0.8 ends up as 0.8, a press on the positive side, while
      // a held key ends up as 1 * -1 = -1, on the negative side.
      float v = ElementValueOf(m.controllerType, e.element, when == When::Before);
      if (e.invert) v = -v;
      // A button line drives one side of the action; an axis line with a pole gives the
      // strength of that side of the stick.
      if (e.pole != 0 && m.controllerType == ControllerType::Joystick && IsJoystickAxis(e.element))
        v = e.pole > 0 ? std::max(v, 0.0f) : std::max(-v, 0.0f);
      else if (e.pole != 0)
        v *= static_cast<float>(e.pole);
      // Cut to the wanted side before comparing, or a stronger pull the other way would hide it:
      // with a key at -1 and a stick at 0.6, the positive side still reads 0.6.
      if (pole > 0) v = std::max(v, 0.0f);
      if (pole < 0) v = std::min(v, 0.0f);
      // Strictly greater, so equal strengths keep the earlier line: two keys worth -1 and 1 held
      // together give the one listed first, not 0.
      if (std::fabs(v) > std::fabs(best)) best = v;
    }
  }
  return best;
}

bool Padlink::Player::GetButton(int actionId) const { return Value(actionId, 1, When::Now) >= kAxisButtonThreshold; }
bool Padlink::Player::GetButtonDown(int actionId) const {
  return GetButton(actionId) && Value(actionId, 1, When::Before) < kAxisButtonThreshold;
}
bool Padlink::Player::GetButtonUp(int actionId) const {
  return !GetButton(actionId) && Value(actionId, 1, When::Before) >= kAxisButtonThreshold;
}
bool Padlink::Player::GetNegativeButton(int actionId) const {
  return Value(actionId, -1, When::Now) <= -kAxisButtonThreshold;
}
bool Padlink::Player::GetNegativeButtonDown(int actionId) const {
  return GetNegativeButton(actionId) && Value(actionId, -1, When::Before) > -kAxisButtonThreshold;
}
bool Padlink::Player::GetNegativeButtonUp(int actionId) const {
  return !GetNegativeButton(actionId) && Value(actionId, -1, When::Before) <= -kAxisButtonThreshold;
}
float Padlink::Player::GetAxis(int actionId) const { return std::clamp(Value(actionId, 0, When::Now), -1.0f, 1.0f); }

bool Padlink::Player::GetAnyButtonDown() const {
  // Goes through the axis actions as well, so a stick pushed past half way in either direction
  // counts.
  for (const Action& a : Maps().actions)
    if (GetButtonDown(a.id) || GetNegativeButtonDown(a.id)) return true;
  return false;
}

void Padlink::Player::SetAllMapsEnabled(ControllerType type, bool enabled) {
  for (ControllerMap& m : maps)
    if (m.controllerType == type) m.enabled = enabled;
}

bool Padlink::Player::SetMapsEnabled(std::string_view category, bool enabled) {
  const int id = CategoryId(category);
  // False means there is no such category; true does not promise that a map was changed.
  if (id < 0) return false;
  for (ControllerMap& m : maps)
    if (m.categoryId == id) m.enabled = enabled;
  return true;
}

void Padlink::Player::SetMapsEnabled(ControllerType type, int categoryId, int layoutId, bool enabled) {
  // All three must match. When no map does, nothing is changed and nothing is reported.
  for (ControllerMap& m : maps)
    if (m.controllerType == type && m.categoryId == categoryId && m.layoutId == layoutId) m.enabled = enabled;
}
