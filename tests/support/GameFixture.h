#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Preferences.h"
#include "engine/core/Resources.h"
#include "engine/input/Input.h"
#include "engine/input/InputSystem.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "game/app/GameOptions.h"
#include "game/framework/GameManager.h"
#include "game/framework/InputProvider.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/framework/ManualInterfaces.h"
#include "game/framework/UIHandler.h"
#include "game/player/PlayerMain.h"
#include "kit/system/SystemService.h"
#include "support/HeadlessConfig.h"

namespace game {

namespace gametest {

/// A goal the test completes by hand.
class TestGoal : public engine::Component, public GameClearFlag {
 public:
  bool done = false;
  bool isCompleted() const override { return done; }
};

/// A failure the test fires by hand.
class TestFailure : public engine::Component, public GameOverFlag {
 public:
  bool failed = false;
  bool isFailed() const override { return failed; }
};

/// Looks at the world in every physics step, after the components' physics-step
/// callbacks (the game's among them) and before the simulation.
class StepProbe : public engine::EngineSystem {
 public:
  const char* systemName() const override { return "StepProbe"; }
  int order() const override { return -1000000; }
  void OnFixedUpdate() override {
    if (onStep) onStep(++steps);
  }
  std::function<void(int)> onStep;
  int steps = 0;
};

/// How a run of the game starts.
struct GameRun {
  std::string levelTable = "HoldAndDrag";
  /// `--level`: the one level of the table played over and over; empty plays the table.
  std::string level;
  bool autoplay = false;
  /// The simulated phone screen's dots per inch; at 250 the game renders at the full 1080 x 1920.
  float dpi = 250;
  /// The simulated phone screen in pixels.
  int screenWidth = 1080, screenHeight = 1920;
  /// `--offline`: the phone starts without a network connection.
  bool offline = false;
  /// `--quality`: a tier pinned for the run; empty lets resolution control choose.
  std::string quality;
  /// Input script to replay and file to record to.
  engine::InputConfig input;
  /// Runs after the engine exists and before the first frame (preferences, settings).
  std::function<void()> beforeFirstFrame;
};

/// The game as the app builds it (platform, kit, game scene), headless, at a
/// fixed 1/60 s frame, with a data folder of its own that outlives a restart
/// of the engine. Assets can be added beside the real ones for one test.
class GameTest : public ::testing::Test {
 protected:
  using State = GameManager::GameState;
  using InputType = InputProvider::InputType;
  using PlayerState = PlayerMain::PlayerState;

  using Run = GameRun;

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name) {
      if (c == '/') c = '_';
    }
    base_ = testsupport::ProcessTempDir() / ("gametest-" + name);
    std::filesystem::remove_all(base_);
    std::filesystem::create_directories(base_ / "data");
    originalRoot_ = engine::Resources::Root();
  }

  void TearDown() override {
    Stop();
    engine::Resources::SetRoot(originalRoot_);
    std::error_code ec;
    std::filesystem::remove_all(base_, ec);
  }

  /// An asset only this test's runs see, e.g. AddAsset("LevelTables/Ten.json", "{...}").
  void AddAsset(const std::string& relativePath, const std::string& text) { overlay_[relativePath] = text; }
  /// A shipped asset this test's runs do not see, e.g. RemoveAsset("Characters/Player.json").
  void RemoveAsset(const std::string& relativePath) { removed_.push_back(relativePath); }
  /// The next run sees the shipped assets as they are.
  void ResetAssets() {
    overlay_.clear();
    removed_.clear();
  }

  void Start(Run run = {});

  void Stop() {
    if (!engine_) return;
    engine::Log::Unsubscribe(subscription_);
    engine_.reset();
    engine::Input::Reset();
  }

  /// A new process on the same device: the data folder stays.
  void Restart() {
    Run run = run_;
    run.beforeFirstFrame = nullptr;
    Stop();
    lines.clear();
    transitions.clear();
    Start(run);
  }

  engine::Engine& engine() { return *engine_; }
  engine::Scene& scene() { return engine_->scene(); }
  /// The run's data folder (preferences, the SDK stand-ins' event logs); it survives Restart.
  std::filesystem::path dataDir() const { return base_ / "data"; }
  void Frames(int count);
  /// Each change of the game state seen after a frame: (frame, new state).
  std::vector<std::pair<long long, State>> transitions;
  /// The frame of the n-th (from 0) entry into `state` at or after `from`; -1 when none.
  long long FrameOf(State state, long long from = 0, int nth = 0) const {
    for (auto& [frame, s] : transitions) {
      if (s == state && frame >= from && nth-- == 0) return frame;
    }
    return -1;
  }
  long long FrameCount() const;

  /// Frames until `done` holds after a frame; the number of frames run, or -1 past `limit`.
  int RunUntil(const std::function<bool()>& done, int limit = 1200) {
    for (int i = 1; i <= limit; ++i) {
      Frames(1);
      if (done()) return i;
    }
    return -1;
  }
  int RunUntilState(State state, int limit = 1200) {
    return RunUntil([&] { return gm().gameState() == state; }, limit);
  }
  /// Starts the game and runs until play begins (strengthen mode needs the tap first).
  void StartPlaying(Run run = {}) {
    Start(run);
    ASSERT_GT(RunUntil([] { return LevelStarted() && gm().gameState() == State::Playing; }), 0)
        << "play never started";
  }
  /// Runs until a level other than the one playing now has started and plays; false past `limit`.
  bool UntilAnotherLevelPlays(int limit = 900) {
    engine::Ref<engine::GameObject> old(levels().currentLevel() ? &levels().currentLevel()->gameObject() : nullptr);
    engine::ObjectId oldId = old.Id();
    return RunUntil(
               [&] {
                 LevelPrefab* now = levels().currentLevel();
                 return LevelStarted() && now && now->gameObject().GetInstanceID() != oldId &&
                        gm().gameState() == State::Playing;
               },
               limit) > 0;
  }
  /// A level exists and its transition is over.
  static bool LevelStarted() {
    GameManager* g = GameManager::instance();
    return g && g->LevelManager() && g->LevelManager()->currentLevel() && !g->LevelManager()->isLoadingLevel() &&
           g->playerMain;
  }

