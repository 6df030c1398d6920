/*
 * Loads input maps into Padlink and checks how keys, sticks and joysticks become the button and
 * axis actions of a player. Events go in through Input, env.Step applies them, and a Player
 * answers by action id through the maps that are switched on and suit its devices. The
 * configuration is static and shared: the fixture loads kMaps anew for each of its tests, and the
 * load test outside the fixture resets Padlink before and after itself.
 */
#include "platform/input/Input.h"
#include "platform/input/Padlink.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

namespace {

/// A small map: a button action and an axis action, for the keyboard and for joysticks, with
/// a joystick layout of its own for one controller type.
constexpr const char* kMaps = R"({
  "players": 2,
  "actions": [
    {"name": "Submit", "id": 0},
    {"name": "Cancel", "id": 9999},
    {"name": "Horizontal", "id": 1, "type": "axis"}
  ],
  "categories": [{"id": 0, "name": "Default"}, {"id": 1, "name": "Menu"}],
  "maps": [
    {"device": "keyboard", "category": "Menu", "elements": [
      {"element": "Return", "action": "Submit"},
      {"element": "left", "action": "Horizontal", "pole": "negative"},
      {"element": "right", "action": "Horizontal", "pole": "positive"}]},
    {"device": "joystick", "category": "Menu", "elements": [
      {"element": "a", "action": "Submit"},
      {"element": "b", "action": "Cancel"},
      {"element": "leftx", "action": "Horizontal"}]},
    {"device": "joystick", "category": "Menu", "controllerType": "switch", "elements": [
      {"element": "b", "action": "Submit"},
      {"element": "a", "action": "Cancel"}]}
  ]
})";

class PadlinkTest : public EngineTest {
 protected:
  // gtest's ASSERT macros cannot be used in a constructor, so a failed load is recorded with
  // EXPECT and the test body still runs.
  PadlinkTest() {
    std::string error;
    EXPECT_TRUE(Padlink::Load(kMaps, error)) << error;
  }
  // Relies on a successful load: kMaps declares two players, so index 0 exists.
  Padlink::Player& player0() { return *Padlink::GetPlayer(0); }
};

TEST_F(PadlinkTest, ActionsResolveByNameAndIdAndUnknownOnesDoNot) {
  EXPECT_TRUE(Padlink::isReady());
  EXPECT_EQ(Padlink::playerCount(), 2);
  EXPECT_EQ(Padlink::ActionId("Cancel"), 9999);
  EXPECT_EQ(Padlink::ActionId("Nope"), -1);
  EXPECT_TRUE(Padlink::HasAction(9999));
  // Ids are sparse: 5 lies between the defined 1 and 9999 and is still unknown, so an id must not
  // be treated as an index or a range.
  EXPECT_FALSE(Padlink::HasAction(5));
  // With two players the valid indices are 0 and 1; anything else gives null rather than the
  // nearest player.
  EXPECT_EQ(Padlink::GetPlayer(2), nullptr);
  EXPECT_EQ(Padlink::GetPlayer(-1), nullptr);
}

TEST_F(PadlinkTest, AKeyDrivesItsButtonActionDownHeldAndUp) {
  // A tap is a press and a release in one call: the first step shows the press, the second the
  // release, and the third neither.
  Input::InjectKey("return");
  env.Step();
  EXPECT_TRUE(player0().GetButtonDown(0));
  EXPECT_TRUE(player0().GetButton(0));
  EXPECT_TRUE(player0().GetAnyButtonDown());
  env.Step();
  EXPECT_FALSE(player0().GetButtonDown(0));
  EXPECT_TRUE(player0().GetButtonUp(0));
  env.Step();
  EXPECT_FALSE(player0().GetButtonUp(0));
  EXPECT_FALSE(player0().GetAnyButtonDown());
}

TEST_F(PadlinkTest, KeysAndTheStickDriveAnAxisAndItsNegativeSide) {
  Input::InjectKeyDown("left");
  env.Step();
  EXPECT_FLOAT_EQ(player0().GetAxis(1), -1);
  EXPECT_TRUE(player0().GetNegativeButtonDown(1));
  // GetButton answers for the positive side of an axis. At -1 it is the NegativeButton calls that
  // report a press.
  EXPECT_FALSE(player0().GetButton(1));
  Input::InjectKeyUp("left");
  Input::InjectAxis("leftx", 0.4f);
  // The key's release and the stick's move land in the same frame, so the axis goes straight from
  // -1 to the stick's 0.4 without a frame at 0.
  env.Step();
  EXPECT_TRUE(player0().GetNegativeButtonUp(1));
  EXPECT_FLOAT_EQ(player0().GetAxis(1), 0.4f);
  EXPECT_FALSE(player0().GetButton(1));  // below half way
  Input::InjectAxis("leftx", 0.8f);
  env.Step();
  // 0.8 is past half way, so the axis now counts as a pressed button on its positive side.
  EXPECT_TRUE(player0().GetButtonDown(1));
}

