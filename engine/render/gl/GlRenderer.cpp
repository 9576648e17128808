/*
 * Draws the 3D scene, particles and UI into an offscreen target with OpenGL, for Present() to show
 * or ReadPixels() to copy out. RenderFrame() drives it: SetupFrame() fills the frame block,
 * Collect() turns renderers into draw items and sorted index lists, the shadow pass adds its
 * matrices, and only then is the block uploaded and the scene drawn. GPU copies of meshes and
 * textures are made on first use and dropped by Purge() after long disuse. Program, material and
 * winding are cached in members, so changes to them go through UseProgram(), BindMaterial() and
 * SetFrontFace(). Init() must succeed first.
 */
#include "engine/render/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleDrawList.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/UiDrawList.h"
#include "engine/render/gl/GlPlatform.h"
#include "engine/render/gl/Shaders.h"

namespace engine::gl {

namespace {

constexpr int kMainTexUnit = 0;
constexpr int kShadowUnit = 1;
/// One unit of `_OutlineWidth` is this many pixels on a 1920-pixel-high picture.
constexpr float kOutlinePixelsPerUnit = 3.0f;
/// Below this height on screen a mesh's coarse copy looks the same.
constexpr float kLowDetailPixels = 160.0f;
// Magenta marks a mesh whose material is missing or has no shader, so the gap shows on screen.
const Vector4 kErrorColor{1.0f, 0.0f, 1.0f, 1.0f};

// Returns the shader name, or 0 with the driver's log in `error`; GL gives no shader the name 0,
// so callers can test for it. The log is cut at 2047 characters, and a failed shader is deleted
// here.
unsigned Compile(GLenum type, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(type);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// `capacity` is the caller's record of the buffer's size and only grows, at least doubling when it
// does: with 1000 bytes held, a request for 1500 allocates 2000 and one for 5000 allocates 5000.
void UploadStream(unsigned buffer, std::size_t& capacity, const void* data, std::size_t bytes) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  if (bytes > capacity) capacity = std::max(bytes, capacity * 2);
  // Orphaning the old storage lets the driver keep drawing from it while we fill the new one.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
}

// A location of -1 means the linked program has no such active uniform, so one material routine
// can serve programs that use different subsets.
void SetUniform(int location, const Vector4& v) {
  if (location >= 0) glUniform4f(location, v.x, v.y, v.z, v.w);
}
Vector4 ToVec(const Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

GlRenderer::GlRenderer() = default;

// GL names belong to a context, so the one the renderer was set up in must still be current here.
// Names of 0, such as a texture entry whose upload was refused, are ignored by the glDelete calls.
GlRenderer::~GlRenderer() {
  if (!ready_) return;
  for (auto& [id, m] : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ibo);
  }
  for (auto& [ptr, t] : textures_) glDeleteTextures(1, &t.id);
  for (auto& p : programs_) {
    if (p.id) glDeleteProgram(p.id);
  }
  for (Target* t : {&scene_, &resolve_, &final_}) {
    if (t->fbo) glDeleteFramebuffers(1, &t->fbo);
    if (t->color) glDeleteRenderbuffers(1, &t->color);
    if (t->depth) glDeleteRenderbuffers(1, &t->depth);
  }
  unsigned textures[] = {whiteTexture_, dotTexture_, shadowTexture_};
  glDeleteTextures(3, textures);
  unsigned buffers[] = {frameUbo_, dynamicVbo_, quadIbo_, uiVbo_};
  glDeleteBuffers(4, buffers);
  unsigned vaos[] = {dynamicVao_, uiVao_};
  glDeleteVertexArrays(2, vaos);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
}

// Compiles both stages, links them and looks up the uniform locations once. On failure the shaders
// and program made so far are deleted, programs_[id] stays untouched and `error` names the stage
// and program at fault.
bool GlRenderer::BuildProgram(ProgramId id, GlslDialect dialect, std::string& error) {
  const shaders::ProgramSource& source = shaders::kPrograms[id];
  std::string compileError;
  unsigned vs = Compile(GL_VERTEX_SHADER,
                        AssembleShader(dialect, ShaderStage::Vertex, source.defines, source.frameBlock, source.vertex),
                        compileError);
  if (!vs) {
    error = std::string("vertex shader ") + source.name + ": " + compileError;
    return false;
  }
  unsigned fs = Compile(GL_FRAGMENT_SHADER,
                        AssembleShader(dialect, ShaderStage::Fragment, source.defines, source.frameBlock, source.fragment),
                        compileError);
  if (!fs) {
    glDeleteShader(vs);
    error = std::string("fragment shader ") + source.name + ": " + compileError;
    return false;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // An attached shader is only flagged for deletion and lives until its program goes, so this may
  // come before the link result is read.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof log, nullptr, log);
    error = std::string("program ") + source.name + ": " + log;
    glDeleteProgram(program);
    return false;
  }
  GLuint block = glGetUniformBlockIndex(program, "Frame");
  // Binding point 0 is where Init() attaches the frame buffer object. A program that doesn't use
  // the block reports GL_INVALID_INDEX and is skipped.
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, 0);
  Program& p = programs_[id];
  p.id = program;
  p.model = glGetUniformLocation(program, "uModel");
  p.normalMatrix = glGetUniformLocation(program, "uNormalMatrix");
  p.receiveShadows = glGetUniformLocation(program, "uReceiveShadows");
  p.outlinePixels = glGetUniformLocation(program, "uOutlinePixels");
  p.lightViewProj = glGetUniformLocation(program, "uLightViewProj");
  p.screenSize = glGetUniformLocation(program, "uScreenSize");
  p.color = glGetUniformLocation(program, "_Color");
  p.shadeColor = glGetUniformLocation(program, "_ShadeColor");
  p.emissionColor = glGetUniformLocation(program, "_EmissionColor");
  p.outlineColor = glGetUniformLocation(program, "_OutlineColor");
  p.gradientColor = glGetUniformLocation(program, "_GradientColor");
  p.patternColor = glGetUniformLocation(program, "_PatternColor");
  p.patternScale = glGetUniformLocation(program, "_PatternScale");
  p.rimColor = glGetUniformLocation(program, "_RimColor");
  p.outlineRainbow = glGetUniformLocation(program, "_OutlineRainbow");
  p.mainTex = glGetUniformLocation(program, "_MainTex");
  p.shadowMap = glGetUniformLocation(program, "uShadowMap");
  p.texture = glGetUniformLocation(program, "uTexture");
  glUseProgram(program);
  if (p.mainTex >= 0) glUniform1i(p.mainTex, kMainTexUnit);
  if (p.texture >= 0) glUniform1i(p.texture, kMainTexUnit);
  if (p.shadowMap >= 0) glUniform1i(p.shadowMap, kShadowUnit);
  glUseProgram(0);
  return true;
}

// Builds what the frames share: programs, frame block, fallback textures, vertex arrays and a
// first shadow map. The version check comes first, before any shader is compiled. False comes with
// the reason in `error`, and drawing must wait for a true result.
bool GlRenderer::Init(std::string& error) {
  if (!ContextIsSufficient(error)) return false;
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  rendererName_ = std::string(renderer ? renderer : "?") + " / " + (version ? version : "?");

  const GlslDialect dialect = ContextDialect();
  for (int id = 0; id < kProgramCount; ++id) {
    if (!BuildProgram(static_cast<ProgramId>(id), dialect, error)) return false;
  }

  glGenBuffers(1, &frameUbo_);
  glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, frameUbo_);

