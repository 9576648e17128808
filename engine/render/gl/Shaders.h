/*
 * Holds the GLSL text of the renderer's programs as string constants, and a table that pairs a
 * vertex with a fragment body for each program. The unlit, lit and toon entries share one pair of
 * surface bodies and differ only in their define. Attribute locations mean the same in every body:
 * 0 position, 1 normal, 2 uv, 3 outline normal, 4 colour. Bodies that read view, light or time
 * values take them from the shared frame block; the depth and UI programs use plain uniforms
 * instead.
 */
#pragma once

// Bodies of the renderer's programs, in the common subset of GLSL 3.30 core
// and GLSL ES 3.00; AssembleShader puts the dialect's prelude in front.
// Surface programs are built from one source with UNLIT, LIT or TOON defined.

namespace engine::gl::shaders {

// The members stand in the same order as in GlRenderer::FrameBlock, and a change to one side needs
// the same change on the other. Only mat4 and vec4 are used, so std140 adds no padding: five
// matrices of 64 bytes and eight vectors of 16 make 448 bytes. A lone float or vec3 would bring
// alignment rules that a plain C++ struct does not follow.
inline constexpr const char* kFrameBlock = R"(
layout(std140) uniform Frame {
  mat4 uView;
  mat4 uProj;
  mat4 uViewProj;
  mat4 uShadowMatrix[2];
  vec4 uCameraPos;
  vec4 uLightDir;      // xyz: the way the light travels; w: 1 when there is a light
  vec4 uLightColor;    // rgb: colour times intensity; a: shadow strength
  vec4 uAmbient;
  vec4 uShadowParams;  // x: cascades (0 = no shadows), y: far end of cascade 0, z: shadow distance, w: fade length
  vec4 uShadowTexel;   // x, y: normal offset per cascade (world units); z: depth bias; w: one texel in map units
  vec4 uViewport;      // scene target width, height, 1/width, 1/height
  vec4 uTime;          // x: seconds of scaled time, y: unscaled
};
)";

// The view position is computed on the way to clip space because the fragment stage needs its z to
// choose a shadow cascade and fade shadows out. That stage compares vViewZ with positive
// distances, so view z has to grow away from the camera. The normal is left at whatever length the
// matrix and interpolation give it; the fragment stage normalises it.
inline constexpr const char* kSurfaceVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out float vViewZ;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorldPos = world.xyz;
  vNormal = uNormalMatrix * aNormal;
  vUv = aUv;
  vec4 view = uView * world;
  vViewZ = view.z;
  gl_Position = uProj * view;
}
)";

// Points outside a cascade's map count as lit, and surfaces turned from the light skip the shadow
// lookup. The lookup point is pushed along the normal, which with the depth bias keeps a surface
// from shadowing itself. With a shadow distance of 50 and a fade length of 10, a shadow at depth
// 45 has half its strength. In the toon branch a shade tint of 0.5 gives 0.5 on the turned-away
// side, but 0.5 + 0.5 * 0.35 = 0.675 under a full cast shadow. Emission is added after lighting,
// so darkness does not dim it; the unlit branch ignores it.
inline constexpr const char* kSurfaceFragment = R"(
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in float vViewZ;
out vec4 fragColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform vec4 _EmissionColor;
uniform vec4 _ShadeColor;
uniform vec4 _GradientColor;  // towards the top of the mesh's uv; alpha: how far
uniform vec4 _PatternColor;   // world-space checks; alpha: how strong
uniform float _PatternScale;
uniform vec4 _RimColor;       // light on the silhouette's edge; alpha: how strong
uniform sampler2DArrayShadow uShadowMap;
uniform float uReceiveShadows;

