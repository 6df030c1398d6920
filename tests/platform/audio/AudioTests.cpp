/*
 * Exercises the audio system through the engine: clips are decoded or synthesised, attached to
 * sources, and the engine is stepped so that the headless mix can be examined. Tests judge a run
 * from two sides, the samples of the last mixed frame and the bookkeeping in Playbacks(), time()
 * and isPlaying(). A step lasts 1/60 s, which is 735 stereo frames at 44100 Hz, and most expected
 * times follow from that. Fixture tests share one engine per test, while the plain tests build
 * their own because they need special options or several runs. A sound must be started before the
 * step that is meant to mix it.
 */
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDecoder.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/audio/WavWriter.h"
#include "platform/core/Engine.h"
#include "platform/core/Resources.h"
#include "platform/core/Widget.h"
#include "platform/render/Camera.h"
#include "tests/support/TestEngine.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The path comes from a macro the build has to define; without it the file does not compile.
const fs::path kData = CRITTERS_AUDIO_TEST_DATA;
/// The mixer dithers its 16-bit output: silence is within a step or two of zero.
constexpr int kSilence = 2;

// Mono samples, each computed from its index rather than by adding up a phase, so rounding errors
// do not grow along the tone. The amplitude of 12000 stays well below the 16-bit limit of 32767,
// and the thresholds of 5000 used below rely on it. Zero frames give an empty vector; a negative
// count must not be passed.
std::vector<std::int16_t> Sine(int frames, float freq, int rate = 44100, float amplitude = 12000) {
  std::vector<std::int16_t> s(static_cast<size_t>(frames));
  for (int i = 0; i < frames; ++i)
    s[static_cast<size_t>(i)] = static_cast<std::int16_t>(amplitude * std::sin(6.2831853 * freq * i / rate));
  return s;
}

// The length is cut down to whole samples: 0.25 s gives 11025 of them. The default name matters
// too, since a playback is listed under its clip's name.
std::shared_ptr<AudioClip> Tone(float seconds, float freq = 440, std::string name = "Tone") {
  return AudioClip::Create(std::move(name), 1, 44100, Sine(static_cast<int>(seconds * 44100), freq));
}

/// Largest absolute sample of one channel (0 left, 1 right) of interleaved stereo.
int Peak(const std::vector<std::int16_t>& s, int channel) {
  // Starting at zero makes an empty buffer count as silence. Samples are widened to int before
  // abs, so -32768 becomes 32768 instead of overflowing. The stride of 2 is fixed: for a mono
  // clip, channel 0 simply looks at every second sample, which is close enough for a loudness
  // check.
  int peak = 0;
  for (size_t i = static_cast<size_t>(channel); i < s.size(); i += 2) peak = std::max(peak, std::abs(int(s[i])));
  return peak;
}
int Peak(const std::vector<std::int16_t>& s) { return std::max(Peak(s, 0), Peak(s, 1)); }

// Fixture for tests that can live with the default engine options. It starts each test from a
// scene without objects, so a test that depends on a listener or a camera has to create it.
class AudioTest : public EngineTest {
 protected:
  // Dereferences the current system without a check, so call it only while the fixture's engine
  // exists.
  AudioSystem& audio() { return *AudioSystem::Get(); }

  // Builds a source that stays silent until the test calls Play(), so the test decides the frame
  // in which the sound begins. A blend of 0 leaves position out of the gain; 1 makes it fully
  // positional. The pointer belongs to a component of the new widget and must not be used once
  // that widget is destroyed.
  AudioSource* Source(const std::string& name, std::shared_ptr<AudioClip> clip, bool loop = false,
                      Vector3 position = Vector3(0), float blend = 0) {
    Widget* w = Widget::Create(name);
    w->transform().SetPosition(position);
    auto* s = w->AddComponent<AudioSource>();
    s->playOnAwake = false;
    s->clip = std::move(clip);
    s->loop = loop;
    s->spatialBlend = blend;
    return s;
  }

  // Puts a test recording where clips are looked up by name: a file copied as "Beep.ogg" is found
  // as "Beep". Call it before the scene load or Find() that needs the clip. A missing recording
  // throws and so fails the test.
  void CopyData(const std::string& file, const std::string& as) {
    fs::create_directories(env.contentDir() / "sounds");
    fs::copy_file(kData / file, env.contentDir() / "sounds" / as, fs::copy_options::overwrite_existing);
  }

  void SetUp() override { env.LoadSceneText("Empty", R"({"objects": []})"); }
};

// ---------------------------------------------------------------------------------------
// Files