  // Texture2D packs its rows tightly; alignment 1 tells GL to expect no padding between them.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &whiteTexture_);
  glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  {
    // A soft round dot for particles that bring no texture.
    const int size = 64;
    std::vector<std::uint8_t> dot(static_cast<std::size_t>(size * size * 4), 255);
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        float dx = (static_cast<float>(x) + 0.5f) / size * 2 - 1, dy = (static_cast<float>(y) + 0.5f) / size * 2 - 1;
        float r = std::sqrt(dx * dx + dy * dy);
        // Alpha falls off as a smoothstep, from 1 at the centre to 0 at the inscribed circle and
        // beyond. Halfway out, a is 0.5 and 0.25 * 2 * 255 = 127.5 is stored as 128. The colour
        // bytes stay 255 from the fill.
        float a = Mathf::Clamp01(1.0f - r);
        dot[static_cast<std::size_t>((y * size + x) * 4 + 3)] = static_cast<std::uint8_t>(std::lround(a * a * (3 - 2 * a) * 255));
      }
    }
    glGenTextures(1, &dotTexture_);
    glBindTexture(GL_TEXTURE_2D, dotTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, dot.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }

  // The index buffer gets its contents later, from EnsureQuadIndices(). Binding it while each
  // vertex array is bound records it in both, so particles and UI share one set of quad indices.
  glGenBuffers(1, &quadIbo_);
  glGenBuffers(1, &dynamicVbo_);
  glGenVertexArrays(1, &dynamicVao_);
  glBindVertexArray(dynamicVao_);
  glBindBuffer(GL_ARRAY_BUFFER, dynamicVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
  // Attribute slots mean the same across the renderer: 0 position, 1 normal, 2 uv, 3 outline
  // normal, 4 colour. Slots 1 and 3 stay off here, as these vertices carry no normals. The shaders
  // must agree on the numbers.
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex), reinterpret_cast<void*>(offsetof(ColoredVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex), reinterpret_cast<void*>(offsetof(ColoredVertex, uv)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(ColoredVertex), reinterpret_cast<void*>(offsetof(ColoredVertex, color)));
  glGenBuffers(1, &uiVbo_);
  glGenVertexArrays(1, &uiVao_);
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(4);
  glVertexAttribPointer(4, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(offsetof(UiVertex, color)));
  glBindVertexArray(0);

  glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
  maxSamples_ = std::max(1, maxSamples_);
  glGenFramebuffers(1, &shadowFbo_);
  // A shadow map always exists, so the surface programs' shadow sampler is never left without a texture.
  EnsureShadowMap(64);
  // glGetError also returns an error left by earlier GL calls on this context, so code that runs
  // before Init() must not leave one pending.
  GLenum glError = glGetError();
  if (glError != GL_NO_ERROR) {
    error = "OpenGL error " + std::to_string(glError) + " while setting up the renderer";
    return false;
  }
  ready_ = true;
  return true;
}

// Returns the GPU copy of a mesh, uploading it when it is new or its version has changed. Marking
// it as used this frame keeps Purge() from dropping it. An upload leaves vertex array 0 bound, so
// callers bind the returned one afterwards.
GlRenderer::GpuMesh* GlRenderer::Upload(const Mesh& mesh) {
  GpuMesh& g = meshes_[mesh.id()];
  g.lastUsed = frameNumber_;
  if (g.vao && g.version == mesh.version()) return &g;
  if (!g.vao) {
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glGenBuffers(1, &g.ibo);
  }
  // Position, normal, uv, outline normal.
  const std::size_t n = mesh.vertices.size();
  std::vector<float> data;
  data.reserve(n * 11);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3& p = mesh.vertices[i];
    // Missing attributes get defaults so that each vertex fills its 11 floats: up for the normal,
    // zero for uv, the normal itself for the outline direction.
    Vector3 normal = i < mesh.normals.size() ? mesh.normals[i] : Vector3(0, 1, 0);
    Vector2 uv = i < mesh.uv.size() ? mesh.uv[i] : Vector2(0.0f);
    Vector3 outline = i < mesh.outlineNormals.size() ? mesh.outlineNormals[i] : normal;
    data.insert(data.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z, uv.x, uv.y, outline.x, outline.y, outline.z});
  }
  std::vector<std::uint32_t> indices;
  indices.reserve(mesh.triangles.size());
  for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
    // An index past the vertices would make the GPU read outside the buffer, so the whole triangle
    // is dropped.
    if (mesh.triangles[t] >= n || mesh.triangles[t + 1] >= n || mesh.triangles[t + 2] >= n) continue;
    indices.insert(indices.end(), {mesh.triangles[t], mesh.triangles[t + 1], mesh.triangles[t + 2]});
  }
  // One or two spare indices at the end are no error: 10 valid indices make 3 triangles, and 10 -
  // 10 % 3 = 9 matches the 9 kept.
  if (indices.size() != mesh.triangles.size() - mesh.triangles.size() % 3) {
    Log::Error("mesh \"" + mesh.name + "\" has triangles naming missing vertices; they are left out");
  }
  glBindVertexArray(g.vao);
  glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  const GLsizei stride = 11 * sizeof(float);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(8 * sizeof(float)));
  glBindVertexArray(0);
  g.indexCount = static_cast<int>(indices.size());
  g.version = mesh.version();
  return &g;
}

// Returns the GL texture for an image, uploading when its version, filter or identity has changed,
// or `fallback` when there is no usable image. A cached hit binds nothing, so callers bind the
// result; an upload binds on the active unit, so they select the unit first.
unsigned GlRenderer::TextureFor(const std::shared_ptr<Texture2D>& texture, unsigned fallback) {
  if (!texture || texture->width() <= 0 || texture->height() <= 0) return fallback;
  GpuTexture& g = textures_[texture.get()];
  g.lastUsed = frameNumber_;
  // The map is keyed by address, and a new texture can land where a dead one was. The weak pointer
  // tells them apart: lock() gives null for the dead one, so the image is uploaded afresh under
  // the same GL name.
  bool same = g.id && g.source.lock() == texture;
  if (same && g.version == texture->version() && g.linear == texture->linearFilter) return g.id;
  // glTexImage2D reads this many bytes from the vector, so a shorter one must be turned away. Each
  // factor is widened before the multiplication, so a large image can't overflow int.
  const std::size_t expected = static_cast<std::size_t>(texture->width()) * static_cast<std::size_t>(texture->height()) * 4;
  if (texture->pixels().size() < expected) {
    Log::Error("texture \"" + texture->name + "\" has fewer pixels than its size says; drawn plain");
    return fallback;
  }
  if (!g.id) glGenTextures(1, &g.id);
  glBindTexture(GL_TEXTURE_2D, g.id);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture->width(), texture->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texture->pixels().data());
  GLint filter = texture->linearFilter ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  g.source = texture;
  g.version = texture->version();
  g.linear = texture->linearFilter;
  return g.id;
}

