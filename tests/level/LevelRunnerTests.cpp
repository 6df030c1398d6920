// The level maker's tools: replay lines, clicks by name, and the trace.

#include "level/LevelRunner.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Format.h"
#include "platform/core/Json.h"
#include "platform/core/ParseLimits.h"
#include "platform/input/Input.h"
#include "tests/level/LevelFixture.h"

#include <filesystem>
#include <fstream>

namespace {
// Builds on LevelTest's frames of 0.02 s, so tests here count time in steps: 50 steps make a
// second. The parsing tests use no level; the click test needs one that stays playable while it
// waits.
class LevelRunnerTest : public LevelTest {
 protected:
  /// A level from the game's template that goes on for a minute: its spawner waits.
  void LoadLevelWithAWaitingSpawner(const std::string& name) {
    // The spawner's delay of 100 s is longer than the level's 60 s, so no critter appears before
    // the time is up and the level cannot be won meanwhile.
    env.LoadSceneText(
        name,
        nlohmann::json{{"objects",
                        {{{"template", "LevelBase"},
                          {"name", "Level"},
                          {"children", {{{"name", "Game"}, {"components", {{{"type", "Game"}, {"timeLeft", 60}}}}}}}},
                         {{"template", "Spawner"},
                          {"name", "Spawner"},
                          {"components", {{{"type", "Spawner"}, {"delayFirstSpawn", 100}}}}},
                         {{"template", "Goal"},
                          {"name", "Goal"},
                          {"position", {5, 0, 0}},
                          {"components", {{{"type", "Goal"}, {"crittersRequired", 1}}}}}}}}
            .dump());
  }
};
}  // namespace

// Feeds ParseReplay good lines first, then lines that break one rule at a time. The event list and
// the error string are reused throughout.
TEST_F(LevelRunnerTest, ControllerLinesAreReadOrRefused) {
  std::vector<ReplayEvent> ev;
  std::string error;
  ASSERT_TRUE(LevelRunner::ParseReplay(R"({"frame": 5, "type": "button", "button": "a"}
{"frame": 6, "type": "axis", "axis": "leftx", "value": 0.5}
{"frame": 7, "type": "button", "button": "dpad up", "state": "down"}
{"frame": 8, "type": "key", "key": "q", "state": "up"}
{"frame": 9, "type": "move", "x": 3, "y": 4})",
                                       ev, error))
      << error;
  ASSERT_EQ(ev.size(), 5u);
  EXPECT_EQ(ev[0].kind, ReplayEvent::Kind::Button);
  // The first line gives no "state"; a button or key without one is a tap, while "down" and "up"
  // stand for a press and a release of their own.
  EXPECT_EQ(ev[0].state, ReplayEvent::State::Tap);
  EXPECT_EQ(ev[1].kind, ReplayEvent::Kind::Axis);
  EXPECT_FLOAT_EQ(ev[1].value, 0.5f);
  EXPECT_EQ(ev[2].state, ReplayEvent::State::Down);
  EXPECT_EQ(ev[3].state, ReplayEvent::State::Up);
  EXPECT_EQ(ev[4].kind, ReplayEvent::Kind::Move);
  // Pairs a bad line with a piece of the message it must give. A missing "value" gets the same
  // message as one out of range, and "state" is refused on a pointer line although its x and y are
  // good.
  const std::pair<const char*, const char*> bad[] = {
      {R"({"frame": 1, "type": "button", "button": "z"})", "a controller button"},
      {R"({"frame": 1, "type": "button"})", "a controller button"},
      {R"({"frame": 1, "type": "axis", "axis": "leftz", "value": 0})", "a controller axis"},
      {R"({"frame": 1, "type": "axis", "axis": "leftx", "value": 1.5})", "from -1 to 1"},
      {R"({"frame": 1, "type": "axis", "axis": "leftx"})", "from -1 to 1"},
      {R"({"frame": 1, "type": "key", "key": "q", "state": "held"})", "\"state\""},
      {R"({"frame": 1, "type": "down", "x": 1, "y": 1, "state": "down"})", "only key and button"},
  };
  for (const auto& [text, message] : bad) {
    EXPECT_FALSE(LevelRunner::ParseReplay(text, ev, error)) << text;
    // Searching for a fragment leaves the rest of the message free to change.
    EXPECT_NE(error.find(message), std::string::npos) << text << " -> " << error;
  }
}

