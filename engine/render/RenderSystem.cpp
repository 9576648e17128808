/*
 * Drives drawing through the engine's frame callbacks and owns the GL renderer, created on first
 * need in the window's context or in a headless one. OnRender updates visibility and draws if a
 * window, a due screenshot or a capture request needs the picture; OnFrameEnd then reads pixels
 * back and presents. drewThisFrame_ links the two, so a frame that was not drawn is neither read
 * nor shown. CaptureFrame and RenderOffscreen draw at once, outside that sequence. GL work goes
 * through EnsureContext first, because the context must be current.
 */
#include "engine/render/RenderSystem.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleDrawList.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/TrailRenderer.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/gl/GlRenderer.h"
#include "engine/render/gl/HeadlessContext.h"

namespace engine {

RenderSystem::RenderSystem(RenderConfig config) : config_(std::move(config)) {
  // Asset materials of an earlier engine in this process may come from another assets folder.
  Material::ClearAssetCache();
}

RenderSystem::~RenderSystem() {
  // Normally released in OnShutdown, while the window still exists. Without
  // a context to delete them in, GL objects are left to the driver.
  if (gl_ && !(headless_ && headless_->MakeCurrent())) gl_->Abandon();
  // The renderer goes before the headless context, because deleting its GL objects needs that
  // context to exist.
  gl_.reset();
  headless_.reset();
}

void RenderSystem::ReleaseGpu() {
  // Tested first because EnsureContext would otherwise create a renderer just to release it.
  if (!gl_) return;
  if (!EnsureContext()) gl_->Abandon();
  gl_.reset();
}

WindowSystem* RenderSystem::window() {
  // The lookup happens once and a null result is kept too, so the window system has to be added
  // before the first call.
  if (!windowLooked_) {
    windowLooked_ = true;
    if (auto* engine = Engine::TryInstance()) window_ = engine->GetSystem<WindowSystem>();
  }
  return window_;
}

bool RenderSystem::EnsureContext() {
  WindowSystem* w = window();
  bool windowed = w && w->hasContext();
  // With a renderer in place this only makes its context current again; the code below runs for
  // the first creation.
  if (gl_) return windowed ? w->MakeCurrent() : headless_ && headless_->MakeCurrent();
  // A failed creation is not tried again, so the error is logged once instead of every frame.
  if (contextFailed_) return false;
  std::string error;
  if (windowed) {
    if (!w->MakeCurrent()) error = "the window's context cannot be made current";
  } else {
    headless_ = std::make_unique<gl::HeadlessContext>();
    if (!headless_->Create(error)) headless_.reset();
  }
  if (error.empty()) {
    gl_ = std::make_unique<gl::GlRenderer>();
    if (!gl_->Init(error)) gl_.reset();
  }
  if (!gl_) {
    contextFailed_ = true;
    Log::Error("rendering is off: " + error);
    return false;
  }
  rendererName_ = gl_->rendererName();
  Log::Info("rendering with " + rendererName_);
  if (auto* engine = Engine::TryInstance()) engine->report()["renderer"] = rendererName_;
  return true;
}

void RenderSystem::AddScreenshot(long long frame, std::filesystem::path path) {
  config_.screenshots.push_back({frame, std::move(path)});
}

void RenderSystem::OnLateUpdate() {
  double now = Time::time();
  for (Renderer* r : Renderer::All()) {
    if (r->kind() != Renderer::Kind::Ribbon) continue;
    // Ribbons of other types fail the cast and are skipped.
    if (auto* trail = dynamic_cast<TrailRenderer*>(r)) trail->Advance(now);
  }
}

void RenderSystem::UpdateVisibility() {
  Camera* camera = Camera::main();
  Frustum frustum;
  if (camera) frustum = camera->frustum();
  visibilityChanges_.clear();
  for (Renderer* r : Renderer::All()) {
    // Without a main camera nothing is visible, and the default frustum is never consulted.
    // Disabled and empty renderers count as invisible wherever they are.
    bool visible = camera && r->isActiveAndEnabled() && !r->empty() && frustum.Intersects(r->bounds());
    if (visible == r->visible_) continue;
    r->visible_ = visible;
    // Only transitions are recorded. The Ref lets the second loop notice a renderer that an
    // earlier receiver destroyed, where a raw pointer would dangle.
    visibilityChanges_.emplace_back(Ref<Renderer>(r), visible);
  }
  // Messages go out after the pass: a receiver may create or destroy renderers.
  for (auto& [ref, visible] : visibilityChanges_) {
    Renderer* r = ref.Get();
    if (!r) continue;
    bool seen = visible;
    r->gameObject().scene().SendMessage(r->gameObject(), seen ? kBecameVisible : kBecameInvisible,
                                        seen ? "OnBecameVisible" : "OnBecameInvisible", [seen](Behaviour& b) {
                                          if (seen) b.OnBecameVisible();
                                          else b.OnBecameInvisible();
                                        });
  }
  visibilityChanges_.clear();
}

// Needs a renderer and a current context, so call it only after EnsureContext returned true. The
// stats are copied and stay readable after the renderer is released.
void RenderSystem::Draw() {
  gl_->RenderFrame();
  stats_ = gl_->stats();
}

void RenderSystem::OnRender() {
  UpdateVisibility();
  WindowSystem* w = window();
  const long long frame = Time::frameCount();
  bool screenshotDue = std::any_of(config_.screenshots.begin(), config_.screenshots.end(),
                                   [&](const ScreenshotRequest& s) { return s.frame == frame; });
  // A headless run without a screenshot or capture due skips drawing altogether, yet visibility
  // messages have already gone out above.
  if ((w && w->hasContext()) || screenshotDue || captureRequested_) {
    if (EnsureContext()) {
      Draw();
      drewThisFrame_ = true;
    } else if (screenshotDue) {
      for (auto& s : config_.screenshots) {
        if (s.frame == frame) Log::Error("screenshot " + s.path.string() + " of frame " + std::to_string(frame) + " not taken: rendering is off");
      }
    }
  }
  // Cleared on every path, drawn or not; otherwise submissions would pile up over headless frames.
  UiDrawList::Clear();
  ParticleDrawList::Clear();
}

void RenderSystem::SaveDueScreenshots(const Texture2D& picture) {
  const long long frame = Time::frameCount();
  Json* shots = nullptr;
  if (auto* engine = Engine::TryInstance()) {
    Json& report = engine->report();
    // The array is created once and later frames append to it. Failed saves are listed as well,
    // with "saved" false.
    if (!report.contains("screenshots")) report["screenshots"] = Json::array();
    shots = &report["screenshots"];
  }
  for (auto& s : config_.screenshots) {
    if (s.frame != frame) continue;
    bool ok = SavePng(picture, s.path);
    if (ok) Log::Info("screenshot of frame " + std::to_string(frame) + " saved to " + s.path.string());
    if (shots) shots->push_back({{"frame", frame}, {"path", s.path.string()}, {"saved", ok}});
  }
}

void RenderSystem::OnFrameEnd() {
  if (!drewThisFrame_) return;
  drewThisFrame_ = false;
  if (!EnsureContext()) return;
  const long long frame = Time::frameCount();
  bool screenshotDue = std::any_of(config_.screenshots.begin(), config_.screenshots.end(),
                                   [&](const ScreenshotRequest& s) { return s.frame == frame; });
  if (screenshotDue || captureRequested_) {
    Texture2D picture(0, 0);
    gl_->ReadPixels(picture);
    // One read-back serves both uses. Screenshots must come first, because the capture then moves
    // the picture away.
    if (screenshotDue) SaveDueScreenshots(picture);
    if (captureRequested_) {
      capture_ = std::move(picture);
      captureRequested_ = false;
    }
  }
  if (WindowSystem* w = window(); w && w->hasContext()) {
    int width = 0, height = 0;
    // The size is asked for each frame, so the presented picture follows a resized window.
    w->DrawableSize(width, height);
    gl_->Present(width, height);
    w->Swap();
  }
}

void RenderSystem::OnShutdown() {
  ReleaseGpu();
  const long long last = Time::frameCount();
  for (auto& s : config_.screenshots) {
    // Only requests for frames the run never reached are reported here; with a last frame of 100,
    // one for frame 120 gets the warning.
    if (s.frame > last) {
      Log::Warning("screenshot " + s.path.string() + " of frame " + std::to_string(s.frame) +
                   " was not taken: the run ended at frame " + std::to_string(last));
    }
  }
}

// Draws immediately and returns the pixels, or nullopt when no context is available. The
// visibility pass may send messages to behaviours, and the UI and particle lists are left in place
// for OnRender.
std::optional<Texture2D> RenderSystem::CaptureFrame() {
  if (!EnsureContext()) return std::nullopt;
  UpdateVisibility();
  Draw();
  Texture2D picture(0, 0);
  gl_->ReadPixels(picture);
  return picture;
}

bool RenderSystem::RenderOffscreen() {
  if (!EnsureContext()) return false;
  UpdateVisibility();
  Draw();
  return true;
}

void RenderSystem::FinishGpu() {
  // The gl_ test keeps this from creating a renderer when nothing has been drawn yet.
  if (gl_ && EnsureContext()) gl_->Finish();
}

// Sets up screen, quality and window before adding the render system, and returns that system.
// Sizes below 1 become 1, and a dpi that is not positive becomes 400.
RenderSystem& InstallRendering(Engine& engine, const RenderConfig& config) {
  Screen::State screen;
  screen.width = screen.nativeWidth = std::max(1, config.screenWidth);
  screen.height = screen.nativeHeight = std::max(1, config.screenHeight);
  screen.dpi = config.dpi > 0 ? config.dpi : 400.0f;
  screen.refreshRate = config.refreshRate;
  screen.fullScreen = config.fullScreen;
  Screen::Configure(screen);

  QualitySettings::Reset();
  // Comes after Reset(), which clears the pin. Only a name that was found pins the quality.
  if (!config.quality.empty() && QualitySettings::SetQualityLevel(config.quality)) QualitySettings::SetPinned(true);

  WindowConfig window;
  window.title = engine.config().appName;
  window.width = config.windowWidth;
  window.height = config.windowHeight;
  window.fullScreen = config.fullScreen;
  window.vsync = config.vsync;
  window.headless = engine.config().headless;
  engine.AddSystem<WindowSystem>(window);
  // Checked after the window system is added, so 60 is used only if the rate is still unset by
  // then.
  if (Screen::refreshRate() <= 0) Screen::Mutable().refreshRate = 60;
  return engine.AddSystem<RenderSystem>(config);
}

}  // namespace engine
