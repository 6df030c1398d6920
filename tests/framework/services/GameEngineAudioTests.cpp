/*
 * Drives the audio service through a real engine and mixer with short generated tones, stepping
 * frames and then reading the sources, the list of playbacks and the last mixed frame. Background
 * music runs on a primary source that the service feeds from a pool, with volume fades and mute
 * switches kept in storage, while one-shots and clicks go to a UI source or a temporary one. The
 * later tests cover a component that sets a source's volume from its distance to a camera or
 * target. Many waits are chosen against the tone lengths, so a change to either needs the other
 * checked.
 */
#include "framework/data/GameEngineStorage.h"
#include "framework/services/GameEngineAudio.h"
#include "framework/services/GameEngineAudioSetAudioListener.h"
#include "framework/services/GameEngineAudioSourceDistance.h"
#include "framework/services/GameEnginePlayAudioAnimationEvent.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/Time.h"
#include "platform/render/Camera.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace {

// Builds a mono sine at 44100 samples a second, so 0.2 seconds gives about 8820 samples. The
// amplitude of 10000 is far above the dither and leaves headroom below the 16-bit limit of 32767.
std::shared_ptr<AudioClip> Tone(float seconds, std::string name, float freq = 440) {
  std::vector<std::int16_t> s(static_cast<size_t>(seconds * 44100));
  for (size_t i = 0; i < s.size(); ++i)
    s[i] = static_cast<std::int16_t>(10000 * std::sin(6.2831853 * freq * i / 44100.0));
  return AudioClip::Create(std::move(name), 1, 44100, std::move(s));
}

// Largest distance from zero in a block of samples, 0 for an empty one. Widening to int first lets
// -32768 become 32768, which 16 bits cannot hold.
int Peak(const std::vector<std::int16_t>& s) {
  int p = 0;
  for (auto v : s) p = std::max(p, std::abs(int(v)));
  return p;
}

/// Presses "the button" in its first Update, as a UI button would.
class ClickOnce : public Component {
 public:
  // Keeps later frames from pressing again, so a test can count exactly one click.
  bool done = false;
  void Update() override {
    if (done) return;
    done = true;
    GameEngineAudio::Instance()->Click();
  }
};
REGISTER_COMPONENT(ClickOnce) {}

// Fixture with an empty scene and a storage key in the environment. Audio() makes the service on
// first use, so a test that needs stored values there must write them before calling it.
class GameEngineAudioTest : public EngineTest {
 protected:
  void SetUp() override {
    // Set before the scene loads and before a test first reaches the storage.
    setenv("CRITTERS_STORAGE_KEY", "0123456789abcdef0123456789abcdef", 1);
    env.LoadSceneText("Empty", R"({"objects": []})");
  }
  // The environment belongs to the whole process, so the key would otherwise reach the tests that
  // follow.
  void TearDown() override { unsetenv("CRITTERS_STORAGE_KEY"); }

  GameEngineAudio* Audio() { return GameEngineAudio::Instance(); }
  AudioSource* Primary() { return Audio()->audioBackgroundPrimary.audioSource.Get(); }
  GameEnginePropertyList& Store() { return GameEngineStorage::Instance()->plist; }

  /// A pool of three short tracks in place of the real music.
  void ShortPool(float seconds = 0.2f) {
    // The volumes differ, and the largest, 0.7, bounds how far a fade can move in one frame in the
    // track-change test.
    Audio()->audioSourceBackgrounds = {
        {Tone(seconds, "T0", 330), 0.5f}, {Tone(seconds, "T1", 440), 0.6f}, {Tone(seconds, "T2", 550), 0.7f}};
  }
  // Compares the pointers, not the names: a clip counts only if it is the very object in the pool.
  bool InPool(const std::shared_ptr<AudioClip>& clip) {
    for (const auto& e : Audio()->audioSourceBackgrounds)
      if (e.audioClip == clip) return true;
    return false;
  }
  void Seconds(double s) { engine().RunSeconds(s); }
};

