#include "engine/render/gl/ShaderPrelude.h"

#include "engine/render/gl/Shaders.h"

namespace engine::gl {

std::string ShaderPrelude(GlslDialect dialect, ShaderStage stage) {
  if (dialect == GlslDialect::Desktop330) return "#version 330 core\n";
  std::string prelude = "#version 300 es\n";
  // World positions and shadow depths lose too much at mediump; the frame
  // block is shared by both stages, whose precisions must then agree.
  prelude += "precision highp float;\nprecision highp int;\n";
  if (stage == ShaderStage::Fragment) prelude += "precision highp sampler2DArrayShadow;\nprecision mediump sampler2D;\n";
  return prelude;
}

std::string AssembleShader(GlslDialect dialect, ShaderStage stage, std::string_view defines, bool frameBlock,
                           std::string_view body) {
  std::string source = ShaderPrelude(dialect, stage);
  source += defines;
  if (frameBlock) source += shaders::kFrameBlock;
  source += body;
  return source;
}

}  // namespace engine::gl
