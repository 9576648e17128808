#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace engine {

/// A glyph rasterised at one pixel size, placed in an atlas page. Metrics are
/// in raster pixels, y up, relative to the pen on the baseline.
struct Glyph {
  std::shared_ptr<Texture2D> texture;  // null for glyphs with no ink (a space)
  Vector2 uvMin{0, 0}, uvMax{0, 0};
  Vector2 offset{0, 0};  // lower-left corner of the bitmap
  Vector2 size{0, 0};    // bitmap size
  float advance = 0;
  int face = -1;  // which face of the chain drew it; -1: none has it
  int glyphIndex = 0;
};

/// A font: a chain of font files tried per character, so Latin text uses the
/// first face and Japanese or Chinese falls through to a CJK face. Glyphs are
/// rasterised on first use at the size asked for into shared atlas textures.
/// A face is read when a character first falls through to it.
///
/// Fonts are assets: assets/Fonts/<name>.json lists the faces,
///   {"faces": [{"file": "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"},
///              {"file": "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", "index": 0}]}
/// (a relative file is taken from the Fonts folder). A face that cannot be
/// read is skipped with a log line; the rest of the chain still serves.
class Font {
 public:
  struct FaceSpec {
    std::string file;
    int index = 0;
  };
  explicit Font(std::string name, const std::vector<FaceSpec>& faces);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  /// The named font, loaded once; an unknown name falls back to "Default",
  /// and a missing Default asset to the system's DejaVu Sans and WenQuanYi Micro Hei.
  static std::shared_ptr<Font> Get(const std::string& name);
  static void ClearCache();

  const std::string& name() const { return name_; }
  /// Readable faces of the chain (reads every face not read yet).
  int faceCount() const;
  /// Whether any face is readable; reads no more than the first.
  bool HasFace() const { return !faces_.empty(); }
  bool HasCharacter(char32_t codepoint) const;
  /// The glyph for a character at `pixelSize` (em size in pixels). A character
  /// no face has is drawn as the first face's missing-glyph box.
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize);
  /// Kerning between two characters drawn by the same face, in raster pixels.
  float Kerning(char32_t left, char32_t right, int pixelSize) const;
  /// Line metrics of the first face at `pixelSize`, in pixels (descent is negative).
  float ascent(int pixelSize) const;
  float descent(int pixelSize) const;
  float lineGap(int pixelSize) const;
  float lineHeight(int pixelSize) const { return ascent(pixelSize) - descent(pixelSize) + lineGap(pixelSize); }

  const std::vector<std::shared_ptr<Texture2D>>& pages() const { return pages_; }
  static constexpr int kPageSize = 1024;
  static constexpr std::size_t kMaxAtlasPages = 4;

 private:
  struct Face;
  struct Packer {
    int x = 0, y = 0, shelfHeight = 0;
  };
  bool Place(int w, int h, int& x, int& y, std::shared_ptr<Texture2D>& page);
  static std::shared_ptr<const Face> OpenFace(const FaceSpec& spec, const std::string& fontName);
  /// Reads the chain's next readable face; false when none is left.
  bool LoadNextFace() const;

  std::string name_;
  // Faces are read in chain order as characters need them: a face is only
  // read once every face before it lacks a character.
  mutable std::vector<std::shared_ptr<const Face>> faces_;
  mutable std::vector<FaceSpec> pending_;  // the unread rest of the chain, last first
  std::map<std::pair<char32_t, int>, Glyph> glyphs_;
  std::vector<std::shared_ptr<Texture2D>> pages_;
  Packer packer_;
  /// The screen resolution when the atlas was started.
  int atlasScreenWidth_ = 0, atlasScreenHeight_ = 0;
};

/// UTF-8 to code points; malformed bytes become U+FFFD, never a crash.
std::u32string DecodeUtf8(std::string_view text);

}  // namespace engine
