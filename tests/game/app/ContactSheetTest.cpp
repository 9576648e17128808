#include <gtest/gtest.h>

#include "game/app/ContactSheet.h"

namespace game {

namespace {

engine::Texture2D Solid(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  engine::Texture2D t(w, h);
  for (std::size_t i = 0; i < t.pixels().size(); i += 4) {
    t.pixels()[i] = r;
    t.pixels()[i + 1] = g;
    t.pixels()[i + 2] = b;
    t.pixels()[i + 3] = 255;
  }
  return t;
}

const std::uint8_t* At(const engine::Texture2D& t, int x, int y) {
  return &t.pixels()[(static_cast<std::size_t>(y) * t.width() + x) * 4];
}

TEST(ContactSheetTest, ShrinkingAveragesTheSourcePixelsAndKeepsTheShape) {
  engine::Texture2D picture = Solid(4, 8, 0, 0, 0);
  // The left half white: each output pixel of a 2-wide picture covers one half.
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 2; ++x) std::fill_n(&picture.pixels()[(y * 4 + x) * 4], 3, 255);
  }
  engine::Texture2D small = Shrink(picture, 2);
  ASSERT_EQ(small.width(), 2);
  ASSERT_EQ(small.height(), 4);
  EXPECT_EQ(At(small, 0, 0)[0], 255);
  EXPECT_EQ(At(small, 1, 3)[0], 0);
  // One pixel across covers a white and a black half: grey.
  engine::Texture2D one = Shrink(picture, 1);
  ASSERT_EQ(one.height(), 2);
  EXPECT_EQ(At(one, 0, 0)[0], 127);
}

TEST(ContactSheetTest, TilesRunLeftToRightFromTheTopWithTheirLabelsInkedBelow) {
  std::vector<engine::Texture2D> tiles = {Solid(20, 30, 255, 0, 0), Solid(20, 30, 0, 255, 0), Solid(20, 30, 0, 0, 255)};
  engine::Texture2D sheet = ComposeContactSheet(tiles, {"1. One", "2. Two", "3. Three"}, 2);
  // Two columns, two rows; rows of the picture run bottom to top.
  int top = sheet.height() - 1;
  auto colourAt = [&](int x, int yFromTop) { return At(sheet, x, top - yFromTop); };
  EXPECT_EQ(colourAt(6 + 10, 6 + 15)[0], 255) << "the first tile at the top left";
  EXPECT_EQ(colourAt(6 + 26 + 10, 6 + 15)[1], 255) << "the second beside it";
  int secondRow = 6 + 30 + 26 + 6 + 15;
  EXPECT_EQ(colourAt(6 + 10, secondRow)[2], 255) << "the third starts the next row";
  // Some dark ink in the label strip under the first tile.
  bool ink = false;
  for (int y = 6 + 30; y < 6 + 30 + 26; ++y) {
    for (int x = 6; x < 6 + 20; ++x) ink = ink || colourAt(x, y)[0] < 120;
  }
  EXPECT_TRUE(ink);
}

}  // namespace

}  // namespace game