// Checks RecordLine against ParseReplay: what the recorder writes must be exactly the expected
// text, and the replay reader must accept it.
TEST_F(LevelRunnerTest, ARecordingWritesLinesTheReplayReadsBack) {
  using K = InputEvent::Kind;
  // The defaults describe an event without position and with pointer button 0, the one that gets
  // recorded; the case with button 1 gives no line.
  auto event = [](K kind, std::string name, float x = 0, float y = 0, int button = 0) {
    InputEvent e;
    e.kind = kind;
    e.name = std::move(name);
    e.x = x;
    e.y = y;
    e.button = button;
    return e;
  };
  // An empty line means that the event is left out of the recording. Controller names lose their
  // prefix or suffix on the way: "button a" is written as "a" and "left stick button" as "left
  // stick", while "dpad left" stays whole.
  const struct {
    InputEvent event;
    const char* line;
  } cases[] = {
      {event(K::PointerDown, "", 10, 20.5f), R"({"frame":3,"type":"down","x":10,"y":20.5})"},
      {event(K::PointerUp, "", 10, 20), R"({"frame":3,"type":"up","x":10,"y":20})"},
      {event(K::PointerDown, "", 10, 20, 1), ""},  // the right button
      {event(K::KeyDown, "button a"), R"({"button":"a","frame":3,"state":"down","type":"button"})"},
      {event(K::KeyUp, "dpad left"), R"({"button":"dpad left","frame":3,"state":"up","type":"button"})"},
      {event(K::KeyDown, "left stick button"), R"({"button":"left stick","frame":3,"state":"down","type":"button"})"},
      {event(K::KeyDown, "stick left"), ""},  // made from the axis, which has its own line
      {event(K::KeyDown, "q"), R"({"frame":3,"key":"q","state":"down","type":"key"})"},
      {event(K::Axis, "leftx", 0.5f), R"({"axis":"leftx","frame":3,"type":"axis","value":0.5})"},
      {event(K::Text, "x"), ""},
  };
  for (const auto& c : cases) {
    const std::string line = LevelRunner::RecordLine(3, c.event);
    // The whole text is compared, so key order counts. The JSON library sorts object keys by name,
    // which is why "button" stands before "frame" and "axis" before both.
    EXPECT_EQ(line, c.line);
    if (line.empty()) continue;
    std::vector<ReplayEvent> ev;
    std::string error;
    // This asks for acceptance alone; the fields of the parsed event are not compared with those
    // of the recorded one.
    EXPECT_TRUE(LevelRunner::ParseReplay(line, ev, error)) << line << ": " << error;
  }
}