// Makes the target match the wanted size, sample count and depth use. It keeps its GL names and
// reallocates storage only on a change, so RenderFrame() can call it each frame at little cost.
void GlRenderer::EnsureTarget(Target& t, int width, int height, int samples, bool depth) {
  if (t.fbo && t.width == width && t.height == height && t.samples == samples && t.hasDepth == depth) return;
  if (!t.fbo) glGenFramebuffers(1, &t.fbo);
  if (!t.color) glGenRenderbuffers(1, &t.color);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glBindRenderbuffer(GL_RENDERBUFFER, t.color);
  if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  else glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
  if (depth) {
    if (!t.depth) glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    if (samples > 1) glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
    else glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
  } else if (t.depth) {
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    glDeleteRenderbuffers(1, &t.depth);
    t.depth = 0;
  }
  GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    Log::Error("render target " + std::to_string(width) + "x" + std::to_string(height) + " with " +
               std::to_string(samples) + " samples is incomplete (" + std::to_string(status) + ")");
  }
  // Recorded even when the target is incomplete, so the same request returns early next time and
  // the error is logged once per change, not each frame.
  t.width = width;
  t.height = height;
  t.samples = samples;
  t.hasDepth = depth;
}

void GlRenderer::EnsureShadowMap(int resolution) {
  if (shadowTexture_ && shadowResolution_ == resolution) return;
  if (!shadowTexture_) glGenTextures(1, &shadowTexture_);
  glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture_);
  // Both layers are allocated whatever the cascade count; DrawCasters() renders cascade c into
  // layer c. No data is given, so a layer's depths are undefined until it is cleared.
  glTexImage3D(GL_TEXTURE_2D_ARRAY, 0, GL_DEPTH_COMPONENT24, resolution, resolution, 2, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // With comparison on, a lookup returns whether the reference depth is less than or equal to the
  // stored one, not the depth itself, which is what a shadow sampler needs.
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D_ARRAY, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  shadowResolution_ = resolution;
}

// Uniform values belong to a program, so after a switch even the same material has to be bound
// again; clearing boundMaterial_ forces that.
void GlRenderer::UseProgram(int program) {
  if (currentProgram_ == program) return;
  glUseProgram(programs_[program].id);
  currentProgram_ = program;
  boundMaterial_ = nullptr;
}

void GlRenderer::SetFrontFace(bool mirrored) {
  // frontFaceMirrored_ is -1 at the start of a frame, which matches neither 0 nor 1, so the first
  // call in a frame reaches GL.
  int want = mirrored ? 1 : 0;
  if (frontFaceMirrored_ == want) return;
  // Clockwise is front in the left-handed world; a mirroring matrix flips it.
  glFrontFace(mirrored ? GL_CCW : GL_CW);
  frontFaceMirrored_ = want;
}

void GlRenderer::BindMaterial(const Material* material, int program) {
  // A null material is bound each time; without that test, boundMaterial_ being null after a
  // program switch could pass for a hit. Comparing the version picks up edits to the same
  // material.
  if (material && material == boundMaterial_ && material->version() == boundMaterialVersion_) return;
  const Program& p = programs_[program];
  glActiveTexture(GL_TEXTURE0 + kMainTexUnit);
  if (!material || !material->shader()) {
    SetUniform(p.color, kErrorColor);
    SetUniform(p.shadeColor, Vector4(1.0f));
    SetUniform(p.emissionColor, Vector4(0, 0, 0, 1));
    SetUniform(p.outlineColor, kErrorColor);
    SetUniform(p.gradientColor, Vector4(0.0f));
    SetUniform(p.patternColor, Vector4(0.0f));
    SetUniform(p.rimColor, Vector4(0.0f));
    if (p.outlineRainbow >= 0) glUniform1f(p.outlineRainbow, 0.0f);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
  } else {
    SetUniform(p.color, ToVec(material->GetColor("_Color")));
    if (p.shadeColor >= 0) SetUniform(p.shadeColor, ToVec(material->GetColor("_ShadeColor")));
    if (p.emissionColor >= 0) SetUniform(p.emissionColor, ToVec(material->GetColor("_EmissionColor")));
    if (p.outlineColor >= 0) SetUniform(p.outlineColor, ToVec(material->GetColor("_OutlineColor")));
    if (p.gradientColor >= 0) SetUniform(p.gradientColor, ToVec(material->GetColor("_GradientColor")));
    if (p.patternColor >= 0) SetUniform(p.patternColor, ToVec(material->GetColor("_PatternColor")));
    if (p.patternScale >= 0) glUniform1f(p.patternScale, material->GetFloat("_PatternScale"));
    if (p.rimColor >= 0) SetUniform(p.rimColor, ToVec(material->GetColor("_RimColor")));
    if (p.outlineRainbow >= 0) glUniform1f(p.outlineRainbow, material->GetFloat("_OutlineRainbow"));
    if (p.outlinePixels >= 0) {
      // Scales with the scene's height, so an outline keeps its share of the picture: a width of 2
      // gives 6 pixels at 1920 high and 3 at 960.
      float pixels = material->GetFloat("_OutlineWidth") * kOutlinePixelsPerUnit * frame_.viewport.y / 1920.0f;
      glUniform1f(p.outlinePixels, pixels);
    }
    glBindTexture(GL_TEXTURE_2D, TextureFor(material->mainTexture(), whiteTexture_));
  }
  boundMaterial_ = material;
  boundMaterialVersion_ = material ? material->version() : 0;
}

// Lays a strip out as two vertices per point, pushed sideways to face the camera, and files it as
// one blended item. Strips share coloredVertices_ and each item keeps its own range, so
// DrawScene() can upload them together.
void GlRenderer::BuildRibbon(const Renderer& renderer, const Vector3& cameraPos, const Vector3& cameraForward,
                             bool orthographic) {
  ribbonPoints_.clear();
  renderer.AppendRibbon(ribbonPoints_);
  const std::size_t n = ribbonPoints_.size();
  if (n < 2) return;
  int first = static_cast<int>(coloredVertices_.size());
  Vector3 lastSide(0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    const RibbonPoint& point = ribbonPoints_[i];
    // Inner points take the direction between their two neighbours, which eases the strip around
    // corners; the ends have only one segment to go by.
    Vector3 tangent = i == 0       ? ribbonPoints_[1].position - ribbonPoints_[0].position
                      : i == n - 1 ? ribbonPoints_[n - 1].position - ribbonPoints_[n - 2].position
                                   : ribbonPoints_[i + 1].position - ribbonPoints_[i - 1].position;
    Vector3 toCamera = orthographic ? -cameraForward : cameraPos - point.position;
    // At right angles to both the strip and the line of sight, so the strip shows its full width.
    // The length nears zero when the two are parallel or the points used coincide, and dividing by
    // it would give unusable values.
    Vector3 side = glm::cross(tangent, toCamera);
    float len = glm::length(side);
    if (len > 1e-6f) {
      side /= len;
    } else {
      side = lastSide;  // a segment pointing straight at the camera keeps the previous orientation
    }
    lastSide = side;
    float half = point.width * 0.5f;
    // Runs from 0 to 1 by point count, not by distance; the early return for fewer than two points
    // keeps n - 1 above zero.
    float u = static_cast<float>(i) / static_cast<float>(n - 1);
    Vector4 color = ToVec(point.color);
    coloredVertices_.push_back({point.position - side * half, {u, 0.0f}, color});
    coloredVertices_.push_back({point.position + side * half, {u, 1.0f}, color});
  }
  const Material* material = renderer.sharedMaterial() ? renderer.sharedMaterial().get() : DefaultLineMaterial().get();
  Vector3 centre = renderer.bounds().center;
  DrawItem item{};
  item.renderer = &renderer;
  item.material = material;
  item.distance = glm::dot(centre - cameraPos, cameraForward);
  item.program = kColored;
  item.visible = true;
  item.ribbonFirst = first;
  item.ribbonCount = static_cast<int>(coloredVertices_.size()) - first;
  blendedOrder_.push_back(static_cast<int>(items_.size()));
  items_.push_back(item);
  stats_.ribbons += 1;
}