/// Writes a WAV file with the given sample encoding by hand.
void WriteWav(const fs::path& file, int format, int bits, int channels, const std::vector<double>& samples) {
  // The sample bytes are gathered first because the header, which is written before them, has to
  // state their size.
  std::vector<unsigned char> data;
  for (double v : samples) {
    // Format 3 is the WAV code for floating point and 1 the one for integer PCM. The float's bytes
    // are copied in the host's order, which matches the file only on a little-endian machine.
    if (format == 3) {
      float f = static_cast<float>(v);
      unsigned char b[4];
      std::memcpy(b, &f, 4);
      data.insert(data.end(), b, b + 4);
    } else if (bits == 8) {
      // WAV stores 8-bit samples unsigned with silence at 128, so -1, 0 and 1 become 1, 128 and
      // 255.
      data.push_back(static_cast<unsigned char>(std::lround(v * 127) + 128));
    } else {
      // Scales to the largest positive value of the width; the 64-bit 1LL keeps the shift in range
      // for 32 bits. At 24 bits, 0.5 becomes 4194304, or 0x400000, and the loop below writes it
      // lowest byte first as 00 00 40. Negative values come out in two's complement: -1.0 at 16
      // bits is -32767, written as 01 80.
      long long iv = std::llround(v * ((1LL << (bits - 1)) - 1));
      for (int i = 0; i < bits / 8; ++i) data.push_back(static_cast<unsigned char>((iv >> (8 * i)) & 0xFF));
    }
  }
  // WAV numbers are little-endian, so the bytes are put out one by one, lowest first, whatever the
  // host's own order. Each cast to char keeps just the low eight bits.
  auto u32 = [](std::ofstream& o, std::uint32_t v) {
    o.put(char(v)).put(char(v >> 8)).put(char(v >> 16)).put(char(v >> 24));
  };
  auto u16 = [](std::ofstream& o, std::uint16_t v) { o.put(char(v)).put(char(v >> 8)); };
  std::ofstream o(file, std::ios::binary);
  o << "RIFF";
  u32(o, 36 + 8 + static_cast<std::uint32_t>(data.size()));
  o << "WAVEfmt ";
  u32(o, 16);
  u16(o, static_cast<std::uint16_t>(format));
  u16(o, static_cast<std::uint16_t>(channels));
  u32(o, 8000);
  // Bytes per second, then bytes per sample frame: 16-bit stereo gives 32000 and 4. Multiplying
  // before dividing by 8 keeps the result whole.
  u32(o, 8000u * channels * bits / 8);
  u16(o, static_cast<std::uint16_t>(channels * bits / 8));
  u16(o, static_cast<std::uint16_t>(bits));
  o << "LIST";  // a chunk the reader must skip
  u32(o, 4);
  o << "INFO";
  o << "data";
  u32(o, static_cast<std::uint32_t>(data.size()));
  // The stream is flushed and closed when the function returns, so the caller can open the file
  // straight away.
  o.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

struct WavCase {
  const char* name;
  int format, bits, channels;
};

TEST_F(AudioTest, WavFilesOfEveryEncodingDecodeToTheSameSamples) {
  // Covers silence, both signs and both extremes. The count is even so that the same list also
  // forms whole stereo frames: six values make three frames of two channels, which is why
  // samples() is compared with the size divided by the channels.
  const std::vector<double> wave = {0.0, 0.5, -0.5, 0.25, -1.0, 1.0};
  const WavCase cases[] = {{"pcm8", 1, 8, 1},   {"pcm16", 1, 16, 1}, {"pcm24", 1, 24, 1},
                           {"pcm32", 1, 32, 1}, {"float", 3, 32, 1}, {"stereo16", 1, 16, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = env.root() / (std::string(c.name) + ".wav");
    WriteWav(file, c.format, c.bits, c.channels, wave);
    std::string error;
    auto clip = AudioClip::Load(file, c.name, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_EQ(clip->frequency(), 8000);
    EXPECT_EQ(clip->samples(), static_cast<std::int64_t>(wave.size()) / c.channels);
    EXPECT_FALSE(clip->streamed());
    ASSERT_EQ(clip->data().size(), wave.size());
    // One 8-bit step is 256 steps of a 16-bit sample, so the coarse encoding needs about that much
    // room; the others may differ by rounding alone.
    const int tolerance = c.bits == 8 ? 260 : 2;
    for (size_t i = 0; i < wave.size(); ++i) EXPECT_NEAR(clip->data()[i], wave[i] * 32767, tolerance) << i;
  }
}

TEST_F(AudioTest, OggFilesDecodeShortOnesWholeAndStreamLongOnes) {
  std::string error;
  auto shortClip = AudioClip::Load(kData / "Short.ogg", "Short", error);
  ASSERT_TRUE(shortClip) << error;
  EXPECT_FALSE(shortClip->streamed());
  EXPECT_NEAR(shortClip->length(), 0.5, 0.01);
  // Its length comes from the header; the samples are decoded when first asked for.
  EXPECT_FALSE(shortClip->decoded());
  // Read before data() is called, because that call triggers the decoding. Comparing the two
  // counts afterwards shows that the header's length agrees with the samples really decoded.
  const std::int64_t frames = shortClip->samples();
  EXPECT_GT(Peak(shortClip->data(), 0), 5000);
  EXPECT_TRUE(shortClip->decoded());
  EXPECT_EQ(shortClip->samples(), frames);
  EXPECT_EQ(shortClip->data().size(), static_cast<std::size_t>(frames * shortClip->channels()));

  auto longClip = AudioClip::Load(kData / "Long.ogg", "Long", error);
  ASSERT_TRUE(longClip) << error;
  EXPECT_TRUE(longClip->streamed());
  EXPECT_NEAR(longClip->length(), 12.0, 0.05);
  EXPECT_TRUE(longClip->data().empty());  // nothing of it is held in memory
}

TEST_F(AudioTest, MissingAndBrokenSoundsWarnNameTheFileAndAreSkipped) {
  env.WriteContent("sounds/Garbage.ogg", "OggS but nothing that decodes");
  env.WriteContent("sounds/Empty.wav", "RIFF\x04\0\0\0WAVE");
  env.WriteContent("sounds/Text.wav", "just some text");
  // The capture has to exist before the scene loads, as the clips are looked up, and the warnings
  // given, during the load.
  LogCapture log;
  env.LoadSceneText("Sounds", R"({"objects": [
    {"name": "A", "components": [{"type": "AudioSource", "clip": "Missing"}]},
    {"name": "B", "components": [{"type": "AudioSource", "clip": "Garbage"}]},
    {"name": "C", "components": [{"type": "AudioSource", "clip": "Empty"}]},
    {"name": "D", "components": [{"type": "AudioSource", "clip": "Text"}]}]})");
  for (const char* name : {"A", "B", "C", "D"}) {
    Widget* w = Widget::Find(name);
    ASSERT_TRUE(w) << name;
    EXPECT_FALSE(w->GetComponent<AudioSource>()->clip) << name;
  }
  EXPECT_EQ(log.Count(LogLevel::Warning, "Missing"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Garbage.ogg"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Empty.wav"), 1);
  EXPECT_EQ(log.Count(LogLevel::Warning, "Text.wav"), 1);
  env.Step(3);  // and nothing stops
  EXPECT_TRUE(audio().Playbacks().empty());
}

TEST_F(AudioTest, ClipFieldsLoadFromTheSoundsFolder) {
  // The file must be in place before the scene names it, or the clip field would stay empty.
  CopyData("Short.ogg", "Beep.ogg");
  env.LoadSceneText("Sounds", R"({"objects": [
    {"name": "A", "components": [{"type": "AudioSource", "clip": "Beep", "loop": true, "volume": 0.5}]}]})");
  auto* s = Widget::Find("A")->GetComponent<AudioSource>();
  ASSERT_TRUE(s->clip);
  EXPECT_EQ(s->clip->name, "Beep");
  // playOnAwake is on by default.
  EXPECT_TRUE(s->isPlaying());
  auto list = audio().Playbacks();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].clip, "Beep");
  EXPECT_TRUE(list[0].loop);
  // The source is not positional here, so the gain is its volume alone.
  EXPECT_FLOAT_EQ(list[0].gain, 0.5f);
}