TEST_F(GameEngineAudioTest, TheServiceComesFromItsTemplateWithTheMusicPool) {
  GameEngineAudio* a = Audio();
  ASSERT_TRUE(a);
  // Searching backwards from position 0 can match only at the start, so 0 means the name begins
  // with this text, whatever suffix follows.
  EXPECT_EQ(a->widget()->name.rfind("GameEngineAudio", 0), 0u);
  ASSERT_TRUE(Primary());
  ASSERT_TRUE(a->audioBackgroundSecondary.audioSource);
  EXPECT_NE(Primary(), a->audioBackgroundSecondary.audioSource.Get());
  ASSERT_TRUE(a->audioSourceUI);
  ASSERT_TRUE(a->clickSound);
  EXPECT_EQ(a->clickSound->name, "Click");
  ASSERT_GE(a->audioSourceBackgrounds.size(), 3u);
  for (const auto& e : a->audioSourceBackgrounds) {
    ASSERT_TRUE(e.audioClip);
    EXPECT_TRUE(e.audioClip->streamed());
  }
  // -1 stands for no track chosen yet; playing the pool moves it to a valid index.
  EXPECT_EQ(a->audioSourceBackgroundsIndex, -1);
  EXPECT_FALSE(a->audioBackgroundPrimary.isPlaying);
  EXPECT_FALSE(Primary()->isPlaying());

  // The real music streams and is heard.
  a->PlayBackgroundMusic(false);
  Seconds(1.0);
  EXPECT_TRUE(Primary()->isPlaying());
  EXPECT_GT(Peak(AudioSystem::Get()->lastFrame()), 500);
}

TEST_F(GameEngineAudioTest, MakingTheServiceReadsBothSwitchesFromStorage) {
  // Written before Audio() makes the service, because the switches are read at that moment.
  Store().setBool("MuteAllAudio", true);
  GameEngineAudio* a = Audio();
  EXPECT_TRUE(a->muteAllAudio());
  EXPECT_FALSE(a->muteMusic());
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
  // The test never stored this key, so its presence shows that the service wrote the default back.
  EXPECT_TRUE(Store().ContainsKey("MuteMusic"));  // both written back
  EXPECT_FALSE(a->canPlayBackgroundMusic());
  a->PlayBackgroundMusic(false);  // a muted game never starts feeding
  EXPECT_FALSE(a->audioBackgroundPrimary.isPlaying);
  EXPECT_FALSE(Primary()->isPlaying());
}

TEST_F(GameEngineAudioTest, MutingStoresTheKeysWithoutStoppingAnySource) {
  GameEngineAudio* a = Audio();
  // Five-second tracks cannot end within this test, so a silent or stopped source can only come
  // from the switches.
  ShortPool(5);
  a->PlayBackgroundMusic(false);
  env.Step(2);
  a->SetMuteAllAudio(true);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 0.0f);
  // The default passed is the opposite of the expected value, here and in the check at the end, so
  // a missing key fails the test.
  EXPECT_TRUE(Store().getBool("MuteAllAudio", false));
  env.Step(4);  // the mixer smooths a change of the master volume over a frame or two
  EXPECT_TRUE(Primary()->isPlaying());
  EXPECT_LE(Peak(AudioSystem::Get()->lastFrame()), 2);  // dither only

  a->SetMuteMusic(true);
  EXPECT_TRUE(Store().getBool("MuteMusic", false));
  EXPECT_TRUE(Primary()->isPlaying());  // the options menu stops the music, not the switch
  a->SetMuteAllAudio(false);
  EXPECT_FLOAT_EQ(AudioListener::volume(), 1.0f);
  EXPECT_FALSE(Store().getBool("MuteAllAudio", true));
}

TEST_F(GameEngineAudioTest, PlayBackgroundMusicWhilePlayingRestartsOnlyWhenAsked) {
  GameEngineAudio* a = Audio();
  ShortPool(5);
  a->PlayBackgroundMusic(false);
  EXPECT_TRUE(a->audioBackgroundPrimary.isPlaying);
  ASSERT_GE(a->audioSourceBackgroundsIndex, 0);
  ASSERT_LT(a->audioSourceBackgroundsIndex, 3);
  EXPECT_TRUE(InPool(Primary()->clip));
  Seconds(0.5);
  // Without the restart flag a playing track goes on, so after this its time still passes the half
  // second already played.
  a->PlayBackgroundMusic(false);
  env.Step(1);
  EXPECT_GT(Primary()->time(), 0.5f);  // untouched
  a->PlayBackgroundMusic(true);
  env.Step(1);
  // One frame is about 0.017 seconds, so a restarted track is well below 0.05. The time is checked
  // instead of a changed clip because the random pick may be the same track again.
  EXPECT_LT(Primary()->time(), 0.05f);  // a new track from its start
  EXPECT_TRUE(InPool(Primary()->clip));
}

