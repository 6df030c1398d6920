/*
 * Gathers selection, pointer and controller queries behind one service object. Controller and
 * action queries first pass PadlinkIsReady, which sets the library up when needed, then turn a
 * name into an id and reach the players through AskPlayers or PlayerSlot. The player slots are
 * shared state: a scene load empties them and clears the initialised flag, so the next readiness
 * check fills them again. Selection and pointer queries skip that check and go straight to the
 * event system or the engine's input. Update compares this frame's selection with the last one and
 * runs the readiness check too.
 */
#include "framework/input/GameEngineInput.h"

#include "framework/core/GameEngine.h"
#include "framework/core/GameEngineBuildConfiguration.h"
#include "framework/services/GameEngineDevice.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Routine.h"
#include "platform/core/Scene.h"
#include "platform/core/Widget.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"

#include <algorithm>

REGISTER_COMPONENT(GameEngineInput) {
  // The one registered field; the slots, counts and selection state are rebuilt at run time.
  t.Field("forceDisabledPadlinkControllers", &GameEngineInput::forceDisabledPadlinkControllers);
}

namespace {

// The initialiser runs the registration before main uses the service; the constant itself is never
// read, hence maybe_unused.
[[maybe_unused]] const int kInputBringUp =
    GameEngine::RegisterService(GameEngine::Service::Input, [] { GameEngineInput::Initialize(); });

// The library's connected and disconnected events are subscribed once for the whole run (a
// scene load must not add a second subscription); each engine's library starts without them.
std::uint64_t& ConnectedHandle() {
  // Returned by reference, so PadlinkIsReady can store the new subscription's handle here, where
  // it outlives any one service object.
  static std::uint64_t h = 0;
  return h;
}
std::uint64_t& DisconnectedHandle() {
  static std::uint64_t h = 0;
  return h;
}

// Hands the service every loaded scene; each engine run starts without the subscribers of an
// earlier one.
class InputSceneHook : public EngineSystem {
 public:
  void SceneLoaded(Scene& scene) override {
    if (GameEngineInput::IsAwake()) GameEngineInput::Instance()->OnSceneWasLoaded(scene, 0);
  }
};
// The three events are static members and so outlive the service object; the factory empties them
// before it hands over the new hook.
[[maybe_unused]] const int kInputHook = RegisterEngineSystem("GameEngineInput", 900, [](Engine&) {
  GameEngineInput::onControllerConnected.Clear();
  GameEngineInput::onControllerDisconnected.Clear();
  GameEngineInput::onControllerConfigure.Clear();
  return std::unique_ptr<EngineSystem>(new InputSceneHook());
});

// The references are taken by value because the routine outlives the call that started it. The
// target is resolved only after the wait, so what counts is its state then, not at the time of the
// request.
Routine SelectNextFrame(Ref<GameEngineInput> input, Ref<Widget> target) {
  co_await NextFrame();
  if (EventSystem* es = EventSystem::current()) {
    es->SetSelectedGameObject(nullptr);
    es->SetSelectedGameObject(target.Get());
  }
  co_await NextFrame();
  (void)input;
}

const GameEngineBuildConfiguration* InputBuildConfiguration() { return GameEngine::buildConfiguration(); }

}  // namespace

// ---------------------------------------------------------------------------------------
// Making the service

void GameEngineInput::Awake() {
  // Scene loads reach OnSceneWasLoaded through the engine hook above.
  PadlinkIsReady();
}

void GameEngineInput::OnDestroy() {
  // The run's subscriptions call through Instance, so they find no service once it is gone.
}

void GameEngineInput::OnSceneWasLoaded(Scene& /*scene*/, int /*mode*/) {
  // The players are fetched afresh by the next query.
  std::fill(players.begin(), players.end(), nullptr);
  // Makes the next PadlinkIsReady run its whole setup again, including onControllerConfigure.
  // Until then the slots keep their number but hold null, so PlayerSlot answers null for each.
  padlinkInitialized = false;
}

// ---------------------------------------------------------------------------------------
// Readiness

bool GameEngineInput::OnTV() {
  // The hook is tested before it is called, so an unset one answers false.
  return GameEngineBuildConfiguration::isAndroidTV && GameEngineBuildConfiguration::isAndroidTV();
}

bool GameEngineInput::IsReady() { return PadlinkIsReady(); }