  static GameManager& gm() {
    GameManager* g = GameManager::instance();
    if (!g) throw std::runtime_error("no GameManager");
    return *g;
  }
  static LevelManager& levels() { return *gm().LevelManager(); }
  static InputProvider& input() { return *gm().inputProvider(); }
  static UIHandler& ui() { return *gm().uiHandler(); }
  static PlayerMain& player() {
    PlayerMain* p = gm().playerMain.Get();
    if (!p) throw std::runtime_error("no player");
    return *p;
  }
  static std::string CurrentLevelName() {
    LevelPrefab* level = levels().currentLevel();
    return level ? level->gameObject().name() : "";
  }

  /// Replaces the level's goals and failures with hand-driven ones.
  std::pair<std::vector<TestGoal*>, std::vector<TestFailure*>> HandDrivenFlags(int goals, int failures) {
    engine::GameObject& holder = scene().CreateGameObject("HandDrivenFlags");
    std::vector<TestGoal*> g;
    std::vector<GameClearFlag*> gf;
    for (int i = 0; i < goals; ++i) {
      g.push_back(&holder.AddComponent<TestGoal>());
      gf.push_back(g.back());
    }
    std::vector<TestFailure*> f;
    std::vector<GameOverFlag*> ff;
    for (int i = 0; i < failures; ++i) {
      f.push_back(&holder.AddComponent<TestFailure>());
      ff.push_back(f.back());
    }
    if (!gf.empty()) gm().SetGoalFlags(gf);
    gm().SetGameOverFlags(ff);
    return {g, f};
  }

  // Pointer, in screen pixels (y up); applied at the start of the next frame.
  static void Press(engine::Vector2 at) { engine::Input::Queue(engine::InputEvent::Press(at)); }
  static void Move(engine::Vector2 at) { engine::Input::Queue(engine::InputEvent::Move(at)); }
  static void Release() { engine::Input::Queue(engine::InputEvent::Release()); }

  /// The centre of a UI element on the screen.
  static engine::Vector2 ScreenCentre(engine::Component& element) {
    auto* rect = element.GetComponent<engine::RectTransform>();
    if (!rect) throw std::runtime_error("not a UI element");
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    return {(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2};
  }

  /// The stored progress record, read from the preferences as the kit keeps it.
  static nlohmann::json StoredProgress();

  struct Line {
    std::string text;
    engine::LogLevel level;
    long long frame;
  };
  std::vector<Line> lines;
  bool Logged(const std::string& fragment) const {
    for (auto& l : lines) {
      if (l.text.find(fragment) != std::string::npos) return true;
    }
    return false;
  }
  int CountLogged(const std::string& fragment) const {
    int n = 0;
    for (auto& l : lines) n += l.text.find(fragment) != std::string::npos;
    return n;
  }
  std::vector<std::string> Exceptions() const {
    std::vector<std::string> out;
    for (auto& l : lines) {
      if (l.level == engine::LogLevel::Exception) out.push_back(l.text);
    }
    return out;
  }

 private:
  /// A copy of the asset tree made of links to the real files, with this test's assets in it.
  std::filesystem::path BuildOverlay() {
    namespace fs = std::filesystem;
    fs::path root = base_ / "assets";
    fs::remove_all(root);
    fs::create_directories(root);
    std::vector<fs::path> added;
    for (auto& [path, text] : overlay_) added.push_back(fs::path(path));
    for (auto& path : removed_) added.push_back(fs::path(path));
    Mirror(originalRoot_, root, fs::path(), added);
    for (auto& path : removed_) fs::remove(root / path);
    for (auto& [path, text] : overlay_) {
      fs::path file = root / path;
      fs::create_directories(file.parent_path());
      fs::remove(file);
      std::ofstream(file) << text;
    }
    return root;
  }
  static bool Leads(const std::filesystem::path& folder, const std::vector<std::filesystem::path>& added) {
    for (auto& a : added) {
      auto fi = folder.begin();
      auto ai = a.begin();
      for (; fi != folder.end() && ai != a.end() && *fi == *ai; ++fi, ++ai) {
      }
      if (fi == folder.end() && ai != a.end()) return true;
    }
    return false;
  }
  static void Mirror(const std::filesystem::path& from, const std::filesystem::path& to,
                     const std::filesystem::path& relative, const std::vector<std::filesystem::path>& added) {
    namespace fs = std::filesystem;
    for (auto& entry : fs::directory_iterator(from)) {
      fs::path rel = relative / entry.path().filename();
      fs::path target = to / entry.path().filename();
      if (entry.is_directory() && Leads(rel, added)) {
        fs::create_directories(target);
        Mirror(entry.path(), target, rel, added);
      } else {
        fs::create_symlink(fs::absolute(entry.path()), target);
      }
    }
  }

  std::filesystem::path base_;
  std::filesystem::path originalRoot_;
  std::map<std::string, std::string> overlay_;
  std::vector<std::string> removed_;
  Run run_;
  std::unique_ptr<engine::Engine> engine_;
  std::uint64_t subscription_ = 0;
};

}  // namespace gametest

}  // namespace game
