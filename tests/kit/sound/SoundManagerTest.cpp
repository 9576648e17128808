/*
 * Tests SoundManager's channels, levels, fades and clip cache through the shared fixture, whose
 * Step runs the manager's update, then one engine frame, then moves the wall clock. A request
 * takes a channel and a reference on its clip; the sound starts once the clip is loaded and any
 * delay has run out, and both are given back when it ends. Level changes and timed stops take
 * effect in the manager's update, so many tests check the state before and after a step. Loads can
 * be held back to make the loading state repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "engine/core/Json.h"
#include "engine/core/Template.h"

#include "tests/kit/sound/SoundManagerFixture.h"

using namespace soundtest;
using engine::LogLevel;

namespace {

// What a request returns when it gets no channel.
constexpr int kNone = SoundManager::kNoChannel;

// Four effect and two music channels are made as children of the manager, and the clip cache
// starts empty.
TEST_F(SoundManagerTest, StartMakesNamedChannelsUnderTheManager) {
  ASSERT_EQ(manager->seChannels().size(), 4u);
  ASSERT_EQ(manager->bgmChannels().size(), 2u);
  const char* names[] = {"SeChannel0", "SeChannel1", "SeChannel2", "SeChannel3"};
  for (int i = 0; i < 4; ++i) {
    auto& object = SeSource(i).gameObject();
    EXPECT_EQ(object.name(), names[i]);
    EXPECT_EQ(object.parentObject(), &manager->gameObject());
  }
  EXPECT_EQ(manager->bgmChannels()[0]->source->gameObject().name(), "BgmChannel0");
  EXPECT_EQ(manager->bgmChannels()[1]->source->gameObject().name(), "BgmChannel1");
  EXPECT_EQ(manager->clipManager()->rootPath, "Sounds/");
  EXPECT_EQ(manager->clipManager()->Count(), 0);
}

TEST_F(SoundManagerTest, AFirstRequestStartsInTheFirstUpdateThatFindsItLoaded) {
  // Holding the loads keeps the clip unloaded for as long as the test wants, whatever the speed of
  // the disk.
  engine::SetAudioLoadsHeld(true);
  int channel = manager->PlaySe("s05");
  EXPECT_EQ(channel, 0);
  // The channel is taken at once and marked as requested; Playing follows only when the clip is
  // there.
  EXPECT_TRUE(Se(0).playRequested);
  EXPECT_FALSE(Se(0).Playing);
  EXPECT_TRUE(manager->IsClipLoading("s05"));
  EXPECT_TRUE(manager->IsAnyClipLoading({"s10", "s05"}));
  Steps(3);  // still on disk
  EXPECT_FALSE(Se(0).Playing);
  EXPECT_FALSE(SeSource(0).isPlaying());
  engine::SetAudioLoadsHeld(false);
  // This waits for the loads alone. The manager picks up finished ones in its own update, so
  // Playing is still false until the Step below.
  WaitForLoads();
  EXPECT_FALSE(Se(0).Playing);  // done in the background, not yet taken
  Step();
  EXPECT_TRUE(Se(0).Playing);
  EXPECT_TRUE(SeSource(0).isPlaying());
  EXPECT_FALSE(manager->IsClipLoading("s05"));
  EXPECT_EQ(manager->clipManager()->Find("s05")->referenceCount, 1);
}

// There is no Step between the request and the checks: with the clip in memory, PlaySe itself
// starts the source.
TEST_F(SoundManagerTest, ALoadedClipStartsInsidePlaySe) {
  Preloaded({"s05"});
  EXPECT_EQ(manager->PlaySe("s05"), 0);
  EXPECT_TRUE(Se(0).Playing);
  EXPECT_TRUE(SeSource(0).isPlaying());
}

TEST_F(SoundManagerTest, OneShotsFreeTheirChannelWhenTheyEnd) {
  Preloaded({"s05", "blip"});
  manager->PlaySe("s05");
  manager->PlaySe("blip");  // shorter than three frames
  Steps(10);
  EXPECT_TRUE(Se(0).Busy());
  EXPECT_FALSE(Se(1).Busy());
  // A finished sound gives back its reference as well as its channel; otherwise the clip could
  // never be trimmed.
  EXPECT_EQ(manager->clipManager()->Find("blip")->referenceCount, 0);
  // 35 frames in all, about 0.58 s, so the half-second clip has ended.
  Steps(25);
  EXPECT_FALSE(Se(0).Busy());
}

// busy serves as both the number of channels in use and the clip's reference count, because every
// busy channel holds one reference.
struct StopSameCase {
  bool stopSame;
  int secondChannel;
  int busy;
};
class StopSame : public SoundManagerTest, public ::testing::WithParamInterface<StopSameCase> {};

TEST_P(StopSame, RestartsOnItsOwnChannelOrLayers) {
  Preloaded({"s10"});
  EXPECT_EQ(manager->PlaySe("s10", 0, false, GetParam().stopSame), 0);
  // A third of a second into a one-second clip, so the first sound is still playing when the
  // second is asked for.
  Steps(20);
  EXPECT_EQ(manager->PlaySe("s10", 0, false, GetParam().stopSame), GetParam().secondChannel);
  EXPECT_EQ(BusyCount(), GetParam().busy);
  Step();
  // The restarted sound begins again from the start.
  EXPECT_LT(SeSource(GetParam().secondChannel).time(), 0.1f);
  EXPECT_EQ(manager->clipManager()->Find("s10")->referenceCount, GetParam().busy);
}

INSTANTIATE_TEST_SUITE_P(Cases, StopSame,
                         ::testing::Values(StopSameCase{true, 0, 1}, StopSameCase{false, 1, 2}));

/// What occupies the four channels before a fifth effect is asked for.
struct TakeOverCase {
  const char* what;
  std::vector<std::string> sounds;  // clip names; "loop:" prefix loops, "loading:" is not loaded yet
  int expected;                     // channel the fifth effect gets
};
class TakeOver : public SoundManagerTest, public ::testing::WithParamInterface<TakeOverCase> {};

// A full pool gives up the channel whose sound would end first, judged from request time plus clip
// length on the manager's clock.
TEST_P(TakeOver, TheEffectThatEndsFirstGivesWay) {
  Preloaded({"s05", "s10", "s15", "s20", "s30"});
  for (auto& sound : GetParam().sounds) {
    // rfind with position 0 tests for a prefix without searching the rest of the string.
    if (sound.rfind("loop:", 0) == 0) {
      ASSERT_GE(manager->PlaySe(sound.substr(5), 0, true), 0);
    } else if (sound.rfind("loading:", 0) == 0) {
      // The s03 clip is not among the preloaded ones, so holding the loads leaves it loading until
      // the end of the test.
      engine::SetAudioLoadsHeld(true);
      ASSERT_GE(manager->PlaySe(sound.substr(8)), 0);
    } else {
      ASSERT_GE(manager->PlaySe(sound), 0);
    }
    now += std::chrono::milliseconds(100);  // requests a little apart
  }
  ASSERT_EQ(BusyCount(), 4);
  int got = manager->PlaySe("s05");
  EXPECT_EQ(got, GetParam().expected);
  for (int i = 0; i < 4; ++i) {
    // The chosen channel has the new effect; every other keeps what it had.
    std::string had = GetParam().sounds[i].substr(GetParam().sounds[i].find(':') + 1);
    // Without a prefix, find returns npos and npos + 1 wraps to 0, so had is the whole name. If
    // the request was refused, no index equals got and all four must keep their sounds.
    EXPECT_EQ(Se(i).ClipName(), i == got ? "s05" : had) << i;
  }
}

// Requests are 0.1 s apart, so "shortest" ends at 2.0, 0.6, 3.2 and 1.8 s and channel 1 gives way.
// In "loops_never_end" the candidates end at 2.1 and 1.8 s. A loading clip counts as ending at its
// request time, 0.3 s, before the 0.5 s of channel 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeOver,
    ::testing::Values(TakeOverCase{"shortest", {"s20", "s05", "s30", "s15"}, 1},
                      TakeOverCase{"equal_lengths_earliest_request", {"s10", "s10", "s10", "s10"}, 0},
                      TakeOverCase{"loops_never_end", {"loop:s05", "s20", "loop:s10", "s15"}, 3},
                      TakeOverCase{"still_loading_ends_at_its_request", {"s05", "s10", "s15", "loading:s03"}, 3},
                      TakeOverCase{"all_looping", {"loop:s05", "loop:s10", "loop:s15", "loop:s20"}, kNone}),
    [](const auto& info) { return std::string(info.param.what); });

struct DelayCase {
  float delay;
  int startFrame;  // frame (after PlaySe) whose update starts it; 0 = inside PlaySe
};
class StartDelay : public SoundManagerTest, public ::testing::WithParamInterface<DelayCase> {};

// The update that brings the delay to zero or below does not start the sound; the next one does.
// For 0.02 s, two frames use up the delay and the third starts it.
TEST_P(StartDelay, StartsTheFrameAfterTheRemainingDelayReachesZero) {
  Preloaded({"s10"});
  manager->PlaySe("s10", 0, false, false, 1, GetParam().delay);
  int started = Se(0).Playing ? 0 : -1;
  for (int frame = 1; started < 0 && frame < 100; ++frame) {
    Step();
    if (Se(0).Playing) started = frame;
  }
  EXPECT_EQ(started, GetParam().startFrame);
}

// At 60 frames per second: 0.05 s is 3 frames to the bit, so it starts on the
// 4th; 0.1 s in single precision is a hair more than 6 frames, so 7 frames
// leave it at zero or below and the 8th starts it.
INSTANTIATE_TEST_SUITE_P(At60Fps, StartDelay,
                         ::testing::Values(DelayCase{0.0f, 0}, DelayCase{0.02f, 3}, DelayCase{0.05f, 4},
                                           DelayCase{0.1f, 8}));

// Levels add up in decibels: -6 + 3 = -3, and later -20 + 3 = -17.
TEST_F(SoundManagerTest, LevelsApplyToPlayingSoundsInTheNextFrame) {
  Preloaded({"s30"});
  manager->PlaySe("s30", -6);
  Step();
  EXPECT_NEAR(SeSource(0).volume(), SoundManager::FromDecibel(-6), 1e-4);
  // Assigning the field changes only the number, so the source keeps its old volume until the next
  // update.
  manager->seVolume = 3;
  EXPECT_NEAR(SeSource(0).volume(), SoundManager::FromDecibel(-6), 1e-4);
  Step();
  EXPECT_NEAR(SeSource(0).volume(), SoundManager::FromDecibel(-3), 1e-4);
  manager->SetSeVolume(0, -20);
  Step();
  EXPECT_NEAR(SeSource(0).volume(), SoundManager::FromDecibel(-17), 1e-4);
}

struct MuteCase {
  float volume;
  bool plays;
};
class MasterAtThreshold : public SoundManagerTest, public ::testing::WithParamInterface<MuteCase> {};

// The sum of master and request decides: -80 + 0 is at the threshold and refused, while -80 + 1 =
// -79 still plays. Sounds already playing are not stopped by it.
TEST_P(MasterAtThreshold, NewRequestsAtOrBelowItPlayNothing) {
  Preloaded({"s30", "s05"});
  manager->PlaySe("s30");
  Step();
  manager->MasterVolume(-80);
  EXPECT_FLOAT_EQ(manager->SilenceThresholdDb(), -80);
  int got = manager->PlaySe("s05", GetParam().volume);
  EXPECT_EQ(got >= 0, GetParam().plays);
  Step();
  // What was playing goes on, at the lowered level.
  EXPECT_TRUE(Se(0).Playing);
  EXPECT_NEAR(SeSource(0).volume(), SoundManager::FromDecibel(-80), 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Levels, MasterAtThreshold,
                         ::testing::Values(MuteCase{0, false}, MuteCase{-12, false}, MuteCase{1, true}));

// The cache holds 32 clips and drops the least recently requested ones that no channel uses and
// that are not loading.
TEST_F(SoundManagerTest, TrimmingDropsTheLeastRecentUnusedClipsButNeverAPlayingOne) {
  for (int i = 0; i < 36; ++i) audiotest::WriteTone(assets() / "Sounds" / ("c" + std::to_string(i) + ".wav"), 0.05);
  Preloaded({"c0"});
  ASSERT_EQ(manager->PlaySe("c0", 0, true), 0);  // the oldest, but in use
  // With c0 this makes 35 clips, three too many. c0 is the oldest but is playing, so c1 to c3 go.
  for (int i = 1; i <= 34; ++i) manager->Preload("c" + std::to_string(i));
  WaitForLoads();
  Step();
  auto* clips = manager->clipManager();
  EXPECT_EQ(clips->Count(), 32);
  EXPECT_NE(clips->Find("c0"), nullptr);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(clips->Find("c" + std::to_string(i)), nullptr) << i;
  for (int i = 4; i <= 34; ++i) EXPECT_NE(clips->Find("c" + std::to_string(i)), nullptr) << i;
  EXPECT_TRUE(Se(0).Playing);

  // Asking again makes a clip the most recent; a clip still loading is kept.
  manager->Preload("c4");
  engine::SetAudioLoadsHeld(true);
  // The 33rd clip forces one out. c4 was just asked for again, so c5 is now the oldest unused one.
  manager->Preload("c35");
  Step();
  EXPECT_EQ(clips->Count(), 32);
  EXPECT_NE(clips->Find("c4"), nullptr);
  EXPECT_EQ(clips->Find("c5"), nullptr);
  EXPECT_TRUE(manager->IsClipLoading("c35"));

  manager->StopAllSe();
  engine::SetAudioLoadsHeld(false);
  WaitForLoads();
  // The manager must take the finished load and see the stopped channel's clip as free before
  // UnloadUnused can empty the cache.
  Step();
  manager->UnloadUnused();
  EXPECT_EQ(clips->Count(), 0);
}

TEST_F(SoundManagerTest, StopAllFadesTheMusicButCutsTheEffects) {
  Preloaded({"s30", "s20", "s10"});
  manager->PlayBgm("s30");
  manager->PlaySe("s20", 0, true);
  manager->PlaySe("s10");
  Step();
  ASSERT_TRUE(manager->BgmPlaying());
  // Effects stop inside the call, whereas music fades over 0.5 s and still counts as playing until
  // the fade ends.
  manager->StopAll(false);
  EXPECT_EQ(BusyCount(), 0);
  EXPECT_FALSE(SeSource(0).isPlaying());
  EXPECT_TRUE(manager->BgmPlaying());
  auto& music = *manager->bgmChannels()[0];
  Steps(15);  // a quarter of a second: half way down in decibels
  EXPECT_TRUE(music.Playing);
  EXPECT_NEAR(music.fadedVolume, -40, 1.5);
  Steps(16);  // 0.5 s and one frame
  EXPECT_FALSE(music.Playing);
  EXPECT_FALSE(manager->BgmPlaying());
}

TEST_F(SoundManagerTest, StopAllImmediatelyStopsTheMusicAtTheNextStep) {
  Preloaded({"s30"});
  manager->PlayBgm("s30");
  // Even an immediate stop of the music is carried out by the manager's update, so BgmPlaying is
  // still true right after the call.
  manager->StopAll(true);
  EXPECT_TRUE(manager->BgmPlaying());
  Step();
  EXPECT_FALSE(manager->BgmPlaying());
}

TEST_F(SoundManagerTest, StopSeFadesOneChannelOrEveryChannelOfAClip) {
  Preloaded({"s30", "s20"});
  manager->PlaySe("s30", 0, true);
  manager->PlaySe("s20", 0, true);
  manager->PlaySe("s30", 0, true);
  // Valid channels are 0 to 3; this and the next two calls use 7, -1 and 4 and must leave the
  // playing channels alone.
  manager->StopSe(7, 0.1f);  // outside the pool: ignored
  manager->SetSePitch(-1, 2);
  manager->SetSeVolume(4, -3);
  manager->StopSe(1, 0.1f);
  // 0.1 s is six frames: after five the sound still plays, after seven it is gone.
  Steps(5);
  EXPECT_TRUE(Se(1).Playing);
  Steps(2);
  EXPECT_FALSE(Se(1).Playing);
  // Stopping by name reaches both channels that play the clip, 0 and 2. A duration of 0 still
  // waits for the next update.
  manager->StopSe("s30", 0);
  EXPECT_TRUE(Se(0).Playing);
  Step();
  EXPECT_FALSE(Se(0).Playing);
  EXPECT_FALSE(Se(2).Playing);
}

// Fades run down to the silence threshold of -80. Base levels of -90 and -80 have no way left to
// fall, so the stop must end them at the next update instead of waiting for a fade that makes no
// progress.
TEST_F(SoundManagerTest, AStopAlwaysStopsEvenBelowTheThreshold) {
  Preloaded({"s30"});
  manager->masterVolume = 20;  // lets a base level under the threshold play
  manager->PlaySe("s30", -90, true);
  manager->PlaySe("s30", -80, true);
  Step();
  ASSERT_TRUE(Se(0).Playing);
  manager->StopSe(0, 0.5f);
  manager->StopSe(1, 0.5f);
  Step();
  EXPECT_FALSE(Se(0).Playing);
  EXPECT_FALSE(Se(1).Playing);
}

// The loop frees its channel inside the call, while the one-shot keeps its own.
TEST_F(SoundManagerTest, StopAllLoopSeLeavesOneShots) {
  Preloaded({"s30", "s20"});
  manager->PlaySe("s30", 0, true);
  manager->PlaySe("s20");
  manager->StopAllLoopSe();
  EXPECT_FALSE(Se(0).Busy());
  EXPECT_TRUE(Se(1).Busy());
}

struct BadClipCase {
  const char* name;
  const char* logged;
};
class BadClips : public SoundManagerTest, public ::testing::WithParamInterface<BadClipCase> {};

// The first request gets a channel because the load has not failed yet. Once it has, the channel
// and the reference are released, but the entry stays in the cache, so later requests are refused
// at once.
TEST_P(BadClips, AreReportedOnceAndThenCostNoChannel) {
  std::ofstream(assets() / "Sounds/readme.txt") << "not a sound";
  EXPECT_EQ(manager->PlaySe(GetParam().name), 0);  // not known yet to be bad
  WaitForLoads();
  Step();
  EXPECT_TRUE(Logged(GetParam().logged, LogLevel::Exception));
  EXPECT_FALSE(Se(0).Busy());
  EXPECT_EQ(manager->clipManager()->Find(GetParam().name)->referenceCount, 0);
  EXPECT_EQ(manager->PlaySe(GetParam().name), kNone);
  EXPECT_EQ(BusyCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, BadClips,
                         ::testing::Values(BadClipCase{"missing", "can't load asset name=missing"},
                                           BadClipCase{"readme", "the asset is not AudioClip type=TextAsset"}));

// The two music channels take turns, so the old music can fade out on one while the new music
// fades in on the other.
TEST_F(SoundManagerTest, MusicCrossFadesWithOverlap) {
  Preloaded({"s30", "s20"});
  manager->PlayBgm("s30", -10, true);
  EXPECT_EQ(manager->BgmName(), "s30");
  EXPECT_TRUE(manager->BgmLooping());
  manager->PlayBgm("s30", -10, true, 1, 1, 0, true);  // same music: ignored
  // The index still points at the channel that would come next, which shows that the repeated
  // request used nothing up.
  EXPECT_EQ(manager->nextBgmChannelIndex(), 1);
  // Fade out over 1 s, the new one 0.25 s before the old one is gone.
  manager->PlayBgm("s20", 0, false, 1.0f, 0.5f, 0.25f);
  EXPECT_EQ(manager->BgmName(), "s20");
  EXPECT_FALSE(manager->BgmLooping());
  auto& oldMusic = *manager->bgmChannels()[0];
  auto& newMusic = *manager->bgmChannels()[1];
  // The new music is due at 1.0 - 0.25 = 0.75 s; the checks at 0.7 and 0.8 s sit on either side of
  // it.
  Steps(42);  // 0.7 s
  EXPECT_TRUE(oldMusic.Playing);
  EXPECT_FALSE(newMusic.Playing);
  Steps(6);  // 0.8 s: the new one is in
  EXPECT_TRUE(newMusic.Playing);
  Steps(15);  // 1.05 s
  EXPECT_FALSE(oldMusic.Playing);
  Steps(30);
  // The fade-in ends at the requested level.
  EXPECT_FLOAT_EQ(newMusic.fadedVolume, 0);
}

// A fade-in rises evenly in decibels from the threshold: half of the way from -80 to -20 is -50.
// The extra frames show that it does not climb past the requested level.
TEST_F(SoundManagerTest, FadeInStopsAtTheRequestedLevel) {
  Preloaded({"s30"});
  manager->PlayBgm("s30", -20, true, 0, 0.5f);
  auto& music = *manager->bgmChannels()[0];
  EXPECT_FLOAT_EQ(music.fadedVolume, -80);
  Steps(15);
  EXPECT_NEAR(music.fadedVolume, -50, 1);
  Steps(30);
  EXPECT_FLOAT_EQ(music.fadedVolume, -20);
}

// The reserved music sits paused on the other channel and is released when the first one becomes
// free.
TEST_F(SoundManagerTest, ReservedMusicWaitsForTheCurrentOneToEnd) {
  Preloaded({"s05", "s10"});
  manager->PlayBgm("s05", 0, false);
  manager->ReserveBgm("s10", 0, true);
  EXPECT_TRUE(manager->bgmReserved());
  auto& first = *manager->bgmChannels()[0];
  auto& second = *manager->bgmChannels()[1];
  EXPECT_TRUE(second.paused);
  Steps(20);
  EXPECT_TRUE(first.Playing);
  EXPECT_FALSE(second.Playing);
  int frames = 0;
  // Limited to 60 frames so that a channel that never frees itself cannot hang the test.
  while (first.Busy() && frames < 60) {
    Step();
    ++frames;
  }
  // Shows that the first music was not cut short by the reservation.
  EXPECT_GT(frames, 5);
  // Released in the update that freed the first channel; it starts in the next.
  EXPECT_FALSE(manager->bgmReserved());
  EXPECT_FALSE(second.Playing);
  Step();
  EXPECT_TRUE(second.Playing);
  EXPECT_EQ(manager->BgmName(), "s10");
}

// -80 equals the threshold and already counts as silent. A refused request must not stop or
// replace the current music.
TEST_F(SoundManagerTest, MusicBelowTheThresholdIsNotRequested) {
  Preloaded({"s30", "s20"});
  manager->PlayBgm("s30");
  manager->PlayBgm("s20", -80);
  manager->ReserveBgm("s20", -81);
  EXPECT_EQ(manager->BgmName(), "s30");
  manager->StopBgm(0);
  Step();
  EXPECT_FALSE(manager->BgmPlaying());
}

TEST_F(SoundManagerTest, DisposeReleasesEverythingAndTwiceIsHarmless) {
  Preloaded({"s30"});
  manager->PlaySe("s30", 0, true);
  Step();
  std::size_t objects = scene().objectCount();
  manager->Dispose();
  manager->Dispose();
  Step();
  // Six objects go, the four effect and two music channels; the manager's own object stays.
  EXPECT_EQ(scene().objectCount(), objects - 6);
  EXPECT_EQ(manager->clipManager(), nullptr);
  // Calls on a disposed manager have to be harmless, as the clip manager is gone by now: requests
  // are refused and stops do nothing.
  EXPECT_EQ(manager->PlaySe("s30"), kNone);
  manager->StopAll(false);
  manager->StopSe(0, 0);
  EXPECT_FALSE(manager->BgmPlaying());
  // A disposed manager can be started again and then accepts requests.
  manager->ManualStart();
  EXPECT_GE(manager->PlaySe("s30"), 0);
}

TEST_F(SoundManagerTest, DestroyingTheObjectDisposes) {
  Preloaded({"s30"});
  manager->PlaySe("s30", 0, true);
  Step();
  scene().Destroy(manager->gameObject());
  // Uses the engine's frame instead of Step, because Step would call ManualUpdate on the destroyed
  // manager.
  engine().Frame(kFrame);
  EXPECT_EQ(scene().objectCount(), 0u);
  EXPECT_LT(audiotest::Rms(audio->Render(480)), 1e-7);
}

TEST(SoundManagerDecibels, ConvertBothWays) {
  struct Case {
    float linear, db;
  } cases[] = {{1, 0}, {0.5f, -6.0206f}, {0.1f, -20}, {1e-4f, -80}, {2, 6.0206f}};
  for (auto c : cases) {
    EXPECT_NEAR(SoundManager::ToDecibel(c.linear), c.db, 1e-3) << c.linear;
    // The tolerance is relative, since the expected values range from 2 down to 0.0001.
    EXPECT_NEAR(SoundManager::FromDecibel(c.db), c.linear, c.linear * 1e-4) << c.db;
  }
  // Zero and negative amplitudes have no logarithm, so they map to the lowest float instead of
  // minus infinity or NaN.
  EXPECT_EQ(SoundManager::ToDecibel(0), std::numeric_limits<float>::lowest());
  EXPECT_EQ(SoundManager::ToDecibel(-1), std::numeric_limits<float>::lowest());
}

// A second manager is made next to the fixture's one. Its settings must be read before
// ManualStart, which builds the channels from them; the root path gains a trailing slash there.
TEST_F(SoundManagerTest, ReadsItsSettingsFromATemplate) {
  auto result = engine::InstantiateJson(scene(),
                                        engine::Json::parse(R"({"name": "Sound", "components": [{"type": "SoundManager",
      "seChannelCount": 6, "masterVolume": -3, "seVolume": -1, "bgmVolume": -9, "assetRootPath": "Sfx",
      "silenceDb": -70, "clipCacheSize": 8}]})"),
                                        "test");
  ASSERT_TRUE(result.errors.empty());
  auto* other = result.root->GetComponent<SoundManager>();
  ASSERT_NE(other, nullptr);
  other->ManualStart();
  EXPECT_EQ(other->seChannels().size(), 6u);
  EXPECT_EQ(other->clipManager()->rootPath, "Sfx/");
  EXPECT_EQ(other->clipManager()->cacheSize, 8);
  EXPECT_FLOAT_EQ(other->MasterVolume(), -3);
  EXPECT_FLOAT_EQ(other->SilenceThresholdDb(), -70);
}

}  // namespace