// ---------------------------------------------------------------------------------------
// The headless mix

TEST_F(AudioTest, HeadlessRunsMixEachFramesTimeExactly) {
  ASSERT_TRUE(audio().loopback());
  engine().RunFrame(1.0 / 60);
  // 44100 / 60 is 735 sample frames, each with a left and a right sample.
  EXPECT_EQ(audio().lastFrame().size(), 735u * 2);
  // 918.75 sample frames per frame: the fraction is carried, nothing is lost.
  size_t total = 0;
  for (int i = 0; i < 8; ++i) {
    engine().RunFrame(1.0 / 48);
    size_t n = audio().lastFrame().size() / 2;
    EXPECT_TRUE(n == 918 || n == 919) << n;
    total += n;
  }
  // Eight times 918.75 is exactly 7350. Dropping the fraction each time would give 7344, and
  // always rounding up 7352, so the total shows that the remainder is carried over.
  EXPECT_EQ(total, 7350u);
  EXPECT_EQ(audio().mixedFrames(), 735u + 7350u);
}

TEST_F(AudioTest, APlayingSourceIsHeardInTheSameFrame) {
  engine().RunFrame(1.0 / 60);
  // Makes sure the mix is silent beforehand, so that the peak measured after Play() can come from
  // the source alone.
  EXPECT_LE(Peak(audio().lastFrame()), kSilence);
  AudioSource* s = Source("S", Tone(0.5));
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  engine().RunFrame(1.0 / 60);
  EXPECT_GT(Peak(audio().lastFrame()), 5000);
  EXPECT_NEAR(s->time(), 1.0 / 60, 1e-4);
}

