#include "engine/ui/Font.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Services.h"
#include "engine/platform/Screen.h"

// Private to this file so another module's copy cannot clash.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_truetype.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace engine {

// The bytes of one font file. A collection (.ttc) holds several faces, and
// fonts that chain the same file share one copy of it.
struct FontFile {
  std::vector<unsigned char> data;
};

struct Font::Face {
  std::string file;
  std::shared_ptr<const FontFile> bytes;
  stbtt_fontinfo info{};
  int ascent = 0, descent = 0, lineGap = 0;
  float EmScale(int pixelSize) const { return stbtt_ScaleForMappingEmToPixels(&info, static_cast<float>(pixelSize)); }
};

namespace {

constexpr int kPadding = 1;
constexpr int kMaxPixelSize = 512;

std::map<std::string, std::shared_ptr<Font>>& FontCache() {
  struct Fonts {
    std::map<std::string, std::shared_ptr<Font>> byName;
  };
  return Services::Current().Get<Fonts>().byName;
}

const std::vector<Font::FaceSpec>& SystemFaces() {
  static const std::vector<Font::FaceSpec> faces = {
      {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", 0},
      {"/usr/share/fonts/truetype/wqy/wqy-microhei.ttc", 0},
  };
  return faces;
}

std::map<std::string, std::weak_ptr<const FontFile>>& FileCache() {
  static std::map<std::string, std::weak_ptr<const FontFile>> cache;
  return cache;
}

// One read of the whole file: font files are megabytes, and reading them a
// character at a time was most of the start-up.
std::shared_ptr<const FontFile> ReadFontFile(const std::string& path) {
  auto& cache = FileCache();
  if (auto it = cache.find(path); it != cache.end()) {
    if (auto shared = it->second.lock()) return shared;
  }
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  std::streamoff size = in.tellg();
  if (size <= 0) return nullptr;
  auto file = std::make_shared<FontFile>();
  file->data.resize(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(file->data.data()), size)) return nullptr;
  cache[path] = file;
  return file;
}

}  // namespace

