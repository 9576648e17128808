#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/render/gl/ShaderPrelude.h"

namespace engine {
class Camera;
class Light;
class Mesh;
struct RenderQuality;
}  // namespace engine

namespace engine::gl {

using FrameStats = RenderStats;

/// The forward renderer on OpenGL 3.3 core or OpenGL ES 3.0. Draws the main camera's view
/// (shadow maps, opaque surfaces, toon outlines, blended surfaces, lines and
/// trails, particles) into a target of the render scale and sample count,
/// scales it onto a target of the screen's size, and draws the UI on top.
/// Needs a current context for every call.
class GlRenderer {
 public:
  GlRenderer();
  ~GlRenderer();
  GlRenderer(const GlRenderer&) = delete;
  GlRenderer& operator=(const GlRenderer&) = delete;

  bool Init(std::string& error);
  const std::string& rendererName() const { return rendererName_; }

  /// One frame of the world and the UI into the screen-sized target.
  void RenderFrame();
  /// The last frame, letterboxed into the window's default framebuffer.
  void Present(int drawableWidth, int drawableHeight);
  /// The last frame's pixels, rows bottom to top.
  void ReadPixels(Texture2D& out);
  void Finish();
  /// The context is gone: the destructor must not touch GL.
  void Abandon() { ready_ = false; }
  const FrameStats& stats() const { return stats_; }

  int outputWidth() const { return final_.width; }
  int outputHeight() const { return final_.height; }

 private:
  struct Program {
    unsigned id = 0;
    int model = -1, normalMatrix = -1, receiveShadows = -1, outlinePixels = -1, lightViewProj = -1, screenSize = -1;
    int color = -1, shadeColor = -1, emissionColor = -1, outlineColor = -1, mainTex = -1, shadowMap = -1, texture = -1;
    int gradientColor = -1, patternColor = -1, patternScale = -1, rimColor = -1, outlineRainbow = -1;
  };
  struct GpuMesh {
    unsigned vao = 0, vbo = 0, ibo = 0;
    int indexCount = 0;
    std::uint64_t version = 0;
    long long lastUsed = 0;
  };
  struct GpuTexture {
    unsigned id = 0;
    std::uint64_t version = 0;
    std::weak_ptr<Texture2D> source;
    bool linear = true;
    long long lastUsed = 0;
  };
  struct Target {
    unsigned fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0, samples = 1;
    bool hasDepth = false;
  };
  enum ProgramId { kUnlit, kLit, kToon, kOutline, kDepth, kColored, kUi, kProgramCount };
  struct DrawItem {
    const Mesh* mesh;        // as drawn in the view: the coarse copy when it covers few pixels
    const Mesh* shadowMesh;  // as drawn into the shadow map
    const Renderer* renderer;
    const Material* material;
    Matrix4 model;
    float distance;
    int program;
    bool mirrored;
    bool caster;
    bool visible;
    int ribbonFirst, ribbonCount;  // ribbons: vertex range in coloredVertices_
  };
  struct ColoredVertex {
    Vector3 position;
    Vector2 uv;
    Vector4 color;
  };
  struct UiVertex {
    Vector2 position;
    Vector2 uv;
    Vector4 color;
  };
  struct FrameBlock {
    Matrix4 view, proj, viewProj, shadowMatrix[2];
    Vector4 cameraPos, lightDir, lightColor, ambient, shadowParams, shadowTexel, viewport, time;
  };

  bool BuildProgram(ProgramId id, GlslDialect dialect, std::string& error);
  GpuMesh* Upload(const Mesh& mesh);
  unsigned TextureFor(const std::shared_ptr<Texture2D>& texture, unsigned fallback);
  void EnsureTarget(Target& t, int width, int height, int samples, bool depth);
  void EnsureShadowMap(int resolution);
  void Collect(const Camera* camera, bool shadows);
  static int ProgramFor(const Material* material);
  /// Opaque items by queue, program, material and mesh (fewest state changes);
  /// outlines by material; blended ones back to front within their queue and sorting order.
  void SortDrawOrders();
  void SetupFrame(const Camera& camera, const Light* light, const RenderQuality& quality, int sceneWidth,
                  int sceneHeight, bool& shadows);
  void DrawShadows(const RenderQuality& quality);
  static int ShadowMapResolution(const RenderQuality& quality);
  /// Each cascade's light projection around its slice of the view, and the frame's shadow uniforms.
  void FitCascades(const Camera& camera, const Light& light, const RenderQuality& quality, int resolution);
  /// The casters' depth into each cascade's layer of the map.
  void DrawCasters(int resolution);
  void DrawScene(const Camera& camera);
  void DrawMeshItem(const DrawItem& item, int program);
  void BuildRibbon(const Renderer& renderer, const Vector3& cameraPos, const Vector3& cameraForward, bool orthographic);
  void DrawParticles(const Camera& camera);
  /// The drawable batches by sorting order, then far to near by their mean depth.
  void OrderParticleBatches(const Vector3& cameraPos, const Vector3& forward);
  /// Each batch's billboards as camera-facing quads, far to near; the first quad of each batch in `particleOrder_`.
  void LayOutParticleQuads(const Vector3& cameraPos, const Vector3& right, const Vector3& up, const Vector3& forward);
  void DrawUi();
  void EnsureQuadIndices(std::size_t quads);
  void UseProgram(int program);
  void BindMaterial(const Material* material, int program);
  void SetFrontFace(bool mirrored);
  void Purge();

  std::string rendererName_;
  bool ready_ = false;
  bool reportedGlError_ = false;
  Program programs_[kProgramCount];
  int currentProgram_ = -1;
  const Material* boundMaterial_ = nullptr;
  std::uint64_t boundMaterialVersion_ = 0;
  int frontFaceMirrored_ = -1;
  unsigned frameUbo_ = 0;
  unsigned whiteTexture_ = 0, dotTexture_ = 0;
  unsigned shadowTexture_ = 0, shadowFbo_ = 0;
  int shadowResolution_ = 0;
  unsigned dynamicVao_ = 0, dynamicVbo_ = 0, quadIbo_ = 0, uiVao_ = 0, uiVbo_ = 0;
  std::size_t quadIboQuads_ = 0, dynamicVboBytes_ = 0, uiVboBytes_ = 0;
  int maxSamples_ = 1;
  Target scene_, resolve_, final_;

  std::unordered_map<std::uint64_t, GpuMesh> meshes_;
  std::unordered_map<const Texture2D*, GpuTexture> textures_;
  long long frameNumber_ = 0;

  // Reused every frame so a steady scene allocates nothing while drawing.
  std::vector<RenderPart> parts_;
  std::vector<DrawItem> items_;
  std::vector<int> opaqueOrder_, blendedOrder_, outlineOrder_;
  std::vector<RibbonPoint> ribbonPoints_;
  std::vector<ColoredVertex> coloredVertices_;
  std::vector<UiVertex> uiVertices_;
  std::vector<int> uiOrder_;
  std::vector<int> particleBatchOrder_;
  std::vector<std::pair<float, int>> particleOrder_;
  std::vector<std::pair<float, int>> depthScratch_;
  FrameBlock frame_{};
  Matrix4 cascadeViewProj_[2];
  Bounds casterBounds_;
  bool hasCasterBounds_ = false;
  int cascades_ = 0;
  FrameStats stats_;
};

}  // namespace engine::gl