// Plays a fixed scene in an engine of its own and returns everything it mixed. Capture is switched
// on before the first step so that no frame is missed. Three sources start seven steps apart at x
// = -3, 0 and 3 with pitches of about 1.0, 1.1 and 1.2, which brings panning, resampling and
// overlap into the comparison. The run is 3 * 7 + 30 = 51 steps long.
std::vector<std::int16_t> RunScene(const fs::path& data) {
  TestEngine e;
  e.LoadSceneText("Empty", R"({"objects": []})");
  AudioSystem::Get()->SetCapture(true);
  std::string error;
  auto clip = AudioClip::Load(data / "Short.ogg", "Short", error);
  for (int i = 0; i < 3; ++i) {
    Widget* w = Widget::Create("S" + std::to_string(i));
    w->transform().SetPosition(Vector3(static_cast<float>(i * 3 - 3), 0, 4));
    auto* s = w->AddComponent<AudioSource>();
    s->clip = clip;
    s->spatialBlend = 1;
    s->pitch = 1.0f + 0.1f * static_cast<float>(i);
    s->Play();
    e.Step(7);
  }
  e.Step(30);
  return AudioSystem::Get()->captured();
}

TEST(AudioRunTest, TheSameRunGivesTheSameSamples) {
  Log::SetConsoleEnabled(false);
  auto a = RunScene(kData);
  auto b = RunScene(kData);
  ASSERT_FALSE(a.empty());
  // Two silent runs could also be equal, so the mix must first be shown to contain sound. The
  // comparison below is exact and therefore takes in the dither as well.
  EXPECT_GT(Peak(a), 1000);
  EXPECT_EQ(a, b);
}

TEST(AudioRunTest, TheMixIsWrittenToAWavFileAsLongAsTheRun) {
  Log::SetConsoleEnabled(false);
  // The process id keeps test processes running at the same time from writing to one another's
  // file.
  fs::path out = fs::temp_directory_path() / ("critters-mix-" + std::to_string(::getpid()) + ".wav");
  {
    // The inner scope ends the engine before the file is read back, so the writer is done with it
    // by then.
    EngineOptions o;
    o.audioOutFile = out.string();
    TestEngine e(o);
    e.LoadSceneText("Empty", R"({"objects": []})");
    Widget* w = Widget::Create("S");
    auto* s = w->AddComponent<AudioSource>();
    s->clip = Tone(0.2);
    s->Play();
    e.Step(30);
    e.engine().Quit();
  }
  std::string error;
  auto decoder = AudioDecoder::Open(out, error);
  ASSERT_TRUE(decoder) << error;
  EXPECT_EQ(decoder->channels(), 2);
  EXPECT_EQ(decoder->sampleRate(), 44100);
  // The tone lasts 0.2 s, or 12 steps, but all 30 steps are expected in the file: silence is
  // written too.
  EXPECT_EQ(decoder->frames(), 30 * 735);
  // Read() counts in frames while the buffer counts single samples, hence the factor of 2.
  std::vector<std::int16_t> s(static_cast<size_t>(decoder->frames()) * 2);
  ASSERT_EQ(decoder->Read(s.data(), static_cast<long>(decoder->frames())), decoder->frames());
  EXPECT_GT(Peak(s), 5000);
  decoder.reset();
  fs::remove(out);
}

// ---------------------------------------------------------------------------------------
// Sources