TEST_F(GameEngineAudioTest, AnEndedTrackIsFollowedByARandomOneFadingToItsVolume) {
  GameEngineAudio* a = Audio();
  ShortPool(0.2f);
  a->PlayBackgroundMusic(false);
  std::set<std::int32_t> seen;
  seen.insert(a->audioSourceBackgroundsIndex);
  // Each round plays one track to its end and checks the handover to the next. The first pick and
  // these twelve give thirteen picks in all.
  for (int track = 0; track < 12; ++track) {
    const std::int32_t before = a->audioSourceBackgroundsIndex;
    int frames = 0;
    AudioSource* s = Primary();
    // Wait for the track to end; the next one starts in the frame after.
    while (s->isPlaying() && frames < 60) {
      env.Step(1);
      ++frames;
    }
    // A 0.2 second track lasts about 12 frames, so reaching 60 means it never ended; the bound
    // keeps the loop from hanging.
    ASSERT_LT(frames, 60);
    // Taken between the end of one track and the start of the next, as the new track must fade on
    // from this volume without a jump.
    const float lastVolume = s->volume;
    env.Step(1);
    ASSERT_TRUE(s->isPlaying());
    EXPECT_TRUE(a->audioSourceBackgroundsIndex >= 0 && a->audioSourceBackgroundsIndex < 3);
    // A fade at speed one covers its whole distance in a second. That distance is at most 0.7
    // here, so one frame moves the volume by no more than 0.7 / 60, about 0.012.
    EXPECT_NEAR(s->volume, lastVolume, 0.7f / 60 + 1e-4) << "fades from the last volume, before " << before;
    seen.insert(a->audioSourceBackgroundsIndex);
  }
  // Two different tracks are enough to show that the pick varies. With even, independent picks,
  // thirteen equal ones would come up about once in 531441 runs.
  EXPECT_GE(seen.size(), 2u);

  // The fade reaches the entry's volume within one second.
  ShortPool(3);
  a->PlayBackgroundMusic(true);
  // Starting from silence makes the fade cover the entry's whole volume. The index is read after
  // the restart, because the restart picks a new track.
  Primary()->volume = 0;
  a->SetBackgroundMusicVolume(a->audioSourceBackgrounds[static_cast<size_t>(a->audioSourceBackgroundsIndex)].volume, 1);
  // Slightly over the one second a fade takes, yet inside the three-second track, so the index
  // still names the same entry.
  Seconds(1.05);
  EXPECT_FLOAT_EQ(Primary()->volume,
                  a->audioSourceBackgrounds[static_cast<size_t>(a->audioSourceBackgroundsIndex)].volume);
  EXPECT_FALSE(a->audioBackgroundPrimary.audioFade);
}

