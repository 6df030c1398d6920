#pragma once
// The one place through which the game asks about controllers, named input actions, the
// current UI selection and touch or mouse state.
//
// Controller and action queries go to the input-mapping library (platform/input/Padlink.h):
// actions by name ("UISubmit", "UICancel", "CursorHorizontal", ...) or by id
// (GameEngineInputActionID::UICancel = 9999), per player; a player id of -1 means any player.
// Selection queries go to the UI toolkit's event system; touch and mouse state to the
// engine's input, gated by the build configuration.
//
// The library is brought up lazily (the first query, or the first frame, once it reports
// itself ready) and again after every scene load. While it is not ready, or when
// `forceDisabledPadlinkControllers` is set, every controller and action query answers false,
// 0 or none. An action name or id the library does not know answers false (or 0) and is
// warned about once.
//
// Tests and replays drive it headless through platform/input: Input::InjectKeyDown("button a"),
// Input::InjectAxis("leftx", 0.5f), Padlink::JoystickConnected(id, name, type) and
// Padlink::JoystickDisconnected(id).

#include "framework/core/GameEngineEvent.h"
#include "framework/core/GameEngineSingleton.h"
#include "framework/core/TemplateAttribute.h"
#include "framework/input/GameEngineInputActionID.h"
#include "platform/core/Math.h"
#include "platform/input/Padlink.h"

#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class Scene;
struct Touch;
class Widget;

class GameEngineInput : public GameEngineSingleton<GameEngineInput> {
 public:
  static inline const TemplateAttribute templateAttribute{"GameEngineInput"};

  // Fields, in declared order.
  /// When true the input-mapping library counts as never ready (object data).
  bool forceDisabledPadlinkControllers = false;
  /// Fired after a controller was connected and the players were initialised again.
  static inline GameEngineEvent<> onControllerConnected;
  /// Fired after a controller was disconnected and the players were initialised again.
  static inline GameEngineEvent<> onControllerDisconnected;
  /// Fired once each time the library is initialised.
  static inline GameEngineEvent<> onControllerConfigure;
  /// The newly selected object during the one frame in which the selection changed.
  Ref<Widget> justSelectedWidget;

  /// Whether the newsfeed overlay is showing (set by the newsfeed; unset: never). Key
  /// handlers and focusables that act only for the top-level menu stay quiet while it shows.
  static inline std::function<bool()> isNewsfeedShowing;
  static bool NewsfeedShowing() { return isNewsfeedShowing && isNewsfeedShowing(); }

  /// Couch mode: the game runs as on a TV box, played with a controller or remote alone.
  static bool OnTV();

  /// Runs the readiness check.
  bool IsReady();

  // Selection.
  /// The event system's current selection; null without an event system.
  Widget* selectedWidget() const;
  /// Selects `w` (through SelectObject_, so the toolkit always sends deselect and select).
  void selectedWidget(Widget* w);
  /// Selects at once, or (`nextFrame`) one frame later after clearing the selection.
  void Select(Widget* w, bool nextFrame);
  /// Selects the first entry that exists, is active in the hierarchy and whose button (if
  /// any) is interactable; selects nothing when none qualifies.
  void SelectObject(const std::vector<Ref<Widget>>& objects);
  /// False when nothing is selected; else whether the selection is `w` (or lies below it).
  bool IsObjectSelected(const Widget* w, bool includeChildren) const;
  /// Switches the event system's move, submit and cancel events on or off.
  void SendNavigationEvents(bool send);

  // Controllers and players.
  bool IsControllerConnected();
  int ConnectedControllersCount();
  int PlayersCount() const { return playersCount; }
  /// Ready and the player (-1: any player) has a joystick; false for an index out of range.
  bool PlayerHasControllerAssigned(int playerIndex);
  /// Always false: no device tells us.
  bool IsKeyboardConnected() const { return false; }
  /// The first joystick's name; empty when none is connected.
  std::string GetControllerName();

  // Touch and mouse.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonUp(int button) const;
  bool GetMouseButtonDown(int button) const;
  const std::vector<Touch>& touches() const;
  int touchCount() const;
  Vector2 mousePosition() const;
  bool hasTouch() const;
  bool hasMouse() const;
  bool hasKeyboard() const;

  // Actions. Every query answers false (0) while the library is not ready.
  /// The player's axis value, -1..1; 0 for player -1 or an id out of range.
  float GetAxis(std::string_view axis, int playerId);
  float GetAxis(int actionID, int playerId);
  bool IsAnyButtonDown(int playerId);
  bool GetButton(std::string_view button, int playerId);
  bool GetButtonUp(std::string_view button, int playerId);
  bool GetButtonDown(std::string_view button, int playerId);
  bool GetButtonUp(int actionID, int playerId);
  bool GetButtonDown(int actionID, int playerId);
  bool GetButtonUp(GameEngineInputActionID id, int playerId) { return GetButtonUp(static_cast<int>(id), playerId); }
  bool GetButtonDown(GameEngineInputActionID id, int playerId) { return GetButtonDown(static_cast<int>(id), playerId); }
  bool GetNegativeButton(std::string_view button, int playerId);
  bool GetNegativeButtonUp(std::string_view button, int playerId);
  bool GetNegativeButtonDown(std::string_view button, int playerId);
  /// Switches the player's joystick maps of that category and layout on or off.
  void EnableLayoutForJoystick(int categoryId, int layoutId, bool enable, int playerId);
  /// Switches every map of the named category on or off for the player (-1: every player).
  void SetCategoryActive(std::string_view category, bool active, int playerId);

  /// The players are fetched afresh after a scene load.
  void OnSceneWasLoaded(Scene& scene, int mode);

  void Awake() override;
  void Update() override;
  void OnDestroy() override;

  /// The library's connected and disconnected events (subscribed once for the whole run).
  void OnControllerConnected();
  void OnControllerDisconnected();
  /// The library's player in slot `index`; null for an empty slot or one out of range.
  Padlink::Player* PlayerSlot(int index) const;

 private:
  /// The readiness check: brings the library up once it is ready.
  bool PadlinkIsReady();
  void InitializeAllPlayers();
  void InitializePlayer(int index);
  /// The action id of a name; -1 (warned once per name) when the library has none.
  int ActionIdOf(std::string_view name);
  /// Whether the library knows the id (warned once per id otherwise).
  bool KnowsAction(int id);
  /// Asks `query` of the player, or of every player for -1 (true if any answers true).
  bool AskPlayers(int playerId, const std::function<bool(int player)>& query);

  bool padlinkInitialized = false;
  /// One slot per library player, empty until fetched.
  std::vector<Padlink::Player*> players;
  std::int32_t playersCount = 0;
  Ref<Widget> lastSelectedWidget;
  std::set<std::string, std::less<>> warnedNames_;
  std::set<int> warnedIds_;
};