TEST_F(AudioTest, PlayPauseUnPauseStopAndTheEndOfAClip) {
  // The clip is 15 steps long. Six are played, six pass in the pause without moving the position,
  // and three follow after UnPause(), leaving six for the last stretch to use up.
  AudioSource* s = Source("S", Tone(0.25));
  s->Play();
  env.Step(6);
  EXPECT_NEAR(s->time(), 0.1, 1e-3);
  s->Pause();
  EXPECT_FALSE(s->isPlaying());
  env.Step(6);
  EXPECT_NEAR(s->time(), 0.1, 1e-3);
  EXPECT_LE(Peak(audio().lastFrame()), kSilence);
  s->UnPause();
  env.Step(3);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_GT(Peak(audio().lastFrame()), 5000);
  env.Step(12);  // 0.25 s and a little more
  EXPECT_FALSE(s->isPlaying());
  EXPECT_TRUE(audio().Playbacks().empty());

  s->Play();
  env.Step(2);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  env.Step(2);  // the mixer fades a stopped voice out over a few samples of the next frame
  EXPECT_LE(Peak(audio().lastFrame()), kSilence);
}

TEST_F(AudioTest, ALoopingClipGoesRoundAndATimeScaleOfZeroDoesNotStopIt) {
  AudioSource* s = Source("S", Tone(0.1), true);
  s->Play();
  // Playback follows real frame time, not scaled game time. The clip lasts 0.1 s, so after 0.25 s
  // it has gone round twice and stands at 0.05.
  Time::SetTimeScale(0);
  env.Step(15);  // 0.25 s
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.05, 1e-3);
  EXPECT_GT(Peak(audio().lastFrame()), 5000);
  s->loop = false;  // takes effect while it plays
  env.Step(6);
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, OneShotsOverlapTheMainClipAndStopEndsThemAll) {
  // The source itself loops, which lets the test show that its one-shots do not inherit that. The
  // list is expected to hold the main clip first and the one-shots in the order they were started.
  AudioSource* s = Source("S", Tone(1.0), true);
  s->Play();
  s->PlayOneShot(Tone(0.5, 660, "A"), 0.5f);
  s->PlayOneShot(Tone(0.5, 880, "B"));
  env.Step(1);
  auto list = audio().Playbacks();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_FALSE(list[0].oneShot);
  EXPECT_TRUE(list[1].oneShot);
  EXPECT_FLOAT_EQ(list[1].gain, 0.5f);
  EXPECT_FALSE(list[1].loop);
  s->Stop();
  env.Step(1);
  EXPECT_TRUE(audio().Playbacks().empty());
  EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, SourcesPauseWithTheApplication) {
  AudioSource* s = Source("S", Tone(1.0));
  s->Play();
  env.Step(6);
  // Frames go on being stepped during the pause, but the source's position must stand still: 0.1 s
  // before it, and 0.2 s after six more steps once it is lifted.
  engine().SetApplicationPaused(true);
  env.Step(6);
  EXPECT_LE(Peak(audio().lastFrame()), kSilence);
  EXPECT_NEAR(s->time(), 0.1, 1e-3);
  engine().SetApplicationPaused(false);
  env.Step(6);
  EXPECT_GT(Peak(audio().lastFrame()), 5000);
  EXPECT_NEAR(s->time(), 0.2, 1e-3);
}

TEST_F(AudioTest, ADestroyedOrDisabledSourceFallsSilent) {
  AudioSource* a = Source("A", Tone(1.0));
  AudioSource* b = Source("B", Tone(1.0));
  a->Play();
  b->Play();
  env.Step(1);
  // The pointer a must not be used after this, since its component goes with the widget. The
  // sources are ended in two different ways, and both must leave the list.
  Destroy(a->widget());
  b->widget()->SetActive(false);
  env.Step(2);
  EXPECT_TRUE(audio().Playbacks().empty());
  EXPECT_LE(Peak(audio().lastFrame()), kSilence);
}

TEST_F(AudioTest, DistanceAndDirectionOfThreeDimensionalSounds) {
  Widget* ears = Widget::Create("Ears");
  ears->AddComponent<AudioListener>();
  AudioSource* right = Source("R", Tone(1.0), true, Vector3(4, 0, 0), 1);
  right->minDistance = 2;
  right->Play();
  env.Step(2);
  auto list = audio().Playbacks();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NEAR(list[0].gain, 0.5f, 1e-4);  // minDistance / distance
  // The source is to the right of the listener, so the right channel must be more than twice as
  // loud as the left.
  EXPECT_GT(Peak(audio().lastFrame(), 1), Peak(audio().lastFrame(), 0) * 2);

  right->spatialBlend = 0;  // 2D: full volume, both sides alike
  env.Step(2);
  EXPECT_NEAR(audio().Playbacks()[0].gain, 1.0f, 1e-4);
  EXPECT_NEAR(Peak(audio().lastFrame(), 1), Peak(audio().lastFrame(), 0), 200);

  right->spatialBlend = 1;
  right->maxDistance = 3;  // no quieter than at maxDistance
  // The source is now 36 units away, but the distance is capped at 3, giving 2 / 3. Without the
  // cap the gain would be about 0.06.
  ears->transform().SetPosition(Vector3(40, 0, 0));
  env.Step(1);
  EXPECT_NEAR(audio().Playbacks()[0].gain, 2.0f / 3.0f, 1e-4);
}