TEST_F(GameEngineAudioTest, TheSetMusicVolumeHoldsForEveryNewTrack) {
  // A level dims the music before it starts it, as the level scenes' menu manager does: the
  // first track and every one after it play at the set volume, not at their pool volume.
  GameEngineAudio* a = Audio();
  // Long enough for the first track to outlast the 1.1 seconds waited below, so its volume is read
  // before a second one starts.
  ShortPool(1.2f);
  a->SetBackgroundMusicVolume(0.3f, 1);
  a->PlayBackgroundMusic(true);
  Seconds(1.1);
  EXPECT_NEAR(Primary()->volume, 0.3f, 1e-4f) << "the first track";
  for (int track = 1; track <= 3; ++track) {
    SCOPED_TRACE(::testing::Message() << "track " << track);
    AudioSource* s = Primary();
    // 90 frames are 1.5 seconds, longer than a whole 1.2 second track. The extra step after the
    // loop is the frame in which the service starts the next one.
    for (int frames = 0; s->isPlaying() && frames < 90; ++frames) env.Step(1);
    env.Step(1);
    ASSERT_TRUE(s->isPlaying());
    // The new track goes on from the volume of the last one, already 0.3, so half a second is
    // enough and still ends well inside the track.
    Seconds(0.5);
    EXPECT_NEAR(s->volume, 0.3f, 1e-4f);
  }
  // Back in the menu: full volume, for a new track too.
  a->SetBackgroundMusicVolume(1, 0);
  a->PlayBackgroundMusic(true);
  Seconds(0.5);
  EXPECT_FLOAT_EQ(Primary()->volume, 1);
  // A jingle plays at full volume; the pool after it at the set volume again.
  a->SetBackgroundMusicVolume(0.3f, 0);
  a->PlayBackgroundMusic(true, Tone(0.1f, "Jingle"));
  // The set volume of 0.3 is passed over for an explicit clip, and without a fade: no frame has
  // run since the call.
  EXPECT_FLOAT_EQ(Primary()->volume, 1);
  // The jingle takes 0.1 seconds and the fade from 1 down to 0.3 another second, so the volume has
  // settled at about 1.1. The pool track that follows ends at about 1.3, so 1.25 still reads that
  // one.
  Seconds(1.25);
  ASSERT_TRUE(InPool(Primary()->clip));
  EXPECT_NEAR(Primary()->volume, 0.3f, 1e-4f) << "the pool after the jingle";
}

TEST_F(GameEngineAudioTest, AnExplicitClipPlaysAtFullVolumeAndThePoolFollows) {
  GameEngineAudio* a = Audio();
  ShortPool(1);
  // Set low first, so the full volume below can only come from starting the jingle.
  Primary()->volume = 0.2f;
  auto jingle = Tone(0.15f, "Jingle");
  a->PlayBackgroundMusic(false, jingle);
  EXPECT_EQ(Primary()->clip, jingle);
  EXPECT_FLOAT_EQ(Primary()->volume, 1.0f);
  // A looping jingle would never end, and the pool could not take over.
  EXPECT_FALSE(Primary()->loop);
  // Twice the jingle's length, and well within the one-second pool track that follows it.
  Seconds(0.3);
  EXPECT_TRUE(InPool(Primary()->clip));
  EXPECT_TRUE(Primary()->isPlaying());
}

TEST_F(GameEngineAudioTest, VolumeFadesTakeOneSecondAtSpeedOneAndRunWhilePaused) {
  GameEngineAudio* a = Audio();
  ShortPool(5);
  a->PlayBackgroundMusic(false);
  // Speed 0 sets the volume at once, which gives the fade a known start of 1.
  a->SetBackgroundMusicVolume(1, 0);
  EXPECT_FLOAT_EQ(a->GetBackGroundMusicVolume(), 1.0f);
  Time::SetTimeScale(0);  // the pause menu dims the music while the game stands
  a->SetBackgroundMusicVolume(0.3f, 1);
  EXPECT_TRUE(a->audioBackgroundPrimary.audioFade);
  EXPECT_FALSE(a->audioBackgroundPrimary.audioFadeUp);
  Seconds(0.5);
  // Halfway from 1 to 0.3 is 1 - 0.7 * 0.5 = 0.65. It is reached at time scale 0, so the fade must
  // count real frame time and not game time.
  EXPECT_NEAR(a->GetBackGroundMusicVolume(), 0.65f, 0.02f);
  Seconds(0.5);
  EXPECT_NEAR(a->GetBackGroundMusicVolume(), 0.3f, 1e-3f);
  // Two more frames let the fade land exactly on its target and clear its flag, whatever rounding
  // was left at one second.
  env.Step(2);
  EXPECT_FLOAT_EQ(a->GetBackGroundMusicVolume(), 0.3f);
  EXPECT_FALSE(a->audioBackgroundPrimary.audioFade);

  // At speed 2 the same distance of 0.7 takes half a second.
  a->SetBackgroundMusicVolume(1, 2);  // twice as fast, upwards
  Seconds(0.5);
  EXPECT_NEAR(a->GetBackGroundMusicVolume(), 1.0f, 1e-3f);
  // Leaves a fade under way, so that the next call has one to end.
  a->SetBackgroundMusicVolume(0.5f, 1);
  a->SetBackgroundMusicVolume(0.8f, 0);  // at once, and the fade ends
  EXPECT_FLOAT_EQ(a->GetBackGroundMusicVolume(), 0.8f);
  EXPECT_FALSE(a->audioBackgroundPrimary.audioFade);
}

