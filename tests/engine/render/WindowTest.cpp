/*
 * Runs the windowed path for real and checks how window points map to screen points. The first
 * test starts its own Xvfb server, points DISPLAY at it and opens an engine with headless off,
 * then checks size, drawing, a screenshot and closing. The second opens no window: it sets layouts
 * by hand and checks the arithmetic. Window points count down from the top while screen points
 * count up from the bottom, so a conversion flips y. The screen state and the window layout are
 * shared by the whole process, which is why the second test puts the layout back.
 */
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "engine/platform/PlatformEvents.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTestSupport.h"

// POSIX leaves this declaration to the program. It is handed to posix_spawn so that the server
// inherits the test's environment.
extern char** environ;

namespace engine {
namespace {

/// A private X server for one test: the windowed path runs for real without
/// a desktop, as under xvfb-run.
class PrivateXServer {
 public:
  // Looks for a free display number below 200 and returns true once a server's socket exists
  // there. The search starts at an offset taken from the process id, so that parallel test
  // processes tend to begin at different numbers: id 1234 gives 90 + 34 = 124.
  bool Start() {
    if (access("/usr/bin/Xvfb", X_OK) != 0) return false;
    for (int display = 90 + static_cast<int>(getpid() % 50); display < 200; ++display) {
      std::string lock = "/tmp/.X" + std::to_string(display) + "-lock";
      // A lock file means that a server has already claimed this number.
      if (access(lock.c_str(), F_OK) == 0) continue;
      std::string name = ":" + std::to_string(display);
      // argv only points at the characters of name, so name has to live until the spawn call is
      // over. The null pointer ends the list.
      const char* argv[] = {"/usr/bin/Xvfb", name.c_str(), "-screen", "0", "1280x1024x24", "-nolisten", "tcp", nullptr};
      posix_spawn_file_actions_t actions;
      posix_spawn_file_actions_init(&actions);
      // Descriptors 1 and 2 are the server's standard output and error; sending them to /dev/null
      // keeps its chatter out of the test's output.
      posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
      posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
      int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, const_cast<char* const*>(argv), environ);
      posix_spawn_file_actions_destroy(&actions);
      if (rc != 0) return false;
      std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
      // Polls for at most 100 x 50 ms, about five seconds, since the server creates its socket
      // some time after the spawn returns.
      for (int i = 0; i < 100; ++i) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) break;  // that display was taken: try the next
        if (access(socket.c_str(), F_OK) == 0) {
          display_ = name;
          return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      Stop();
    }
    return false;
  }
  void Stop() {
    if (pid_ > 0) {
      // Waiting after the signal reaps the child, so no zombie is left behind. Resetting pid_ then
      // turns a second Stop, such as the destructor's, into a no-op.
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
  }
  // Ends the server on early exits too, as when an ASSERT returns from the middle of the test.
  ~PrivateXServer() { Stop(); }
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

TEST(WindowTest, OpensAFittedWindowDrawsEveryFrameAndQuitsWhenClosed) {
  PrivateXServer x;
  if (!x.Start()) GTEST_SKIP() << "no Xvfb on this machine";
  // Copied into a string because a later setenv may invalidate the pointer from getenv. An empty
  // string stands for a variable that was not set.
  std::string previous = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  setenv("DISPLAY", x.display().c_str(), 1);

  testing::TempDir dir;
  {
    // The inner scope destroys the engine, and its window with it, while the X server is still
    // running and before DISPLAY is put back.
    EngineConfig config = testing::HeadlessConfig(dir.path());
    config.headless = false;
    Engine e(config);
    RenderConfig rc;
    rc.vsync = false;
    rc.screenshots.push_back({2, dir.path() / "windowed.png"});
    auto& render = InstallRendering(e, rc);
    auto* window = e.GetSystem<WindowSystem>();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->hasContext()) << "no window on " << x.display();
    // 1080 x 1920 does not fit a 1024-high desktop: scaled to 90% of its height.
    int w = 0, h = 0;
    SDL_GetWindowSize(window->sdlWindow(), &w, &h);
    // 0.9 x 1024 = 921.6, which rounds to 922. The width keeps the 1080:1920 shape: 921.6 x 0.5625
    // = 518.4, so 518.
    EXPECT_EQ(h, 922);
    EXPECT_EQ(w, 518);
    EXPECT_TRUE(Window::isOpen());
    // The picture fills the window, so its middle is the screen's middle.
    Vector2 middle = Window::ToScreenPoint(static_cast<float>(w) / 2 - 0.5f, static_cast<float>(h) / 2 - 0.5f);
    EXPECT_NEAR(middle.x, 540, 2);
    EXPECT_NEAR(middle.y, 960, 2);
    // The last row, 921, is the lowest one. A window pixel covers about 1920 / 922 = 2.1 screen
    // pixels, so its centre lies near 1, within the limit of 3.
    Vector2 bottomLeft = Window::ToScreenPoint(0, static_cast<float>(h) - 1);
    EXPECT_LT(bottomLeft.x, 3);
    EXPECT_LT(bottomLeft.y, 3);

    auto& cameraObject = e.scene().CreateGameObject("Main Camera");
    cameraObject.SetTag("MainCamera");
    cameraObject.transform().SetPosition({0, 0, -10});
    cameraObject.AddComponent<Camera>().backgroundColor = {0.1f, 0.6f, 0.3f, 1};
    auto& box = e.scene().CreateGameObject("Box");
    box.AddComponent<MeshRenderer>().SetMesh("Cube");

    int events = 0;
    // events is declared first and so outlives the subscription, whose lambda refers to it.
    Subscription counting = PlatformEvents::Subscribe([&events](const PlatformEvent&) { ++events; });
    e.Frame();
    e.Frame();
    EXPECT_EQ(render.lastStats().meshDraws, 1) << "a window draws every frame";
    ASSERT_TRUE(std::filesystem::exists(dir.path() / "windowed.png"));

    // Closing the window (the desktop's close button sends this) ends the run.
    EXPECT_FALSE(e.quitRequested());
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    close.window.windowID = SDL_GetWindowID(window->sdlWindow());
    // The event only waits in SDL's queue here; the next Frame picks it up, and quitRequested
    // turns true then.
    SDL_PushEvent(&close);
    e.Frame();
    EXPECT_TRUE(e.quitRequested());
    EXPECT_GE(events, 1) << "events reach the platform listeners";
  }
  EXPECT_FALSE(Window::isOpen());
  if (previous.empty()) unsetenv("DISPLAY");
  else setenv("DISPLAY", previous.c_str(), 1);
}

TEST(WindowTest, WithoutAWindowWindowPointsAreScreenPixelsFromTheTop) {
  Screen::State s;
  s.width = 1080;
  s.height = 1920;
  Screen::Configure(s);
  Window::SetLayout(false, Window::Layout());
  // Points refer to pixel centres, which adds half a pixel: x = 100 + 0.5, and y = 1920 - (200 +
  // 0.5) = 1719.5.
  Vector2 p = Window::ToScreenPoint(100, 200);
  EXPECT_FLOAT_EQ(p.x, 100.5f);
  EXPECT_FLOAT_EQ(p.y, 1719.5f);
  // A wide window shows the portrait picture in its middle third or so.
  Window::Layout wide;
  wide.windowWidth = 1000;
  wide.windowHeight = 500;
  // FitRect writes the picture's rectangle into the four view fields. Height is the limit here:
  // 500 x 1080 / 1920 = 281.25 wide.
  Window::FitRect(1000, 500, wide.viewX, wide.viewY, wide.viewWidth, wide.viewHeight);
  EXPECT_FLOAT_EQ(wide.viewHeight, 500);
  EXPECT_FLOAT_EQ(wide.viewWidth, 281.25f);
  Window::SetLayout(true, wide);
  // Taking off 0.5 cancels the half pixel added for the centre, so this is exactly the picture's
  // left edge. Likewise 249.5 becomes 250, half of 500, which is 960 on the screen.
  Vector2 left = Window::ToScreenPoint(wide.viewX - 0.5f, 249.5f);
  EXPECT_NEAR(left.x, 0, 1e-3f);
  EXPECT_NEAR(left.y, 960, 1e-3f);
  // Normalized points also count from the top, so (0.5, 0) is the middle of the upper edge.
  Vector2 touch = Window::NormalizedToScreenPoint(0.5f, 0.0f);
  EXPECT_NEAR(touch.x, 540, 1e-3f);
  EXPECT_NEAR(touch.y, 1920, 1e-3f);
  Window::SetLayout(false, Window::Layout());
}

}  // namespace
}  // namespace engine
