/*
 * Feeds the input system from queued events, JSON scripts and platform events, and reads back what
 * a game sees through the static `Input` queries. Events take effect when a frame runs, so tests
 * queue or dispatch first, call `Frames`, then look. Script runs go through a temporary file and a
 * recorder component that samples the pointer in each Update. Recording goes the other way:
 * teardown writes the session, which is loaded and can be played again. Parser tests show that a
 * faulty event costs only itself, while a faulty head costs the whole script.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/input/Input.h"
#include "engine/input/InputScript.h"
#include "engine/input/InputSystem.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Screen.h"
#include "support/Clock.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

/// What a game component sees of the pointer in each frame's Update.
struct FrameView {
  long long frame;
  bool down, held, up;
  Vector3 position;
  int touches;
  TouchPhase phase;
};

// Samples the pointer from inside Update, so it sees the state at the point in the frame where
// game code reads it, not what is left after the frame.
class PointerRecorder : public Behaviour {
 public:
  std::vector<FrameView> frames;
  void Update() override {
    FrameView v{testsupport::Clock::frameCount(), Input::GetMouseButtonDown(0), Input::GetMouseButton(0),
                Input::GetMouseButtonUp(0), Input::mousePosition(), Input::touchCount(), TouchPhase::Canceled};
    // The count is checked first because GetTouch throws for an index past the current touches; a
    // frame without touches keeps Canceled as its filler.
    if (Input::touchCount() > 0) v.phase = Input::GetTouch(0).phase;
    frames.push_back(v);
  }
  // Frame numbers start at 1 and the vector at 0, so frame 3 is at index 2. This holds only if the
  // recorder has run since the first frame. Frame 0 becomes a huge index and throws.
  const FrameView& at(long long frame) const { return frames.at(static_cast<std::size_t>(frame - 1)); }
};

class InputTest : public testsupport::EngineTest {
 protected:
  // The process id keeps test processes running side by side from sharing a file; within one
  // process each call overwrites the last script.
  std::filesystem::path WriteScript(const std::string& text) {
    auto path = testsupport::ProcessTempDir() / ("input-script-" + std::to_string(::getpid()) + ".json");
    // The stream is a temporary, so the text is flushed and the file closed at the end of this
    // statement, before anything opens the path.
    std::ofstream(path) << text;
    return path;
  }
  // Returns a copy of the recorded frames, so the result stays usable after the scene and its
  // recorder have been torn down.
  std::vector<FrameView> RunScript(const std::string& text, int frames) {
    InputConfig config;
    config.scriptPath = WriteScript(text);
    InstallInput(engine(), config);
    auto& recorder = scene().CreateGameObject("Recorder").AddComponent<PointerRecorder>();
    Frames(frames);
    return recorder.frames;
  }
};

}  // namespace

TEST_F(InputTest, ScriptReproducesPressHoldAndReleaseFrames) {
  const std::string script = R"([
    {"frame": 3, "type": "press", "x": 540, "y": 900},
    {"frame": 5, "type": "move", "x": 600, "y": 1000},
    {"frame": 7, "type": "release"}
  ])";
  auto frames = RunScript(script, 9);
  ASSERT_EQ(frames.size(), 9u);
  for (auto& f : frames) {
    SCOPED_TRACE("frame " + std::to_string(f.frame));
    EXPECT_EQ(f.down, f.frame == 3);
    // Press at 3 and release at 7 give held frames 3 to 6: the release frame reads up but no
    // longer held. The touch lasts one frame longer, through 7, so that its Ended phase can be
    // seen.
    EXPECT_EQ(f.held, f.frame >= 3 && f.frame < 7);
    EXPECT_EQ(f.up, f.frame == 7);
    EXPECT_EQ(f.touches, f.frame >= 3 && f.frame <= 7 ? 1 : 0);
  }
  EXPECT_EQ(frames[2].position, Vector3(540, 900, 0));
  EXPECT_EQ(frames[2].phase, TouchPhase::Began);
  // No event falls on frame 4, so the touch that began in frame 3 is now at rest; the move in
  // frame 5 changes it to Moved.
  EXPECT_EQ(frames[3].phase, TouchPhase::Stationary);
  EXPECT_EQ(frames[4].phase, TouchPhase::Moved);
  EXPECT_EQ(frames[4].position, Vector3(600, 1000, 0));
  EXPECT_EQ(frames[6].phase, TouchPhase::Ended);
  EXPECT_EQ(frames[8].position, Vector3(600, 1000, 0)) << "the pointer stays where it was released";
}

TEST_F(InputTest, SameScriptGivesSameRun) {
  const std::string script = R"([
    {"frame": 2, "type": "press", "x": 10, "y": 20},
    {"frame": 4, "type": "move", "x": 30, "y": 40},
    {"frame": 4, "type": "move", "x": 50, "y": 60},
    {"frame": 6, "type": "release", "x": 70, "y": 80},
    {"frame": 6, "type": "press", "x": 90, "y": 100, "button": 1}
  ])";
  auto first = RunScript(script, 8);
  // The second run needs a fresh engine, so that the script's frame numbers count from the start
  // again. The added SetUp also leaves an engine for the TearDown that the framework calls at the
  // end.
  TearDown();
  SetUp();
  auto second = RunScript(script, 8);
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].down, second[i].down);
    EXPECT_EQ(first[i].held, second[i].held);
    EXPECT_EQ(first[i].up, second[i].up);
    EXPECT_EQ(first[i].position, second[i].position);
  }
  EXPECT_EQ(first[3].position, Vector3(50, 60, 0)) << "events of one frame apply in file order";
}

// A touch shows one change of phase per frame: the release queued with the press is held back to
// the second frame, and the touch is gone in the third. Without this, code that looks once a frame
// would miss a quick tap.
TEST_F(InputTest, TouchTapWithinOneFrameStillShowsItsPress) {
  InstallInput(engine(), {});
  Input::Queue(InputEvent::Press({100, 100}));
  Input::Queue(InputEvent::Release());
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

// Unlike a touch, a mouse click is not spread over two frames. Down and up are both true in the
// one frame, while held gives the state after both events, which is released.
TEST_F(InputTest, MouseClickWithinOneFrameReadsDownAndUpButNotHeld) {
  InstallInput(engine(), {});
  Input::Queue(InputEvent::MousePress({5, 5}));
  Input::Queue(InputEvent::MouseRelease());
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::touchCount(), 0) << "the mouse alone makes no touch";
}

// The first finger also acts as the mouse. A second finger neither presses nor moves it, and does
// not take over the role when the first one lifts.
TEST_F(InputTest, SecondFingerKeepsItsOwnIdAndDoesNotMoveTheMouse) {
  InstallInput(engine(), {});
  Input::Queue(InputEvent::Press({100, 100}, 0));
  Frames(1);
  Input::Queue(InputEvent::Press({500, 500}, 1));
  Input::Queue(InputEvent::Move({120, 130}, 0));
  Frames(1);
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // The delta is measured from the finger's position in the frame before: (120, 130) - (100, 100)
  // = (20, 30).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(20, 30));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 1);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);
  EXPECT_EQ(Input::mousePosition(), Vector3(120, 130, 0));
  EXPECT_FALSE(Input::GetMouseButtonDown(0)) << "only the first finger presses the mouse";

  Input::Queue(InputEvent::Release(0));
  Frames(1);
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // Only finger 1 is left now. Its move must not reach the mouse, which stays at finger 0's last
  // position.
  Input::Queue(InputEvent::Move({600, 600}, 1));
  Frames(1);
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), Vector3(120, 130, 0));
  // The argument is a place in the list of current touches, not a finger id: finger 1 is the only
  // one left, so it sits at index 0 and index 1 is out of range.
  EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
}

TEST_F(InputTest, KeysHaveDownHeldAndUpFrames) {
  // Only frame 1 runs here, before the key goes down. The rest is stepped by hand, since the
  // recorder stores no keys. The two spellings of the key name also show that case does not
  // matter.
  auto frames = RunScript(R"([{"frame": 2, "type": "key", "key": "space", "down": true},
                              {"frame": 4, "type": "key", "key": "Space", "down": false}])",
                          1);
  (void)frames;
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
  Frames(1);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  EXPECT_TRUE(Input::anyKeyDown());
  Frames(1);
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
  EXPECT_TRUE(Input::GetKey(KeyCode::Space));
  Frames(1);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space));
}

// Faulty entries are the unknown type, the missing frame, the unknown key and the press without y.
// Errors follow the order of the text and number events from 0, faulty ones included, so errors[0]
// speaks of event 1 and errors[2] of the key in event 3. The three good entries have frames 1, 5
// and 0 and come out as 0, 1, 5.
TEST(InputScriptTest, FaultyEntriesAreReportedAndSkipped) {
  std::vector<std::string> errors;
  auto script = InputScript::Parse(R"([
    {"frame": 1, "type": "press", "x": 1, "y": 2},
    {"frame": 2, "type": "jump"},
    {"type": "release"},
    {"frame": 3, "type": "key", "key": "nosuchkey", "down": true},
    {"frame": 4, "type": "press", "x": 1},
    {"frame": 5, "type": "key", "key": "up", "down": false},
    {"frame": 0, "type": "release", "id": 2}
  ])",
                                   errors);
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_NE(errors[0].find("event 1"), std::string::npos);
  EXPECT_NE(errors[2].find("nosuchkey"), std::string::npos);
  ASSERT_EQ(script.entries().size(), 3u);
  EXPECT_EQ(script.entries()[0].frame, 0) << "entries are sorted by frame";
  EXPECT_EQ(script.entries()[0].event.pointerId, 2);
  EXPECT_EQ(script.entries()[2].event.key, KeyCode::UpArrow);

  errors.clear();
  // Text that is not JSON, and JSON that holds no event list, each give one error and an empty
  // script.
  EXPECT_TRUE(InputScript::Parse("{not json", errors).empty());
  EXPECT_EQ(errors.size(), 1u);
  errors.clear();
  EXPECT_TRUE(InputScript::Parse(R"({"frame": 1})", errors).empty());
  EXPECT_EQ(errors.size(), 1u);
}

// The path is read when input is installed or run, and a failure there is only logged: frames go
// on with no events.
TEST_F(InputTest, MissingScriptFileIsAnErrorAndTheRunGoesOn) {
  InputConfig config;
  config.scriptPath = "/nonexistent/input.json";
  InstallInput(engine(), config);
  Frames(2);
  EXPECT_TRUE(Logged("cannot read /nonexistent/input.json"));
  EXPECT_FALSE(Input::GetMouseButton(0));
}

// Lookup ignores case, accepts more than one name for a key and gives None for an unknown name.
// Because "return" and "enter" share a key, only the way from key to name and back can be expected
// to round-trip, which is what the second loop checks.
TEST(KeyCodeTest, NamesRoundTrip) {
  struct Case {
    const char* name;
    KeyCode key;
  } cases[] = {{"a", KeyCode::A},       {"Z", KeyCode::Z},           {"7", KeyCode::Alpha7},
               {"alpha3", KeyCode::Alpha3}, {"return", KeyCode::Return}, {"enter", KeyCode::Return},
               {"left", KeyCode::LeftArrow}, {"f12", KeyCode::F12},     {"f13", KeyCode::None},
               {"", KeyCode::None}};
  for (auto& c : cases) EXPECT_EQ(KeyCodeFromName(c.name), c.key) << c.name;
  for (KeyCode k : {KeyCode::A, KeyCode::Alpha0, KeyCode::Space, KeyCode::UpArrow, KeyCode::F5, KeyCode::Escape}) {
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k);
  }
}

TEST_F(InputTest, WindowEventsBecomeScreenPixelsWithYUp) {
  InstallInput(engine(), {});
  Screen::Configure({});  // 1080 x 1920
  // A window of half the screen's size shows the picture scaled by 2.
  InputSystem::SetWindowMapping(nullptr);
  InputSystem::SetWindowMapping([](std::uint32_t, Vector2 p) {
    return Vector2{p.x * 2.0f, 1920.0f - p.y * 2.0f};
  });
  PlatformEvent press;
  press.type = PlatformEvent::Type::PointerDown;
  press.position = {100, 10};
  PlatformEvents::Dispatch(press);
  PlatformEvent touch;
  touch.type = PlatformEvent::Type::PointerDown;
  touch.pointer = PlatformEvent::Pointer::Touch;
  // Touch positions are fractions of the screen with y down and do not use the window mapping:
  // 0.25 * 1080 = 270 and (1 - 0.75) * 1920 = 480.
  touch.position = {0.25f, 0.75f};
  PlatformEvents::Dispatch(touch);
  PlatformEvent key;
  key.type = PlatformEvent::Type::KeyDown;
  key.key = KeyCode::Escape;
  PlatformEvents::Dispatch(key);
  // The copy stays a KeyDown but names another key, so a repeat taken for a press would show up as
  // Space being held.
  PlatformEvent repeated = key;
  repeated.key = KeyCode::Space;
  repeated.repeat = true;
  PlatformEvents::Dispatch(repeated);
  Frames(1);
  // Cleared before the checks, since a failing ASSERT returns at once and the lambda would stay
  // installed for later tests. The default mapping checked at the end needs it gone too.
  InputSystem::SetWindowMapping(nullptr);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKey(KeyCode::Space)) << "a key's auto-repeat is not a new press";
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.x, 270.0f);
  EXPECT_FLOAT_EQ(Input::GetTouch(0).position.y, 480.0f);

  // Default mapping without a window: stretched over the screen, y flipped.
  InputEvent e;
  PlatformEvent motion;
  motion.type = PlatformEvent::Type::PointerMove;
  // The position left at its default lands half a pixel inside the top left corner: x is 0.5 and,
  // with y running up, 1920 - 0.5 = 1919.5.
  ASSERT_TRUE(InputSystem::Translate(motion, e));
  EXPECT_FLOAT_EQ(e.position.x, 0.5f);
  EXPECT_FLOAT_EQ(e.position.y, 1919.5f);
}

// Events are dispatched through static functions that know no engine, so a system that stayed
// subscribed would still be called after its shutdown.
TEST_F(InputTest, AShutDownInputSystemHearsNoMorePlatformEvents) {
  InstallInput(engine(), {});
  engine().GetSystem<InputSystem>()->OnShutdown();
  PlatformEvent press;
  press.type = PlatformEvent::Type::PointerDown;
  press.pointer = PlatformEvent::Pointer::Touch;
  PlatformEvents::Dispatch(press);
  Frames(1);
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, RecordedSessionReplaysAsAScript) {
  auto path = testsupport::ProcessTempDir() / ("input-record-" + std::to_string(::getpid()) + ".json");
  InputConfig config;
  config.recordPath = path;
  InstallInput(engine(), config);
  // Two empty frames put the press and the key in frame 3. The next batch falls in frame 4, its
  // three frames run to 6, and the release and the scroll land in frame 7; the checks below use
  // these numbers.
  Frames(2);
  Input::Queue(InputEvent::Press({10.5f, 20}, 0));
  Input::Queue(InputEvent::KeyEvent(KeyCode::Escape, true));
  Frames(1);
  Input::Queue(InputEvent::Move({30, 40}, 0));
  Input::Queue(InputEvent::MousePress({1, 2}, 1));
  Frames(3);
  Input::Queue(InputEvent::Release(0));
  Input::Queue(InputEvent::ScrollEvent({0, -1}));
  Frames(1);
  TearDown();  // the run ends: the recording is written

  std::vector<std::string> errors;
  auto script = InputScript::Load(path, errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  ASSERT_EQ(script.entries().size(), 6u);
  EXPECT_EQ(script.entries()[0].frame, 3);
  EXPECT_EQ(script.entries()[0].event.position, Vector2(10.5f, 20));
  EXPECT_EQ(script.entries()[1].event.key, KeyCode::Escape);
  EXPECT_EQ(script.entries()[3].event.source, InputEvent::Source::Mouse);
  EXPECT_EQ(script.entries()[3].event.button, 1);
  EXPECT_EQ(script.entries()[4].frame, 7);
  // The release was queued without a position and must be read back without one, so that replaying
  // it leaves the pointer where it was.
  EXPECT_FALSE(script.entries()[4].event.hasPosition);
  EXPECT_EQ(script.entries()[5].event.scroll, Vector2(0, -1));

  // Replayed, the pointer goes through the same frames.
  SetUp();
  InputConfig replay;
  replay.scriptPath = path;
  InstallInput(engine(), replay);
  auto& recorder = scene().CreateGameObject("Recorder").AddComponent<PointerRecorder>();
  Frames(8);
  EXPECT_TRUE(recorder.at(3).down);
  EXPECT_TRUE(recorder.at(6).held);
  EXPECT_TRUE(recorder.at(7).up);
  EXPECT_EQ(recorder.at(4).position, Vector3(1, 2, 0)) << "the mouse press came after the finger moved";
  std::filesystem::remove(path);
}

// Each case sits between a good event at frame 1 and another at frame 9. That both survive shows
// that parsing went on past the fault, and the message must give the event's index, its frame and
// the member at fault.
TEST(InputScriptTest, AWrongTypedMemberNamesTheEventAndTheMemberAndCostsOnlyThatEvent) {
  // Many of the values are near misses that a lenient reader would convert, such as 1 for true,
  // "1" for 1 or 1.5 for an id; here each one is an error.
  struct Case {
    const char* event;
    const char* member;
  } cases[] = {
      {R"({"frame": 4, "type": "focus", "down": "yes"})", "\"down\" must be true or false"},
      {R"({"frame": 4, "type": "key", "key": "space", "down": 1})", "\"down\" must be true or false"},
      {R"({"frame": 4, "type": "press", "x": 1, "y": 2, "source": 7})", "\"source\" must be a text"},
      {R"({"frame": 4, "type": "press", "x": "1", "y": 2})", "\"x\" must be a number"},
      {R"({"frame": 4, "type": "press", "x": 1, "y": 2, "id": 1.5})", "\"id\" must be a whole number"},
      {R"({"frame": 4, "type": "press", "x": 1, "y": 2, "button": true})", "\"button\" must be a whole number"},
      {R"({"frame": 4, "type": "key", "key": ["a"], "down": true})", "\"key\" must be a text"},
      {R"({"frame": 4, "type": "scroll", "dx": null, "dy": 1})", "\"dx\" must be a number"},
      {R"({"frame": 4, "type": 3})", "\"type\" must be a text"},
      // Too large for the event's float: it could never be written back.
      {R"({"frame": 4, "type": "press", "x": 1e300, "y": 2})", "\"x\" and \"y\" must be finite"},
      {R"({"frame": 4, "type": "scroll", "dx": 0, "dy": -1e300})", "\"dx\" and \"dy\" must be finite"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> errors;
    auto script = InputScript::Parse(std::string(R"([{"frame": 1, "type": "press", "x": 1, "y": 2}, )") + c.event +
                                         R"(, {"frame": 9, "type": "release"}])",
                                     errors);
    ASSERT_EQ(errors.size(), 1u) << c.event;
    EXPECT_NE(errors[0].find("event 1 (frame 4)"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find(c.member), std::string::npos) << errors[0];
    ASSERT_EQ(script.entries().size(), 2u) << c.event;
    EXPECT_EQ(script.entries()[1].frame, 9);
  }
}

TEST_F(InputTest, AScriptWithWrongTypedMembersIsReportedAndTheRestIsPlayed) {
  auto frames = RunScript(R"([{"frame": 2, "type": "focus", "down": "no"},
                              {"frame": 3, "type": "press", "x": 10, "y": 20, "source": false},
                              {"frame": 4, "type": "press", "x": 30, "y": 40},
                              {"frame": 6, "type": "release"}])",
                          7);
  EXPECT_TRUE(Logged("event 0 (frame 2): \"down\" must be true or false"));
  EXPECT_TRUE(Logged("event 1 (frame 3): \"source\" must be a text"));
  ASSERT_EQ(frames.size(), 7u);
  // Index 2 is frame 3, whose press has a wrong source. The good press is in frame 4, so nothing
  // may be held before that.
  EXPECT_FALSE(frames[2].held) << "the faulty press is skipped";
  EXPECT_TRUE(frames[3].down);
  EXPECT_EQ(frames[3].position, Vector3(30, 40, 0));
  EXPECT_TRUE(frames[5].up);
}

struct SpaceCase {
  // The script's text up to and including the bracket that opens the event list. A leading brace
  // means that the head opened an object, which the test must close after the list.
  const char* head;
  Vector2 written;
  Vector2 applied;  // on a 1080 x 1920 screen rendering at 540 x 960
};
class ScriptPositions : public testsupport::EngineTest, public ::testing::WithParamInterface<SpaceCase> {};

TEST_P(ScriptPositions, ArePlacedInTheRenderResolutionInForceWhenTheyApply) {
  const SpaceCase& c = GetParam();
  // Rendering at half the physical size in both directions makes physical and render pixels
  // differ, so a position read in the wrong space would be off by a factor of 2.
  Screen::SetResolution(540, 960, true);
  std::vector<std::string> errors;
  std::string text = std::string(c.head) + R"({"frame": 1, "type": "press", "x": )" + std::to_string(c.written.x) +
                     R"(, "y": )" + std::to_string(c.written.y) + "}]" + (c.head[0] == '{' ? "}" : "");
  auto script = InputScript::Parse(text, errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  // The parsed script is handed straight to the installed system, with no file between. Its
  // positions are converted when the event applies, not while parsing.
  InstallInput(engine(), {}).SetScript(script);
  Frames(1);
  EXPECT_NEAR(Input::mousePosition().x, c.applied.x, 1e-3) << text;
  EXPECT_NEAR(Input::mousePosition().y, c.applied.y, 1e-3) << text;
}

// Each position is scaled to 540 x 960. On the physical screen (1080, 480) halves to (540, 240).
// For a script made on 720 x 1280, 360 / 720 * 540 = 270 and 320 / 1280 * 960 = 240. Normalized
// (0.25, 0.5) gives (135, 480).
INSTANTIATE_TEST_SUITE_P(
    Spaces, ScriptPositions,
    ::testing::Values(SpaceCase{"[", {100, 200}, {100, 200}},  // the older list: render pixels as they are
                      SpaceCase{R"({"positions": "render", "events": [)", {100, 200}, {100, 200}},
                      SpaceCase{R"({"positions": "screen", "events": [)", {1080, 480}, {540, 240}},
                      SpaceCase{R"({"positions": "screen", "screen": {"width": 720, "height": 1280}, "events": [)",
                                {360, 320},
                                {270, 240}},
                      SpaceCase{R"({"positions": "normalized", "events": [)", {0.25f, 0.5f}, {135, 480}}));

// The heads fail in turn for a missing space, an unknown one, a screen of zero width and events
// that are not a list. Each gives a single error for the whole script, because no position could
// be placed without a valid head.
TEST(InputScriptTest, AScriptHeadThatNamesNoKnownSpaceReadsNoEvents) {
  for (const char* text : {R"({"events": [{"frame": 1, "type": "release"}]})",
                           R"({"positions": "inches", "events": [{"frame": 1, "type": "release"}]})",
                           R"({"positions": "screen", "screen": {"width": 0, "height": 10}, "events": []})",
                           R"({"positions": "screen", "events": {"frame": 1}})"}) {
    std::vector<std::string> errors;
    EXPECT_TRUE(InputScript::Parse(text, errors).empty()) << text;
    EXPECT_EQ(errors.size(), 1u) << text;
  }
}

TEST_F(InputTest, ARecordingKeepsPhysicalScreenPixelsWhateverTheRenderResolution) {
  Screen::SetResolution(540, 960, true);
  auto path = testsupport::ProcessTempDir() / ("input-record-space-" + std::to_string(::getpid()) + ".json");
  InputConfig config;
  config.recordPath = path;
  InstallInput(engine(), config);
  // The press is given in render pixels. At 540 of 1080 it is written as physical (200, 400), and
  // the file also names the space and the screen size so that a replay can scale it.
  Input::Queue(InputEvent::Press({100, 200}, 0));
  Frames(1);
  TearDown();

  std::vector<std::string> errors;
  auto script = InputScript::Load(path, errors);
  std::filesystem::remove(path);
  ASSERT_TRUE(errors.empty()) << errors.front();
  EXPECT_EQ(script.positions().space, InputScript::Positions::Space::Screen);
  EXPECT_EQ(script.positions().width, 1080);
  EXPECT_EQ(script.positions().height, 1920);
  ASSERT_EQ(script.entries().size(), 1u);
  EXPECT_EQ(script.entries()[0].event.position, Vector2(200, 400));
  // The framework calls TearDown after the test body, so this gives it an engine to take down.
  SetUp();
}