// Turns live renderers into draw items and files their indices by pass. Offscreen casters are kept
// for the shadow pass, since their shadows can still fall into view. SetupFrame() must have run,
// because the mesh detail choice reads the projection and viewport it stored.
void GlRenderer::Collect(const Camera* camera, bool shadows) {
  items_.clear();
  opaqueOrder_.clear();
  blendedOrder_.clear();
  outlineOrder_.clear();
  coloredVertices_.clear();
  hasCasterBounds_ = false;
  Vector3 cameraPos = camera->transform().position();
  Vector3 cameraForward = camera->transform().forward();
  for (Renderer* r : Renderer::All()) {
    if (!r->isActiveAndEnabled() || r->empty()) continue;
    bool visible = r->isVisible();
    if (r->kind() == Renderer::Kind::Ribbon) {
      if (visible) BuildRibbon(*r, cameraPos, cameraForward, camera->orthographic);
      continue;
    }
    bool caster = shadows && r->castShadows;
    if (!visible && !caster) continue;
    parts_.clear();
    r->AppendParts(parts_);
    const Material* material = r->sharedMaterial().get();
    int program = ProgramFor(material);
    bool blended = material && material->transparent();
    bool outlined = visible && program == kToon && !blended && material->GetFloat("_OutlineWidth") > 0.0f;
    for (const RenderPart& part : parts_) {
      if (!part.mesh) continue;
      Bounds world = part.mesh->bounds().Transformed(part.localToWorld);
      if (caster) {
        // The box takes in casters the camera doesn't see, so FitCascades() can reach back to
        // them. The first one replaces the stored value, which is still last frame's.
        if (hasCasterBounds_) casterBounds_.Encapsulate(world);
        else casterBounds_ = world;
        hasCasterBounds_ = true;
      }
      DrawItem item{};
      item.mesh = part.mesh;
      item.shadowMesh = part.mesh->lowDetail ? part.mesh->lowDetail.get() : part.mesh;
      if (part.mesh->lowDetail) {
        // Screen height of the bounds' diameter: proj[1][1] is 1 / tan(fov / 2).
        float depth = camera->orthographic ? 1.0f : std::max(glm::dot(world.center - cameraPos, cameraForward), camera->nearClipPlane);
        // With a diameter of 1, a 60 degree field of view (1.732) and 1920 pixels, depth 10 gives
        // about 166 pixels and keeps the full mesh, while depth 11 gives about 151 and takes the
        // coarse one.
        float pixels = 2.0f * glm::length(world.extents) * frame_.proj[1][1] * 0.5f * frame_.viewport.y / depth;
        if (pixels < kLowDetailPixels) item.mesh = part.mesh->lowDetail.get();
      }
      item.renderer = r;
      item.material = material;
      item.model = part.localToWorld;
      item.distance = glm::dot(world.center - cameraPos, cameraForward);
      item.program = program;
      // A negative determinant means the matrix mirrors and so reverses the triangles' winding:
      // scale (-1, 1, 1) gives -1, while (-1, -1, 1) gives 1 and needs no flip.
      item.mirrored = glm::determinant(glm::mat3(part.localToWorld)) < 0.0f;
      item.caster = caster;
      item.visible = visible;
      // The lists hold indices, not pointers, because items_ may reallocate as it grows. An item
      // that is only a caster enters no list; DrawCasters() finds it by walking items_.
      int index = static_cast<int>(items_.size());
      items_.push_back(item);
      if (!visible) continue;
      (blended ? blendedOrder_ : opaqueOrder_).push_back(index);
      if (outlined) outlineOrder_.push_back(index);
    }
  }
  SortDrawOrders();
}

int GlRenderer::ProgramFor(const Material* material) {
  if (!material || !material->shader()) return kUnlit;
  switch (material->shader()->kind()) {
    case Shader::Kind::Unlit: return kUnlit;
    case Shader::Kind::Lit: return kLit;
    case Shader::Kind::Toon: return kToon;
  }
  return kUnlit;
}

// Opaque and outline items are grouped to keep changes of program, material and mesh few, since
// the depth test settles what is in front. Blended items write no depth, so they go by queue, then
// sortingOrder, then far to near.
void GlRenderer::SortDrawOrders() {
  auto queueOf = [&](const DrawItem& i) { return i.material ? i.material->renderQueue() : 2000; };
  std::sort(opaqueOrder_.begin(), opaqueOrder_.end(), [&](int a, int b) {
    const DrawItem &x = items_[static_cast<std::size_t>(a)], &y = items_[static_cast<std::size_t>(b)];
    int qx = queueOf(x), qy = queueOf(y);
    if (qx != qy) return qx < qy;
    if (x.program != y.program) return x.program < y.program;
    std::uint64_t mx = x.material ? x.material->id() : 0, my = y.material ? y.material->id() : 0;
    if (mx != my) return mx < my;
    if (x.mesh != y.mesh) return x.mesh->id() < y.mesh->id();
    return a < b;
  });
  std::sort(outlineOrder_.begin(), outlineOrder_.end(), [&](int a, int b) {
    const DrawItem &x = items_[static_cast<std::size_t>(a)], &y = items_[static_cast<std::size_t>(b)];
    std::uint64_t mx = x.material ? x.material->id() : 0, my = y.material ? y.material->id() : 0;
    if (mx != my) return mx < my;
    return a < b;
  });
  // Ties fall back to the index: a total order needs no stable_sort, whose buffer would be allocated every frame.
  std::sort(blendedOrder_.begin(), blendedOrder_.end(), [&](int a, int b) {
    const DrawItem &x = items_[static_cast<std::size_t>(a)], &y = items_[static_cast<std::size_t>(b)];
    int qx = queueOf(x), qy = queueOf(y);
    if (qx != qy) return qx < qy;
    if (x.renderer->sortingOrder != y.renderer->sortingOrder) return x.renderer->sortingOrder < y.renderer->sortingOrder;
    if (x.distance != y.distance) return x.distance > y.distance;
    return a < b;
  });
}

