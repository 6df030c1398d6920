#pragma once
// The input-mapping library: it turns keyboard keys, mouse buttons and game controller
// buttons and axes into named actions with numeric ids, per player.
//
// Its configuration is data (content/input/Padlink.json): the actions (name, id, button or
// axis), the players, the map categories ("Default", "Menu", "Level") and layouts, and the
// maps, each for one device (keyboard, mouse or joystick), one category and one layout, with
// element -> action lines. Joystick maps may name a controller type ("xbox", "playstation",
// "switch", ...); a joystick of that type uses those maps instead of the ones without a type.
//
// Elements are the names of platform/input: keyboard keys as Input names them ("space",
// "escape", "q"), mouse buttons "left button", "right button", "middle button", joystick
// buttons "a", "b", "x", "y", "back", "guide", "start", "left shoulder", "right shoulder",
// "left stick", "right stick", "dpad up", "dpad down", "dpad left", "dpad right" and joystick
// axes "leftx", "lefty", "rightx", "righty", "left trigger", "right trigger". A button line
// may give a "pole" ("positive" or "negative") to drive one side of an axis action; an axis
// line drives a button action past half way ("pole" picks the side).
//
// Joysticks arrive with JoystickConnected and go with JoystickDisconnected (the SDL layer calls
// them; tests do as well); every connected joystick is assigned to the player with the fewest
// joysticks. Controller input is read from the frame's input snapshot, so a replay that injects
// controller buttons and axes drives the actions exactly as a pad does. Everything runs on the
// main thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class Resources;

class Padlink {
 public:
  enum class ControllerType { Keyboard = 0, Mouse = 1, Joystick = 2 };

  struct Action {
    int id = 0;
    std::string name;
    bool axis = false;
  };

  /// One element -> action line of a map.
  struct ActionElementMap {
    std::string element;
    int actionId = 0;
    /// +1 the positive side of an axis action, -1 the negative side; 0 a plain line.
    int pole = 0;
    /// Turns an axis value around.
    bool invert = false;
  };

  struct ControllerMap {
    ControllerType controllerType = ControllerType::Keyboard;
    int categoryId = 0;
    int layoutId = 0;
    /// Joystick maps: the controller type it is for; empty: every type without maps of its own.
    std::string joystickType;
    bool enabled = true;
    std::vector<ActionElementMap> elements;
  };

  struct Joystick {
    int id = 0;
    std::string name;
    /// "xbox", "playstation", "switch", "generic", ...
    std::string type;
  };

  class Player {
   public:
    int id = 0;
    std::string name;
    /// Ids of the joysticks assigned to this player.
    std::vector<int> joysticks;
    /// The maps of every device; joystick maps apply while a joystick is assigned (player 0
    /// also reads controller input no joystick claims, which is how replays reach it).
    std::vector<ControllerMap> maps;

    bool GetButton(int actionId) const;
    bool GetButtonDown(int actionId) const;
    bool GetButtonUp(int actionId) const;
    bool GetNegativeButton(int actionId) const;
    bool GetNegativeButtonDown(int actionId) const;
    bool GetNegativeButtonUp(int actionId) const;
    /// -1..1; the strongest of the mapped elements.
    float GetAxis(int actionId) const;
    /// Any mapped element of an enabled map went down in this frame.
    bool GetAnyButtonDown() const;

    /// Switches every map of a device on or off.
    void SetAllMapsEnabled(ControllerType type, bool enabled);
    /// Switches every map of a category (by name) on or off; false for an unknown category.
    bool SetMapsEnabled(std::string_view category, bool enabled);
    /// Switches the maps of a device, category and layout on or off.
    void SetMapsEnabled(ControllerType type, int categoryId, int layoutId, bool enabled);

   private:
    /// The element's value now (held buttons 1, axes -1..1) and in the frame before.
    enum class When { Now, Before };
    float Value(int actionId, int pole, When when) const;
    bool UsesMap(const ControllerMap& m) const;
  };

  /// Reads the configuration; false with `error` naming what is wrong (the old one stays).
  static bool Load(std::string_view jsonText, std::string& error);
  static constexpr const char* kContentFile = "input/Padlink.json";
  /// Reads kContentFile from the content folders; false when it is missing or bad.
  static bool LoadFromContent(const Resources& resources);
  /// Drops configuration, players and joysticks (a new engine, tests).
  static void Reset();
  /// The configuration is loaded and the players exist.
  static bool isReady();

  static int playerCount();
  /// Null for an id outside 0..playerCount()-1.
  static Player* GetPlayer(int id);

  /// The id of the named action (case-sensitive); -1 when there is none.
  static int ActionId(std::string_view name);
  static bool HasAction(int id);
  static const Action* GetAction(int id);
  /// The id of the named category; -1 when there is none.
  static int CategoryId(std::string_view name);

  // Joysticks.
  static void JoystickConnected(int id, std::string name, std::string type);
  static void JoystickDisconnected(int id);
  static int joystickCount();
  static const std::vector<Joystick>& joysticks();
  /// The controller type of a joystick name as SDL reports it ("Xbox 360 Controller" -> "xbox").
  static std::string TypeOfName(std::string_view name);

  /// Called after a joystick was connected or disconnected (and assigned).
  using Listener = std::function<void()>;
  static std::uint64_t SubscribeConnected(Listener l);
  static std::uint64_t SubscribeDisconnected(Listener l);
  static void Unsubscribe(std::uint64_t handle);
  static bool IsSubscribed(std::uint64_t handle);
  /// Subscribers now (for tests).
  static std::size_t ListenerCount();

  /// The Input key name of a joystick button element ("a" -> "button a"); empty for an axis.
  static std::string JoystickKey(std::string_view element);
  static bool IsJoystickAxis(std::string_view element);
  static bool IsJoystickButton(std::string_view element);
};