TEST_F(AudioTest, TheListenerFollowsTheNamedListenerElseTheMainCamera) {
  Widget* cam = Widget::Create("Cam");
  cam->tag = "MainCamera";
  cam->AddComponent<Camera>();
  // The positions are chosen so that the gain tells which ears are in use. Seen from the source at
  // x = 12, the camera is 2 units away and gives 0.5, A is 4 away and gives 0.25, and B is 1 away
  // and would give 1.
  cam->transform().SetPosition(Vector3(10, 0, 0));
  AudioSource* s = Source("S", Tone(1.0), true, Vector3(12, 0, 0), 1);
  s->Play();
  env.Step(1);
  EXPECT_NEAR(audio().Playbacks()[0].gain, 0.5f, 1e-4);  // 2 units from the camera

  Widget* a = Widget::Create("A");
  a->transform().SetPosition(Vector3(16, 0, 0));
  auto* la = a->AddComponent<AudioListener>();
  env.Step(1);
  EXPECT_NEAR(audio().Playbacks()[0].gain, 0.25f, 1e-4);  // the enabled listener wins

  Widget* b = Widget::Create("B");
  b->transform().SetPosition(Vector3(13, 0, 0));
  b->AddComponent<AudioListener>();
  audio().SetListener(la);
  env.Step(1);
  EXPECT_EQ(audio().listener(), la);
  EXPECT_NEAR(audio().Playbacks()[0].gain, 0.25f, 1e-4);  // the named one wins over the last
}

TEST_F(AudioTest, TheMasterVolumeSilencesTheMixWithoutStoppingAnything) {
  AudioSource* s = Source("S", Tone(1.0));
  s->Play();
  // The volume is set through a static call and needs no listener in the scene. It is shared
  // state, so the test puts it back to 1, which also shows that the sound was still running
  // underneath.
  AudioListener::SetVolume(0);
  env.Step(3);
  EXPECT_LE(Peak(audio().lastFrame()), kSilence);
  EXPECT_TRUE(s->isPlaying());
  AudioListener::SetVolume(1);
  env.Step(1);
  EXPECT_GT(Peak(audio().lastFrame()), 5000);
}

TEST_F(AudioTest, PlayClipAtPointPlaysOnceAtThatPlace) {
  Widget::Create("Ears")->AddComponent<AudioListener>();
  AudioSource::PlayClipAtPoint(Tone(0.1), Vector3(-3, 0, 0), 0.8f);
  env.Step(1);
  auto list = audio().Playbacks();
  ASSERT_EQ(list.size(), 1u);
  // No source is reported for such a sound, so code that walks the playbacks has to expect a null
  // here.
  EXPECT_EQ(list[0].source, nullptr);
  EXPECT_FLOAT_EQ(list[0].spatialBlend, 1.0f);
  EXPECT_NEAR(list[0].gain, 0.8f / 3.0f, 1e-4);
  EXPECT_GT(Peak(audio().lastFrame(), 0), Peak(audio().lastFrame(), 1) * 2);  // from the left
  // The clip is six steps long and this makes seven, enough for it to end and leave the list by
  // itself.
  env.Step(6);
  EXPECT_TRUE(audio().Playbacks().empty());
}

TEST_F(AudioTest, SixHundredSourcesShareTheVoicesAndTheLoudestAreHeard) {
  auto clip = Tone(2.0);
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 600; ++i) {
    AudioSource* s = Source("S" + std::to_string(i), clip, true);
    // The two volumes lie on either side of the 0.5 used below to count loud playbacks. For all
    // hundred loud ones to be heard, kMaxVoices must be at least 100.
    s->volume = i < 100 ? 1.0f : 0.1f;  // the first hundred are loudest
    s->Play();
    sources.push_back(s);
  }
  env.Step(2);
  EXPECT_EQ(audio().voicesInUse(), AudioSystem::kMaxVoices);
  auto list = audio().Playbacks();
  ASSERT_EQ(list.size(), 600u);
  int loudVoiced = 0, voiced = 0;
  for (const auto& p : list) {
    // A bool adds as 0 or 1, so both lines count the playbacks that meet their condition.
    voiced += p.voiced;
    loudVoiced += p.voiced && p.gain > 0.5f;
  }
  EXPECT_EQ(voiced, AudioSystem::kMaxVoices);
  EXPECT_EQ(loudVoiced, 100);
  for (AudioSource* s : sources) {
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 2.0 / 60, 1e-4);  // heard or not, every one runs on
  }
  EXPECT_GT(Peak(audio().lastFrame()), 1000);

  // Freed voices go to sources that were playing silently.
  for (int i = 0; i < 100; ++i) sources[static_cast<size_t>(i)]->Stop();
  env.Step(1);
  // 500 sources are still playing, so the voices can be full again only if waiting sources took
  // over the freed ones. This holds as long as kMaxVoices is no more than 500.
  EXPECT_EQ(audio().voicesInUse(), AudioSystem::kMaxVoices);
  EXPECT_EQ(audio().Playbacks().size(), 500u);
}