// Fills the frame block except for the shadow fields that FitCascades() adds later, and reports
// through `shadows` whether a shadow pass should run. The light, the quality level and a positive
// distance and strength must all allow it.
void GlRenderer::SetupFrame(const Camera& camera, const Light* light, const RenderQuality& quality, int sceneWidth,
                            int sceneHeight, bool& shadows) {
  frame_.view = camera.worldToCameraMatrix();
  frame_.proj = camera.projectionMatrix();
  frame_.viewProj = frame_.proj * frame_.view;
  frame_.cameraPos = Vector4(camera.transform().position(), 1.0f);
  frame_.ambient = ToVec(RenderSettings::ambientLight());
  frame_.time = Vector4(static_cast<float>(Time::time()), static_cast<float>(Time::unscaledTime()), 0.0f, 0.0f);
  frame_.viewport = {static_cast<float>(sceneWidth), static_cast<float>(sceneHeight), 1.0f / static_cast<float>(sceneWidth),
                     1.0f / static_cast<float>(sceneHeight)};
  if (light) {
    Vector3 dir = Math::Normalized(light->transform().forward());
    frame_.lightDir = Vector4(dir, 1.0f);
    frame_.lightColor = Vector4(light->color.r * light->intensity, light->color.g * light->intensity,
                                light->color.b * light->intensity, Mathf::Clamp01(light->shadowStrength));
  } else {
    // Without a light a white one along +z is stored. Its w is 0 where a real light has 1, and its
    // shadow strength is 0.
    frame_.lightDir = Vector4(0, 0, 1, 0);
    frame_.lightColor = Vector4(1, 1, 1, 0);
  }
  shadows = light && light->shadows != Light::LightShadows::None && quality.shadows && quality.shadowDistance > 0.0f &&
            light->shadowStrength > 0.0f;
  // frame_ keeps last frame's values, so the cascade count in x is cleared here; if no shadow pass
  // follows, the shaders receive 0 cascades.
  frame_.shadowParams = Vector4(0.0f);
  cascades_ = 0;
}

// Runs after Collect(), which gathers the casters and their common box; with none, the cascade
// count stays 0. The cascades are fitted before drawing because DrawCasters() uses their matrices.
void GlRenderer::DrawShadows(const RenderQuality& quality) {
  const Camera* camera = Camera::main();
  const Light* light = Light::mainLight();
  if (!camera || !light || !hasCasterBounds_) return;
  int resolution = ShadowMapResolution(quality);
  EnsureShadowMap(resolution);
  cascades_ = std::clamp(quality.shadowCascades, 1, 2);
  FitCascades(*camera, *light, quality, resolution);
  DrawCasters(resolution);
}

int GlRenderer::ShadowMapResolution(const RenderQuality& quality) {
  // The map keeps its texels per screen pixel when the render scale drops, so
  // a lower scale saves in the shadow pass as well (a power of two, 256 at least).
  int resolution = quality.shadowResolution;
  if (quality.renderScale < 1.0f) {
    // Halving stops before the map would fall below the wanted size: 2048 at scale 0.5 becomes
    // 1024, but at 0.7 the wanted 1433 is above 1024, so the map stays at 2048.
    int scaled = std::max(256, static_cast<int>(static_cast<float>(resolution) * quality.renderScale));
    while (resolution / 2 >= scaled) resolution /= 2;
  }
  return resolution;
}

// Gives each cascade a square box in light space around its slice of the camera's view. The slice
// is wrapped in a sphere, whose size doesn't change as the camera turns, and the box moves in
// whole texels, so a still object keeps falling on the same ones.
void GlRenderer::FitCascades(const Camera& camera, const Light& light, const RenderQuality& quality, int resolution) {
  float nearZ = camera.nearClipPlane;
  // Held at least 0.01 beyond the near plane, so a short shadow distance can't give an empty or
  // reversed slice.
  float farZ = std::max(nearZ + 0.01f, std::min(quality.shadowDistance, camera.farClipPlane));
  float splits[3] = {nearZ, farZ, farZ};
  // The nearer cascade covers 30 percent of the range and so gets finer texels: near 1 and far 41
  // give slices 1 to 13 and 13 to 41. A single cascade takes the whole range.
  if (cascades_ == 2) splits[1] = nearZ + (farZ - nearZ) * 0.3f;

  Quaternion lightRotation = Math::LookRotation(Vector3(frame_.lightDir));
  Matrix4 lightView = glm::mat4_cast(glm::conjugate(lightRotation));
  Bounds casters = casterBounds_.Transformed(lightView);
  // Maps clip coordinates from -1..1 to 0..1, the range of texture coordinates and stored depth:
  // -1 becomes 0 and 0 becomes 0.5.
  const Matrix4 bias = glm::translate(Matrix4(1.0f), Vector3(0.5f)) * glm::scale(Matrix4(1.0f), Vector3(0.5f));
  float texelWorld[2] = {0, 0};
  float depthRange0 = 1.0f;
  for (int c = 0; c < cascades_; ++c) {
    Vector3 corners[8];
    Vector3 centre(0.0f);
    for (int k = 0; k < 8; ++k) {
      // The bits of k pick the corner: bit 0 sets x, bit 1 sets y and bit 2 the end of the slice,
      // so k = 5 is x 1, y 0 at the far end.
      Vector3 viewport(k & 1 ? 1.0f : 0.0f, k & 2 ? 1.0f : 0.0f, k & 4 ? splits[c + 1] : splits[c]);
      corners[k] = camera.ViewportToWorldPoint(viewport);
      centre += corners[k];
    }
    centre /= 8.0f;
    float radius = 0;
    for (auto& corner : corners) radius = std::max(radius, glm::distance(corner, centre));
    // Whole sixteenths and texel-snapped centres keep the map from shimmering as the camera moves.
    radius = std::ceil(radius * 16.0f) / 16.0f;
    // World size of one map texel: a radius of 8 at 2048 gives 16 / 2048, about 0.0078. The centre
    // is then floored to a multiple of it.
    float texel = 2.0f * radius / static_cast<float>(resolution);
    Vector3 lightCentre = glm::conjugate(lightRotation) * centre;
    lightCentre.x = std::floor(lightCentre.x / texel) * texel;
    lightCentre.y = std::floor(lightCentre.y / texel) * texel;
    // The light looks along +z. The far side ends with the sphere, while the near side reaches
    // back to the caster closest to the light, with half a unit to spare, so an object outside the
    // view can still throw its shadow into it.
    float zFar = lightCentre.z + radius;
    float zNear = std::min(lightCentre.z - radius, casters.min().z) - 0.5f;
    Matrix4 proj = glm::orthoLH_NO(lightCentre.x - radius, lightCentre.x + radius, lightCentre.y - radius,
                                   lightCentre.y + radius, zNear, zFar);
    cascadeViewProj_[c] = proj * lightView;
    frame_.shadowMatrix[c] = bias * cascadeViewProj_[c];
    texelWorld[c] = texel;
    if (c == 0) depthRange0 = zFar - zNear;
  }
  frame_.shadowParams = Vector4(static_cast<float>(cascades_), splits[1], farZ, 0.1f * farZ);
  // The offsets scale with texel size, so they shrink as the map gets finer. Dividing by the first
  // cascade's depth range turns the bias into map depth: bias 1 with a 0.01 texel and a range of
  // 50 gives 0.0002.
  frame_.shadowTexel = Vector4(texelWorld[0] * light.shadowNormalBias, texelWorld[1] * light.shadowNormalBias,
                               light.shadowBias * texelWorld[0] / std::max(depthRange0, 1e-3f), 1.0f / static_cast<float>(resolution));
}

