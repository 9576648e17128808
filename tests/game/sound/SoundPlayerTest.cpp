/*
 * Tests the two ways the game plays sound effects, using generated tone files. A SoundPlayer picks
 * its entries by the installation's sound version, draws a clip and settings for each, and plays
 * them on channels of the manager found through SoundServices; the tests then read those channels.
 * Most contact tests call its handlers directly, while one group lets physics report the contact.
 * SEManager is simpler and plays a clip by its number in a provider file on one audio source.
 * SoundServices is shared state, so the fixture fills it before each test and clears it
 * afterwards.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "engine/core/Json.h"
#include "engine/core/Template.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/Rigidbody.h"
#include "game/sound/SEManager.h"
#include "game/sound/SoundPlayer.h"
#include "game/sound/SoundServices.h"
#include "kit/sound/SoundManager.h"
#include "support/AudioTestSupport.h"

namespace game {

using Vexlo::SoundManager;
using Vexlo::HyperCasual::SoundPlayer;
using Vexlo::HyperCasual::SoundServices;

namespace {

// Sets both ends of each range to the same value, so nothing is left to chance and a test can
// expect exact numbers. The clip list may be empty, which gives an entry that Play skips.
SoundPlayer::Entry MakeEntry(int leastVersion, std::vector<std::string> clips, float volume = 0, float pitch = 1,
                             float delay = 0) {
  SoundPlayer::Entry e;
  e.leastVersion = leastVersion;
  e.clipNames = std::move(clips);
  e.volumeMin = e.volumeMax = volume;
  e.pitchMin = e.pitchMax = pitch;
  e.delayMin = e.delayMax = delay;
  return e;
}

/// A started sound manager that the players find through the game's services.
class SoundPlayerTest : public audiotest::AudioEngineTest {
 protected:
  // The tone files, the manager and the services must be in place before a player is made, since a
  // player that is not manual plays as soon as it is enabled.
  void SetUp() override {
    AudioEngineTest::SetUp();
    for (const char* name : {"fart_a", "fart_b", "fart_c", "coin", "v0", "v6", "v7"}) {
      audiotest::WriteTone(assets() / "Sounds" / (std::string(name) + ".wav"), 2.0);
    }
    manager = &scene().CreateGameObject("SoundManager").AddComponent<SoundManager>();
    // Leaves room for the four different clips that the busiest test can have sounding at once.
    manager->seChannelCount = 8;
    manager->ManualStart();
    // Both services are callbacks that read the fixture's fields when called, so a test may still
    // change seVersion before it makes a player.
    SoundServices::soundManager = [this] { return manager; };
    SoundServices::seVersion = [this] { return seVersion; };
  }
  void TearDown() override {
    // The callbacks capture `this`, so they are removed while the fixture and its manager still
    // exist.
    SoundServices::Clear();
    AudioEngineTest::TearDown();
  }
  /// A player made inactive so its fields can be set before it is enabled.
  SoundPlayer& MakePlayer(std::vector<SoundPlayer::Entry> entries, bool manual = true) {
    auto& object = scene().CreateGameObject("player");
    object.SetActive(false);
    auto& player = object.AddComponent<SoundPlayer>();
    player.entries = std::move(entries);
    player.manual = manual;
    // Activation chooses the active entries and, unless the player is manual, plays them, so every
    // field has to be set by now.
    object.SetActive(true);
    return player;
  }
  // Returns a set, so two channels with the same clip count as one. A test that cares about
  // layering has to count the channels itself.
  std::set<std::string> PlayingClips() {
    std::set<std::string> names;
    for (auto& c : manager->seChannels()) {
      if (c->Busy()) names.insert(*c->ClipName());
    }
    return names;
  }

  SoundManager* manager = nullptr;
  // Higher than the least versions these tests set (0, 6 and 7), so such entries are active unless
  // a test lowers it.
  int seVersion = 9;
};

TEST_F(SoundPlayerTest, EntriesAreChosenByTheInstallsSoundVersion) {
  // Has to be set before MakePlayer. An entry is active when its leastVersion is at most this
  // number: 0 and 6 qualify, 7 does not.
  seVersion = 6;
  auto& player = MakePlayer({MakeEntry(0, {"v0"}), MakeEntry(6, {"v6"}), MakeEntry(7, {"v7"})});
  ASSERT_EQ(player.activeEntries.size(), 2u);
  auto channels = player.Play();
  EXPECT_EQ(channels.size(), 2u);
  EXPECT_EQ(PlayingClips(), (std::set<std::string>{"v0", "v6"}));
  // The choice is kept, whatever the version reads later.
  seVersion = 9;
  // Enabled anew with version 9, the player would also take v7 if it chose again, giving 3 entries
  // instead of 2.
  player.gameObject().SetActive(false);
  player.gameObject().SetActive(true);
  EXPECT_EQ(player.activeEntries.size(), 2u);
}

TEST_F(SoundPlayerTest, OneClipAndEqualRangesPlayExactly) {
  auto& player = MakePlayer({MakeEntry(0, {"coin"}, -6, 1.5f, 0.25f)});
  auto channels = player.Play();
  ASSERT_EQ(channels.size(), 1u);
  // Play returns indexes into the manager's channels, one for each entry that played.
  auto& channel = *manager->seChannels()[channels[0]];
  EXPECT_EQ(channel.ClipName(), "coin");
  EXPECT_FLOAT_EQ(channel.BaseVolume, -6);
  EXPECT_FLOAT_EQ(channel.delay, 0.25f);
  EXPECT_FLOAT_EQ(channel.source->pitch(), 1.5f);
  EXPECT_FALSE(channel.Looping());
}

TEST_F(SoundPlayerTest, VariantsAreDrawnFromEveryClipAndRestartRatherThanLayer) {
  SoundPlayer::Entry entry = MakeEntry(0, {"fart_a", "fart_b", "fart_c"});
  entry.volumeMin = -12;
  entry.volumeMax = -3;
  // The empty entry stands in the middle to show that it takes no place in the result: index 0 is
  // the drawn variant and index 1 is coin.
  auto& player = MakePlayer({entry, MakeEntry(0, {}), MakeEntry(0, {"coin"})});
  std::set<std::string> seen;
  // With an even draw, the chance that 60 plays miss one of three clips is about 3 * (2/3)^60,
  // below one in ten billion.
  for (int i = 0; i < 60; ++i) {
    auto channels = player.Play();
    ASSERT_EQ(channels.size(), 2u);  // the entry without clips is skipped
    auto& channel = *manager->seChannels()[channels[0]];
    seen.insert(*channel.ClipName());
    EXPECT_GE(channel.BaseVolume, -12);
    EXPECT_LE(channel.BaseVolume, -3);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"fart_a", "fart_b", "fart_c"}));
  // Stop-same: at most one channel per variant, however often it was played.
  std::multiset<std::string> busy;
  // Counts channels in a multiset, because PlayingClips would hide a clip that sounds twice. The
  // bound of 4 is the three variants plus coin.
  for (auto& c : manager->seChannels()) {
    if (c->Busy()) busy.insert(*c->ClipName());
  }
  EXPECT_LE(busy.size(), 4u);
  EXPECT_EQ(busy.count("coin"), 1u);
}

// What enabling does with and without `manual`. playsOnEnable is compared with the number of
// different clips sounding, so with one entry it is 0 or 1.
struct EnableCase {
  bool manual;
  int playsOnEnable;
};
class PlayOnEnable : public SoundPlayerTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(PlayOnEnable, PlaysEveryTimeItIsEnabledUnlessManual) {
  auto& player = MakePlayer({MakeEntry(0, {"coin"})}, GetParam().manual);
  EXPECT_EQ(PlayingClips().size(), std::size_t(GetParam().playsOnEnable));
  // Silenced so that the next count shows only what the second enabling started.
  manager->StopAllSe();
  player.SetEnabled(false);
  player.SetEnabled(true);
  EXPECT_EQ(PlayingClips().size(), std::size_t(GetParam().playsOnEnable));
  manager->StopAllSe();
  // An explicit Play has to work in both cases, manual or not.
  EXPECT_EQ(player.Play().size(), 1u);
  EXPECT_EQ(PlayingClips().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlayOnEnable, ::testing::Values(EnableCase{true, 0}, EnableCase{false, 1}));

TEST_F(SoundPlayerTest, WithoutASoundManagerNothingPlays) {
  // Emptied before the player is made. The player is not manual, so enabling it already tries to
  // play without a manager, and the explicit Play then tries again.
  SoundServices::soundManager = nullptr;
  auto& player = MakePlayer({MakeEntry(0, {"coin"})}, false);
  EXPECT_TRUE(player.Play().empty());
  EXPECT_TRUE(PlayingClips().empty());
}

// Calls the contact handlers directly, without physics. Two rules can refuse a contact that the
// flags and tags allow: canPlay stays down for a while after a play, and the object that played
// last is refused until another one has played.
class ContactPlay : public SoundPlayerTest {
 protected:
  void SetUp() override {
    SoundPlayerTest::SetUp();
    // Manual by MakePlayer's default, so creating it is silent and a sound heard later comes from
    // a touch.
    player = &MakePlayer({MakeEntry(0, {"coin"})});
    player->isPlayOnCollision = true;
    a = &scene().CreateGameObject("a");
    b = &scene().CreateGameObject("b");
  }
  /// Touches `other`; whether that played.
  bool Touch(engine::GameObject& other, bool trigger = false) {
    // A tone still sounding from an earlier touch would otherwise be taken for a new play.
    manager->StopAllSe();
    if (trigger) {
      player->HandleTriggerEnter(other);
    } else {
      player->HandleCollisionEnter(other);
    }
    return !PlayingClips().empty();
  }
  // Runs frames until the player accepts contacts again. It gives up after 40 frames, about 0.67
  // s, so a player that does not re-arm fails the test instead of hanging it.
  void Rearm() {
    for (int i = 0; i < 40 && !player->canPlay; ++i) {
      engine().Frame(1.0 / 60);
      player->ManualUpdate();
    }
  }
  SoundPlayer* player = nullptr;
  engine::GameObject* a = nullptr;
  engine::GameObject* b = nullptr;
};

TEST_F(ContactPlay, TheSameObjectTwiceInARowPlaysOnce) {
  EXPECT_TRUE(Touch(*a));
  EXPECT_FALSE(Touch(*b));  // not re-armed yet
  Rearm();
  // The player is armed again, but `a` was the last to play. The refused touch of `b` did not take
  // its place.
  EXPECT_FALSE(Touch(*a));
  EXPECT_TRUE(Touch(*b));
  Rearm();
  // `b` has played in between, so `a` is accepted again.
  EXPECT_TRUE(Touch(*a));
}

TEST_F(ContactPlay, ReArmsAfterThePlayInterval) {
  player->playInterval = 0.5f;
  EXPECT_TRUE(Touch(*a));
  int frames = 0;
  while (!player->canPlay && frames < 100) {
    engine().Frame(1.0 / 60);
    player->ManualUpdate();
    ++frames;
  }
  // 0.5 s at 60 frames a second is 30 frames, and one frame either way is allowed for rounding.
  EXPECT_GE(frames, 29);
  EXPECT_LE(frames, 31);
}

struct TagCase {
  const char* what;
  std::vector<std::string> allow, deny;
  const char* otherTag;
  bool plays;
};
class ContactTags : public ContactPlay, public ::testing::WithParamInterface<TagCase> {};

TEST_P(ContactTags, DecideWhoMayPlayIt) {
  player->allowCollisionTag = GetParam().allow;
  player->notCollisionTag = GetParam().deny;
  a->SetTag(GetParam().otherTag);
  EXPECT_EQ(Touch(*a), GetParam().plays);
}

// A denied tag refuses only objects that carry it, while an allowed tag refuses every object that
// does not. The allowed tags all have to match, so with Ball and Rival listed a Rival already
// fails on Ball, and no single tag can satisfy both.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContactTags,
    ::testing::Values(TagCase{"no_lists", {}, {}, "Untagged", true},
                      TagCase{"player_denied", {}, {"Player"}, "Player", false},
                      TagCase{"others_not_denied", {}, {"Player"}, "Rival", true},
                      TagCase{"allowed_tag", {"Ball"}, {}, "Ball", true},
                      TagCase{"not_the_allowed_tag", {"Ball"}, {}, "Rival", false},
                      TagCase{"empty_tags_ignored", {""}, {""}, "Rival", true},
                      TagCase{"two_allowed_tags_admit_nobody", {"Ball", "Rival"}, {}, "Rival", false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ContactPlay, EachContactKindNeedsItsFlag) {
  player->isPlayOnCollision = false;
  EXPECT_FALSE(Touch(*a));
  EXPECT_FALSE(Touch(*a, true));
  player->isPlayOnTrigger = true;
  // The refused touches left canPlay up and did not make `a` the last object, so it can still play
  // now.
  EXPECT_TRUE(Touch(*a, true));
}

TEST_F(SoundPlayerTest, ReadsItsEntriesFromATemplate) {
  auto result = engine::InstantiateJson(scene(), engine::Json::parse(R"({"name": "Fart", "components": [
      {"type": "SoundPlayer", "manual": true, "playInterval": 0.2, "notCollisionTag": ["Player"],
       "entries": [{"leastVersion": 7, "clipNames": ["fart_a", "fart_b"], "volumeMin": -3, "volumeMax": 0,
                    "pitchMin": 0.9, "pitchMax": 1.1}]}]})"),
                                        "test");
  ASSERT_TRUE(result.errors.empty()) << result.errors.front();
  auto* player = result.root->GetComponent<SoundPlayer>();
  ASSERT_NE(player, nullptr);
  // The list is filled when InstantiateJson returns, so the fields were read before the player was
  // enabled. The entry's least version 7 is within the fixture's 9.
  ASSERT_EQ(player->activeEntries.size(), 1u);
  EXPECT_EQ(player->activeEntries[0].clipNames.size(), 2u);
  EXPECT_TRUE(PlayingClips().empty());
  EXPECT_EQ(player->Play().size(), 1u);
}

struct SceneContactCase {
  const char* name;
  bool trigger;        // the sound player's volume is a trigger, and it plays on trigger
  const char* ballTag;
  bool plays;
};
/// Physics running: a ball dropped onto (or through) a prop made from a
/// template, whose sound player listens for the engine's contact messages.
class ContactInARunningScene : public SoundPlayerTest, public ::testing::WithParamInterface<SceneContactCase> {};

TEST_P(ContactInARunningScene, PlaysWhenTheEngineReportsTheContact) {
  const SceneContactCase& c = GetParam();
  engine().AddSystem<engine::PhysicsSystem>();
  // Only the flag for this case's kind of contact goes into the template, to match the collider's
  // isTrigger.
  const std::string flag = c.trigger ? R"("isPlayOnTrigger": true)" : R"("isPlayOnCollision": true)";
  auto prop = engine::InstantiateJson(scene(), engine::Json::parse(R"({"name": "Bucket", "components": [
      {"type": "BoxCollider", "size": {"x": 4, "y": 1, "z": 4}, "isTrigger": )" + std::string(c.trigger ? "true" : "false") + R"(},
      {"type": "SoundPlayer", "manual": true, )" + flag + R"(, "notCollisionTag": ["", "Player"],
       "entries": [{"clipNames": ["coin"]}]}]})"),
                                      "test");
  ASSERT_TRUE(prop.errors.empty()) << prop.errors.front();
  auto& ball = scene().CreateGameObject("Ball");
  ball.SetTag(c.ballTag);
  // The box is 1 high around the origin, so its top is at 0.5. The ball's lowest point starts at 2
  // - 0.25 = 1.75 and falls 1.25 before the contact.
  ball.transform().SetPosition({0, 2, 0});
  ball.AddComponent<engine::SphereCollider>().radius = 0.25f;
  ball.AddComponent<engine::Rigidbody>();

  bool played = false;
  // Stops at the first sound. The refused tag runs through all 90 frames, since silence can only
  // be judged at the end.
  for (int frame = 0; frame < 90 && !played; ++frame) {
    Frames(1);
    played = !PlayingClips().empty();
  }
  EXPECT_EQ(played, c.plays);
  if (c.plays) {
    auto* player = prop.root->GetComponent<SoundPlayer>();
    // An accepted contact leaves the state that later ones are judged by: canPlay is down and the
    // ball's transform is remembered.
    EXPECT_FALSE(player->canPlay);
    EXPECT_EQ(player->beforeCollisionTransform.Get(), &ball.transform());
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ContactInARunningScene,
                         ::testing::Values(SceneContactCase{"Collision", false, "Untagged", true},
                                           SceneContactCase{"Trigger", true, "Untagged", true},
                                           SceneContactCase{"RefusedTag", false, "Player", false}),
                         [](const auto& info) { return std::string(info.param.name); });

class SEManagerTest : public audiotest::AudioEngineTest {
 protected:
  void SetUp() override {
    AudioEngineTest::SetUp();
    audiotest::WriteTone(assets() / "Sounds/punch.wav", 0.3);
    audiotest::WriteTone(assets() / "Sounds/kiss.wav", 0.3);
    std::filesystem::create_directories(assets() / "SEProviders");
    // The position in seClips is the number PlaySE takes, so 0 is punch and 1 is kiss.
    std::ofstream(assets() / "SEProviders/Default.json") << R"({"seClips": ["Sounds/punch", "Sounds/kiss"]})";
  }
  // Puts an audio source and an SEManager on one object and links them by reference. A provider
  // that does not exist is no template error; it shows at the first PlaySE.
  SEManager& Make(const std::string& provider) {
    auto result = engine::InstantiateJson(scene(), engine::Json::parse(R"({"name": "Se", "components": [
        {"type": "AudioSource"}, {"type": "SEManager", "seProvider": ")" + provider + R"(", "audioSource": ".:AudioSource"}]})"),
                                          "test");
    EXPECT_TRUE(result.errors.empty()) << result.errors.front();
    return *result.root->GetComponent<SEManager>();
  }
};

TEST_F(SEManagerTest, PlaysTheNumberedClipAtARandomPitchNeverAbove1_1) {
  auto& se = Make("SEProviders/Default");
  // Both start outside the expected range on the opposite side, so the first pitch replaces them.
  float low = 2, high = 0;
  for (int i = 0; i < 200; ++i) {
    se.PlaySE(i % 2, 0.7f);
    auto& source = *se.audioSource;
    ASSERT_TRUE(source.isPlaying());
    EXPECT_EQ(source.clip()->name(), i % 2 ? "kiss" : "punch");
    EXPECT_FLOAT_EQ(source.volume(), 0.7f);
    EXPECT_FALSE(source.loop());
    low = std::min(low, source.pitch());
    high = std::max(high, source.pitch());
  }
  EXPECT_GE(low, 0.1f);
  EXPECT_LE(high, 1.1f);
  // This is the lowest fifth of 0.1 to 1.1. With an even draw, 200 plays would all miss it with a
  // chance of 0.8^200, which is practically nil.
  EXPECT_LT(low, 0.3f);   // the whole range is used
  EXPECT_GT(high, 0.9f);
}

TEST_F(SEManagerTest, ABadIndexIsALogLineAndNoSound) {
  auto& se = Make("SEProviders/Default");
  // With two clips only 0 and 1 are valid. 5 lies past the end and -1 before the start, and
  // neither may throw.
  se.PlaySE(5, 1);
  se.PlaySE(-1, 1);
  EXPECT_FALSE(se.audioSource->isPlaying());
  EXPECT_TRUE(Logged("index 5 is out of range (2 clips)", engine::LogLevel::Error));
}

TEST_F(SEManagerTest, AMissingProviderIsAMissingReference) {
  auto& se = Make("SEProviders/Nothing");
  // Unlike a bad index, which is only logged, a missing provider throws.
  EXPECT_THROW(se.PlaySE(0, 1), engine::MissingReferenceError);
  EXPECT_FALSE(se.audioSource->isPlaying());
}

}  // namespace

}  // namespace game
