/*
 * Checks how ResolutionControl turns a dpi setting into a screen size and a render tier, and how
 * it moves that setting up or down from measured frame times. The fixture supplies the display
 * size, a 60 Hz refresh rate and hooks that capture the activated tier and count saves, so no real
 * display is needed. ApplyResolution tests read the result from engine::Screen and the captured
 * tier. TryChangeResolution tests pass an average frame time in milliseconds with a record, then
 * read the step taken and the learnt slope back from that record.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/render/QualitySettings.h"
#include "kit/resolution/ResolutionControl.h"
#include "support/EngineFixture.h"

using namespace Vexlo::HyperCasual;

namespace {

// The resolution fields of a kit record, as a new record has them.
struct Record {
  // Field order matters, because tests below fill a Record from a brace list: {275, 1, false, 60,
  // 250, 1, false, 0} means 275 dpi now, and 60 fps at 250 dpi at the last decision.
  float urpDpi = 250;
  int msaa = 1;
  bool shadowCascadeEnabled = false;
  // The prev fields keep the last measured frame rate together with the settings it was measured
  // under.
  float prevFps = 0;
  float prevUrpDpi = 0;
  int prevMsaa = 0;
  bool prevShadowCascadeEnabled = false;
  // Learnt change in frame rate per unit of resolution score; negative when more resolution costs
  // frames.
  float dFpsPerReso = 0;
};

// The render scale starts at 0.5, so a test that reads 1 afterwards knows ApplyResolution set it.
std::shared_ptr<RenderPipelineAsset> Tier(int shadowMap) {
  auto a = std::make_shared<RenderPipelineAsset>();
  a->name = "tier" + std::to_string(shadowMap);
  a->mainLightShadowmapResolution = shadowMap;
  a->renderScale = 0.5f;
  return a;
}

class ResolutionControlTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // The list is not sorted by size, and expected indices are positions in it: 0 is 2048, 1 is
    // 1024, 2 is 4096.
    settings.urpAssets = {Tier(2048), Tier(1024), Tier(4096)};
    control.refreshRate = [] { return 60.0; };
    // Takes the place of handing the tier to the engine. The tier is copied by value, so a later
    // change to it shows up here only after another activation.
    control.activate = [this](const RenderPipelineAsset& a) {
      activated = a;
      ++activations;
    };
    control.save = [this] { ++saves; };
    Screen(1080, 1920, 400);
  }
  // Sets the display the control believes it has; engine::Screen is where the resulting size is
  // read.
  void Screen(int w, int h, float dpi) {
    control.physicalWidth = w;
    control.physicalHeight = h;
    control.physicalDpi = dpi;
  }
  // The control writes through this view, so tests read its changes directly from record.
  ResolutionRecord View() { return ResolutionRecord::Of(record); }

  ResolutionSettings settings;
  // Built from settings, which must therefore be declared first. Tests edit settings after
  // construction and the control sees the edits.
  ResolutionControl control{settings};
  Record record;
  RenderPipelineAsset activated;
  int activations = 0;
  int saves = 0;
};

// returnedDpi is the dpi really reached, which can be above the asked one (minimum short side) or
// below it (physical limit).
struct ApplyCase {
  const char* name;
  int width, height;
  float physicalDpi, dpi;
  int outWidth, outHeight;
  float returnedDpi;
  int shadowMap, index;
};

class ApplyResolutionTable : public ResolutionControlTest, public ::testing::WithParamInterface<ApplyCase> {};

TEST_P(ApplyResolutionTable, SizesTheScreenAndPicksTheTier) {
  const ApplyCase& c = GetParam();
  Screen(c.width, c.height, c.physicalDpi);
  float returned = control.ApplyResolution(c.dpi, 1, false);
  EXPECT_EQ(engine::Screen::width(), c.outWidth);
  EXPECT_EQ(engine::Screen::height(), c.outHeight);
  EXPECT_TRUE(engine::Screen::fullScreen());
  EXPECT_NEAR(returned, c.returnedDpi, 0.01f);
  EXPECT_EQ(activated.mainLightShadowmapResolution, c.shadowMap);
  EXPECT_EQ(control.activeAssetIndex(), c.index);
  EXPECT_EQ(activated.renderScale, 1.0f);
}

// PlainScale: 250 / 400 = 0.625 gives 675 x 1200, and 675 rounds up to 676. A shadow map that
// merely exceeds the long side is not enough: 1920 passes over 2048, and 3840 finds no tier
// although 4096 is larger.
INSTANTIATE_TEST_SUITE_P(
    Cases, ApplyResolutionTable,
    ::testing::Values(
        // 250 dpi on a 400 dpi display gives 450 pixels for the short side, below
        // 480: the scale becomes 480/720, and 853.3 rounds up to 856.
        ApplyCase{"MinimumShortSide", 720, 1280, 400, 250, 480, 856, 266.67f, 1024, 1},
        ApplyCase{"PlainScale", 1080, 1920, 400, 250, 676, 1200, 250, 2048, 0},
        // Physical dpi below the asked one: never above the physical resolution.
        ApplyCase{"CappedAtPhysical", 1080, 1920, 200, 250, 1080, 1920, 200, 4096, 2},
        // Nothing larger than the longest side: the largest tier, reported as index -1.
        ApplyCase{"LargestAsFallback", 2160, 3840, 400, 600, 2160, 3840, 400, 4096, -1}),
    [](const auto& info) { return info.param.name; });

TEST_F(ResolutionControlTest, SmallestTierAboveTheLongSideWinsAndTheFirstAmongEquals) {
  auto twin = Tier(2048);
  // The initializer list copies the old first tier before the assignment replaces the vector, so
  // reading urpAssets[0] here is well defined.
  settings.urpAssets = {Tier(4096), settings.urpAssets[0], twin, Tier(1024)};
  control.ApplyResolution(250, 1, false);  // long side 1200
  EXPECT_EQ(control.activeAssetIndex(), 1);
  // Both 2048 tiers hold equal values, so the pointers are compared to tell which one was taken.
  EXPECT_EQ(control.activeAsset(), settings.urpAssets[1]);
}

// settingDpi logs the 250 asked for, while the scale shows the minimum short side at work: 480 /
// 720 = 0.6666667 instead of 0.625.
TEST_F(ResolutionControlTest, LogsTheAppliedSettingsInOneLine) {
  Screen(720, 1280, 400);
  control.ApplyResolution(250, 2, true);
  EXPECT_TRUE(Logged("SetReso: 480x856 physicalDpi=400 settingDpi=250 720x1280 scale=0.6666667 shadow=1024 msaa=2 "
                     "index=1 cascadeS=true"));
}

// An overrideDistance of 0 means no override; the distance then follows the cascades, 64 for one
// and 256 for two.
struct KnobCase {
  const char* name;
  int msaa;
  bool cascaded;
  float overrideDistance;
  int appliedMsaa, cascades;
  float shadowDistance;
};
class KnobTable : public ResolutionControlTest, public ::testing::WithParamInterface<KnobCase> {};

TEST_P(KnobTable, SetsTheTiersKnobs) {
  const KnobCase& c = GetParam();
  control.shadowDistanceOverride = c.overrideDistance;
  control.ApplyResolution(250, c.msaa, c.cascaded);
  EXPECT_EQ(activated.msaaSampleCount, c.appliedMsaa);
  EXPECT_EQ(activated.shadowCascadeCount, c.cascades);
  EXPECT_FLOAT_EQ(activated.shadowDistance, c.shadowDistance);
}

INSTANTIATE_TEST_SUITE_P(Cases, KnobTable,
                         ::testing::Values(KnobCase{"OneCascade", 1, false, 0, 1, 1, 64},
                                           KnobCase{"TwoCascades", 4, true, 0, 4, 2, 256},
                                           KnobCase{"UnsupportedSamplesAsOne", 3, false, 0, 1, 1, 64},
                                           KnobCase{"ZeroSamplesAsOne", 0, false, 0, 1, 1, 64},
                                           KnobCase{"OverrideDistance", 2, true, 20, 2, 2, 20}),
                         [](const auto& info) { return info.param.name; });

TEST_F(ResolutionControlTest, NoTierAtAllThrowsNamingTheSize) {
  settings.urpAssets.clear();
  try {
    control.ApplyResolution(250, 1, false);
    // FAIL records the failure and returns from the test, so the activation check below is not
    // reached in that case.
    FAIL() << "expected an exception";
  } catch (const std::runtime_error& e) {
    // The number is the scaled long side, 1920 x 0.625 = 1200. The throw comes before any tier is
    // activated.
    EXPECT_EQ(std::string(e.what()), "解像度がありえない: 1200");
  }
  EXPECT_EQ(activations, 0);
}

// DownResolution changes its arguments in place, one step per call: cascades off, then samples 4
// to 2 to 1, and dpi divided by 1.1 once the other two are exhausted.
TEST_F(ResolutionControlTest, DownStepsCascadesFirstThenSamplesThenDpi) {
  ResolutionStep s{300, 4, true};
  std::vector<ResolutionStep> seen;
  for (int i = 0; i < 4; ++i) {
    control.DownResolution(s.dpi, s.msaa, s.cascaded);
    seen.push_back(s);
  }
  EXPECT_EQ(seen[0], (ResolutionStep{300, 4, false}));
  EXPECT_EQ(seen[1], (ResolutionStep{300, 2, false}));
  EXPECT_EQ(seen[2], (ResolutionStep{300, 1, false}));
  EXPECT_FLOAT_EQ(seen[3].dpi, 300 / 1.1f);
  EXPECT_EQ(seen[3].msaa, 1);
}

// The ladder of DownResolution in reverse: samples wait until dpi has reached the physical value,
// and cascades wait until samples have reached 4.
TEST_F(ResolutionControlTest, UpStepsDpiToThePhysicalThenSamplesThenCascadesWhenAllowed) {
  ResolutionStep s{380, 1, false};
  control.UpResolution(s.dpi, s.msaa, s.cascaded);
  EXPECT_EQ(s, (ResolutionStep{400, 1, false}));  // 418 capped at the display's 400
  // Two calls for two steps, 1 to 2 and 2 to 4 samples.
  control.UpResolution(s.dpi, s.msaa, s.cascaded);
  control.UpResolution(s.dpi, s.msaa, s.cascaded);
  EXPECT_EQ(s, (ResolutionStep{400, 4, false}));
  control.UpResolution(s.dpi, s.msaa, s.cascaded);
  EXPECT_EQ(s, (ResolutionStep{400, 4, false})) << "cascades stay off unless the settings allow them";
  settings.shadowCascadeEnabled = true;
  control.UpResolution(s.dpi, s.msaa, s.cascaded);
  EXPECT_EQ(s, (ResolutionStep{400, 4, true}));
  control.UpResolution(s.dpi, s.msaa, s.cascaded);
  EXPECT_EQ(s, (ResolutionStep{400, 4, true})) << "the top has no further step";
}

// Multiples of 4 stay as they are and the rest go up to the next one, so the result is never below
// the input for these sizes.
TEST_F(ResolutionControlTest, RoundUp4) {
  EXPECT_EQ(ResolutionControl::RoundUp4(0), 0);
  EXPECT_EQ(ResolutionControl::RoundUp4(853), 856);
  EXPECT_EQ(ResolutionControl::RoundUp4(854), 856);
  EXPECT_EQ(ResolutionControl::RoundUp4(856), 856);
  EXPECT_EQ(ResolutionControl::RoundUp4(857), 860);
}

// The average is milliseconds per frame, so zero or less yields no usable frame rate. The call
// must return before it records a measurement, or prevFps would no longer be 0.
TEST_F(ResolutionControlTest, NonPositiveAverageChangesNothing) {
  for (float avg : {0.0f, -5.0f}) {
    control.TryChangeResolution(View(), avg, false);
  }
  EXPECT_EQ(record.prevFps, 0);
  EXPECT_EQ(record.prevUrpDpi, 0);
  EXPECT_EQ(saves, 0);
  EXPECT_EQ(activations, 0);
}

TEST_F(ResolutionControlTest, DownOnlyKeepsWhenTheDrawLandsInTheUpRange) {
  // The hook receives the sum of the weights and returns a point in it. Down lies at the bottom of
  // that range, keep in the middle and up at the top.
  control.uniform = [](float max) { return max; };  // the top of the range: "up"
  control.TryChangeResolution(View(), 1000.0f / 60, true);
  EXPECT_EQ(record.urpDpi, 250);
  EXPECT_EQ(saves, 0);
  EXPECT_FLOAT_EQ(record.prevFps, 60) << "the measurement is still recorded";

  // The same measurement without the down-only limit takes the step: 250 x 1.1 = 275, saved once.
  control.TryChangeResolution(View(), 1000.0f / 60, false);
  EXPECT_FLOAT_EQ(record.urpDpi, 275);
  EXPECT_EQ(saves, 1);
}

TEST_F(ResolutionControlTest, DrawBelowTheDownWeightStepsDownAndStoresIt) {
  record.urpDpi = 300;
  record.msaa = 2;
  control.uniform = [](float) { return 0.0f; };
  // Cascades are already off, so the step down falls on the samples, 2 to 1, and dpi stays at 300.
  control.TryChangeResolution(View(), 40, false);  // 25 fps
  EXPECT_EQ(record.msaa, 1);
  EXPECT_EQ(record.urpDpi, 300);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(activated.msaaSampleCount, 1);
  EXPECT_TRUE(Logged("TryApplyResolution: fps=25.00 dpi: 300 -> 300 aa: 2 -> 1 shadow: false -> false"));
  // The measurement describes the settings before the change.
  EXPECT_FLOAT_EQ(record.prevFps, 25);
  EXPECT_EQ(record.prevMsaa, 2);
  EXPECT_FLOAT_EQ(record.prevUrpDpi, 300);
}

TEST_F(ResolutionControlTest, SlopeLearnsOnlyFromStepsThatRaisedTheScore) {
  control.uniform = [](float max) { return max * 0.5f; };
  // Last decision at 250 dpi, 60 fps; now at 275 dpi, 50 fps.
  record = {275, 1, false, 60, 250, 1, false, 0};
  // 20 ms is 50 fps. The score rose by 25 while the rate fell by 10, a slope of -0.4; half of that
  // counts, giving -0.2.
  control.TryChangeResolution(View(), 20, false);
  EXPECT_FLOAT_EQ(record.dFpsPerReso, (50.0f - 60.0f) / 25.0f * 0.5f);

  // A step that lowered the score only decays the slope.
  float learnt = record.dFpsPerReso;
  // Set after the first call because that call overwrites the prev fields. Going from 400 to 250
  // dpi lowers the score, so the slope only halves, from -0.2 to -0.1.
  record.prevUrpDpi = 400;
  record.urpDpi = 250;
  control.TryChangeResolution(View(), 20, false);
  EXPECT_FLOAT_EQ(record.dFpsPerReso, learnt * 0.5f);
}

TEST_F(ResolutionControlTest, SlowFramesMostlyStepDown) {
  // A slope of -0.1 fps per unit of score (the stored -0.2 decays once) at 40
  // fps on a 60 Hz display: down predicts 42.7 fps, up 37. With exponent 16
  // the weights are about 2.46 : 1 : 0.33 (down : keep : up).
  int downs = 0, ups = 0;
  // The uniform hook is left alone here, so the draws are random. The expected shares are 2.46 /
  // 3.79 = 0.65 down and 0.33 / 3.79 = 0.09 up; the tolerances are close to three standard
  // deviations for 400 draws.
  for (int i = 0; i < 400; ++i) {
    // Rebuilt each round because the call changes it. Previous and current settings are equal, so
    // nothing is learnt and the slope just decays.
    record = {300, 1, false, 40, 300, 1, false, -0.2f};
    control.TryChangeResolution(View(), 25, false);
    downs += record.urpDpi < 300;
    ups += record.urpDpi > 300;
  }
  EXPECT_NEAR(downs / 400.0, 0.65, 0.07);
  EXPECT_NEAR(ups / 400.0, 0.09, 0.04);
}

TEST_F(ResolutionControlTest, APredictedNegativeFrameRateGetsNoWeight) {
  // So steep a slope that the up step predicts a negative frame rate; with an
  // even weight exponent that would otherwise be the heaviest candidate.
  control.uniform = [](float max) { return max; };
  record = {300, 1, false, 40, 300, 1, false, -50};
  // The slope decays from -50 to -25 first, so the step up to 330 dpi predicts 40 - 25 x 30 = -710
  // fps. With no weight for up, even the top of the range must not raise the dpi.
  control.TryChangeResolution(View(), 25, false);
  EXPECT_LE(record.urpDpi, 300);
}

TEST_F(ResolutionControlTest, FivePercentMoreFrameRateIsAboutTwiceTheWeight) {
  float base = control.CalcResoScore(60, 250, 1, false, 60);
  float faster = control.CalcResoScore(63, 250, 1, false, 60);
  // The weight is the score raised to resoScorePower: 1.05 to the 16th power is about 2.18.
  // Doubling the dpi lifts the score by only 7 percent, so frame rate counts far more than
  // sharpness.
  EXPECT_NEAR(std::pow(faster / base, settings.resoScorePower), 2.18f, 0.02f);
  float doubled = control.CalcResoScore(60, 500, 1, false, 60);
  EXPECT_NEAR(doubled / base, 1.07f, 0.005f);
}

TEST_F(ResolutionControlTest, ShadowOverrideReappliesTheActiveTier) {
  // The override reapplies the settings found in the record, so the record must have cascades on
  // too; otherwise clearing it would give 64 instead of 256.
  record.shadowCascadeEnabled = true;
  control.ApplyResolution(250, 1, true);
  int before = activations;
  control.SetShadowDistanceOverride(View(), 12);
  EXPECT_EQ(activations, before + 1);
  EXPECT_FLOAT_EQ(activated.shadowDistance, 12);
  control.ClearShadowDistanceOverride(View());
  EXPECT_FLOAT_EQ(activated.shadowDistance, 256);
  EXPECT_EQ(control.shadowDistanceOverride, 0);
}

TEST_F(ResolutionControlTest, TheChosenTierBecomesTheRenderersQuality) {
  // QualitySettings is global state, so it is reset before and after to keep this test apart from
  // the others.
  engine::QualitySettings::Reset();
  // The fixture's activate hook is not installed on this instance, so its built-in activation
  // runs.
  ResolutionControl real(settings);  // applies to the engine's quality settings
  real.physicalWidth = 720;
  real.physicalHeight = 1280;
  real.physicalDpi = 400;
  real.shadowDistanceOverride = 0;
  real.ApplyResolution(250, 4, true);
  const engine::RenderQuality& q = engine::QualitySettings::current();
  EXPECT_EQ(q.shadowResolution, 1024);
  EXPECT_EQ(q.msaaSamples, 4);
  EXPECT_EQ(q.shadowCascades, 2);
  EXPECT_FLOAT_EQ(q.shadowDistance, 256);
  EXPECT_FLOAT_EQ(q.renderScale, 1);
  real.SetShadowDistanceOverride(View(), 30);
  EXPECT_FLOAT_EQ(engine::QualitySettings::current().shadowDistance, 30);
  // EXPECT checks do not end the test, so a failed one above still reaches this reset.
  engine::QualitySettings::Reset();
}

TEST_F(ResolutionControlTest, QualityAssetsOfTheKitLoad) {
  for (const char* path : {"Vexlo/Quality/UrpAssetLow", "Vexlo/Quality/UrpAssetMedium", "Vexlo/Quality/UrpAssetHigh"}) {
    auto asset = RenderPipelineAsset::Load(path);
    ASSERT_TRUE(asset) << path;
    EXPECT_EQ(asset->path, path);
    EXPECT_GT(asset->mainLightShadowmapResolution, 0);
  }
  auto a = RenderPipelineAsset::Load("Vexlo/Quality/UrpAssetLow");
  // Changes one loaded asset and loads the path again; seeing the change there would mean that
  // loads share an object.
  a->msaaSampleCount = 4;
  EXPECT_EQ(RenderPipelineAsset::Load("Vexlo/Quality/UrpAssetLow")->msaaSampleCount, 1)
      << "each load is a private copy";
  EXPECT_EQ(RenderPipelineAsset::Load("Vexlo/Quality/Missing"), nullptr);
}

}  // namespace