float SampleShadow(int cascade, vec3 p) {
  vec4 s = uShadowMatrix[cascade] * vec4(p, 1.0);
  vec3 q = s.xyz / s.w;
  if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 1.0;
  float depth = q.z - uShadowTexel.z;
  float o = uShadowTexel.w;
  float layer = float(cascade);
  // Four filtered taps a texel apart: a soft edge at the cost of the old hard one.
  float sum = texture(uShadowMap, vec4(q.xy + vec2(-1.0, -1.0) * o, layer, depth));
  sum += texture(uShadowMap, vec4(q.xy + vec2(1.0, -1.0) * o, layer, depth));
  sum += texture(uShadowMap, vec4(q.xy + vec2(-1.0, 1.0) * o, layer, depth));
  sum += texture(uShadowMap, vec4(q.xy + vec2(1.0, 1.0) * o, layer, depth));
  return sum * 0.25;
}

float Shadow(vec3 n) {
  if (uShadowParams.x < 0.5 || uReceiveShadows < 0.5 || uLightDir.w < 0.5) return 1.0;
  if (vViewZ > uShadowParams.z) return 1.0;
  int cascade = (uShadowParams.x > 1.5 && vViewZ > uShadowParams.y) ? 1 : 0;
  float offset = cascade == 0 ? uShadowTexel.x : uShadowTexel.y;
  float s = SampleShadow(cascade, vWorldPos + n * offset);
  float fade = clamp((uShadowParams.z - vViewZ) / max(uShadowParams.w, 1e-3), 0.0, 1.0);
  return mix(1.0, s, uLightColor.a * fade);
}

// Checks on the two axes the surface spreads along, so a floor and a wall both get them.
float Checks(vec3 p, vec3 n) {
  vec3 a = abs(n);
  vec2 plane = a.y >= a.x && a.y >= a.z ? p.xz : (a.z >= a.x ? p.xy : p.zy);
  vec2 cell = floor(plane / max(_PatternScale, 1e-3));
  return mod(cell.x + cell.y, 2.0);
}

void main() {
  vec4 base = _Color * texture(_MainTex, vUv);
  base.rgb = mix(base.rgb, _GradientColor.rgb, clamp(vUv.y, 0.0, 1.0) * _GradientColor.a);
#if defined(UNLIT)
  fragColor = base;
#else
  vec3 n = normalize(vNormal);
  // Uniform branches: surfaces without checks or rim light skip their cost.
  if (_PatternColor.a > 0.0) base.rgb = mix(base.rgb, _PatternColor.rgb, Checks(vWorldPos, n) * _PatternColor.a);
  float ndl = dot(n, -uLightDir.xyz);
  float shadow = ndl > 0.0 ? Shadow(n) : 1.0;
#if defined(LIT)
  vec3 light = uAmbient.rgb;
  if (uLightDir.w > 0.5) light += uLightColor.rgb * max(ndl, 0.0) * shadow;
  fragColor = vec4(base.rgb * light + _EmissionColor.rgb, base.a);
#else
  // Two flat bands: the lit side shows the colour as painted, the turned-away
  // side the shade tint. A cast shadow is a softer, lighter version of that
  // tint, so it reads as shade on the surface and not as a hole in it.
  float lit = 1.0;
  float sunlit = 1.0;
  vec3 light = vec3(1.0);
  if (uLightDir.w > 0.5) {
    lit = smoothstep(0.0, 0.04, ndl);
    sunlit = mix(0.35, 1.0, shadow);
    light = uLightColor.rgb;
  }
  vec3 shade = _ShadeColor.rgb;
  vec3 c = base.rgb * mix(shade, vec3(1.0), lit * sunlit) * light;
  if (_RimColor.a > 0.0) {
    vec3 toCamera = normalize(uCameraPos.xyz - vWorldPos);
    float edge = 1.0 - clamp(dot(n, toCamera), 0.0, 1.0);
    c += _RimColor.rgb * (edge * edge * edge) * _RimColor.a;
  }
  fragColor = vec4(c + _EmissionColor.rgb, base.a);
#endif
#endif
}
)";

// The inverted hull: back faces pushed out along the smoothed normals by a
// fixed number of pixels, so the outline keeps its width at any distance.
inline constexpr const char* kOutlineVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec3 aOutline;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform float uOutlinePixels;
void main() {
  vec4 clip = uViewProj * (uModel * vec4(aPosition, 1.0));
  vec3 nView = mat3(uView) * (uNormalMatrix * aOutline);
  vec2 dir = vec2(nView.x * uProj[0][0], nView.y * uProj[1][1]);
  float len = length(dir);
  dir = len > 1e-5 ? dir / len : vec2(0.0);
  clip.xy += dir * uOutlinePixels * 2.0 * uViewport.zw * clip.w;
  gl_Position = clip;
}
)";