std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  std::size_t i = 0;
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  while (i < text.size()) {
    unsigned char c = s[i];
    int extra = 0;
    char32_t cp = 0;
    if (c < 0x80) {
      cp = c;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1;
      cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2;
      cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3;
      cp = c & 0x07;
    } else {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    bool ok = true;
    for (int k = 1; k <= extra; ++k) {
      if (i + k >= text.size() || (s[i + k] & 0xC0) != 0x80) {
        ok = false;
        break;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    // Overlong forms and surrogates are as malformed as a broken sequence.
    static constexpr char32_t kMin[4] = {0, 0x80, 0x800, 0x10000};
    if (!ok || cp < kMin[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<std::size_t>(extra) + 1;
  }
  return out;
}

std::shared_ptr<const Font::Face> Font::OpenFace(const FaceSpec& spec, const std::string& fontName) {
  // Faces are immutable once read, so every font chaining the same file and
  // index uses one; held weakly, a face goes with the last font that uses it.
  static std::map<std::pair<std::string, int>, std::weak_ptr<const Face>> cache;
  auto key = std::make_pair(spec.file, spec.index);
  if (auto it = cache.find(key); it != cache.end()) {
    if (auto shared = it->second.lock()) return shared;
  }
  auto face = std::make_shared<Face>();
  face->file = spec.file;
  face->bytes = ReadFontFile(spec.file);
  if (!face->bytes) {
    Log::Warning("font " + fontName + ": cannot read " + spec.file + "; characters it would draw fall through");
    return nullptr;
  }
  const unsigned char* data = face->bytes->data.data();
  int offset = stbtt_GetFontOffsetForIndex(data, spec.index);
  if (offset < 0 || !stbtt_InitFont(&face->info, data, offset)) {
    Log::Warning("font " + fontName + ": " + spec.file + " (face " + std::to_string(spec.index) +
                 ") is not a font stb_truetype reads");
    return nullptr;
  }
  stbtt_GetFontVMetrics(&face->info, &face->ascent, &face->descent, &face->lineGap);
  cache[key] = face;
  return face;
}

Font::Font(std::string name, const std::vector<FaceSpec>& faces)
    : name_(std::move(name)), pending_(faces.rbegin(), faces.rend()) {
  // The first face sets the line metrics; the fallbacks (a CJK face is
  // megabytes) wait until a character needs them.
  LoadNextFace();
  if (faces_.empty()) Log::Error("font " + name_ + " has no readable face; its text is not drawn");
}

bool Font::LoadNextFace() const {
  while (!pending_.empty()) {
    FaceSpec spec = std::move(pending_.back());
    pending_.pop_back();
    if (auto face = OpenFace(spec, name_)) {
      faces_.push_back(std::move(face));
      return true;
    }
  }
  return false;
}

Font::~Font() = default;

int Font::faceCount() const {
  while (LoadNextFace()) {
  }
  return static_cast<int>(faces_.size());
}

std::shared_ptr<Font> Font::Get(const std::string& requested) {
  std::string name = requested.empty() ? "Default" : requested;
  auto& cache = FontCache();
  if (auto it = cache.find(name); it != cache.end()) return it->second;

  std::vector<FaceSpec> faces;
  bool found = false;
  if (auto json = Resources::LoadJson("Fonts/" + name)) {
    found = true;
    auto list = json->find("faces");
    if (list == json->end() || !list->is_array()) {
      Log::Error("font asset Fonts/" + name + ".json needs a \"faces\" list");
    } else {
      for (auto& item : *list) {
        if (!item.is_object() || !item.contains("file") || !item["file"].is_string()) {
          Log::Error("font asset Fonts/" + name + ".json: each face needs a \"file\"");
          continue;
        }
        FaceSpec spec;
        spec.file = item["file"].get<std::string>();
        if (!spec.file.empty() && spec.file[0] != '/') spec.file = (Resources::Root() / "Fonts" / spec.file).string();
        if (auto index = item.find("index"); index != item.end() && index->is_number_integer()) {
          spec.index = index->get<int>();
        }
        faces.push_back(spec);
      }
    }
  }
  if (!found && name != "Default") {
    Log::Error("no font asset Fonts/" + name + ".json; using Default");
    auto fallback = Get("Default");
    cache[name] = fallback;
    return fallback;
  }
  if (!found) Log::Error("no font asset Fonts/" + name + ".json; using the system's faces");
  if (faces.empty()) faces = SystemFaces();
  auto font = std::make_shared<Font>(name, faces);
  cache[name] = font;
  return font;
}

void Font::ClearCache() { FontCache().clear(); }

bool Font::HasCharacter(char32_t codepoint) const {
  for (std::size_t i = 0; i < faces_.size() || LoadNextFace(); ++i) {
    if (stbtt_FindGlyphIndex(&faces_[i]->info, static_cast<int>(codepoint)) != 0) return true;
  }
  return false;
}

bool Font::Place(int w, int h, int& x, int& y, std::shared_ptr<Texture2D>& page) {
  if (w + kPadding > kPageSize || h + kPadding > kPageSize) return false;
  if (pages_.empty() || packer_.x + w + kPadding > kPageSize) {
    if (!pages_.empty()) {
      packer_.x = 0;
      packer_.y += packer_.shelfHeight;
      packer_.shelfHeight = 0;
    }
  }
  if (pages_.empty() || packer_.y + h + kPadding > kPageSize) {
    auto texture = std::make_shared<Texture2D>(kPageSize, kPageSize, std::array<std::uint8_t, 4>{255, 255, 255, 0});
    texture->linearFilter = true;
    texture->name = "font atlas " + name_ + " " + std::to_string(pages_.size());
    if (pages_.empty()) {
      atlasScreenWidth_ = Screen::width();
      atlasScreenHeight_ = Screen::height();
    }
    pages_.push_back(texture);
    packer_ = {};
  }
  x = packer_.x;
  y = packer_.y;
  packer_.x += w + kPadding;
  packer_.shelfHeight = std::max(packer_.shelfHeight, h + kPadding);
  page = pages_.back();
  return true;
}

const Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  auto key = std::make_pair(codepoint, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  // Text drawn at ever new sizes (a scale tween, a render scale that resolution
  // control changes) would add pages without end: past the bound the atlas
  // starts over. Text laid out before keeps its pages until it is laid out again.
  // After a resolution change the glyphs of the old canvas scale are seldom drawn
  // again, so the atlas starts over as soon as it needs a second page; a phone
  // whose resolution control steps the scale up and down keeps one page, not five.
  bool resized = Screen::width() != atlasScreenWidth_ || Screen::height() != atlasScreenHeight_;
  if (pages_.size() > kMaxAtlasPages || (resized && pages_.size() > 1)) {
    glyphs_.clear();
    pages_.clear();
    packer_ = {};
  }

  Glyph glyph;
  int faceIndex = -1, glyphIndex = 0;
  for (std::size_t i = 0; i < faces_.size() || LoadNextFace(); ++i) {
    int g = stbtt_FindGlyphIndex(&faces_[i]->info, static_cast<int>(codepoint));
    if (g != 0) {
      faceIndex = static_cast<int>(i);
      glyphIndex = g;
      break;
    }
  }
  if (faceIndex < 0 && !faces_.empty()) {
    static std::set<char32_t> reported;
    if (reported.insert(codepoint).second) {
      Log::Warning(fmt::format("font {} has no glyph for U+{:04X}", name_, static_cast<std::uint32_t>(codepoint)));
    }
    faceIndex = 0;  // glyph 0: the face's missing-glyph box
  }
  if (faceIndex >= 0) {
    const Face& face = *faces_[static_cast<std::size_t>(faceIndex)];
    float scale = face.EmScale(pixelSize);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&face.info, glyphIndex, &advance, &bearing);
    glyph.advance = static_cast<float>(advance) * scale;
    glyph.face = faceIndex;
    glyph.glyphIndex = glyphIndex;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&face.info, glyphIndex, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    int px = 0, py = 0;
    std::shared_ptr<Texture2D> page;
    if (w > 0 && h > 0 && Place(w, h, px, py, page)) {
      std::vector<unsigned char> bitmap(static_cast<std::size_t>(w * h));
      stbtt_MakeGlyphBitmap(&face.info, bitmap.data(), w, h, w, scale, scale, glyphIndex);
      auto& pixels = page->pixels();
      // The bitmap runs top to bottom; the atlas bottom to top.
      for (int r = 0; r < h; ++r) {
        int row = py + (h - 1 - r);
        for (int c = 0; c < w; ++c) {
          pixels[(static_cast<std::size_t>(row) * kPageSize + static_cast<std::size_t>(px + c)) * 4 + 3] =
              bitmap[static_cast<std::size_t>(r * w + c)];
        }
      }
      page->MarkChanged();
      glyph.texture = page;
      const float inv = 1.0f / static_cast<float>(kPageSize);
      glyph.uvMin = {static_cast<float>(px) * inv, static_cast<float>(py) * inv};
      glyph.uvMax = {static_cast<float>(px + w) * inv, static_cast<float>(py + h) * inv};
      glyph.offset = {static_cast<float>(x0), static_cast<float>(-y1)};
      glyph.size = {static_cast<float>(w), static_cast<float>(h)};
    }
  }
  return glyphs_.emplace(key, glyph).first->second;
}

float Font::Kerning(char32_t left, char32_t right, int pixelSize) const {
  if (faces_.empty()) return 0;
  // Only pairs drawn by one face have kerning; across faces there is none.
  for (std::size_t i = 0; i < faces_.size() || LoadNextFace(); ++i) {
    const Face* face = faces_[i].get();
    int a = stbtt_FindGlyphIndex(&face->info, static_cast<int>(left));
    int b = stbtt_FindGlyphIndex(&face->info, static_cast<int>(right));
    if (a == 0 && b == 0) continue;
    if (a == 0 || b == 0) return 0;
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&face->info, a, b)) * face->EmScale(pixelSize);
  }
  return 0;
}

float Font::ascent(int pixelSize) const {
  return faces_.empty() ? static_cast<float>(pixelSize) * 0.8f
                        : static_cast<float>(faces_[0]->ascent) * faces_[0]->EmScale(pixelSize);
}
float Font::descent(int pixelSize) const {
  return faces_.empty() ? static_cast<float>(pixelSize) * -0.2f
                        : static_cast<float>(faces_[0]->descent) * faces_[0]->EmScale(pixelSize);
}
float Font::lineGap(int pixelSize) const {
  return faces_.empty() ? 0.0f : static_cast<float>(faces_[0]->lineGap) * faces_[0]->EmScale(pixelSize);
}

}  // namespace engine