TEST_F(LevelRunnerTest, ReplayLinesAreReadOrRefusedWithTheirLineNumber) {
  std::vector<ReplayEvent> ev;
  std::string error;
  ASSERT_TRUE(
      LevelRunner::ParseReplay("{\"frame\": 3, \"type\": \"down\", \"x\": 10, \"y\": 20.5}\n\n{\"frame\": 4, \"type\": "
                               "\"key\", \"key\": \"1\"}\n",
                               ev, error))
      << error;
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(ev[0].kind, ReplayEvent::Kind::Down);
  EXPECT_FLOAT_EQ(ev[0].y, 20.5f);
  EXPECT_EQ(ev[1].key, "1");
  ASSERT_TRUE(
      LevelRunner::ParseReplay("{\"frame\": 9, \"type\": \"click\", \"target\": \"HudCanvas/Hud/Pause\"}", ev, error))
      << error;
  // One event, not three: a parse replaces what the list held from the call before.
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].kind, ReplayEvent::Kind::Click);
  EXPECT_EQ(ev[0].target, "HudCanvas/Hud/Pause");
  struct Case {
    std::string text;
    const char* message;
  };
  // The key alone fills the line limit, so the JSON around it pushes the line over. The expected
  // message names 16384 bytes, so this test relies on the limits standing at their defaults.
  const std::string longLine =
      "{\"frame\": 1, \"type\": \"key\", \"key\": \"" + std::string(ParseLimits::maxLineBytes, 'k') + "\"}";
  // The number 1e400 is too large for a double and is reported as bad JSON. The oversized document
  // consists of newlines only, so no single line could be at fault, just the total size. Frame 0
  // is refused because frames count from 1, and frame 4 after frame 5 because events must come in
  // order.
  for (const Case& c :
       {Case{"not json", "line 1: not a JSON object"},
        Case{"{\"frame\": 1, \"type\": \"down\", \"x\": 1e400, \"y\": 0}", "line 1: not a JSON"},
        Case{"\n" + longLine, "line 2: longer than 16384 bytes"},
        Case{std::string(ParseLimits::maxDocumentBytes + 1, '\n'), "larger than 16777216 bytes"},
        Case{"{\"frame\": 0, \"type\": \"key\", \"key\": \"1\"}", "line 1: \"frame\""},
        Case{"{\"frame\": 2, \"type\": \"tap\"}", "unknown type"},
        Case{"{\"frame\": 2, \"type\": \"down\", \"x\": 1}", "needs numbers"},
        Case{"{\"frame\": 2, \"type\": \"click\"}", "a click event needs \"target\""},
        Case{"{\"frame\": 2, \"type\": \"click\", \"target\": 7}", "a click event needs \"target\""},
        Case{"{\"frame\": 5, \"type\": \"key\", \"key\": \"a\"}\n{\"frame\": 4, \"type\": \"key\", \"key\": \"a\"}",
             "line 2: frames must not go back"}}) {
    // The trace is cut to 80 characters because one of the texts is over 16 MiB long.
    SCOPED_TRACE(c.text.substr(0, 80));
    // Without this, a message left by the previous case could satisfy the search below.
    error.clear();
    EXPECT_FALSE(LevelRunner::ParseReplay(c.text, ev, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(LevelRunnerTest, AReplayFileIsReadLineByLineAndRefusedOncePastALimit) {
  const std::filesystem::path file = env.root() / "replay.jsonl";
  std::string text;
  for (int frame = 1; frame <= 200; ++frame)
    text += "{\"frame\": " + std::to_string(frame) + ", \"type\": \"key\", \"key\": \"1\"}\n";
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // read. Binary mode keeps the file's size equal to text.size(), on which the first refusal case
  // depends.
  std::ofstream(file, std::ios::binary) << text;
  std::vector<ReplayEvent> ev;
  std::string error;
  ASSERT_TRUE(LevelRunner::ReadReplay(file, ev, error)) << error;
  ASSERT_EQ(ev.size(), 200u);
  EXPECT_EQ(ev.back().frame, 200u);

  // A file together with the document limit it is read under, and a fragment of the expected
  // message.
  struct Case {
    std::filesystem::path file;
    std::size_t maxDocumentBytes;
    const char* message;
  };
  std::ofstream(env.root() / "bad.jsonl", std::ios::binary)
      << "{\"frame\": 1, \"type\": \"key\", \"key\": \"1\"}\nnot json\n";
  // The first case sets the limit one byte below the size of a file that was just read without
  // trouble. /dev/zero never ends and holds no newline, so the reader has to give up on the line's
  // length while still reading.
  for (const Case& c :
       {Case{file, text.size() - 1, "the replay is larger than"},
        Case{"/dev/zero", ParseLimits::kDefaultMaxDocumentBytes, "replay line 1: longer than 16384 bytes"},
        Case{env.root() / "bad.jsonl", ParseLimits::kDefaultMaxDocumentBytes, "replay line 2: not a JSON"},
        Case{env.root() / "missing.jsonl", ParseLimits::kDefaultMaxDocumentBytes, "cannot be read"}}) {
    SCOPED_TRACE(c.file.string());
    // The limit is a static value shared by the whole process, so it is set anew for each case.
    ParseLimits::maxDocumentBytes = c.maxDocumentBytes;
    EXPECT_FALSE(LevelRunner::ReadReplay(c.file, ev, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // The list still holds 200 events when the loop starts, and the first line of bad.jsonl is
    // valid; a failed read must leave neither behind.
    EXPECT_TRUE(ev.empty());
  }
  // Puts the limits back for the tests that follow. The loop uses EXPECT, not ASSERT, so a failed
  // case does not return before this line.
  ParseLimits::Reset();
}

TEST(LevelSoundTest, TheGoalSoundStartsWithinTwoFramesOfTheFirstCritterInTheGoal) {
  // Level_1 headless with its sound mixed frame by frame: where the trace first shows a critter
  // in the goal, the mix holds the goal sound's onset.
  Log::SetConsoleEnabled(false);
  TestEngine env;
  env.LoadScene("Level_1");
  AudioSystem* audio = AudioSystem::Get();
  ASSERT_NE(audio, nullptr);
  audio->SetCapture(true);
  // Subtracting this start makes the frame ends below count from the first captured sample, so
  // they can be compared with positions in the mix.
  const std::uint64_t startSample = audio->mixedFrames();
  Game* game = Widget::Find("Game")->GetComponent<Game>();
  std::vector<std::uint64_t> frameEnd;  // sample frames mixed by the end of each frame
  int goalFrame = -1;
  // Stops after 1800 frames even if the level has not ended.
  for (int f = 0; f < 60 * 30 && !game->gameEnded; ++f) {
    env.Step();
    frameEnd.push_back(audio->mixedFrames() - startSample);
    // Once a frame is noted, later arrivals do not move it. Entries of the list can be null, hence
    // the check before the flag is read.
    if (goalFrame < 0)
      for (auto& c : game->spawnedCritters)
        if (c && c->reachedGoal) goalFrame = f;
  }
  ASSERT_GE(goalFrame, 0);
  const std::vector<std::int16_t>& mix = audio->captured();
  // The mix holds two interleaved channels, so half its size is the number of sample frames.
  // Equality with the last frame end proves that both counts began at the same point.
  ASSERT_EQ(mix.size() / 2, frameEnd.back());
  // The whole run is in the mix, and it is not silent.
  int peak = 0;
  for (std::int16_t s : mix) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 1000);

  // Find where the goal clip matches the mix best, near the goal frame.
  auto clip = Resources::Get().Load<AudioClip>("Goal");
  ASSERT_TRUE(clip && !clip->data().empty());
  const auto& g = clip->data();
  const int ch = clip->channels();
  // Compares at most the first 2048 sample frames of the clip, since the onset is what is looked
  // for.
  const size_t n = std::min<size_t>(static_cast<size_t>(clip->samples()), 2048);
  const std::int64_t around = static_cast<std::int64_t>(frameEnd[static_cast<size_t>(goalFrame)]);
  std::int64_t best = -1;
  double bestScore = -1;
  // Slides the clip's start over 5000 sample frames either side of the goal frame's end, in steps
  // of 4, beginning no earlier than the start of the mix.
  for (std::int64_t off = std::max<std::int64_t>(0, around - 5000); off < around + 5000; off += 4) {
    if (static_cast<size_t>(off + static_cast<std::int64_t>(n)) * 2 > mix.size()) break;
    double dot = 0;
    // A correlation over every second sample: the mix's first channel times the clip's first
    // channel. The sum grows large where the two waves rise and fall together.
    for (size_t i = 0; i < n; i += 2)
      dot += static_cast<double>(mix[(static_cast<size_t>(off) + i) * 2]) * g[i * static_cast<size_t>(ch)];
    if (dot > bestScore) {
      bestScore = dot;
      best = off;
    }
  }
  // Stays at -1 if no window fitted into the mix or no score rose above -1.
  ASSERT_GE(best, 0);
  // The frame whose samples hold the onset.
  int onsetFrame = 0;
  // Frame k holds the samples from frameEnd[k - 1] up to, but not including, frameEnd[k]. With
  // ends at 800 and 1600, an onset at sample 800 therefore belongs to frame 1, which is why the
  // comparison is "<=".
  while (onsetFrame < static_cast<int>(frameEnd.size()) &&
         frameEnd[static_cast<size_t>(onsetFrame)] <= static_cast<std::uint64_t>(best))
    ++onsetFrame;
  EXPECT_LE(std::abs(onsetFrame - goalFrame), 2)
      << "goal in frame " << goalFrame << ", sound from frame " << onsetFrame;
}

TEST_F(LevelRunnerTest, AClickEventPressesTheNamedButtonAsAPointerWouldAndTheTraceNamesTheScene) {
  LoadLevelWithAWaitingSpawner("Level_96");
  auto runner = std::make_unique<LevelRunner>(engine());
  // The engine takes over the runner in the next line, so the plain pointer is taken before the
  // move.
  LevelRunner* r = runner.get();
  engine().AddSystem(std::move(runner));
  std::vector<ReplayEvent> events;
  std::string error;
  // Five frames ahead: the 4 steps below end just before the clicks, and the 3 after them run
  // past.
  const std::uint64_t at = engine().clock().frameCount + 5;
  // Both clicks fall in the same frame, the one without a target first, so the test also shows
  // that a miss does not hold up the next event. Doubled braces are Format's way to write a single
  // one.
  ASSERT_TRUE(LevelRunner::ParseReplay(
      Format("{{\"frame\": {}, \"type\": \"click\", \"target\": \"NoSuchButton\"}}\n"
             "{{\"frame\": {}, \"type\": \"click\", \"target\": \"Level/HudCanvas/Hud/Pause\"}}\n",
             at, at),
      events, error))
      << error;
  LogCapture log;
  r->SetReplay(std::move(events));
  Game* game = Widget::Find("Game")->GetComponent<Game>();
  Steps(4);
  EXPECT_FALSE(game->isPaused);
  EXPECT_TRUE(Json::parse(r->TraceLine())["menu"].is_null());
  Steps(3);
  // The pause button's click, through the event system, paused the level.
  EXPECT_TRUE(game->isPaused);
  // A count of one shows that the missed click is not tried again in the frames that follow.
  EXPECT_EQ(log.Count(LogLevel::Warning, "no shown object \"NoSuchButton\" to click"), 1);
  // The trace line names the scene it was taken in, and the menu in front with its state:
  // none while the level plays, then the pause menu that came with the pause.
  Json line = Json::parse(r->TraceLine());
  EXPECT_EQ(line["scene"], "Level_96");
  // Gives the menu 1.2 s of frames to reach "Opened", which also shows that it goes on moving
  // while the level is paused.
  Steps(60);
  line = Json::parse(r->TraceLine());
  EXPECT_EQ(line["menu"], (Json{{"name", "MenuPause"}, {"state", "Opened"}})) << line["menu"].dump();
}
