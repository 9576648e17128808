#pragma once
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Texture.h"

namespace engine {

namespace gl {
class GlRenderer;
class HeadlessContext;
}  // namespace gl
class Renderer;
class WindowSystem;

struct ScreenshotRequest {
  long long frame = 0;  // Time::frameCount() of the frame, counted from 1
  std::filesystem::path path;
};

/// How the window and the renderer are set up (command line, tests).
struct RenderConfig {
  int screenWidth = 1080, screenHeight = 1920;
  float dpi = 400.0f;
  /// 0: the display's rate with a window, else 60.
  int refreshRate = 0;
  bool fullScreen = false;
  /// 0: the screen scaled down to fit the desktop.
  int windowWidth = 0, windowHeight = 0;
  bool vsync = true;
  /// A named quality level, pinned for the run; empty keeps the default.
  std::string quality;
  std::vector<ScreenshotRequest> screenshots;
};

/// Draws the world and the UI every frame when there is a window; headless
/// it draws only the frames asked for (screenshots, captures). Either way it
/// ages trails, works out which renderers the main camera sees (sending
/// OnBecameVisible / OnBecameInvisible) and empties the UI and particle
/// draw lists at the end of each frame.
///
/// UI and particles must be submitted before this system's OnRender (order
/// 1000): in Update, LateUpdate, or a system's OnLateUpdate or OnRender of
/// a lower order.
class RenderSystem final : public EngineSystem {
 public:
  explicit RenderSystem(RenderConfig config = {});
  ~RenderSystem() override;
  const char* systemName() const override { return "render"; }
  int order() const override { return 1000; }
  void OnLateUpdate() override;
  void OnRender() override;
  void OnFrameEnd() override;
  void OnShutdown() override;

  /// Draws the world as it stands now, with the UI and particles submitted so
  /// far (the lists are kept), offscreen at the screen's resolution. Rows run
  /// bottom to top. None when no OpenGL context can be had.
  std::optional<Texture2D> CaptureFrame();
  /// Keeps the picture of the next drawn frame for TakeCapture().
  void RequestCapture() { captureRequested_ = true; }
  std::optional<Texture2D> TakeCapture() { return std::exchange(capture_, std::nullopt); }
  /// Saves the picture of frame `frame` when it is drawn.
  void AddScreenshot(long long frame, std::filesystem::path path);

  /// Recomputes which renderers the main camera sees and sends the change messages.
  void UpdateVisibility();
  /// Makes an OpenGL context current (the window's, else a headless one); false when none can be had.
  bool EnsureContext();
  /// GL_RENDERER and the version of the context in use; empty before one exists.
  const std::string& rendererName() const { return rendererName_; }
  const RenderStats& lastStats() const { return stats_; }
  /// Waits until the GPU has finished the frames so far (benchmarks).
  void FinishGpu();
  /// Draws one frame offscreen without reading it back (benchmarks).
  bool RenderOffscreen();

 private:
  WindowSystem* window();
  void Draw();
  void ReleaseGpu();
  void SaveDueScreenshots(const Texture2D& picture);

  RenderConfig config_;
  std::unique_ptr<gl::HeadlessContext> headless_;
  std::unique_ptr<gl::GlRenderer> gl_;
  WindowSystem* window_ = nullptr;
  bool windowLooked_ = false;
  bool contextFailed_ = false;
  bool drewThisFrame_ = false;
  bool captureRequested_ = false;
  std::optional<Texture2D> capture_;
  std::string rendererName_;
  RenderStats stats_;
  std::vector<std::pair<Ref<Renderer>, bool>> visibilityChanges_;
};

/// Sets the screen from the config and adds the window (or, headless, the
/// event pump) and the render system to the engine.
RenderSystem& InstallRendering(Engine& engine, const RenderConfig& config);

/// The picture as a PNG (rows flipped to the file's top-down order); false
/// and logged when it cannot be written.
bool SavePng(const Texture2D& picture, const std::filesystem::path& path);

}  // namespace engine