// Cheap enough to open each controller query: after the first success it returns at step 2 until a
// scene load clears the flag. The forced-off switch is tested first, so setting it silences a
// library that was already initialised.
bool GameEngineInput::PadlinkIsReady() {
  // 1. Forced off, or the library is not up yet.
  if (forceDisabledPadlinkControllers || !Padlink::isReady()) return false;
  // 2. Already initialised.
  if (padlinkInitialized) return true;
  // 3. Players, the controller events (once for the run), players set up, configured.
  playersCount = Padlink::playerCount();
  // Drops old player pointers as well as resizing. The max keeps a negative count from turning
  // into a huge size: -1 gives no slots.
  players.assign(static_cast<std::size_t>(std::max(0, playersCount)), nullptr);
  // Setup runs again after each scene load, so the stored handle is checked first; without that,
  // one connection would be reported several times.
  if (!Padlink::IsSubscribed(ConnectedHandle()))
    ConnectedHandle() = Padlink::SubscribeConnected([] {
      if (GameEngineInput::IsAwake()) GameEngineInput::Instance()->OnControllerConnected();
    });
  if (!Padlink::IsSubscribed(DisconnectedHandle()))
    DisconnectedHandle() = Padlink::SubscribeDisconnected([] {
      if (GameEngineInput::IsAwake()) GameEngineInput::Instance()->OnControllerDisconnected();
    });
  // Set before the players and subscribers are reached: a configure handler that queries this
  // service comes back into PadlinkIsReady, and must return at step 2 instead of starting the
  // setup again.
  padlinkInitialized = true;
  InitializeAllPlayers();
  if (onControllerConfigure.HasSubscribers()) onControllerConfigure.Raise();
  return true;
}

void GameEngineInput::InitializeAllPlayers() {
  // The library may count more players than when the slots were made: the slots follow it.
  const int count = Padlink::playerCount();
  // Slots only grow here, and players already fetched stay in place. With 2 slots and a count of
  // 4, two null slots are added and then filled; with 4 slots and a count of 2, all four remain
  // and only the first two are visited.
  if (count > static_cast<int>(players.size())) {
    players.resize(static_cast<std::size_t>(count), nullptr);
    playersCount = count;
  }
  for (int i = 0; i < count; ++i) InitializePlayer(i);
}

void GameEngineInput::InitializePlayer(int index) {
  if (index < 0 || index >= static_cast<int>(players.size())) return;
  // 1. Fetch the player into an empty slot; a player the library cannot give stays empty.
  Padlink::Player*& slot = players[static_cast<std::size_t>(index)];
  // The slot is a reference into the vector, so the fetched player is stored there, and a filled
  // slot is not fetched again.
  if (!slot) slot = Padlink::GetPlayer(index);
  if (!slot) return;
  // 2. and 3. Devices the build does not support have their maps off.
  const GameEngineBuildConfiguration* config = InputBuildConfiguration();
  // A missing configuration counts as supporting neither device. Maps are only switched off here,
  // never on, and this is repeated at each controller change, also for players fetched earlier.
  if (!config || !config->mouseSupported()) slot->SetAllMapsEnabled(Padlink::ControllerType::Mouse, false);
  if (!config || !config->keyboardSupported()) slot->SetAllMapsEnabled(Padlink::ControllerType::Keyboard, false);
}

void GameEngineInput::OnControllerConnected() {
  // Comes before the event, so subscribers find the slots already updated when they query the
  // service.
  InitializeAllPlayers();
  onControllerConnected.Raise();
}

void GameEngineInput::OnControllerDisconnected() {
  Log::Info("GameEngineInput: Controller disconnected");
  InitializeAllPlayers();
  onControllerDisconnected.Raise();
}

Padlink::Player* GameEngineInput::PlayerSlot(int index) const {
  if (index < 0 || index >= static_cast<int>(players.size())) return nullptr;
  return players[static_cast<std::size_t>(index)];
}

// ---------------------------------------------------------------------------------------
// Every frame

void GameEngineInput::Update() {
  // 1. to 3. The selection of this frame against the last one.
  Widget* s = selectedWidget();
  // Holds a new selection for one frame. If A becomes selected and stays so, justSelectedWidget is
  // A in the first frame, is reset in the second because it equals the selection, and stays null
  // in the third because A is also the last selection. Moving on to B in the second frame makes it
  // B at once.
  if (s != justSelectedWidget.Get()) {
    if (s != lastSelectedWidget.Get()) justSelectedWidget = s;
  } else {
    justSelectedWidget.Reset();
  }
  // Must follow the comparison above, or no change would ever be seen.
  lastSelectedWidget = s;
  // 4. Bring the library up once it is ready.
  PadlinkIsReady();
}

// ---------------------------------------------------------------------------------------
// Selection

Widget* GameEngineInput::selectedWidget() const {
  EventSystem* es = EventSystem::current();
  return es ? es->currentSelectedGameObject() : nullptr;
}

void GameEngineInput::selectedWidget(Widget* w) {
  // Clear first, so the toolkit always sends deselect and select, even to the same object.
  if (EventSystem* es = EventSystem::current()) {
    es->SetSelectedGameObject(nullptr);
    es->SetSelectedGameObject(w);
  }
}

