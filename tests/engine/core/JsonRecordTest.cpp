/*
 * Writes reflected structs as JSON and reads them back, covering the exact text, lossless round
 * trips and input that is missing, malformed or out of range. REFLECT lists the fields of a
 * struct, and the reading and writing functions work from that list. FromJson starts from the
 * struct's defaults and throws JsonFormatError on a value it cannot take. FromJsonKeepingValid
 * instead fills an existing record, leaves bad members alone and returns a description of each.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <random>

#include "engine/core/Json.h"
#include "engine/core/Reflection.h"

using namespace engine;

namespace {

// The defaults matter: tests expect level 1 and price 10.5 wherever the text gives no usable
// value.
struct Upgrade {
  int level = 1;
  float price = 10.5f;
  REFLECT(level, price)
};

// The gap between 0 and 3 shows that an enum travels as its numeric value and not as its position.
enum class Mode { Hold = 0, Swipe = 3 };

// The order in REFLECT is the order of the written text, and field names serve as keys letter for
// letter. Renaming a field, reordering the list or changing a default breaks the expected text
// below.
struct Progress {
  int levelIndex = 0;
  float money = 100;
  double played = 0;
  bool isStrentghenFart = true;
  std::string name = "player";
  Mode mode = Mode::Hold;
  Vector2 aim{0, 0};
  Vector3 spawn{1, 2, 3};
  Color tint{1, 0.5f, 0.25f, 1};
  std::vector<int> cleared;
  std::vector<Upgrade> upgrades;
  Upgrade fartforceLevel;
  REFLECT(levelIndex, money, played, isStrentghenFart, name, mode, aim, spawn, tint, cleared, upgrades, fartforceLevel)
};

}  // namespace

TEST(JsonRecordTest, MembersAreWrittenInFieldOrderWithTheirExactNames) {
  Progress p;
  std::string text = ToJson(p);
  // Floating-point fields keep a decimal point even for whole values (100.0), while integers and
  // the enum have none.
  EXPECT_EQ(text,
            R"({"levelIndex":0,"money":100.0,"played":0.0,"isStrentghenFart":true,"name":"player","mode":0,)"
            R"("aim":{"x":0.0,"y":0.0},"spawn":{"x":1.0,"y":2.0,"z":3.0},"tint":{"r":1.0,"g":0.5,"b":0.25,"a":1.0},)"
            R"("cleared":[],"upgrades":[],"fartforceLevel":{"level":1,"price":10.5}})");
}

TEST(JsonRecordTest, EveryValueReadsBackAsWritten) {
  Progress p;
  p.levelIndex = 41;
  // 0.1 has no exact binary form, so the exact comparison below holds only if enough digits are
  // written.
  p.money = 0.1f;
  p.played = 1234.5678901234;
  p.isStrentghenFart = false;
  p.name = "名前 ü";
  p.mode = Mode::Swipe;
  p.aim = {-0.3f, 7.25f};
  // Covers a tiny value, one close to the largest float, and one that needs many digits.
  p.spawn = {1e-7f, -3.4e38f, 123456.789f};
  p.cleared = {1, 2, 3};
  p.upgrades = {{2, 3.3f}, {5, 0.7f}};
  p.fartforceLevel = {9, 99.99f};
  Progress back = FromJson<Progress>(ToJson(p));
  EXPECT_EQ(back.levelIndex, 41);
  EXPECT_EQ(back.money, 0.1f);
  EXPECT_EQ(back.played, p.played);
  EXPECT_FALSE(back.isStrentghenFart);
  EXPECT_EQ(back.name, p.name);
  EXPECT_EQ(back.mode, Mode::Swipe);
  EXPECT_EQ(back.aim, p.aim);
  EXPECT_EQ(back.spawn, p.spawn);
  EXPECT_EQ(back.cleared, p.cleared);
  ASSERT_EQ(back.upgrades.size(), 2u);
  EXPECT_EQ(back.upgrades[1].price, 0.7f);
  EXPECT_EQ(back.fartforceLevel.price, 99.99f);
}

TEST(JsonRecordTest, FloatsRoundTripExactly) {
  // The fixed seed makes each run try the same values.
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 20000; ++i) {
    std::uint32_t b = bits(rng);
    float f;
    // Filling the float from random bits reaches subnormals and negative zero, which a random
    // range of values would hardly produce.
    std::memcpy(&f, &b, sizeof f);
    // Infinities and NaNs are skipped, as they do not survive unchanged.
    if (!std::isfinite(f)) continue;
    Upgrade u;
    u.price = f;
    Upgrade back = FromJson<Upgrade>(ToJson(u));
    // Comparing bytes tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::memcmp(&back.price, &f, sizeof f), 0) << ToJson(u);
  }
}

TEST(JsonRecordTest, MissingMembersKeepDefaultsAndUnknownOnesAreIgnored) {
  // The nested record gives only its level, so its price must stay at 10.5: defaults apply member
  // by member at every depth.
  Progress back = FromJson<Progress>(R"({"levelIndex": 5, "somethingNew": [1, 2], "fartforceLevel": {"level": 4}})");
  EXPECT_EQ(back.levelIndex, 5);
  EXPECT_EQ(back.money, 100);
  EXPECT_EQ(back.name, "player");
  EXPECT_EQ(back.fartforceLevel.level, 4);
  EXPECT_EQ(back.fartforceLevel.price, 10.5f);
  EXPECT_EQ(FromJson<Progress>("{}").spawn, (Vector3{1, 2, 3}));
}

TEST(JsonRecordTest, MalformedTextIsAnErrorTheCallerCanCatch) {
  // The samples include text that does not parse, a root that is not an object, and members of the
  // wrong kind.
  for (const char* bad : {"", "{", "not json", "[1, 2]", R"({"levelIndex": "five"})", R"({"cleared": 3})"}) {
    EXPECT_THROW(FromJson<Progress>(bad), JsonFormatError) << bad;
  }
}

TEST(JsonRecordTest, NonFiniteFloatsAreStoredAsNumbersSoTheRecordStillReads) {
  Upgrade u;
  u.price = std::numeric_limits<float>::quiet_NaN();
  // JSON has no notation for NaN or infinity. NaN becomes 0, and an infinity becomes the largest
  // finite float of the same sign.
  EXPECT_EQ(FromJson<Upgrade>(ToJson(u)).price, 0.0f);
  u.price = -std::numeric_limits<float>::infinity();
  EXPECT_EQ(FromJson<Upgrade>(ToJson(u)).price, -std::numeric_limits<float>::max());
}

TEST(JsonRecordTest, AFloatBeyondFloatRangeReadsAsTheLargestFloatAndWritesBackTheSame) {
  // Both numbers fit a double but not a float, so they are clamped on reading.
  for (const char* text : {R"({"price": 1e86})", R"({"price": -1e300})"}) {
    Upgrade u = FromJson<Upgrade>(text);
    EXPECT_EQ(std::abs(u.price), std::numeric_limits<float>::max()) << text;
    // The clamped value has to be stable: writing and reading it once more changes nothing.
    EXPECT_EQ(FromJson<Upgrade>(ToJson(u)).price, u.price) << text;
  }
}

TEST(JsonRecordTest, IntegersTheFieldCannotHoldAreErrorsNotConversions) {
  // 2147483648 is one more than a 32-bit int holds and is refused in both its integer and its
  // decimal spelling. 1e400 is too large even for a double.
  for (const char* text : {R"({"level": 5.3e65})", R"({"level": -5.3e65})", R"({"level": 2147483648})",
                           R"({"level": 2147483648.0})", R"({"level": -2147483649})", R"({"level": 18446744073709551615})",
                           R"({"level": 1e400})"}) {
    EXPECT_THROW(FromJson<Upgrade>(text), JsonFormatError) << text;
  }
  // The decimal spelling is no obstacle in itself: a whole value that fits is read.
  EXPECT_EQ(FromJson<Upgrade>(R"({"level": -2147483648.0})").level, std::numeric_limits<int>::min());
  EXPECT_EQ(FromJson<Upgrade>(R"({"level": 2147483647})").level, std::numeric_limits<int>::max());
}

namespace {
struct Widths {
  std::uint8_t small = 0;
  unsigned count = 0;
  std::int64_t big = 0;
  REFLECT(small, count, big)
};
}  // namespace

TEST(JsonRecordTest, EachIntegerWidthTakesExactlyTheValuesItCanHold) {
  struct Case {
    const char* text;
    bool reads;
  };
  // Each limit is paired with its nearest neighbour outside, such as 255 and 256. The decimal
  // 9223372036854775808.0 is 2^63, which is also what the largest 64-bit integer rounds to as a
  // double, so a plain comparison in doubles would let it through. 0.5 fails because it is not
  // whole.
  for (auto [text, reads] : std::initializer_list<Case>{
           {R"({"small": 255})", true},
           {R"({"small": 256})", false},
           {R"({"small": -1})", false},
           {R"({"small": 255.0})", true},
           {R"({"small": 256.0})", false},
           {R"({"count": 4294967295})", true},
           {R"({"count": 4294967296})", false},
           {R"({"count": -1})", false},
           {R"({"count": -1.0})", false},
           {R"({"big": -9223372036854775808})", true},
           {R"({"big": 9223372036854775807})", true},
           {R"({"big": 9223372036854775808})", false},
           {R"({"big": 9223372036854775808.0})", false},
           {R"({"big": 0.5})", false},
       }) {
    if (reads) EXPECT_NO_THROW(FromJson<Widths>(text)) << text;
    else EXPECT_THROW(FromJson<Widths>(text), JsonFormatError) << text;
  }
  Widths w = FromJson<Widths>(R"({"small": 255.0, "count": 4294967295, "big": -9223372036854775808})");
  EXPECT_EQ(w.small, 255);
  EXPECT_EQ(w.count, 4294967295u);
  EXPECT_EQ(w.big, std::numeric_limits<std::int64_t>::min());
}

TEST(JsonRecordTest, ReadingKeepingValidKeepsEveryMemberThatReadsAndNamesTheOthers) {
  Progress p;
  // Four members are bad: money is text, cleared has a text element, spawn has a text y, and the
  // nested level is out of range. Lists and vectors are taken whole or not at all, so the good x =
  // 9 is dropped too, while a nested reflected record is handled member by member.
  auto problems = FromJsonKeepingValid(
      R"({"levelIndex": 4, "money": "lots", "name": "kept", "cleared": [1, "two", 3], "spawn": {"x": 9, "y": "up"},
          "fartforceLevel": {"level": 1e99, "price": 2.5}})",
      p);
  EXPECT_EQ(p.levelIndex, 4);
  EXPECT_EQ(p.money, 100) << "the default stays";
  EXPECT_EQ(p.name, "kept");
  EXPECT_TRUE(p.cleared.empty()) << "a list is kept whole or not at all";
  EXPECT_EQ(p.spawn, Vector3(1, 2, 3));
  EXPECT_EQ(p.fartforceLevel.level, 1);
  EXPECT_EQ(p.fartforceLevel.price, 2.5f) << "a nested record keeps its good members";
  std::string all;
  for (auto& problem : problems) all += problem + "\n";
  EXPECT_EQ(problems.size(), 4u) << all;
  // A member of a nested record is named by its path, with a dot between the parts.
  for (const char* name : {"money", "cleared", "spawn", "fartforceLevel.level"}) {
    EXPECT_NE(all.find(name), std::string::npos) << name << " in " << all;
  }
  // The lenient reader still throws when the root is not an object, since there are no members to
  // keep.
  EXPECT_THROW(FromJsonKeepingValid("[1]", p), JsonFormatError);
}

namespace {
struct WithOptional {
  int a = 1;
  std::shared_ptr<Upgrade> extra;
  REFLECT(a, extra)
};
}  // namespace

TEST(JsonRecordTest, AnAbsentOptionalRecordIsNullAndReadsBackAbsent) {
  WithOptional w;
  // A null pointer is written as an explicit null and not left out; further down, an absent member
  // reads as null as well.
  EXPECT_EQ(ToJson(w), R"({"a":1,"extra":null})");
  EXPECT_EQ(FromJson<WithOptional>(ToJson(w)).extra, nullptr);
  w.extra = std::make_shared<Upgrade>(Upgrade{3, 1.5f});
  auto back = FromJson<WithOptional>(ToJson(w));
  ASSERT_NE(back.extra, nullptr);
  EXPECT_EQ(back.extra->level, 3);
  EXPECT_EQ(FromJson<WithOptional>(R"({"a": 2})").extra, nullptr);
}