TEST_F(AudioTest, MusicStreamsInChunksAndSurvivesALongFrame) {
  CopyData("Long.ogg", "Music.ogg");
  auto clip = AudioClip::Find("Music");
  ASSERT_TRUE(clip);
  ASSERT_TRUE(clip->streamed());
  AudioSource* s = Source("M", clip);
  s->Play();
  env.Step(2);
  EXPECT_GE(audio().minStreamBuffered(), 0.25);
  // One frame asks for 0.75 s of sound, so the stream has to be refilled while that frame is
  // mixed. No underrun may be counted, and the buffer must be back above its floor afterwards.
  engine().RunFrame(0.75);  // a long hitch mixes in one go
  EXPECT_GT(Peak(audio().lastFrame()), 3000);
  EXPECT_EQ(audio().underruns(), 0);
  EXPECT_GE(audio().minStreamBuffered(), 0.25);
  // Seeking near the end; the stream finishes and the source stops.
  s->SetTime(11.9f);
  env.Step(1);
  EXPECT_GT(Peak(audio().lastFrame()), 3000);
  env.Step(12);
  EXPECT_FALSE(s->isPlaying());
  EXPECT_EQ(audio().underruns(), 0);
}

TEST_F(AudioTest, ALoopingStreamStartsOverAtItsEnd) {
  CopyData("Long.ogg", "Music.ogg");
  AudioSource* s = Source("M", AudioClip::Find("Music"), true);
  s->Play();
  s->SetTime(11.95f);
  for (int i = 0; i < 12; ++i) engine().RunFrame(1.0 / 60);
  EXPECT_TRUE(s->isPlaying());
  // Twelve frames add 0.2 s to 11.95, and taking off the clip's 12 s leaves 0.15. The tolerance
  // allows for a file that is not exactly 12 s long.
  EXPECT_NEAR(s->time(), 11.95 + 0.2 - 12.0, 0.01);
  EXPECT_GT(Peak(audio().lastFrame()), 3000);
}

// ---------------------------------------------------------------------------------------
// No device

TEST(AudioNoDeviceTest, AHeadlessRunNobodyListensToOpensNoMixerAndItsSoundsKeepTheirTimes) {
  Log::SetConsoleEnabled(false);
  // Frame by frame, mixed and unmixed: the time of a short sound at 1.5 times its pitch (-1
  // once it has ended) and of a looping one.
  struct Run {
    bool device = false;
    int warnings = 0;
    std::vector<double> once, looping;
  };
  // Does one complete run with its own engine, so the two runs differ only in the mix option. The
  // log capture is created before the engine in order to catch warnings from the audio system's
  // start.
  auto run = [](bool mix) {
    Run r;
    LogCapture log;
    EngineOptions o;
    o.headlessMix = mix;
    TestEngine e(o);
    r.device = AudioSystem::Get()->hasDevice();
    e.LoadSceneText("Empty", R"({"objects": []})");
    auto* a = Widget::Create("A")->AddComponent<AudioSource>();
    a->clip = Tone(0.25);
    a->pitch = 1.5f;
    auto* b = Widget::Create("B")->AddComponent<AudioSource>();
    b->clip = Tone(0.1);
    b->loop = true;
    a->Play();
    b->Play();
    for (int f = 0; f < 20; ++f) {
      e.Step();
      // Real positions are never negative, so -1 can mark a sound that has ended. At 1.5 times the
      // pitch, 0.25 s of clip lasts 1/6 s, about ten of the twenty steps, so the end falls well
      // inside the run.
      r.once.push_back(a->isPlaying() ? a->time() : -1);
      r.looping.push_back(b->isPlaying() ? b->time() : -1);
    }
    r.warnings = log.Count(LogLevel::Warning, "AudioSystem:");
    return r;
  };
  const Run mixed = run(true), unmixed = run(false);
  EXPECT_TRUE(mixed.device);
  EXPECT_FALSE(unmixed.device) << "no mixer is opened";
  EXPECT_EQ(unmixed.warnings, 0) << "not hearing a run nobody listens to is no fault";
  // The short sound is not restarted, so the number of values that are not -1 is also the index of
  // the first frame after its end.
  auto playing = [](const std::vector<double>& t) {
    return std::count_if(t.begin(), t.end(), [](double v) { return v >= 0; });
  };
  // Unheard, a sound ends when its time has run out, as in a run without a sound device; the
  // mixer stops it once its last sample is out, which may be a frame sooner.
  ASSERT_GT(playing(mixed.once), 5);
  EXPECT_NEAR(playing(unmixed.once), playing(mixed.once), 1);
  // Compares just the frames in which the mixed sound was still playing. The unmixed one therefore
  // has to last at least as long, as a -1 among these frames would not match.
  for (long f = 0; f < playing(mixed.once); ++f) EXPECT_NEAR(unmixed.once[f], mixed.once[f], 1e-9) << "frame " << f;
  EXPECT_EQ(unmixed.once.back(), -1);
  for (size_t f = 0; f < mixed.looping.size(); ++f)
    EXPECT_NEAR(unmixed.looping[f], mixed.looping[f], 1e-9) << "frame " << f;
}