TEST_F(GameEngineAudioTest, StoppingTheMusicAndItsDelayedStop) {
  GameEngineAudio* a = Audio();
  ShortPool(5);
  a->PlayBackgroundMusic(false);
  a->Invoke("StopPrimaryBackgroundMusic", 0.5f);
  // The music plays on and is not restarted, but the call still drops the stop due in 0.5 seconds;
  // the wait of one second goes past that moment.
  a->PlayBackgroundMusic(false);  // cancels the pending stop
  Seconds(1);
  EXPECT_TRUE(a->IsBackgroundMusicPlaying());
  a->Invoke("StopPrimaryBackgroundMusic", 0.5f);
  Seconds(1);
  EXPECT_FALSE(a->IsBackgroundMusicPlaying());
  EXPECT_FALSE(a->audioBackgroundPrimary.isPlaying);
  // A service still feeding its music would start another track in this time.
  Seconds(1);
  EXPECT_FALSE(a->IsBackgroundMusicPlaying());  // no longer fed

  a->PlayBackgroundMusic(false);
  a->RestartAudio();
  EXPECT_TRUE(a->audioBackgroundPrimary.isPlaying);
  a->StopBackgroundMusic();
  EXPECT_FALSE(a->audioBackgroundPrimary.isPlaying);
  EXPECT_FALSE(Primary()->isPlaying());
}

TEST_F(GameEngineAudioTest, AOneShotWhilePausedPlaysAndLeavesTheTimeScaleAtZero) {
  GameEngineAudio* a = Audio();
  Time::SetTimeScale(0);
  auto clip = Tone(0.2f, "Boom");
  // The second argument chooses the source: false a temporary one at the listener, a position a
  // temporary one there, true the shared UI source. The last argument is the gain.
  a->PlayOneShot(clip, false, 0.9f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  a->PlayOneShot(clip, Vector3(1, 2, 3), 0.5f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  a->PlayOneShot(clip, true, 0.4f);
  EXPECT_FLOAT_EQ(Time::timeScale(), 0.0f);
  env.Step(1);
  auto list = AudioSystem::Get()->Playbacks();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].source, nullptr);  // a temporary source at the listener (the origin here)
  EXPECT_FLOAT_EQ(list[0].gain, 0.9f);
  EXPECT_EQ(list[1].position, Vector3(1, 2, 3));
  EXPECT_EQ(list[2].source, a->audioSourceUI.Get());
  EXPECT_FLOAT_EQ(list[2].gain, 0.4f);
  EXPECT_GT(Peak(AudioSystem::Get()->lastFrame()), 3000);
  a->PlayOneShot(nullptr, false, 1);  // nothing for no clip
  env.Step(1);
  // The three 0.2 second tones still sound after two frames, so an unchanged count shows that the
  // null clip added nothing.
  EXPECT_EQ(AudioSystem::Get()->Playbacks().size(), 3u);
}

TEST_F(GameEngineAudioTest, AClickIsHeardOneFrameLaterOnTheUISource) {
  GameEngineAudio* a = Audio();
  // The press comes from an Update within the frame, as in the game; calling Click() from the test
  // body would not show the one-frame delay in the same way.
  Widget::Create("Button")->AddComponent<ClickOnce>();
  env.Step(1);  // the button is pressed in this frame: nothing yet
  EXPECT_TRUE(AudioSystem::Get()->Playbacks().empty());
  env.Step(1);
  auto list = AudioSystem::Get()->Playbacks();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].clip, "Click");
  EXPECT_EQ(list[0].source, a->audioSourceUI.Get());
  EXPECT_GT(Peak(AudioSystem::Get()->lastFrame()), 1000);

  a->Click(true);  // forced: at once, from the listener
  // Read without a step, so a forced click must be registered inside the call itself. The earlier
  // click still sounds, which makes two.
  list = AudioSystem::Get()->Playbacks();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[1].source, nullptr);
}

