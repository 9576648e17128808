/*
 * Runs audio clips from loading to audible output, checking each stage on its own. Clip tests
 * write files under assets() and load them by resource path without an extension, either at once
 * or through a polled request. Playback tests put an AudioSource on a game object and move it with
 * audio->Advance, with whole game frames, or by pulling samples with audio->Render. Fixtures
 * choose the output by editing audioConfig in their constructors, which gtest runs before SetUp.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "support/AudioTestSupport.h"
#include "support/HeadlessConfig.h"

using namespace engine;
using audiotest::AudioEngineTest;
using audiotest::Rms;
using audiotest::WriteTone;
namespace fs = std::filesystem;

namespace {

// Has one clip and a list of clips, so that the template test can cover a single reference, a
// repeated one and a null element.
struct Holder {
  std::shared_ptr<AudioClip> clip;
  std::vector<std::shared_ptr<AudioClip>> clips;
  REFLECT(clip, clips)
};

class ClipLoading : public AudioEngineTest {};

TEST_F(ClipLoading, DecodesWavAndOggFromTheResourceStore) {
  WriteTone(assets() / "Sounds/tone.wav", 0.5, 440, 0.5, 22050);
  WriteTone(assets() / "Sounds/song.ogg", 1.25, 330, 0.5, 44100, SF_FORMAT_OGG | SF_FORMAT_VORBIS);

  auto wav = AudioClip::Load("Sounds/tone");
  ASSERT_NE(wav, nullptr);
  EXPECT_EQ(wav->name(), "tone");
  EXPECT_EQ(wav->channels(), 1);
  EXPECT_EQ(wav->frequency(), 22050);
  // The tone has 11025 frames at 22050 Hz, which is exactly half a second, so no tolerance is
  // needed here.
  EXPECT_FLOAT_EQ(wav->length(), 0.5f);

  auto ogg = AudioClip::Load("Sounds/song");
  ASSERT_NE(ogg, nullptr);
  EXPECT_EQ(ogg->frequency(), 44100);
  // The compressed file may differ slightly in length: 0.01 s allows 441 frames either way out of
  // 55125.
  EXPECT_NEAR(ogg->length(), 1.25f, 0.01f);
  // Decoded content, not just a header: the tone's peak survives the codec.
  int peak = 0;
  // Each sample is widened to int before abs, because the magnitude of -32768 does not fit in
  // sixteen bits.
  for (auto s : ogg->samples()) peak = std::max(peak, std::abs(int(s)));
  EXPECT_NEAR(peak / 32768.0, 0.5, 0.05);
}

TEST_F(ClipLoading, MissingOrBrokenFilesGiveNothingAndALogLine) {
  fs::create_directories(assets() / "Sounds");
  // The temporary stream is destroyed at the end of the statement, which closes the file and puts
  // its text on disk before Load reads it.
  std::ofstream(assets() / "Sounds/broken.wav") << "not a sound at all";
  EXPECT_EQ(AudioClip::Load("Sounds/nothing"), nullptr);
  EXPECT_EQ(AudioClip::Load("Sounds/broken"), nullptr);
  // A path that climbs out of the resource folder gives null like a missing file; only the other
  // two cases are also checked for their log line.
  EXPECT_EQ(AudioClip::Load("../outside"), nullptr);
  EXPECT_TRUE(Logged("Sounds/nothing", LogLevel::Warning));
  EXPECT_TRUE(Logged("broken.wav", LogLevel::Warning));
}

TEST_F(ClipLoading, AsynchronousLoadCompletesWhenPolledAndSharesTheClip) {
  WriteTone(assets() / "Sounds/tone.wav", 0.25);
  SetAudioLoadsHeld(true);
  auto request = AudioClipRequest::Start("Sounds/tone");
  // Held decodes cannot have finished: the request is observably pending.
  EXPECT_FALSE(request.isDone());
  EXPECT_EQ(request.audioClip(), nullptr);
  // The hold has to end before Wait, because the request can only complete once its decode may
  // run.
  SetAudioLoadsHeld(false);
  request.Wait();
  ASSERT_TRUE(request.isDone());
  ASSERT_TRUE(request.hasAsset());
  EXPECT_EQ(request.assetTypeName(), "AudioClip");
  // This reference keeps the clip alive for the rest of the test; the sharing checked below
  // depends on it.
  auto clip = request.audioClip();
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->length(), 0.25f, 1e-3f);
  // While someone holds the clip, loading it again is the same clip, at once.
  EXPECT_EQ(AudioClip::Load("Sounds/tone"), clip);
  auto again = AudioClipRequest::Start("Sounds/tone");
  // There is no Wait here: a request for a clip that is already alive must be done as soon as it
  // starts.
  EXPECT_TRUE(again.isDone());
  EXPECT_EQ(again.audioClip(), clip);
}

// One path to request and what the finished request should report. Finding an asset and finding a
// clip are separate results: "Sounds/notes" has an asset of type TextAsset, yet its audioClip() is
// null.
struct AsyncOutcome {
  const char* what;
  const char* path;
  bool hasAsset;
  const char* typeName;
};
class AsyncOutcomes : public AudioEngineTest, public ::testing::WithParamInterface<AsyncOutcome> {};

TEST_P(AsyncOutcomes, ReportWhatWasFound) {
  fs::create_directories(assets() / "Sounds");
  std::ofstream(assets() / "Sounds/notes.json") << "{}";
  std::ofstream(assets() / "Sounds/garbage.wav") << "RIFF, but nothing after it";
  auto request = AudioClipRequest::Start(GetParam().path);
  request.Wait();
  ASSERT_TRUE(request.isDone());
  EXPECT_EQ(request.hasAsset(), GetParam().hasAsset);
  EXPECT_EQ(request.assetTypeName(), GetParam().typeName);
  EXPECT_EQ(request.audioClip(), nullptr);
  // Even the text asset case carries an error, since the request was for a clip.
  EXPECT_FALSE(request.error().empty());
}

INSTANTIATE_TEST_SUITE_P(Loads, AsyncOutcomes,
                         ::testing::Values(AsyncOutcome{"missing", "Sounds/none", false, ""},
                                           AsyncOutcome{"text asset", "Sounds/notes", true, "TextAsset"},
                                           AsyncOutcome{"undecodable", "Sounds/garbage", false, ""}),
                         [](const auto& info) {
                           // gtest accepts only letters, digits and underscores in these names, so
                           // "text asset" becomes "text_asset".
                           std::string name = info.param.what;
                           std::replace(name.begin(), name.end(), ' ', '_');
                           return name;
                         });

/// Source behaviour must not depend on whether anything is heard.
class SourceClock : public AudioEngineTest, public ::testing::WithParamInterface<AudioOutput> {
 public:
  SourceClock() { audioConfig.output = GetParam(); }
};

// Takes one source through its states: playing, run out, looping, paused and stopped. The clip has
// 24000 frames at 48000 Hz, so the two advances of 0.25 s and 0.30 s add up to 0.55 s and pass its
// end.
TEST_P(SourceClock, PlaybackAdvancesEndsAndLoops) {
  auto clip = AudioClip::Create("beep", 1, 48000, std::vector<std::int16_t>(24000, 1000));  // 0.5 s
  auto& go = scene().CreateGameObject("speaker");
  auto& source = go.AddComponent<AudioSource>();
  source.SetClip(clip);
  EXPECT_FALSE(source.isPlaying());
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  audio->Advance(0.25);
  EXPECT_NEAR(source.time(), 0.25f, 0.01f);
  EXPECT_TRUE(source.isPlaying());
  audio->Advance(0.30);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(source.playedToEnd());
  // Running out rewinds the source, so the next Play starts from the beginning.
  EXPECT_FLOAT_EQ(source.time(), 0.0f);

  source.SetLoop(true);
  source.SetPitch(2.0f);
  source.Play();
  // Play clears the mark left by the previous run to the end.
  EXPECT_FALSE(source.playedToEnd());
  audio->Advance(0.3);  // 0.6 s of clip at double speed: wrapped once
  EXPECT_TRUE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.1f, 0.01f);

  source.Pause();
  // Time that passes during a pause must not count: the position stays at 0.1 s and UnPause
  // resumes from there.
  audio->Advance(0.1);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_NEAR(source.time(), 0.1f, 0.01f);
  source.UnPause();
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
  // Stopping by hand is not the same as reaching the end.
  EXPECT_FALSE(source.playedToEnd());
}

TEST_P(SourceClock, FramesMovePlaybackWithTheGameClock) {
  auto clip = AudioClip::Create("blip", 1, 48000, std::vector<std::int16_t>(4800, 1000));  // 0.1 s
  auto& source = scene().CreateGameObject("speaker").AddComponent<AudioSource>();
  source.SetClip(clip);
  source.Play();
  // Frames are a sixtieth of a second: five make 0.083 s, short of the 0.1 s clip, and seven make
  // 0.117 s, past it.
  Frames(5);
  EXPECT_TRUE(source.isPlaying());
  Frames(2);
  EXPECT_FALSE(source.isPlaying());
  EXPECT_TRUE(source.playedToEnd());
}

INSTANTIATE_TEST_SUITE_P(Outputs, SourceClock, ::testing::Values(AudioOutput::Loopback, AudioOutput::None),
                         [](const auto& info) { return info.param == AudioOutput::Loopback ? "Loopback" : "None"; });

// Turns renderWithClock off so that the tests pull the output themselves, in blocks of a known
// size, with audio->Render.
class Loopback : public AudioEngineTest {
 public:
  Loopback() { audioConfig.renderWithClock = false; }
};

TEST_F(Loopback, RendersTheMixAtTheSourceVolume) {
  std::vector<std::int16_t> tone(48000);
  // A 500 Hz wave repeats every 96 samples, so the 48000 samples hold 500 whole periods and the
  // loop has no click at its seam.
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = std::int16_t(16000 * std::sin(2 * M_PI * 500 * i / 48000.0));
  auto clip = AudioClip::Create("tone", 1, 48000, tone);
  auto& source = scene().CreateGameObject("speaker").AddComponent<AudioSource>();
  source.SetClip(clip);
  source.SetLoop(true);

  EXPECT_EQ(Rms(audio->Render(4800)), 0.0);
  source.Play();
  double loud = Rms(audio->Render(9600), 2400);
  source.SetVolume(0.5f);
  audio->Render(2400);  // let the gain change settle
  double half = Rms(audio->Render(9600), 2400);
  EXPECT_GT(loud, 0.05);
  // Comparing the two levels as a ratio cancels whatever fixed gain the mixer applies, so only the
  // volume setting matters.
  EXPECT_NEAR(half / loud, 0.5, 0.02);

  source.Pause();
  audio->Render(2400);
  EXPECT_LT(Rms(audio->Render(4800)), 1e-6);
  source.UnPause();
  audio->Render(2400);
  // Resuming must bring back the half volume set earlier, not the full one.
  EXPECT_NEAR(Rms(audio->Render(4800)), half, half * 0.05);
}

TEST_F(Loopback, ResetKeepsPlayingSourcesGoing) {
  // Two seconds of sound against 0.2 s rendered in total: silence after the reset could not be
  // blamed on the clip ending.
  auto clip = AudioClip::Create("hum", 1, 48000, std::vector<std::int16_t>(48000 * 2, 8000));
  auto& source = scene().CreateGameObject("speaker").AddComponent<AudioSource>();
  source.SetClip(clip);
  source.Play();
  audio->Render(4800);
  ASSERT_TRUE(audio->ResetOutput());
  EXPECT_EQ(audio->activeOutput(), AudioOutput::Loopback);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_GT(Rms(audio->Render(4800), 1200), 0.01);
}

TEST_F(Loopback, ClipsAndSourcesCanGoInAnyOrder) {
  auto clip = AudioClip::Create("hum", 1, 48000, std::vector<std::int16_t>(4800, 8000));
  auto& go = scene().CreateGameObject("speaker");
  auto& source = go.AddComponent<AudioSource>();
  source.SetClip(clip);
  source.Play();
  audio->Render(480);
  source.SetClip(nullptr);  // the source lets go of the clip; the clip's device buffer goes with it
  clip.reset();
  audio->Render(480);
  source.Play();  // no clip: nothing
  EXPECT_FALSE(source.isPlaying());
  // 8820 samples in two channels are 4410 frames, or 0.1 s at 44100 Hz. The 480 frames rendered
  // last are far shorter, so their silence comes from destroying the object while it plays.
  auto other = AudioClip::Create("hum2", 2, 44100, std::vector<std::int16_t>(8820, 8000));
  source.SetClip(other);
  source.Play();
  scene().DestroyImmediate(go);
  EXPECT_EQ(Rms(audio->Render(480)), 0.0);
}

// Asks for a device name that cannot be opened, which makes the system fall back to
// AudioOutput::None.
class NoSoundCard : public AudioEngineTest {
 public:
  NoSoundCard() {
    audioConfig.output = AudioOutput::Device;
    audioConfig.deviceName = "no such sound card";
  }
};

TEST_F(NoSoundCard, EverythingStillWorksSilently) {
  EXPECT_EQ(audio->activeOutput(), AudioOutput::None);
  EXPECT_TRUE(Logged("no sound device could be opened", LogLevel::Warning));
  auto clip = AudioClip::Create("blip", 1, 48000, std::vector<std::int16_t>(4800, 1000));
  auto& source = scene().CreateGameObject("speaker").AddComponent<AudioSource>();
  source.SetClip(clip);
  source.Play();
  Frames(3);
  EXPECT_TRUE(source.isPlaying());
  // Three frames of a sixtieth make 0.05 s: the playback clock runs although there is no device.
  EXPECT_NEAR(source.time(), 0.05f, 0.001f);
  EXPECT_FALSE(audio->ResetOutput());  // the card is still missing
  EXPECT_TRUE(source.isPlaying());
  Frames(4);
  EXPECT_FALSE(source.isPlaying());
  // Filled with ones so that the silence checked below proves the buffer was overwritten even
  // though RenderFrames returns false. It takes two floats for each of the 50 frames.
  std::vector<float> out(100, 1.0f);
  EXPECT_FALSE(audio->RenderFrames(out.data(), 50));
  EXPECT_EQ(Rms(out), 0.0);
}

class NullDriver : public AudioEngineTest {
 public:
  NullDriver() { audioConfig.output = AudioOutput::Device; }
};

TEST_F(NullDriver, PlaysOnTheNullBackend) {
  ASSERT_EQ(audio->activeOutput(), AudioOutput::Device) << "ALSOFT_DRIVERS=null should give a device";
  // Ten seconds is long enough that the clip cannot run out while the few frames and the reset
  // take place.
  auto clip = AudioClip::Create("long", 1, 48000, std::vector<std::int16_t>(48000 * 10, 1000));
  auto& source = scene().CreateGameObject("speaker").AddComponent<AudioSource>();
  source.SetClip(clip);
  source.Play();
  EXPECT_TRUE(source.isPlaying());
  Frames(2);
  EXPECT_TRUE(source.isPlaying());
  EXPECT_TRUE(audio->ResetOutput());
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
}

// Uses a plain TEST with its own Engine instead of the audio fixture. The source still keeps its
// playing state, through a frame and until Stop.
TEST(AudioWithoutEngine, SourcesWithoutAnAudioSystemStaySilentAndSafe) {
  Engine e(testsupport::HeadlessConfig("audio-noengine", LogLevel::Information));
  auto& source = e.scene().CreateGameObject("speaker").AddComponent<AudioSource>();
  source.SetClip(AudioClip::Create("x", 1, 48000, std::vector<std::int16_t>(480, 1)));
  source.Play();
  e.Frame();
  EXPECT_TRUE(source.isPlaying());
  source.Stop();
  EXPECT_FALSE(source.isPlaying());
}

TEST_F(ClipLoading, ClipsReadFromTemplatesAsResourcePaths) {
  WriteTone(assets() / "Sounds/tone.wav", 0.1);
  auto holder = FromJson<Holder>(R"({"clip": "Sounds/tone", "clips": ["Sounds/tone", null]})");
  ASSERT_NE(holder.clip, nullptr);
  EXPECT_EQ(holder.clip->name(), "tone");
  ASSERT_EQ(holder.clips.size(), 2u);
  // Both entries name the same path, so they share one clip object instead of decoding the file
  // twice.
  EXPECT_EQ(holder.clips[0], holder.clip);
  EXPECT_EQ(holder.clips[1], nullptr);
  // Clips are written back as the path they were loaded from, not as their name "tone", and the
  // null element keeps its place in the list.
  EXPECT_EQ(ToJson(holder), R"({"clip":"Sounds/tone","clips":["Sounds/tone",null]})");
}

}  // namespace