TEST(AudioNoDeviceTest, WithoutADeviceTheGameRunsSilentlyAndKeepsEveryState) {
  Log::SetConsoleEnabled(false);
  LogCapture log;
  EngineOptions o;
  // Asks for a real device under a name that does not exist, so opening it fails. This differs
  // from the test above, where no device is wanted and no warning is expected.
  o.headless = false;
  o.audioDevice = "No Such Device";
  TestEngine e(o);
  ASSERT_FALSE(AudioSystem::Get()->hasDevice());
  EXPECT_EQ(log.Count(LogLevel::Warning, "AudioSystem:"), 1);
  e.LoadSceneText("Empty", R"({"objects": []})");
  Widget* w = Widget::Create("S");
  auto* s = w->AddComponent<AudioSource>();
  s->clip = Tone(0.5);
  s->loop = false;
  s->volume = 0.7f;
  s->Play();
  e.Step(6);
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.1, 1e-3);
  auto list = AudioSystem::Get()->Playbacks();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].clip, "Tone");
  // Gain is still worked out without a device; only voiced tells that nothing is heard.
  EXPECT_FLOAT_EQ(list[0].gain, 0.7f);
  EXPECT_FALSE(list[0].voiced);
  e.Step(30);
  EXPECT_FALSE(s->isPlaying());
  // The count is still one after 36 steps, so the failure is reported at the start and not again
  // for each frame or sound.
  EXPECT_EQ(log.Count(LogLevel::Warning, "AudioSystem:"), 1);
}

}  // namespace

namespace {

TEST_F(AudioTest, EveryBuiltInSoundLoadsAndTheMusicStreams) {
  const fs::path folder = Resources::Get().contentDirs().back() / "sounds";
  int effects = 0, music = 0;
  // Each entry of the folder must load as a clip under its file name without the extension, so a
  // stray file here fails the test. A missing folder throws.
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().stem().string();
    SCOPED_TRACE(name);
    auto clip = AudioClip::Find(name);
    ASSERT_TRUE(clip);
    EXPECT_GT(clip->length(), 0.02f);
    // True when the name begins with "Music". That prefix alone decides which rules apply: music
    // must stream, be stereo and stay under 60 s and 1 MiB, while effects must be held in memory.
    if (name.rfind("Music", 0) == 0) {
      ++music;
      EXPECT_TRUE(clip->streamed());
      EXPECT_EQ(clip->channels(), 2);
      EXPECT_LT(clip->length(), 60.0f);
      EXPECT_LT(fs::file_size(entry.path()), 1024u * 1024u);
    } else {
      ++effects;
      EXPECT_FALSE(clip->streamed());
      // The length a run without a mixer keeps is the length the decoded sound has.
      const std::int64_t frames = clip->samples();
      EXPECT_GT(Peak(clip->data(), 0), 16000);  // made loud enough to be heard
      EXPECT_EQ(clip->samples(), frames);
    }
  }
  EXPECT_GE(music, 3);
  for (const char* needed : {"Click", "OhOh", "Explosion", "BridgeTake", "BridgePut", "Splash", "Goal", "Spawn",
                             "Knock", "HeartBeat", "Cheer"})
    EXPECT_TRUE(AudioClip::Find(needed)) << needed;
  EXPECT_GE(effects, 11);
}

}  // namespace