// With _OutlineRainbow on, a coloured outline becomes bands of every hue that
// run up the picture; a black one stays black.
inline constexpr const char* kOutlineFragment = R"(
out vec4 fragColor;
uniform vec4 _OutlineColor;
uniform float _OutlineRainbow;
vec3 Hue(float h) { return clamp(abs(mod(h * 6.0 + vec3(0.0, 4.0, 2.0), 6.0) - 3.0) - 1.0, 0.0, 1.0); }
void main() {
  float strength = max(_OutlineColor.r, max(_OutlineColor.g, _OutlineColor.b));
  float bands = gl_FragCoord.y * uViewport.w * 3.0 - uTime.y * 1.5;
  vec3 rainbow = Hue(fract(bands)) * mix(0.6, 1.0, clamp(strength / 0.9, 0.0, 1.0));
  float amount = _OutlineRainbow * smoothstep(0.02, 0.2, strength);
  fragColor = vec4(mix(_OutlineColor.rgb, rainbow, amount), _OutlineColor.a);
}
)";

// Reads only the position and takes the light's matrix as a uniform, so the same program can draw
// each cascade with a different matrix and does not need the frame block.
inline constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * (uModel * vec4(aPosition, 1.0)); }
)";

// Depth is written without any shader output, so the body is empty, but OpenGL ES still needs a
// fragment shader to link the program.
inline constexpr const char* kDepthFragment = R"(
void main() {}
)";

// Lines, trails and particles: world-space vertices with their own colour.
inline constexpr const char* kColoredVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aColor;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPosition, 1.0);
}
)";

// The three factors multiply, alpha included, so a white texture and a white _Color leave the
// vertex colour as it is.
inline constexpr const char* kColoredFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform vec4 _Color;
uniform sampler2D _MainTex;
void main() { fragColor = _Color * vColor * texture(_MainTex, vUv); }
)";

// Positions are in pixels with the origin at the bottom left: on a 1920 by 1080 screen (0, 0) maps
// to (-1, -1) and (960, 540) to the centre. Every vertex gets the same depth, so what covers what
// depends on draw order. uScreenSize must not be zero in either axis.
inline constexpr const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aColor;
uniform vec2 uScreenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreenSize * 2.0 - 1.0, 0.0, 1.0);
}
)";

// There is no material colour here; tint and opacity come from the vertices, so elements of
// different colours can share a draw if they share a texture.
inline constexpr const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTexture;
void main() { fragColor = vColor * texture(uTexture, vUv); }
)";

// One row of the program table. The rows must stay in the order of GlRenderer::ProgramId, from
// kUnlit to kUi, since a row's position is what ties it to its id.
struct ProgramSource {
  const char* name;
  // Placed after the version line and ahead of the bodies, in both stages. The surface source
  // tests only UNLIT and LIT; anything else falls through to the toon branch.
  const char* defines;
  const char* vertex;
  const char* fragment;
  // True when either stage names a member of the frame block; without the block such a source
  // would not compile.
  bool frameBlock;
};

/// Every program the renderer builds, in the order of its program ids.
inline constexpr ProgramSource kPrograms[] = {
    {"unlit", "#define UNLIT\n", kSurfaceVertex, kSurfaceFragment, true},
    {"lit", "#define LIT\n", kSurfaceVertex, kSurfaceFragment, true},
    {"toon", "#define TOON\n", kSurfaceVertex, kSurfaceFragment, true},
    {"outline", "", kOutlineVertex, kOutlineFragment, true},
    {"depth", "", kDepthVertex, kDepthFragment, false},
    {"colored", "", kColoredVertex, kColoredFragment, true},
    {"ui", "", kUiVertex, kUiFragment, false},
};

}  // namespace engine::gl::shaders