TEST_F(PadlinkTest, JoysticksGoToThePlayerWithFewestAndTheirTypePicksTheLayout) {
  int connected = 0, disconnected = 0;
  Padlink::SubscribeConnected([&] { ++connected; });
  Padlink::SubscribeDisconnected([&] { ++disconnected; });
  // Both players start with no joystick and the tie goes to player 0. Player 1 then has fewer, so
  // the second pad goes there.
  Padlink::JoystickConnected(7, "Nintendo Switch Pro Controller", "");
  Padlink::JoystickConnected(8, "Xbox 360 Controller", "");
  EXPECT_EQ(connected, 2);
  EXPECT_EQ(Padlink::GetPlayer(0)->joysticks, std::vector<int>{7});
  EXPECT_EQ(Padlink::GetPlayer(1)->joysticks, std::vector<int>{8});
  // Player 0 holds the switch pad: its own layout, where "b" submits.
  Input::InjectKeyDown("button b");
  env.Step();
  // One press, two meanings: player 0's switch layout makes "b" Submit (0), while player 1's pad
  // has no layout of its own type and uses the general one, where "b" is Cancel (9999).
  EXPECT_TRUE(Padlink::GetPlayer(0)->GetButtonDown(0));
  EXPECT_FALSE(Padlink::GetPlayer(0)->GetButtonDown(9999));
  EXPECT_TRUE(Padlink::GetPlayer(1)->GetButtonDown(9999));
  Padlink::JoystickDisconnected(8);
  Padlink::JoystickDisconnected(8);  // already gone: no second event
  EXPECT_EQ(disconnected, 1);
  EXPECT_TRUE(Padlink::GetPlayer(1)->joysticks.empty());
  EXPECT_EQ(Padlink::joystickCount(), 1);
}

TEST_F(PadlinkTest, MapsOfACategoryOrDeviceCanBeSwitchedOff) {
  EXPECT_FALSE(player0().SetMapsEnabled("NoSuchCategory", false));
  ASSERT_TRUE(player0().SetMapsEnabled("Menu", false));
  Input::InjectKeyDown("return");
  env.Step();
  EXPECT_FALSE(player0().GetButton(0));
  // No step is needed from here on: the key is still held, and switching maps shows in GetButton
  // at once. The category comes back on before the keyboard goes off, so the next false is due to
  // the device switch alone.
  player0().SetMapsEnabled("Menu", true);
  player0().SetAllMapsEnabled(Padlink::ControllerType::Keyboard, false);
  EXPECT_FALSE(player0().GetButton(0));
  player0().SetAllMapsEnabled(Padlink::ControllerType::Keyboard, true);
  EXPECT_TRUE(player0().GetButton(0));
}

TEST(PadlinkLoadTest, BadConfigurationsAreRefusedAndTheOldOneStays) {
  Padlink::Reset();
  std::string error;
  ASSERT_TRUE(Padlink::Load(kMaps, error));
  // A faulty configuration and a piece of the message it must give. Several have a valid action
  // list and fail later, in their maps.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"[]", "not a JSON object"},
      {R"({"actions": [{"name": "A"}]})", "an action needs"},
      {R"({"actions": [{"name": "A", "id": 1}, {"name": "A", "id": 2}]})", "given twice"},
      {R"({"actions": [{"name": "A", "id": 1}], "maps": [{"device": "pad", "elements": []}]})", "\"device\""},
      {R"({"actions": [{"name": "A", "id": 1}], "maps": [{"device": "joystick", "elements": [{"element": "z", "action": "A"}]}]})",
       "unknown joystick element \"z\""},
      {R"({"actions": [{"name": "A", "id": 1}], "maps": [{"device": "keyboard", "elements": [{"element": "q", "action": "B"}]}]})",
       "unknown action \"B\""},
      {R"({"actions": [], "players": 0})", "\"players\""},
  };
  for (const auto& c : cases) {
    // Cleared so that a message left by the case before cannot satisfy the search.
    error.clear();
    EXPECT_FALSE(Padlink::Load(c.text, error)) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " -> " << error;
  }
  // No refused text defines Cancel, so finding it shows that kMaps is still in force, even after
  // cases whose actions were valid.
  EXPECT_EQ(Padlink::ActionId("Cancel"), 9999);
  // Leaves no configuration behind for tests that run later in the same process.
  Padlink::Reset();
}

TEST(PadlinkTypeTest, ControllerNamesGiveTheirType) {
  // Different names can lead to one type, and a name that fits none of the three gives "generic",
  // not an empty string.
  const std::pair<const char*, const char*> cases[] = {{"Xbox One Wireless Controller", "xbox"},
                                                       {"PS4 Controller", "playstation"},
                                                       {"Sony DualSense", "playstation"},
                                                       {"Nintendo Switch Pro Controller", "switch"},
                                                       {"8BitDo SN30", "generic"}};
  for (const auto& [name, type] : cases) EXPECT_EQ(Padlink::TypeOfName(name), type) << name;
}

TEST_F(PadlinkTest, TheGamesOwnMapsLoadFromTheContent) {
  // Drops the fixture's kMaps first, so the ids below have to come from the content.
  Padlink::Reset();
  ASSERT_TRUE(Padlink::LoadFromContent(engine().resources()));
  EXPECT_EQ(Padlink::ActionId("UICancel"), 9999);
  // Unknown names give -1, so zero or more means that the action exists, without fixing its id.
  EXPECT_GE(Padlink::ActionId("UISubmit"), 0);
  for (const char* a : {"CursorHorizontal", "CursorVertical", "AbilityNext", "AbilityPrevious", "GiveAbility", "Pause"})
    EXPECT_GE(Padlink::ActionId(a), 0) << a;
}

}  // namespace
