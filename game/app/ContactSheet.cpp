/*
 * Drives the running game through its level table, photographs each level and tiles the shrunken
 * pictures into one labelled PNG. The work is a routine that asks for a level, waits frame by
 * frame until it plays and its camera has come to rest, then captures, shrinks and stores it. Each
 * wait has a frame limit, so a stuck level costs its tile and the exit code but not the rest of
 * the sheet. Pictures hold four bytes per pixel with rows counted from the bottom, and all the
 * drawing helpers rely on that.
 */
#include "game/app/ContactSheet.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cmath>

#include "engine/camera/CameraBrain.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Font.h"
#include "game/framework/GameManager.h"
#include "game/framework/LevelManager.h"
#include "game/framework/LevelPrefab.h"
#include "game/player/PlayerMain.h"

namespace game {

namespace {

constexpr int kTileWidth = 216;
constexpr int kColumns = 7;
constexpr int kLabelHeight = 26;
constexpr int kGap = 6;
constexpr int kTextSize = 16;
// Frames granted for a level to load, and for its camera to blend in.
constexpr int kLoadFrames = 900;
constexpr int kBlendFrames = 600;
// After the blend: the lens fitting to the screen takes half a second.
constexpr int kSettleFrames = 40;

// The rectangle is clipped to the picture, so it may hang over any edge.
void Fill(engine::Texture2D& picture, int x0, int y0, int w, int h, std::array<std::uint8_t, 4> colour) {
  auto& px = picture.pixels();
  for (int y = std::max(0, y0); y < std::min(picture.height(), y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(picture.width(), x0 + w); ++x) {
      std::copy(colour.begin(), colour.end(), px.begin() + (static_cast<std::ptrdiff_t>(y) * picture.width() + x) * 4);
    }
  }
}

/// Writes `text` in dark ink with its baseline at (x, baseline), rows counted from the bottom.
void Write(engine::Texture2D& picture, const std::string& text, int x, int baseline) {
  auto font = engine::Font::Get("Default");
  // Without the font the sheet is still made, only without labels.
  if (!font) return;
  float pen = static_cast<float>(x);
  auto& out = picture.pixels();
  for (unsigned char c : text) {
    const engine::Glyph& glyph = font->GetGlyph(c, kTextSize);
    if (glyph.texture) {
      const engine::Texture2D& page = *glyph.texture;
      // The glyph's corner is given as a fraction of the page; times the page size it becomes a
      // pixel position, rounded because the product may fall just short of a whole number.
      int sx = static_cast<int>(std::lround(glyph.uvMin.x * static_cast<float>(page.width())));
      int sy = static_cast<int>(std::lround(glyph.uvMin.y * static_cast<float>(page.height())));
      int w = static_cast<int>(glyph.size.x), h = static_cast<int>(glyph.size.y);
      int dx = static_cast<int>(std::lround(pen + glyph.offset.x));
      int dy = baseline + static_cast<int>(glyph.offset.y);
      for (int r = 0; r < h; ++r) {
        for (int col = 0; col < w; ++col) {
          int tx = dx + col, ty = dy + r;
          // Glyph pixels beyond the sheet are dropped one by one, so a label may be cut in the
          // middle of a letter.
          if (tx < 0 || ty < 0 || tx >= picture.width() || ty >= picture.height()) continue;
          float a = page.pixels()[(static_cast<std::size_t>(sy + r) * page.width() + static_cast<std::size_t>(sx + col)) * 4 + 3] / 255.0f;
          std::uint8_t* p = &out[(static_cast<std::size_t>(ty) * picture.width() + static_cast<std::size_t>(tx)) * 4];
          // The page's alpha is the ink's coverage: at 0.5, paper of 236 becomes 236 * 0.5 + 30 *
          // 0.5 = 133. The sheet's own alpha stays as it was.
          for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::lround(p[k] * (1 - a) + 30 * a));
        }
      }
    }
    pen += glyph.advance;
    if (pen > picture.width()) break;
  }
}

// True once a level other than `old` is current, loaded and has its player. The id comparison
// keeps the level that still stands right after a load request from passing for the new one.
bool LevelPlaysSince(engine::ObjectId old) {
  GameManager* gm = GameManager::instance();
  LevelManager* levels = gm ? gm->LevelManager() : nullptr;
  LevelPrefab* now = levels ? levels->currentLevel() : nullptr;
  if (!now || levels->isLoadingLevel() || !gm->playerMain || now->gameObject().GetInstanceID() == old) return false;
  return gm->gameState() == GameManager::GameState::Pause || gm->gameState() == GameManager::GameState::Playing;
}

}  // namespace