void GameEngineInput::Select(Widget* w, bool nextFrame) {
  if (!nextFrame) {
    selectedWidget(w);
    return;
  }
  // The present selection stays until the routine resumes; clearing and selecting both happen
  // then.
  StartRoutine(SelectNextFrame(Ref<GameEngineInput>(this), Ref<Widget>(w)));
}

// The order of the list is the priority. When no entry qualifies, the present selection is left
// alone, not cleared.
void GameEngineInput::SelectObject(const std::vector<Ref<Widget>>& objects) {
  for (const Ref<Widget>& ref : objects) {
    Widget* w = ref.Get();
    if (!w || !w->activeInHierarchy()) continue;
    // Only a Button is asked whether it is interactable; an active object without one qualifies as
    // it is.
    if (Button* b = w->GetComponent<Button>(); b && !b->IsInteractable()) continue;
    selectedWidget(w);
    return;
  }
}

bool GameEngineInput::IsObjectSelected(const Widget* w, bool includeChildren) const {
  Widget* s = selectedWidget();
  if (!s || !w) return false;
  if (s == w) return true;
  // Looks upwards from the selection: with a button selected inside panel `w` this is true, but a
  // selected panel does not count for a button inside it.
  return includeChildren && s->transform().IsChildOf(&w->transform());
}

void GameEngineInput::SendNavigationEvents(bool send) {
  if (EventSystem* es = EventSystem::current()) es->SetSendNavigationEvents(send);
}

// ---------------------------------------------------------------------------------------
// Controllers and players

bool GameEngineInput::IsControllerConnected() { return PadlinkIsReady() && Padlink::joystickCount() > 0; }

int GameEngineInput::ConnectedControllersCount() { return PadlinkIsReady() ? Padlink::joystickCount() : 0; }

bool GameEngineInput::PlayerHasControllerAssigned(int playerIndex) {
  if (!PadlinkIsReady()) return false;
  // -1 asks about any player; empty slots have nothing assigned.
  return AskPlayers(playerIndex, [this](int i) {
    Padlink::Player* p = PlayerSlot(i);
    return p && !p->joysticks.empty();
  });
}

std::string GameEngineInput::GetControllerName() {
  // Readiness is tested first, so the library's joystick list is not read before it is up; the
  // emptiness test is what allows front() below.
  if (!PadlinkIsReady() || Padlink::joysticks().empty()) return {};
  return Padlink::joysticks().front().name;
}

// ---------------------------------------------------------------------------------------
// Touch and mouse

bool GameEngineInput::GetMouseButton(int button) const { return Input::GetMouseButton(button); }
bool GameEngineInput::GetMouseButtonUp(int button) const { return Input::GetMouseButtonUp(button); }
bool GameEngineInput::GetMouseButtonDown(int button) const { return Input::GetMouseButtonDown(button); }
const std::vector<Touch>& GameEngineInput::touches() const { return Input::touches(); }
int GameEngineInput::touchCount() const { return Input::touchCount(); }
Vector2 GameEngineInput::mousePosition() const { return Input::mousePosition(); }

bool GameEngineInput::hasTouch() const {
  const GameEngineBuildConfiguration* config = InputBuildConfiguration();
  // Without a device service the build configuration alone decides; with one, an Android TV has no
  // touch even if the build supports it.
  GameEngineDevice* device = GameEngineDevice::IsAwake() ? GameEngineDevice::Instance() : nullptr;
  return config && config->touchSupported() && !(device && device->IsAndroidTV());
}
bool GameEngineInput::hasMouse() const {
  const GameEngineBuildConfiguration* config = InputBuildConfiguration();
  // Tells what the build supports, not whether a mouse is attached.
  return config && config->mouseSupported();
}
bool GameEngineInput::hasKeyboard() const {
  const GameEngineBuildConfiguration* config = InputBuildConfiguration();
  return config && config->keyboardSupported();
}

// ---------------------------------------------------------------------------------------
// Actions

int GameEngineInput::ActionIdOf(std::string_view name) {
  const int id = Padlink::ActionId(name);
  // insert reports true only for a name not yet in the set, so a query polled every frame logs one
  // warning. Callers check readiness first, so names are not judged unknown while the library is
  // still down.
  if (id < 0 && warnedNames_.insert(std::string(name)).second)
    Log::Warning("GameEngineInput: unknown input action \"{}\"", name);
  return id;
}

bool GameEngineInput::KnowsAction(int id) {
  if (Padlink::HasAction(id)) return true;
  if (warnedIds_.insert(id).second) Log::Warning("GameEngineInput: unknown input action id {}", id);
  return false;
}

// Runs `query` only for filled slots, which is why the callers' lambdas may use PlayerSlot(i)
// without a null test. For -1 it stops at the first player that answers true; another negative or
// too large id answers false.
bool GameEngineInput::AskPlayers(int playerId, const std::function<bool(int)>& query) {
  if (playerId == -1) {
    for (int i = 0; i < static_cast<int>(players.size()); ++i)
      if (PlayerSlot(i) && query(i)) return true;
    return false;
  }
  return PlayerSlot(playerId) && query(playerId);
}