TEST_F(GameEngineAudioTest, TheLastListenerMadeStandsForThePlayer) {
  GameEngineAudio* a = Audio();
  Widget* first = Widget::Create("First");
  first->AddComponent<AudioListener>();
  first->AddComponent<GameEngineAudioSetAudioListener>();
  Widget* second = Widget::Create("Second");
  second->transform().SetPosition(Vector3(5, 0, 0));
  auto* l2 = second->AddComponent<AudioListener>();
  // Adding this component hands the listener of its own widget to the service, so the order of
  // creation decides which one counts.
  second->AddComponent<GameEngineAudioSetAudioListener>();
  EXPECT_EQ(a->audioListener.Get(), l2);
  EXPECT_EQ(AudioSystem::Get()->listener(), l2);
  a->PlayOneShot(Tone(0.2f, "Pop"), false, 1);  // at the listener's place
  env.Step(1);
  EXPECT_EQ(AudioSystem::Get()->Playbacks()[0].position, Vector3(5, 0, 0));
  EXPECT_FLOAT_EQ(AudioSystem::Get()->Playbacks()[0].gain, 1.0f);
}

TEST_F(GameEngineAudioTest, AnAnimationEventPlaysItsClipOnTheUISource) {
  GameEngineAudio* a = Audio();
  Widget* w = Widget::Create("Animated");
  auto* e = w->AddComponent<GameEnginePlayAudioAnimationEvent>();
  // The operation answers true although nothing plays, so its result does not tell whether a clip
  // was heard.
  EXPECT_TRUE(e->CallOperation("PlayAudioAnimationEvent"));  // no clip: nothing
  env.Step(1);
  EXPECT_TRUE(AudioSystem::Get()->Playbacks().empty());
  e->audioClip = Tone(0.2f, "Step");
  EXPECT_TRUE(e->CallOperation("PlayAudioAnimationEvent"));
  env.Step(1);
  auto list = AudioSystem::Get()->Playbacks();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].clip, "Step");
  EXPECT_EQ(list[0].source, a->audioSourceUI.Get());
}

TEST_F(GameEngineAudioTest, PlayRandomClipPlaysOneOfTheClipsOnce) {
  Widget* w = Widget::Create("W");
  auto* s = w->AddComponent<AudioSource>();
  // Keeps the source from starting on its own, so any playback comes from the call under test.
  s->playOnAwake = false;
  // An empty list has nothing to pick from, and the call must leave the source alone.
  Audio()->PlayRandomClip({}, s);
  env.Step(1);
  EXPECT_FALSE(s->isPlaying());
  Audio()->PlayRandomClip({Tone(0.1f, "A"), Tone(0.1f, "B")}, s);
  env.Step(1);
  auto list = AudioSystem::Get()->Playbacks();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_TRUE(list[0].clip == "A" || list[0].clip == "B");
  EXPECT_FALSE(list[0].loop);
}

// ---------------------------------------------------------------------------------------
// Distance

struct DistanceCase {
  // One row: the near and far distance, the distance measured, and the factor from 0 to 1 it
  // should give.
  float minDistance, maxDistance, distance, expected;
};

TEST(GameEngineAudioSourceDistanceFactor, ScalesLinearlyBetweenTheDistancesAndCutsOffWhenTheyMeet) {
  // Between the two distances the factor is (far - distance) / (far - near): for 2, 10 and 6 that
  // is 4 / 8 = 0.5. With equal distances the same formula would divide by zero, 0 / 0 at the
  // distance itself, so those rows need the cut-off.
  const DistanceCase cases[] = {
      {2, 10, 6, 0.5f},
      {2, 10, 1, 1},
      {2, 10, 2, 1},
      {2, 10, 10, 0},
      {2, 10, 12, 0},
      // Equal distances: a hard cut-off at that distance, never NaN.
      {5, 5, 4, 1},
      {5, 5, 5, 1},
      {5, 5, 6, 0},
      // The far distance below the near one: the same cut-off at the near one.
      {8, 3, 5, 1},
      {8, 3, 9, 0},
  };
  for (const auto& c : cases) {
    // The measured distance comes first here, unlike in the rows above.
    float f = GameEngineAudioSourceDistance::Factor(c.distance, c.minDistance, c.maxDistance);
    EXPECT_FALSE(std::isnan(f));
    EXPECT_NEAR(f, c.expected, 1e-5f) << c.minDistance << ".." << c.maxDistance << " at " << c.distance;
  }
}

