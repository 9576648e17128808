/*
 * Checks the built-in GLSL programs and the engine's OpenGL calls without needing a graphics
 * context. Two tests search text with regular expressions: one reads the shader bodies, the other
 * walks the engine's source tree. The compile tests write a shader to a temporary file and let the
 * external glslangValidator judge it, and they are skipped where that tool is absent.
 * AssembleShader puts the prelude, the defines and the body together, so each program is compiled
 * four times, once per pairing of dialect and stage.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "engine/render/gl/ShaderPrelude.h"
#include "engine/render/gl/Shaders.h"
#include "support/HeadlessConfig.h"

namespace {

using engine::gl::AssembleShader;
using engine::gl::GlslDialect;
using engine::gl::ShaderStage;
namespace fs = std::filesystem;

// The output is thrown away; a zero exit status alone shows that the shell found the tool and
// could run it.
bool HaveValidator() { return std::system("glslangValidator --version >/dev/null 2>&1") == 0; }

// Compiles one source with the reference front end; the log comes back on failure.
bool Validate(const std::string& source, ShaderStage stage, std::string& log) {
  // The process id keeps test processes that run side by side out of each other's directory. Calls
  // within one process reuse the same name one after another.
  fs::path dir = testsupport::ProcessTempDir() / ("shader_check_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  fs::path file = dir / "source.glsl", out = dir / "log.txt";
  // The stream is a temporary, so the source is flushed and closed at the end of this statement,
  // before the validator opens the file.
  std::ofstream(file) << source;
  // -S names the stage outright, because the .glsl extension does not tell the validator which one
  // it is.
  std::string command = std::string("glslangValidator -S ") + (stage == ShaderStage::Vertex ? "vert " : "frag ") +
                        file.string() + " >" + out.string() + " 2>&1";
  bool ok = std::system(command.c_str()) == 0;
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  log = text.str();
  // The log has to be in memory by now, since it lies in the directory being removed.
  fs::remove_all(dir);
  return ok;
}

// Returns the whole file, or an empty string when it cannot be opened, because the failed copy
// adds nothing to the stream.
std::string ReadFile(const fs::path& path) {
  std::stringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

TEST(ShaderSources, BodiesLeaveVersionAndPrecisionToThePrelude) {
  // With multiline, ^ matches at the start of every line, so a directive halfway down a body is
  // found as well as one at its top.
  std::regex preludeLine(R"(^\s*(#\s*version|precision\s))", std::regex::multiline);
  for (const auto& program : engine::gl::shaders::kPrograms) {
    for (const char* body : {program.vertex, program.fragment, program.defines}) {
      EXPECT_FALSE(std::regex_search(body, preludeLine)) << program.name;
    }
  }
  EXPECT_FALSE(std::regex_search(engine::gl::shaders::kFrameBlock, preludeLine));
}

TEST(ShaderSources, EveryProgramCompilesForDesktopAndEs) {
  if (!HaveValidator()) GTEST_SKIP() << "glslangValidator is not installed (./dev installs glslang-tools)";
  for (const auto& program : engine::gl::shaders::kPrograms) {
    for (GlslDialect dialect : {GlslDialect::Desktop330, GlslDialect::Es300}) {
      for (ShaderStage stage : {ShaderStage::Vertex, ShaderStage::Fragment}) {
        const char* body = stage == ShaderStage::Vertex ? program.vertex : program.fragment;
        std::string source = AssembleShader(dialect, stage, program.defines, program.frameBlock, body);
        std::string log;
        EXPECT_TRUE(Validate(source, stage, log))
            << program.name << (dialect == GlslDialect::Es300 ? " (ES)" : " (desktop)") << ":\n" << log;
      }
    }
  }
}

TEST(ShaderSources, EsNeedsThePreludesPrecisions) {
  if (!HaveValidator()) GTEST_SKIP() << "glslangValidator is not installed (./dev installs glslang-tools)";
  // The surface fragment samples a shadow array, which ES gives no default precision.
  std::string bare = std::string("#version 300 es\n#define TOON\n") + engine::gl::shaders::kFrameBlock +
                     engine::gl::shaders::kSurfaceFragment;
  std::string log;
  EXPECT_FALSE(Validate(bare, ShaderStage::Fragment, log));
}

TEST(ShaderSources, DesktopOnlyCallsStayInThePlatformFile) {
  fs::path dir = fs::path(FARTGAME_SOURCE_ASSETS_DIR) / ".." / "engine";
  // A function name counts only when an opening parenthesis follows, which keeps longer names
  // apart: glClearDepth( is a hit, glClearDepthf( is not.
  std::regex desktopOnly(
      R"(\b(glDrawBuffer|glPolygonMode|glClearDepth|glDepthRange|glMapBuffer|glGetTexImage|glTexImage1D)\s*\(|\bGL_CLAMP_TO_BORDER\b|\bGL_QUADS\b)");
  int checked = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    // stem() drops the extension, so the header and the source of that name are both exempt.
    if (!entry.is_regular_file() || entry.path().stem() == "GlPlatform") continue;
    auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    std::string text = ReadFile(entry.path());
    std::smatch hit;
    EXPECT_FALSE(std::regex_search(text, hit, desktopOnly)) << entry.path() << " uses " << hit.str();
    ++checked;
  }
  // Without this count, a directory holding no C++ files would let the test pass with nothing
  // read.
  EXPECT_GT(checked, 0) << "no engine sources under " << dir;
}

}  // namespace