void GlRenderer::DrawCasters(int resolution) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  // This framebuffer has depth alone, so colour writes and reads are switched off. The setting
  // belongs to shadowFbo_ and leaves the colour targets as they are.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glViewport(0, 0, resolution, resolution);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes stored depths slightly away from the light, more on slopes, so a surface is less likely
  // to shadow itself through rounding.
  glPolygonOffset(1.5f, 2.0f);
  UseProgram(kDepth);
  const Program& p = programs_[kDepth];
  for (int c = 0; c < cascades_; ++c) {
    glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, shadowTexture_, 0, c);
    // Acts on the layer just attached, and obeys the depth mask, which therefore has to be on by
    // now.
    glClear(GL_DEPTH_BUFFER_BIT);
    glUniformMatrix4fv(p.lightViewProj, 1, GL_FALSE, glm::value_ptr(cascadeViewProj_[c]));
    Frustum volume = Frustum::FromMatrix(cascadeViewProj_[c]);
    for (const DrawItem& item : items_) {
      if (!item.caster || !item.shadowMesh) continue;
      if (!volume.Intersects(item.shadowMesh->bounds().Transformed(item.model))) continue;
      GpuMesh* g = Upload(*item.shadowMesh);
      if (!g->indexCount) continue;
      SetFrontFace(item.mirrored);
      glBindVertexArray(g->vao);
      glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
      glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
      stats_.drawCalls += 1;
      stats_.shadowDraws += 1;
    }
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// `program` is passed apart from the item because an outlined mesh is drawn twice, once with its
// own program and once with kOutline. UseProgram() must come before BindMaterial(), whose uniform
// calls act on the current program and whose cache it resets.
void GlRenderer::DrawMeshItem(const DrawItem& item, int program) {
  GpuMesh* g = Upload(*item.mesh);
  if (!g->indexCount) return;
  UseProgram(program);
  BindMaterial(item.material, program);
  SetFrontFace(item.mirrored);
  glBindVertexArray(g->vao);
  const Program& p = programs_[program];
  glUniformMatrix4fv(p.model, 1, GL_FALSE, glm::value_ptr(item.model));
  if (p.normalMatrix >= 0) {
    // The model matrix itself would tilt normals under uneven scale: with scale (2, 1, 1) the
    // normal (1, 1, 0) must become (0.5, 1, 0), not (2, 1, 0).
    glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(item.model));
    glUniformMatrix3fv(p.normalMatrix, 1, GL_FALSE, glm::value_ptr(normalMatrix));
  }
  if (p.receiveShadows >= 0) glUniform1f(p.receiveShadows, item.renderer->receiveShadows ? 1.0f : 0.0f);
  glDrawElements(GL_TRIANGLES, g->indexCount, GL_UNSIGNED_INT, nullptr);
  stats_.drawCalls += 1;
}

// Draws opaque meshes, then outlines, then blended items into the target that RenderFrame() bound
// and cleared. Opaque depths must be complete first, because blended items test against them but
// write none. Depth testing and depth writes are left on, and DrawParticles() counts on the
// testing.
void GlRenderer::DrawScene(const Camera&) {
  glActiveTexture(GL_TEXTURE0 + kShadowUnit);
  glBindTexture(GL_TEXTURE_2D_ARRAY, shadowTexture_);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  for (int index : opaqueOrder_) {
    const DrawItem& item = items_[static_cast<std::size_t>(index)];
    DrawMeshItem(item, item.program);
    stats_.meshDraws += 1;
  }
  if (!outlineOrder_.empty()) {
    // Only back faces are drawn now, so the mesh's own depths, already in the buffer, hide them
    // except where the outline program pushes them past the silhouette.
    glCullFace(GL_FRONT);
    for (int index : outlineOrder_) {
      const DrawItem& item = items_[static_cast<std::size_t>(index)];
      DrawMeshItem(item, kOutline);
      stats_.outlineDraws += 1;
    }
    glCullFace(GL_BACK);
  }
  if (blendedOrder_.empty()) return;
  if (!coloredVertices_.empty()) {
    // DrawParticles() later clears coloredVertices_ and refills the same buffer, so the strips
    // must be uploaded and drawn within this function.
    UploadStream(dynamicVbo_, dynamicVboBytes_, coloredVertices_.data(), coloredVertices_.size() * sizeof(ColoredVertex));
  }
  glEnable(GL_BLEND);
  // The separate alpha factors keep the picture opaque: alpha 0.5 over alpha 1 leaves 0.5 + 1 *
  // 0.5 = 1, where the colour factors would leave 0.5 * 0.5 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  for (int index : blendedOrder_) {
    const DrawItem& item = items_[static_cast<std::size_t>(index)];
    if (item.program == kColored) {
      // A strip is flat and may turn either side to the viewer, so culling would make parts of it
      // vanish.
      glDisable(GL_CULL_FACE);
      UseProgram(kColored);
      BindMaterial(item.material, kColored);
      glBindVertexArray(dynamicVao_);
      glDrawArrays(GL_TRIANGLE_STRIP, item.ribbonFirst, item.ribbonCount);
      stats_.drawCalls += 1;
      glEnable(GL_CULL_FACE);
    } else {
      DrawMeshItem(item, item.program);
      stats_.meshDraws += 1;
    }
  }
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
}

// Draws particles over the scene, still tested against its depths. OrderParticleBatches() decides
// the batch order, LayOutParticleQuads() writes the quads in that order, and each batch becomes
// one draw over its range of indices.
void GlRenderer::DrawParticles(const Camera& camera) {
  const auto& batches = ParticleDrawList::batches();
  const auto& billboards = ParticleDrawList::billboards();
  if (batches.empty() || billboards.empty()) return;
  Vector3 cameraPos = camera.transform().position();
  Quaternion rotation = camera.transform().rotation();
  Vector3 right = rotation * Math::Right, up = rotation * Math::Up, forward = rotation * Math::Forward;
  OrderParticleBatches(cameraPos, forward);
  LayOutParticleQuads(cameraPos, right, up, forward);
  std::size_t quads = coloredVertices_.size() / 4;
  EnsureQuadIndices(quads);
  UploadStream(dynamicVbo_, dynamicVboBytes_, coloredVertices_.data(), coloredVertices_.size() * sizeof(ColoredVertex));

  glEnable(GL_BLEND);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  UseProgram(kColored);
  SetUniform(programs_[kColored].color, Vector4(1.0f));
  // The colour just set belongs to no material; without this reset a later BindMaterial() could
  // take the old one for still bound and skip it.
  boundMaterial_ = nullptr;
  glBindVertexArray(dynamicVao_);
  glActiveTexture(GL_TEXTURE0 + kMainTexUnit);
  for (std::size_t k = 0; k < particleOrder_.size(); ++k) {
    const ParticleBatch& batch = batches[static_cast<std::size_t>(particleOrder_[k].second)];
    auto firstQuad = static_cast<std::size_t>(particleOrder_[k].first);
    // Quads lie without gaps in batch order, so a batch ends where the next begins: batches of 3
    // and 5 quads cover 0 to 3 and 3 to 8, the second starting at index 18.
    std::size_t endQuad = k + 1 < particleOrder_.size() ? static_cast<std::size_t>(particleOrder_[k + 1].first) : quads;
    if (batch.blend == ParticleBlend::Additive) {
      // Adds light without darkening what lies behind, and the last two factors keep the target's
      // alpha as it was.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBindTexture(GL_TEXTURE_2D, TextureFor(batch.texture, dotTexture_));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((endQuad - firstQuad) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(firstQuad * 6 * sizeof(std::uint32_t)));
    stats_.drawCalls += 1;
  }
  stats_.particles = static_cast<int>(quads);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_CULL_FACE);
}