float GameEngineInput::GetAxis(std::string_view axis, int playerId) {
  if (!PadlinkIsReady()) return 0;
  const int id = ActionIdOf(axis);
  // The id form repeats the readiness and id checks, so both forms end in the same lookup.
  return id < 0 ? 0.0f : GetAxis(id, playerId);
}

float GameEngineInput::GetAxis(int actionID, int playerId) {
  if (!PadlinkIsReady() || !KnowsAction(actionID)) return 0;
  // An axis belongs to one player: -1 (any player) answers 0.
  Padlink::Player* p = PlayerSlot(playerId);
  return p ? p->GetAxis(actionID) : 0.0f;
}

bool GameEngineInput::IsAnyButtonDown(int playerId) {
  if (!PadlinkIsReady()) return false;
  return AskPlayers(playerId, [this](int i) { return PlayerSlot(i)->GetAnyButtonDown(); });
}

bool GameEngineInput::GetButton(std::string_view button, int playerId) {
  if (!PadlinkIsReady()) return false;
  const int id = ActionIdOf(button);
  // The id test comes first, so an unknown name never reaches a player. Capturing by reference is
  // fine because AskPlayers finishes before this returns.
  return id >= 0 && AskPlayers(playerId, [&](int i) { return PlayerSlot(i)->GetButton(id); });
}

bool GameEngineInput::GetButtonUp(std::string_view button, int playerId) {
  if (!PadlinkIsReady()) return false;
  const int id = ActionIdOf(button);
  return id >= 0 && GetButtonUp(id, playerId);
}

bool GameEngineInput::GetButtonDown(std::string_view button, int playerId) {
  if (!PadlinkIsReady()) return false;
  const int id = ActionIdOf(button);
  return id >= 0 && GetButtonDown(id, playerId);
}

bool GameEngineInput::GetButtonUp(int actionID, int playerId) {
  // The order matters: an id looked up before the library is ready could be recorded in warnedIds_
  // as unknown.
  if (!PadlinkIsReady() || !KnowsAction(actionID)) return false;
  return AskPlayers(playerId, [&](int i) { return PlayerSlot(i)->GetButtonUp(actionID); });
}

bool GameEngineInput::GetButtonDown(int actionID, int playerId) {
  if (!PadlinkIsReady() || !KnowsAction(actionID)) return false;
  return AskPlayers(playerId, [&](int i) { return PlayerSlot(i)->GetButtonDown(actionID); });
}

// The three negative queries have no id form to pass on to, so each resolves its name and asks the
// players itself.
bool GameEngineInput::GetNegativeButton(std::string_view button, int playerId) {
  if (!PadlinkIsReady()) return false;
  const int id = ActionIdOf(button);
  return id >= 0 && AskPlayers(playerId, [&](int i) { return PlayerSlot(i)->GetNegativeButton(id); });
}

bool GameEngineInput::GetNegativeButtonUp(std::string_view button, int playerId) {
  if (!PadlinkIsReady()) return false;
  const int id = ActionIdOf(button);
  return id >= 0 && AskPlayers(playerId, [&](int i) { return PlayerSlot(i)->GetNegativeButtonUp(id); });
}

bool GameEngineInput::GetNegativeButtonDown(std::string_view button, int playerId) {
  if (!PadlinkIsReady()) return false;
  const int id = ActionIdOf(button);
  return id >= 0 && AskPlayers(playerId, [&](int i) { return PlayerSlot(i)->GetNegativeButtonDown(id); });
}

void GameEngineInput::EnableLayoutForJoystick(int categoryId, int layoutId, bool enable, int playerId) {
  if (!PadlinkIsReady()) return;
  // The category asked for is the one switched.
  if (Padlink::Player* p = PlayerSlot(playerId))
    p->SetMapsEnabled(Padlink::ControllerType::Joystick, categoryId, layoutId, enable);
}

void GameEngineInput::SetCategoryActive(std::string_view category, bool active, int playerId) {
  if (!PadlinkIsReady()) return;
  if (Padlink::CategoryId(category) < 0) {
    // Shares its set with ActionIdOf, so a string already warned about as an action is not logged
    // again here.
    if (warnedNames_.insert(std::string(category)).second)
      Log::Warning("GameEngineInput: unknown input map category \"{}\"", category);
    return;
  }
  // With -1 each filled slot is switched; with 2 only slot 2 is, and an id beyond the slots
  // matches none.
  for (int i = 0; i < static_cast<int>(players.size()); ++i)
    if (Padlink::Player* p = PlayerSlot(i); p && (playerId == -1 || playerId == i)) p->SetMapsEnabled(category, active);
}
