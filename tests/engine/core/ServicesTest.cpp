/*
 * Checks that global facades such as Time, Input and Log work on a set of services belonging to
 * the running engine, and on an idle set when none runs. The tests make and end engines one after
 * another in a single process and look for state that crosses from one to the next. Log
 * subscriptions, the random stream and the order in which services end are checked the same way.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/platform/Screen.h"
#include "engine/tween/Tween.h"
#include "support/HeadlessConfig.h"

using namespace engine;

namespace {

std::unique_ptr<Engine> MakeEngine() { return std::make_unique<Engine>(testsupport::HeadlessConfig("services")); }

/// Something an engine's run may change, and how a fresh engine must find it.
struct LeakCase {
  const char* name;
  std::function<void()> change;
  // True while the setting still has the value a fresh engine gives it; it is asked before the
  // change, after it and in the next engine.
  std::function<bool()> untouched;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name on failure instead
// of the raw bytes of the struct.
void PrintTo(const LeakCase& c, std::ostream* os) { *os << c.name; }

class NextEngine : public ::testing::TestWithParam<LeakCase> {};

TEST_P(NextEngine, StartsWithNoneOfWhatTheLastOneChanged) {
  const LeakCase& c = GetParam();
  auto first = MakeEngine();
  ASSERT_TRUE(c.untouched()) << "a fresh engine already differs";
  c.change();
  // A frame runs between change and check, so a change that is only applied during a frame has had
  // its chance to take.
  first->Frame();
  ASSERT_FALSE(c.untouched()) << "the change did not take";
  // The first engine has to be gone before the second is made; assigning a new engine to the same
  // pointer would build the second while the first still lives.
  first.reset();
  auto second = MakeEngine();
  EXPECT_TRUE(c.untouched());
}

INSTANTIATE_TEST_SUITE_P(
    Facades, NextEngine,
    ::testing::Values(
        LeakCase{"clock", [] { Time::SetTimeScale(0.25f); }, [] { return Time::timeScale() == 1.0f; }},
        LeakCase{"preferences", [] { Preferences::SetInt("left", 7); }, [] { return !Preferences::HasKey("left"); }},
        LeakCase{"assets folder", [] { Resources::SetRoot(testsupport::ProcessTempDir()); },
                 [] { return Resources::Root() == FARTGAME_SOURCE_ASSETS_DIR; }},
        LeakCase{"screen", [] { Screen::SetResolution(540, 960, true); }, [] { return Screen::width() == 1080; }},
        LeakCase{"input", [] { Input::SetTouchSupported(false); }, [] { return Input::touchSupported(); }},
        LeakCase{"gravity", [] { Physics::SetGravity({0, 0, 0}); }, [] { return Physics::gravity().y < 0; }},
        LeakCase{"tween ease", [] { Tween::SetDefaultEase(Ease::Linear); },
                 [] { return Tween::defaultEase() == Ease::OutQuad; }}),
    [](const auto& info) {
      std::string name = info.param.name;
      // GoogleTest accepts only letters, digits and underscores in these names, so "assets folder"
      // becomes "assets_folder". The cast is needed because std::isalnum is undefined for negative
      // char values.
      for (auto& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
      return name;
    });

TEST(NextEngineRandom, ReplaysTheSameStreamForTheSameSeed) {
  std::vector<float> draws[2];
  for (auto& run : draws) {
    auto engine = MakeEngine();
    for (int i = 0; i < 4; ++i) run.push_back(Random::value());
  }
  EXPECT_EQ(draws[0], draws[1]);
}

TEST(NextEngineLog, ASubscriberLeftFromAnEndedEngineNeitherHearsNorUnsubscribesTheNextOnes) {
  int stale = 0, fresh = 0;
  auto first = MakeEngine();
  auto leftover = Log::Subscribe([&](const std::string&, const std::string&, LogLevel) { ++stale; });
  first.reset();
  auto second = MakeEngine();
  auto current = Log::Subscribe([&](const std::string&, const std::string&, LogLevel) { ++fresh; });
  // Unsubscribing with a handle from the ended engine must leave the current subscriber in place,
  // which the count of 1 below proves.
  Log::Unsubscribe(leftover);
  Log::Info("after the first engine");
  EXPECT_EQ(stale, 0);
  EXPECT_EQ(fresh, 1);
  Log::Unsubscribe(current);
}

TEST(NextEngineLog, ASubscriberMadeBeforeAnyEngineHearsEachOne) {
  std::vector<std::string> heard;
  auto capture = Log::Subscribe([&](const std::string& text, const std::string&, LogLevel) {
    // Other lines logged while an engine starts or ends are filtered out, so only the two sent by
    // this test count.
    if (text == "first" || text == "second") heard.push_back(text);
  });
  for (const char* line : {"first", "second"}) {
    auto engine = MakeEngine();
    Log::Info(line);
  }
  Log::Unsubscribe(capture);
  EXPECT_EQ(heard, (std::vector<std::string>{"first", "second"}));
}

struct Recorder {
  // The list lives in a function-local static, outside the services, so it can still be read after
  // the engine has ended them. It is shared by the whole process and has to be cleared before use.
  static std::vector<std::string>& ended() {
    static std::vector<std::string> names;
    return names;
  }
};
struct Second {
  ~Second() { Recorder::ended().push_back("second"); }
};
struct First {
  ~First() {
    Recorder::ended().push_back("first");
    // Reaches for one already ended: it is made again, and ended too.
    Services::Current().Get<Second>();
  }
};

TEST(Services, AreMadeOnFirstUseAndEndedInReverseWithTheEngine) {
  Recorder::ended().clear();
  {
    auto engine = MakeEngine();
    Services& own = engine->services();
    EXPECT_EQ(&Services::Current(), &own);
    First& first = own.Get<First>();
    own.Get<Second>();
    EXPECT_EQ(&own.Get<First>(), &first) << "one per engine";
    EXPECT_TRUE(Recorder::ended().empty());
  }
  // First was made before Second, so Second ends first. The destructor of First then asks for
  // Second again, and that new one is ended last, which gives the third entry.
  EXPECT_EQ(Recorder::ended(), (std::vector<std::string>{"second", "first", "second"}));
}

TEST(Services, WhileNoEngineRunsTheFacadesReadTheIdleSet) {
  Services* idle = &Services::Current();
  {
    auto engine = MakeEngine();
    EXPECT_NE(&Services::Current(), idle);
  }
  EXPECT_EQ(&Services::Current(), idle);
  // Set on the idle set: the engine below must start at 1.0, and 0.5 must be back once it has
  // ended.
  Time::SetTimeScale(0.5f);
  {
    auto engine = MakeEngine();
    EXPECT_EQ(Time::timeScale(), 1.0f);
  }
  EXPECT_EQ(Time::timeScale(), 0.5f);
  // The idle set outlives this test, so the changed time scale would otherwise reach later tests
  // in the same process.
  Time::Reset();
}

}  // namespace