// Leaves the batch order in particleBatchOrder_, with particleOrder_ as scratch for pairs of depth
// and batch. LayOutParticleQuads() reads the first and refills the second with other contents, so
// it must run afterwards.
void GlRenderer::OrderParticleBatches(const Vector3& cameraPos, const Vector3& forward) {
  const auto& batches = ParticleDrawList::batches();
  const auto& billboards = ParticleDrawList::billboards();
  particleBatchOrder_.clear();
  for (std::size_t b = 0; b < batches.size(); ++b) {
    // A batch whose range runs past the billboards is left out, and so is an empty one, whose mean
    // depth would divide by zero.
    if (batches[b].count > 0 && batches[b].first + batches[b].count <= billboards.size()) {
      particleBatchOrder_.push_back(static_cast<int>(b));
    }
  }
  // Batches of one sorting order draw far to near by their mean depth.
  auto meanDepth = [&](const ParticleBatch& batch) {
    float sum = 0;
    for (std::size_t i = batch.first; i < batch.first + batch.count; ++i) sum += glm::dot(billboards[i].position - cameraPos, forward);
    return sum / static_cast<float>(batch.count);
  };
  particleOrder_.clear();
  for (int b : particleBatchOrder_) particleOrder_.push_back({meanDepth(batches[static_cast<std::size_t>(b)]), b});
  std::sort(particleOrder_.begin(), particleOrder_.end(), [&](auto& x, auto& y) {
    int ox = batches[static_cast<std::size_t>(x.second)].sortingOrder, oy = batches[static_cast<std::size_t>(y.second)].sortingOrder;
    if (ox != oy) return ox < oy;
    if (x.first != y.first) return x.first > y.first;
    return x.second < y.second;
  });
  particleBatchOrder_.clear();
  for (auto& entry : particleOrder_) particleBatchOrder_.push_back(entry.second);
}

void GlRenderer::LayOutParticleQuads(const Vector3& cameraPos, const Vector3& right, const Vector3& up,
                                     const Vector3& forward) {
  const auto& batches = ParticleDrawList::batches();
  const auto& billboards = ParticleDrawList::billboards();
  coloredVertices_.clear();
  // Each batch's quads are laid out far to near; the batch's first quad index is remembered in particleOrder_.
  particleOrder_.clear();
  std::vector<std::pair<float, int>>& depthScratch = depthScratch_;
  for (int b : particleBatchOrder_) {
    const ParticleBatch& batch = batches[static_cast<std::size_t>(b)];
    // The float slot now holds the batch's first quad instead of a depth; a float keeps whole
    // numbers exact up to 16,777,216.
    particleOrder_.push_back({static_cast<float>(coloredVertices_.size() / 4), b});
    depthScratch.clear();
    for (std::size_t i = batch.first; i < batch.first + batch.count; ++i) {
      depthScratch.push_back({glm::dot(billboards[i].position - cameraPos, forward), static_cast<int>(i)});
    }
    std::sort(depthScratch.begin(), depthScratch.end(), [](auto& x, auto& y) {
      return x.first != y.first ? x.first > y.first : x.second < y.second;
    });
    for (auto& [depth, i] : depthScratch) {
      const ParticleBillboard& p = billboards[static_cast<std::size_t>(i)];
      float a = p.rotation * Mathf::Deg2Rad;
      float ca = std::cos(a), sa = std::sin(a);
      // Half-size axes turned by the particle's rotation: at 90 degrees `r` points up and `u`
      // points to minus right, so the quad stays a square of side p.size facing the camera.
      Vector3 r = (right * ca + up * sa) * (p.size * 0.5f);
      Vector3 u = (up * ca - right * sa) * (p.size * 0.5f);
      Vector4 color = ToVec(p.color);
      // The corner order must match the index pattern of EnsureQuadIndices(); UiQuad lists its
      // corners in the same order.
      coloredVertices_.push_back({p.position - r - u, {0, 0}, color});
      coloredVertices_.push_back({p.position + r - u, {1, 0}, color});
      coloredVertices_.push_back({p.position + r + u, {1, 1}, color});
      coloredVertices_.push_back({p.position - r + u, {0, 1}, color});
    }
  }
}

// Grows the shared index buffer ahead of need and never shrinks it: 257 quads after 256 allocate
// 512. The pattern is the same for any vertices, so it is rewritten only on growth. A growth
// leaves no vertex array bound, so callers bind theirs afterwards.
void GlRenderer::EnsureQuadIndices(std::size_t quads) {
  if (quads <= quadIboQuads_) return;
  std::size_t count = std::max<std::size_t>({quads, quadIboQuads_ * 2, 256});
  std::vector<std::uint32_t> indices(count * 6);
  for (std::size_t q = 0; q < count; ++q) {
    auto base = static_cast<std::uint32_t>(q * 4);
    std::uint32_t* i = &indices[q * 6];
    // Two triangles share the quad's diagonal: quad 1 gets 4, 5, 6 and 4, 6, 7.
    i[0] = base, i[1] = base + 1, i[2] = base + 2, i[3] = base, i[4] = base + 2, i[5] = base + 3;
  }
  // The element buffer is part of a vertex array's state: bind one that uses it.
  glBindVertexArray(uiVao_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)), indices.data(),
               GL_STATIC_DRAW);
  glBindVertexArray(0);
  quadIboQuads_ = count;
}

// Draws the submitted quads over the picture at full screen resolution, whatever the render scale.
// Depth testing is off, so drawing order alone decides what covers what. Indices are sorted
// instead of the quads, which leaves the submitted list as it was.
void GlRenderer::DrawUi() {
  const auto& quads = UiDrawList::quads();
  if (quads.empty()) return;
  uiOrder_.clear();
  for (std::size_t i = 0; i < quads.size(); ++i) uiOrder_.push_back(static_cast<int>(i));
  // Submission order within one sort order, without stable_sort's per-call buffer.
  std::sort(uiOrder_.begin(), uiOrder_.end(), [&](int a, int b) {
    int x = quads[static_cast<std::size_t>(a)].sortOrder, y = quads[static_cast<std::size_t>(b)].sortOrder;
    return x != y ? x < y : a < b;
  });
  uiVertices_.clear();
  for (int index : uiOrder_) {
    const UiQuad& q = quads[static_cast<std::size_t>(index)];
    Vector4 color = ToVec(q.color);
    for (int k = 0; k < 4; ++k) uiVertices_.push_back({q.corners[k], q.uvs[k], color});
  }
  EnsureQuadIndices(quads.size());
  UploadStream(uiVbo_, uiVboBytes_, uiVertices_.data(), uiVertices_.size() * sizeof(UiVertex));

  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  UseProgram(kUi);
  glUniform2f(programs_[kUi].screenSize, static_cast<float>(final_.width), static_cast<float>(final_.height));
  glBindVertexArray(uiVao_);
  glActiveTexture(GL_TEXTURE0 + kMainTexUnit);
  // Consecutive quads with one texture go in one draw.
  std::size_t runStart = 0;
  // Goes one step past the end so that the last run is drawn too. With textures A, A, B, step 2
  // draws quads 0 and 1, and step 3 draws quad 2. Quads without a texture compare equal and share
  // a run as well.
  for (std::size_t k = 1; k <= uiOrder_.size(); ++k) {
    const Texture2D* runTexture = quads[static_cast<std::size_t>(uiOrder_[runStart])].texture.get();
    if (k < uiOrder_.size() && quads[static_cast<std::size_t>(uiOrder_[k])].texture.get() == runTexture) continue;
    glBindTexture(GL_TEXTURE_2D, TextureFor(quads[static_cast<std::size_t>(uiOrder_[runStart])].texture, whiteTexture_));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>((k - runStart) * 6), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(runStart * 6 * sizeof(std::uint32_t)));
    stats_.drawCalls += 1;
    runStart = k;
  }
  stats_.uiQuads = static_cast<int>(quads.size());
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
}