// Fixture that builds an emitter with near distance 2, far distance 10 and volume 0.8, so an
// expected volume is 0.8 times the factor. The spatial blend starts at 1 to let a test see the
// component turn it to 0.
class GameEngineAudioSourceDistanceTest : public EngineTest {
 protected:
  void SetUp() override { env.LoadSceneText("Empty", R"({"objects": []})"); }
  GameEngineAudioSourceDistance* Make(Vector3 at, bool useCamera, Widget* target = nullptr) {
    Widget* w = Widget::Create("Emitter");
    w->transform().SetPosition(at);
    auto* s = w->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->spatialBlend = 1;
    auto* d = w->AddComponent<GameEngineAudioSourceDistance>();
    d->volume = 0.8f;
    d->minDistance = 2;
    d->maxDistance = 10;
    d->useMainCameraAsTarget = useCamera;
    d->target = target;
    return d;
  }
};

TEST_F(GameEngineAudioSourceDistanceTest, TheSourceVolumeFollowsTheDistanceToTheCamera) {
  Widget* cam = Widget::Create("Cam");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  auto* d = Make(Vector3(6, 0, 0), true);
  env.Step(1);
  AudioSource* s = d->audioSource.Get();
  ASSERT_TRUE(s);
  // With the blend at 0 the source plays flat, so distance acts through the volume alone.
  EXPECT_FLOAT_EQ(s->spatialBlend, 0.0f);
  EXPECT_EQ(d->mainCamera.Get(), cam->GetComponent<Camera>());
  // The camera stands at the origin, 6 away: 0.8 * (10 - 6) / 8 = 0.4. The next places are 1 away,
  // inside the near distance, and 12 away, past the far one.
  EXPECT_NEAR(s->volume, 0.4f, 1e-5f);
  cam->transform().SetPosition(Vector3(5, 0, 0));
  env.Step(1);
  EXPECT_NEAR(s->volume, 0.8f, 1e-5f);
  cam->transform().SetPosition(Vector3(-6, 0, 0));
  env.Step(1);
  EXPECT_NEAR(s->volume, 0.0f, 1e-5f);
}

TEST_F(GameEngineAudioSourceDistanceTest, WithoutCameraOrTargetTheOriginIsTheListeningPoint) {
  auto* byCamera = Make(Vector3(6, 0, 0), true);
  auto* byTarget = Make(Vector3(0, 4, 0), false);
  env.Step(1);
  // Measured from the origin, 6 away gives 0.8 * 0.5 = 0.4, and 4 away gives 0.8 * 0.75 = 0.6.
  EXPECT_NEAR(byCamera->audioSource->volume, 0.4f, 1e-5f);
  EXPECT_NEAR(byTarget->audioSource->volume, 0.6f, 1e-5f);
  Widget* t = Widget::Create("Target");
  // The emitter is at height 4, so this target is exactly 10 away, where the factor reaches 0.
  t->transform().SetPosition(Vector3(0, 14, 0));
  byTarget->target = t;
  byCamera->minDistance = byCamera->maxDistance = 6;  // equal: full volume up to it
  env.Step(1);
  EXPECT_NEAR(byTarget->audioSource->volume, 0.0f, 1e-5f);
  EXPECT_NEAR(byCamera->audioSource->volume, 0.8f, 1e-5f);
}

}  // namespace

#include "framework/core/GameEngine.h"

namespace {

TEST_F(GameEngineAudioTest, TheApplicationCoreBringsTheServiceUp) {
  // IsAwake() only asks, whereas Instance() would make the service and hide whether the core did.
  EXPECT_FALSE(GameEngineAudio::IsAwake());
  GameEngine::Initialize();
  EXPECT_TRUE(GameEngineAudio::IsAwake());
  EXPECT_TRUE(GameEngineAudio::Instance()->audioSourceUI);
}

}  // namespace