engine::Texture2D Shrink(const engine::Texture2D& picture, int width) {
  // The picture is never enlarged, and the result is at least one pixel each way.
  width = std::max(1, std::min(width, picture.width()));
  // A 1080 x 1920 picture shrunk to 216 becomes 1920 * 216 / 1080 = 384 high.
  int height = std::max(1, picture.height() * width / std::max(1, picture.width()));
  engine::Texture2D out(width, height);
  const auto& in = picture.pixels();
  for (int y = 0; y < height; ++y) {
    // Each output row averages the source rows from y0 up to but not including y1. Neighbouring
    // blocks meet without gap or overlap: 5 rows shrunk to 2 give 0..2 and 2..5. The max keeps a
    // block from being empty, which would make the division below one by zero.
    int y0 = y * picture.height() / height, y1 = std::max(y0 + 1, (y + 1) * picture.height() / height);
    for (int x = 0; x < width; ++x) {
      int x0 = x * picture.width() / width, x1 = std::max(x0 + 1, (x + 1) * picture.width() / width);
      unsigned sum[4] = {0, 0, 0, 0};
      for (int sy = y0; sy < y1; ++sy) {
        for (int sx = x0; sx < x1; ++sx) {
          for (int k = 0; k < 4; ++k) sum[k] += in[(static_cast<std::size_t>(sy) * picture.width() + sx) * 4 + k];
        }
      }
      unsigned n = static_cast<unsigned>((y1 - y0) * (x1 - x0));
      for (int k = 0; k < 4; ++k) out.pixels()[(static_cast<std::size_t>(y) * width + x) * 4 + k] = static_cast<std::uint8_t>(sum[k] / n);
    }
  }
  return out;
}

engine::Texture2D ComposeContactSheet(const std::vector<engine::Texture2D>& tiles, const std::vector<std::string>& labels,
                                      int columns) {
  if (tiles.empty()) return engine::Texture2D(1, 1);
  // Fewer tiles than columns make a narrower sheet instead of empty cells.
  columns = std::max(1, std::min(columns, static_cast<int>(tiles.size())));
  // Rounded up, so 15 tiles in 7 columns take (15 + 6) / 7 = 3 rows.
  int rows = (static_cast<int>(tiles.size()) + columns - 1) / columns;
  // The first tile sets the cell size for the whole sheet; a larger tile is cut to it and a
  // smaller one leaves background showing.
  int tw = tiles[0].width(), th = tiles[0].height();
  int cellW = tw + kGap, cellH = th + kLabelHeight + kGap;
  engine::Texture2D sheet(columns * cellW + kGap, rows * cellH + kGap);
  Fill(sheet, 0, 0, sheet.width(), sheet.height(), {236, 236, 236, 255});
  for (std::size_t i = 0; i < tiles.size(); ++i) {
    int col = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    // Rows run bottom to top: the first row of tiles sits at the top of the sheet.
    int left = kGap + col * cellW;
    // This is the row just above the tile. In a one-row sheet with tiles 384 high, the sheet is
    // 422 high and top is 416, so the tile fills rows 32 to 415 and its label's baseline is at row
    // 14.
    int top = sheet.height() - kGap - row * cellH;
    const engine::Texture2D& tile = tiles[i];
    for (int y = 0; y < std::min(th, tile.height()); ++y) {
      int ty = top - th + y;
      for (int x = 0; x < std::min(tw, tile.width()); ++x) {
        for (int k = 0; k < 4; ++k) {
          sheet.pixels()[(static_cast<std::size_t>(ty) * sheet.width() + left + x) * 4 + k] =
              tile.pixels()[(static_cast<std::size_t>(y) * tile.width() + x) * 4 + k];
        }
      }
    }
    if (i < labels.size()) Write(sheet, labels[i], left + 2, top - th - kLabelHeight + 8);
  }
  sheet.MarkChanged();
  return sheet;
}

