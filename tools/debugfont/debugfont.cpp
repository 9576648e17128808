// Draws the debug text's bitmap font atlas: 16 x 16 cells of 16 x 32 pixels,
// the cell of code c in column c % 16 and row c / 16 from the top, white
// glyphs on transparent black. Cell 127 is solid white: the debug text's
// background samples it.
#define STB_TRUETYPE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#include <stb_truetype.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

// Exits with 2 on wrong usage, and 1 when the font can't be read or the image can't be written.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: debugfont FONT.ttf OUT.png\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration. A file that can't
  // be opened gives an empty vector, caught below. `font` points into this buffer, so it must stay
  // alive and unchanged while glyphs are drawn.
  std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  stbtt_fontinfo font;
  if (ttf.empty() || !stbtt_InitFont(&font, ttf.data(), stbtt_GetFontOffsetForIndex(ttf.data(), 0))) {
    std::fprintf(stderr, "debugfont: cannot read %s\n", argv[1]);
    return 1;
  }
  const int cellW = 16, cellH = 32, width = cellW * 16, height = cellH * 16;
  std::vector<unsigned char> rgba(static_cast<size_t>(width * height) * 4, 0);
  float scale = stbtt_ScaleForMappingEmToPixels(&font, 26.0f);
  int ascent = 0, descent = 0, gap = 0;
  stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
  int baseline = 1 + static_cast<int>(ascent * scale + 0.5f);  // from the cell's top

  // Takes atlas coordinates and doesn't check them; callers must stay inside the image.
  auto put = [&](int x, int y, unsigned char alpha) {
    unsigned char* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    p[0] = p[1] = p[2] = 255;
    p[3] = alpha;
  };
  // Codes below 33 keep their transparent cells. 'A' is 65, so column 1, row 4, with its cell's
  // corner at (16, 128).
  for (int c = 33; c < 256; ++c) {
    int cellX = (c % 16) * cellW, cellY = (c / 16) * cellH;
    if (c == 127) {
      for (int y = 0; y < cellH; ++y)
        for (int x = 0; x < cellW; ++x) put(cellX + x, cellY + y, 255);
      continue;
    }
    if (c >= 128 && c < 160) continue;  // control codes
    int glyph = stbtt_FindGlyphIndex(&font, c);
    // Index 0 means the font lacks the character; its cell stays blank.
    if (!glyph) continue;
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&font, glyph, &advance, &bearing);
    int x0, y0, x1, y1;
    stbtt_GetGlyphBitmapBox(&font, glyph, scale, scale, &x0, &y0, &x1, &y1);
    int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0) continue;
    std::vector<unsigned char> bitmap(static_cast<size_t>(w * h));
    stbtt_MakeGlyphBitmap(&font, bitmap.data(), w, h, w, scale, scale, glyph);
    // Centres the advance width in the cell: 12 pixels gives 2, while 20 gives -2 and relies on
    // the clipping below.
    int penX = (cellW - static_cast<int>(advance * scale + 0.5f)) / 2;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        // x0 already includes the left bearing, and y0 is negative for rows above the baseline.
        int px = penX + x0 + x, py = baseline + y0 + y;
        // Clips to the cell so a large glyph can't spill into its neighbours.
        if (px < 0 || px >= cellW || py < 0 || py >= cellH) continue;
        if (unsigned char a = bitmap[static_cast<size_t>(y * w + x)]) put(cellX + px, cellY + py, a);
      }
    }
  }
  if (!stbi_write_png(argv[2], width, height, 4, rgba.data(), width * 4)) {
    std::fprintf(stderr, "debugfont: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
