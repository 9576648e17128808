#pragma once
#include <string>
#include <string_view>

namespace engine::gl {

/// The shading languages the renderer's sources are written to compile in:
/// desktop OpenGL 3.3 core and OpenGL ES 3.0 (WebGL 2).
enum class GlslDialect { Desktop330, Es300 };
enum class ShaderStage { Vertex, Fragment };

/// The lines every source starts with: the version and, for ES, the
/// precisions a fragment shader has no default for.
std::string ShaderPrelude(GlslDialect dialect, ShaderStage stage);

/// A complete source: prelude, then the program's defines, then the shared
/// frame block when the program reads it, then the stage's body. Bodies
/// never carry a version or precision line of their own.
std::string AssembleShader(GlslDialect dialect, ShaderStage stage, std::string_view defines, bool frameBlock,
                           std::string_view body);

}  // namespace engine::gl