void ContactSheet::Start() { StartRoutine(CoShoot()); }

engine::Routine ContactSheet::CoShoot() {
  engine::Engine& engine = engine::Engine::Instance();
  auto* render = engine.GetSystem<engine::RenderSystem>();
  int waited = 0;
  while ((!GameManager::instance() || !GameManager::instance()->LevelManager() ||
          !LevelPlaysSince(engine::ObjectId{})) && ++waited < kLoadFrames) {
    co_await engine::NextFrame();
  }
  GameManager* gm = GameManager::instance();
  LevelManager* levels = gm ? gm->LevelManager() : nullptr;
  // Running out of frames is not an error by itself here: the tour goes on as long as there is a
  // renderer and a level manager.
  if (!render || !levels) {
    engine::Log::Error("--contact-sheet: the game did not start (no renderer or no level manager)");
    engine.Quit(1);
    co_return;
  }
  // The sheet visits every level; the player's place in the table is put back afterwards.
  const int storedIndex = levels->pureLevelIndex();
  // A copy, so the tour's length and labels stay fixed while levels are loaded.
  const std::vector<std::string> names = levels->levelsName();
  bool failed = false;
  for (int i = 0; i < static_cast<int>(names.size()); ++i) {
    LevelPrefab* current = levels->currentLevel();
    // Taken before the load is requested; afterwards the current level might already be the new
    // one.
    engine::ObjectId old = current ? current->gameObject().GetInstanceID() : engine::ObjectId{};
    levels->currentLevelData = i;
    levels->SetLoadLevelFlag(0, 0, true);
    int frames = 0;
    while (!LevelPlaysSince(old) && ++frames < kLoadFrames) co_await engine::NextFrame();
    // The counter reaches the limit only if the last check failed too; a level that starts on that
    // check leaves it at 899.
    if (frames >= kLoadFrames) {
      engine::Log::Error(fmt::format("--contact-sheet: the level {} did not start", names[static_cast<std::size_t>(i)]));
      failed = true;
      continue;
    }
    for (int f = 0; f < kBlendFrames; ++f) {
      auto* brain = engine::CameraBrain::FindOnMainCamera();
      if (!brain || !brain->IsBlending()) break;
      co_await engine::NextFrame();
    }
    for (int f = 0; f < kSettleFrames; ++f) co_await engine::NextFrame();
    // The request is made one frame ahead, so that the frame drawn in between can be the one
    // captured; CaptureFrame is the fallback when none was kept.
    render->RequestCapture();
    co_await engine::NextFrame();
    auto picture = render->TakeCapture();
    if (!picture) picture = render->CaptureFrame();
    if (!picture) {
      engine::Log::Error("--contact-sheet: no picture could be drawn (no OpenGL context)");
      failed = true;
      // Ends the tour, unlike a level that did not start, but the tiles gathered so far are still
      // written.
      break;
    }
    tiles_.push_back(Shrink(*picture, kTileWidth));
    const std::string& name = names[static_cast<std::size_t>(i)];
    // The number is the place in the table, so it stays right when an earlier level was skipped.
    // "Campaign/Level07" in first place becomes "1. Level07"; without a slash, npos + 1 wraps to 0
    // and the whole name is kept.
    labels_.push_back(fmt::format("{}. {}", i + 1, name.substr(name.find_last_of('/') + 1)));
  }
  levels->currentLevelData = storedIndex;
  gm->SaveLevelData(storedIndex);
  // A sheet with levels missing is still saved, but the run then ends with exit code 1.
  bool saved = !tiles_.empty() && engine::SavePng(ComposeContactSheet(tiles_, labels_, kColumns), path);
  if (saved) std::printf("contact sheet of %zu levels written to %s\n", tiles_.size(), path.string().c_str());
  engine.Quit(saved && !failed ? 0 : 1);
}

}  // namespace game