// Draws one complete frame into final_ and leaves it there for Present() or ReadPixels(). The UI
// and particle lists are read but not cleared, so they can be drawn again.
void GlRenderer::RenderFrame() {
  ++frameNumber_;
  stats_ = {};
  const int width = std::max(1, Screen::width()), height = std::max(1, Screen::height());
  const RenderQuality& quality = QualitySettings::current();
  const int samples = std::clamp(quality.msaaSamples, 1, maxSamples_);
  // Never below one pixel: 1080 x 1920 at scale 0.75 gives an 810 x 1440 scene.
  const int sceneWidth = std::max(1, static_cast<int>(std::lround(width * quality.renderScale)));
  const int sceneHeight = std::max(1, static_cast<int>(std::lround(height * quality.renderScale)));
  EnsureTarget(final_, width, height, 1, true);
  // At full scale without anti-aliasing the scene goes straight into the screen-sized target.
  const bool direct = samples == 1 && sceneWidth == width && sceneHeight == height;
  Target* sceneTarget = &final_;
  if (!direct) {
    EnsureTarget(scene_, sceneWidth, sceneHeight, samples, true);
    sceneTarget = &scene_;
  }
  // GL state may have changed since the last frame, so the cache starts from values that match
  // nothing and the first use of each helper issues its GL call.
  frontFaceMirrored_ = -1;
  currentProgram_ = -1;
  boundMaterial_ = nullptr;
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);

  Camera* camera = Camera::main();
  if (camera) {
    const Light* light = Light::mainLight();
    bool shadows = false;
    SetupFrame(*camera, light, quality, sceneWidth, sceneHeight, shadows);
    Collect(camera, shadows);
    if (shadows) DrawShadows(quality);
    // Uploaded only now because DrawShadows() writes the shadow matrices and parameters into
    // frame_; the shadow pass itself gets its matrix as a plain uniform.
    glBindBuffer(GL_UNIFORM_BUFFER, frameUbo_);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &frame_);
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget->fbo);
    glViewport(0, 0, sceneWidth, sceneHeight);
    const Color& bg = camera->backgroundColor;
    // The window shows an opaque picture, and so do screenshots.
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawScene(*camera);
    DrawParticles(*camera);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget->fbo);
    glViewport(0, 0, sceneWidth, sceneHeight);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  if (!direct) {
    if (samples > 1 && (sceneWidth != width || sceneHeight != height)) {
      // A multisampled picture must be resolved at its own size before it can be scaled.
      EnsureTarget(resolve_, sceneWidth, sceneHeight, 1, false);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolve_.fbo);
      glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, sceneWidth, sceneHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      glBindFramebuffer(GL_READ_FRAMEBUFFER, resolve_.fbo);
    } else {
      glBindFramebuffer(GL_READ_FRAMEBUFFER, scene_.fbo);
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, final_.fbo);
    bool same = sceneWidth == width && sceneHeight == height;
    // With 4 samples and an 810 x 1440 scene, the picture has gone from scene_ to resolve_ at that
    // size and is stretched to 1080 x 1920 here. A copy at equal size needs no filtering.
    glBlitFramebuffer(0, 0, sceneWidth, sceneHeight, 0, 0, width, height, GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, final_.fbo);
  glViewport(0, 0, width, height);
  DrawUi();
  glBindVertexArray(0);
  stats_.sceneWidth = sceneWidth;
  stats_.sceneHeight = sceneHeight;
  stats_.samples = samples;
  if (frameNumber_ % 300 == 0) Purge();
  // One check per frame; the first fault is reported, later ones would repeat it every frame.
  if (GLenum error = glGetError(); error != GL_NO_ERROR && !reportedGlError_) {
    reportedGlError_ = true;
    Log::Error("OpenGL reported error " + std::to_string(error) + " while drawing frame " + std::to_string(frameNumber_));
  }
}

// Copies the last drawn frame to the window. The whole drawable is cleared to black first, so the
// area outside the fitted picture holds nothing from older frames. Before the first frame, or with
// an empty drawable, nothing happens.
void GlRenderer::Present(int drawableWidth, int drawableHeight) {
  if (!final_.fbo || drawableWidth <= 0 || drawableHeight <= 0) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glViewport(0, 0, drawableWidth, drawableHeight);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  float x, y, w, h;
  Window::FitRect(static_cast<float>(drawableWidth), static_cast<float>(drawableHeight), x, y, w, h);
  glBlitFramebuffer(0, 0, final_.width, final_.height, static_cast<GLint>(std::lround(x)), static_cast<GLint>(std::lround(y)),
                    static_cast<GLint>(std::lround(x + w)), static_cast<GLint>(std::lround(y + h)), GL_COLOR_BUFFER_BIT,
                    GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Replaces `out` with the last drawn frame. glReadPixels delivers the bottom row first, as
// Texture2D stores it, so no flip is needed. The call waits until the GPU has finished drawing.
void GlRenderer::ReadPixels(Texture2D& out) {
  out = Texture2D(final_.width, final_.height);
  if (!final_.fbo) return;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, final_.fbo);
  glReadBuffer(GL_COLOR_ATTACHMENT0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, final_.width, final_.height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels().data());
  out.MarkChanged();
}

void GlRenderer::Finish() { glFinish(); }

// Drops GPU copies unused for more than 600 frames and textures whose image is gone; whatever is
// needed again is simply uploaded again. RenderFrame() calls it every 300 frames, so a mesh last
// drawn in frame 1 survives the pass at 600 (1 is not below 0) and goes at 900.
void GlRenderer::Purge() {
  const long long stale = frameNumber_ - 600;
  for (auto it = meshes_.begin(); it != meshes_.end();) {
    if (it->second.lastUsed < stale) {
      glDeleteVertexArrays(1, &it->second.vao);
      glDeleteBuffers(1, &it->second.vbo);
      glDeleteBuffers(1, &it->second.ibo);
      // erase() returns the next entry, so the loop steps forward itself only in the other branch.
      it = meshes_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto it = textures_.begin(); it != textures_.end();) {
    if (it->second.source.expired() || it->second.lastUsed < stale) {
      glDeleteTextures(1, &it->second.id);
      it = textures_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine::gl
