/*
 * Checks how an analytics parameter stores its value: one typed value, with text cut to at most 99
 * UTF-16 units without splitting a well-formed character. An independent UTF-16 counter serves as
 * the yardstick for the cutting function. The fixed cases probe the edge at unit 99, and a mixed
 * text is then cut at several alignments.
 */
#include <gtest/gtest.h>

#include "kit/analytics/Analytics.h"

namespace {
using namespace Vexlo::HyperCasual;
using Param = Analytics::Param;

/// UTF-16 units of well-formed UTF-8, or -1 when it is not well-formed.
int Utf16Units(const std::string& text) {
  int units = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<unsigned char>(text[i]);
    // Lead bytes from 0x80 to 0xC1 get length 0 and are rejected: they are continuation bytes, or
    // leads that could only start an overlong form.
    std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    if (length == 0 || i + length > text.size()) return -1;
    for (std::size_t k = 1; k < length; ++k) {
      // A continuation byte has the top bits 10, which the 0xC0 mask isolates.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return -1;
    }
    // Four-byte characters lie outside the basic plane and need a surrogate pair, hence two units;
    // shorter ones need one.
    units += length == 4 ? 2 : 1;
    i += length;
  }
  return units;
}

std::string Repeat(const std::string& piece, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += piece;
  return out;
}

struct CutCase {
  const char* name;
  std::string value;
  std::string expected;
};
// gtest finds this by argument lookup and prints the case name in place of the raw bytes, some of
// which are not valid UTF-8.
void PrintTo(const CutCase& c, std::ostream* os) { *os << (c.name ? c.name : "null"); }


class StringCut : public ::testing::TestWithParam<CutCase> {};

TEST_P(StringCut, KeepsAtMost99UnitsOfWholeCharacters) {
  const auto& c = GetParam();
  // Custom and predefined parameters have separate constructors, and both must cut.
  for (const Param& p : {Param("arg", c.value), Param(Analytics::ParamType::LevelName, c.value)}) {
    EXPECT_EQ(p.StringValue(), c.expected);
    EXPECT_EQ(p.ValueType(), Analytics::ValueType::String);
  }
}

// 98 units leave room for exactly one more, so whatever follows decides what happens at the edge.
const std::string kA98 = Repeat("a", 98);

// For pairs alone, 49 characters make 98 units and a 50th would make 100, so the cut stops at 98.
// In the truncated case each stray byte counts as one unit: 0xE3 is the 99th and stays, 0x81 would
// be the 100th and goes.
INSTANTIATE_TEST_SUITE_P(
    Cases, StringCut,
    ::testing::Values(CutCase{"Short", "hello", "hello"}, CutCase{"Exactly99", Repeat("a", 99), Repeat("a", 99)},
                      CutCase{"Ascii150", Repeat("b", 150), Repeat("b", 99)},
                      CutCase{"TwoByteLast", kA98 + "\xc3\xa9" + "zz", kA98 + "\xc3\xa9"},
                      CutCase{"ThreeByteRun", Repeat("\xe3\x81\x82", 120), Repeat("\xe3\x81\x82", 99)},
                      // A character outside the basic plane takes two units: at unit 99 it does not fit whole.
                      CutCase{"SurrogatePairAtTheEdge", kA98 + "\xf0\x9f\x98\x80" + "z", kA98},
                      CutCase{"SurrogatePairsOnly", Repeat("\xf0\x9f\x98\x80", 60), Repeat("\xf0\x9f\x98\x80", 49)},
                      CutCase{"BrokenBytesCountOneEach", Repeat("\xff", 120), Repeat("\xff", 99)},
                      CutCase{"TruncatedSequenceIsNotSplitInto", kA98 + "\xe3\x81", kA98 + "\xe3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StringCut, WellFormedTextStaysWellFormed) {
  const std::string pieces[] = {"a", "\xc3\xa9", "\xe3\x81\x82", "\xf0\x9f\x98\x80"};
  for (int shift = 0; shift < 4; ++shift) {
    std::string text;
    // 7 is 3 modulo 4, so the index steps backwards through the pieces, and each shift starts on
    // another one. A round of four is 5 units, so 19 rounds make 95. With shift 2 the next three
    // pieces reach 98 and a surrogate pair comes next, which no longer fits; the other shifts
    // reach 99.
    for (int i = 0; i < 200; ++i) text += pieces[(i * 7 + shift) % 4];
    std::string cut = CutToUtf16Units(text, 99);
    // A malformed cut makes Utf16Units return -1, so this lower bound also catches a split
    // character.
    EXPECT_GE(Utf16Units(cut), 98) << shift;
    EXPECT_LE(Utf16Units(cut), 99) << shift;
    EXPECT_EQ(text.compare(0, cut.size(), cut), 0);
  }
}

// Absent text is stored as an empty string, so readers of StringValue need no null case.
TEST(AnalyticsParam, AbsentTextArrivesEmpty) {
  EXPECT_EQ(Param("arg", std::optional<std::string>()).StringValue(), "");
  EXPECT_EQ(Param("arg", static_cast<const char*>(nullptr)).StringValue(), "");
  EXPECT_EQ(Param(Analytics::ParamType::LevelName, std::nullopt).StringValue(), "");
}

TEST(AnalyticsParam, EachFormSetsOneValueAndItsKind) {
  Param i(Analytics::ParamType::Index, 42);
  EXPECT_EQ(i.Type(), Analytics::ParamType::Index);
  EXPECT_EQ(i.ValueType(), Analytics::ValueType::Int);
  EXPECT_FALSE(i.CustomName());
  EXPECT_EQ(i.IntValue(), 42);
  // The value fields that do not match the kind stay at zero or empty.
  EXPECT_EQ(i.FloatValue(), 0);
  EXPECT_EQ(i.StringValue(), "");

  Param f("revenue", 0.0125);
  EXPECT_EQ(f.Type(), Analytics::ParamType::Custom);
  EXPECT_EQ(f.CustomName(), "revenue");
  EXPECT_EQ(f.ValueType(), Analytics::ValueType::Float);
  EXPECT_EQ(f.FloatValue(), 0.0125);
  EXPECT_EQ(f.IntValue(), 0);

  // The value exceeds 32 bits, so it shows that integers are kept at 64 bits.
  Param big("install_time", std::int64_t{1700000000000000});
  EXPECT_EQ(big.ValueType(), Analytics::ValueType::Int);
  EXPECT_EQ(big.IntValue(), 1700000000000000);

  Param s("placement", "banner");
  EXPECT_EQ(s.ValueType(), Analytics::ValueType::String);
  EXPECT_EQ(s.StringValue(), "banner");
  EXPECT_EQ(s.IntValue(), 0);
  EXPECT_EQ(s.FloatValue(), 0);
}

}  // namespace
