/*
 * Tests reading test-group values from a list of strings in which a slot holds a prefix, an
 * underscore and the value, as LevelTable_32c does at index 1. A getter looks in the slot first
 * and converts the text if the prefix matches. Otherwise it falls back to the given default or, in
 * the forms that take only an entry, to the entry's first declared value. The tests go from raw
 * slots through matching and fallback to the static conversions.
 */
#include <gtest/gtest.h>

#include "kit/abtest/AbTestValueList.h"

namespace {
using namespace Vexlo::HyperCasual;
using Values = std::vector<std::string>;

const AbTestEntry kSe(0, "Se", {"9"});
const AbTestEntry kLevelTable(1, "LevelTable", {"32c"});
// The first declared value, 0, differs from the stored 23, so an assigned value can be told from a
// fallback.
const AbTestEntry kCombo(4, "Combo", {"0", "23"});
const AbTestEntry kHaptics = AbTestEntry::CreateBool(2, "Haptics");
const AbTestEntry kScale(5, "Scale", {"1.5", "2"});
const AbTestEntry kNoValues(3, "Empty", {});

// Slot positions match the entries' indexes above. 0.75 is not among the values kScale declares,
// yet it has to be read as assigned.
const Values kStored = {"Se_9", "LevelTable_32c", "Haptics_ON", "", "Combo_23", "Scale_0.75"};

TEST(AbTestValueList, RawSlotsOrAbsent) {
  auto list = AbTestValueList::Of(kStored);
  EXPECT_EQ(list.GetTestGroupRawValue(0), "Se_9");
  EXPECT_EQ(list.GetTestGroupRawValue(3), "");
  // The slots run from 0 to 5, so 6 is just past the end. That, a negative index and a null list
  // all give an absent value.
  EXPECT_FALSE(list.GetTestGroupRawValue(6));
  EXPECT_FALSE(list.GetTestGroupRawValue(-1));
  EXPECT_FALSE(AbTestValueList(nullptr).GetTestGroupRawValue(0));
}

struct AssignedCase {
  const char* name;
  Values stored;
  int index;
  const char* prefix;
  // The text expected after the underscore, or nothing when the slot does not belong to the
  // prefix.
  std::optional<std::string> value;
};
// GoogleTest prints the case through this. Streaming a null char pointer is undefined, hence the
// check.
void PrintTo(const AssignedCase& c, std::ostream* os) { *os << (c.name ? c.name : "null"); }


class Assigned : public ::testing::TestWithParam<AssignedCase> {};

TEST_P(Assigned, NeedsThePrefixAndAnUnderscore) {
  const auto& c = GetParam();
  auto list = AbTestValueList::Of(c.stored);
  // Starts with a wrong value, so a failed lookup has to clear the output and not just return
  // false.
  std::optional<std::string> value = "stale";
  EXPECT_EQ(list.TryGetTestGroupStringValue(value, c.index, c.prefix), c.value.has_value());
  EXPECT_EQ(value, c.value);
  // The declared value "first" must not matter: the slot alone decides whether a value is
  // assigned.
  AbTestEntry entry(c.index, c.prefix, {"first"});
  EXPECT_EQ(list.HasTestGroupValue(&entry), c.value.has_value());
}

// The whole prefix and the underscore must match: S fails on Se_9 because an e follows it. The
// value begins after that underscore and may contain more of them, so Se_a_b gives a_b.
INSTANTIATE_TEST_SUITE_P(
    Cases, Assigned,
    ::testing::Values(AssignedCase{"Drawn", kStored, 0, "Se", "9"},
                      AssignedCase{"ShorterPrefixIsNotIt", kStored, 0, "S", std::nullopt},
                      AssignedCase{"OtherPrefixInTheSlot", kStored, 1, "Se", std::nullopt},
                      AssignedCase{"EmptySlot", kStored, 3, "Fart", std::nullopt},
                      AssignedCase{"BeyondTheList", kStored, 9, "Se", std::nullopt},
                      AssignedCase{"EmptyValue", {"Se_"}, 0, "Se", ""},
                      AssignedCase{"UnderscoreInValue", {"Se_a_b"}, 0, "Se", "a_b"},
                      AssignedCase{"NoUnderscore", {"Se9"}, 0, "Se", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// The defaults passed in differ from the stored values, so a getter that fell back would show:
// Combo must give 23, not -1.
TEST(AbTestValueList, EveryGetterUsesTheAssignedValue) {
  auto list = AbTestValueList::Of(kStored);
  EXPECT_EQ(list.GetTestGroupStringValue(1, "LevelTable", "x"), "32c");
  EXPECT_EQ(list.GetTestGroupStringValue(&kLevelTable), "32c");
  EXPECT_EQ(list.GetTestGroupStringValue(&kLevelTable, "x"), "32c");
  EXPECT_TRUE(list.GetTestGroupBoolValue(2, "Haptics", false));
  EXPECT_TRUE(list.GetTestGroupBoolValue(&kHaptics, false));
  EXPECT_TRUE(list.GetTestGroupBoolValue(&kHaptics));
  EXPECT_EQ(list.GetTestGroupIntValue(4, "Combo", -1), 23);
  EXPECT_EQ(list.GetTestGroupIntValue(&kCombo, -1), 23);
  EXPECT_EQ(list.GetTestGroupIntValue(&kCombo), 23);
  EXPECT_EQ(list.GetTestGroupFloatValue(5, "Scale", -1), 0.75f);
  EXPECT_EQ(list.GetTestGroupFloatValue(&kScale, -1), 0.75f);
  EXPECT_EQ(list.GetTestGroupFloatValue(&kScale), 0.75f);
}

TEST(AbTestValueList, WithoutAnAssignedValueEveryGetterFallsBack) {
  // Three ways to have nothing assigned: no slots, no list, and slots with other prefixes. In the
  // last, LevelTable meets y_2 in slot 1, while Combo at index 4 is past the end.
  for (const auto& list : {AbTestValueList::Of({}), AbTestValueList(nullptr), AbTestValueList::Of({"x_1", "y_2"})}) {
    // Given defaults.
    EXPECT_EQ(list.GetTestGroupStringValue(1, "LevelTable", "dflt"), "dflt");
    EXPECT_EQ(list.GetTestGroupStringValue(&kLevelTable, "dflt"), "dflt");
    EXPECT_TRUE(list.GetTestGroupBoolValue(2, "Haptics", true));
    EXPECT_TRUE(list.GetTestGroupBoolValue(&kHaptics, true));
    EXPECT_EQ(list.GetTestGroupIntValue(4, "Combo", 7), 7);
    EXPECT_EQ(list.GetTestGroupIntValue(&kCombo, 7), 7);
    EXPECT_EQ(list.GetTestGroupFloatValue(5, "Scale", 2.5f), 2.5f);
    EXPECT_EQ(list.GetTestGroupFloatValue(&kScale, 2.5f), 2.5f);
    // Entry-only forms: the first declared value, converted.
    EXPECT_EQ(list.GetTestGroupStringValue(&kLevelTable), "32c");
    EXPECT_EQ(list.GetTestGroupIntValue(&kCombo), 0);
    EXPECT_EQ(list.GetTestGroupIntValue(&kSe), 9);
    EXPECT_TRUE(list.GetTestGroupBoolValue(&kHaptics));
    EXPECT_EQ(list.GetTestGroupFloatValue(&kScale), 1.5f);
  }
}

TEST(AbTestValueList, AbsentOrValuelessEntriesFallBackToo) {
  auto list = AbTestValueList::Of(kStored);
  EXPECT_EQ(list.GetTestGroupStringValue(nullptr, "dflt"), "dflt");
  EXPECT_EQ(list.GetTestGroupIntValue(nullptr, 5), 5);
  EXPECT_EQ(list.GetTestGroupFloatValue(nullptr, 0.5f), 0.5f);
  EXPECT_TRUE(list.GetTestGroupBoolValue(nullptr, true));
  EXPECT_FALSE(list.HasTestGroupValue(nullptr));
  // With neither a default nor a declared value to fall back to, the result is the type's own
  // zero: blank text, 0 or false.
  EXPECT_EQ(list.GetTestGroupStringValue(nullptr), "");
  EXPECT_EQ(list.GetTestGroupStringValue(&kNoValues), "");
  EXPECT_EQ(list.GetTestGroupIntValue(&kNoValues), 0);
  EXPECT_FALSE(list.GetTestGroupBoolValue(&kNoValues));
}

TEST(AbTestValueList, AnUnusableAssignedValueGivesTheDefault) {
  // The prefixes match, so these values count as assigned even where they cannot be converted, and
  // the declared values are no longer used.
  auto list = AbTestValueList::Of({"Se_nine", "LevelTable_", "Haptics_yes"});
  EXPECT_EQ(list.GetTestGroupIntValue(&kSe, 3), 3);
  EXPECT_EQ(list.GetTestGroupIntValue(&kSe), 0);  // assigned but not a number: not the declared 9
  EXPECT_EQ(list.GetTestGroupStringValue(&kLevelTable), "");
  // "yes" is neither on nor off. Unassigned, this entry would give its first declared value, true;
  // assigned but unreadable, it gives false.
  EXPECT_FALSE(list.GetTestGroupBoolValue(&kHaptics));
  EXPECT_TRUE(list.GetTestGroupBoolValue(&kHaptics, true));
}

TEST(AbTestValueList, SeesLaterChangesOfTheSharedList) {
  // The list shares this vector instead of copying it, so filling it after construction has to
  // show in the next read.
  auto values = std::make_shared<std::vector<std::string>>();
  AbTestValueList list(values);
  EXPECT_EQ(list.GetTestGroupIntValue(&kCombo, -1), -1);
  *values = {"Se_9", "", "", "", "Combo_23"};
  EXPECT_EQ(list.GetTestGroupIntValue(&kCombo, -1), 23);
}

// --- conversions

struct BoolCase {
  const char* text;
  // Comes back unchanged when the text is neither on nor off.
  bool fallback;
  bool expected;
};
void PrintTo(const BoolCase& c, std::ostream* os) { *os << (c.text ? c.text : "null"); }

class ToBool : public ::testing::TestWithParam<BoolCase> {};
TEST_P(ToBool, OnAndOffInAnyCase) {
  EXPECT_EQ(AbTestValueList::ToBool(GetParam().text, GetParam().fallback), GetParam().expected) << GetParam().text;
}
// Letter case does not matter, but spaces are not trimmed: " on" gives the fallback, whereas ToInt
// accepts " 7 ". "yes" is tried with both fallbacks to show that it decides nothing itself.
INSTANTIATE_TEST_SUITE_P(Cases, ToBool,
                         ::testing::Values(BoolCase{"on", false, true}, BoolCase{"ON", false, true},
                                           BoolCase{"oN", false, true}, BoolCase{"off", true, false},
                                           BoolCase{"Off", true, false}, BoolCase{"OFF", true, false},
                                           BoolCase{"yes", false, false}, BoolCase{"yes", true, true},
                                           BoolCase{"1", false, false}, BoolCase{"true", true, true},
                                           BoolCase{" on", false, false}, BoolCase{"", true, true},
                                           BoolCase{"", false, false}));

struct IntCase {
  const char* text;
  int expected;
};
void PrintTo(const IntCase& c, std::ostream* os) { *os << (c.text ? c.text : "null"); }

class ToInt : public ::testing::TestWithParam<IntCase> {};
TEST_P(ToInt, DecimalIntegersOnly) {
  // -99 marks a refusal, as no accepted text in the cases has that value.
  EXPECT_EQ(AbTestValueList::ToInt(GetParam().text, -99), GetParam().expected) << GetParam().text;
}
// Outer spaces and a single sign are accepted, and leading zeros stay decimal, so 007 is 7.
// 2147483647 is the largest 32-bit int; one more gives the default instead of wrapping around.
INSTANTIATE_TEST_SUITE_P(Cases, ToInt,
                         ::testing::Values(IntCase{"23", 23}, IntCase{"-4", -4}, IntCase{"+5", 5}, IntCase{" 7 ", 7},
                                           IntCase{"007", 7}, IntCase{"2147483647", 2147483647},
                                           IntCase{"2147483648", -99}, IntCase{"1.5", -99}, IntCase{"12a", -99},
                                           IntCase{"0x10", -99}, IntCase{"+-1", -99}, IntCase{"", -99},
                                           IntCase{"  ", -99}));

struct FloatCase {
  const char* text;
  float expected;
};
void PrintTo(const FloatCase& c, std::ostream* os) { *os << (c.text ? c.text : "null"); }

class ToFloat : public ::testing::TestWithParam<FloatCase> {};
TEST_P(ToFloat, DecimalNumbersWithAPoint) {
  // Plain equality is enough, since the expected numbers, such as 0.75 and 3.25, have exact binary
  // forms.
  EXPECT_EQ(AbTestValueList::ToFloat(GetParam().text, -99.0f), GetParam().expected) << GetParam().text;
}
// An exponent is accepted, so 1e2 is 100, but a decimal comma is not. nan and inf are refused,
// although strtof would read them as numbers.
INSTANTIATE_TEST_SUITE_P(Cases, ToFloat,
                         ::testing::Values(FloatCase{"0.75", 0.75f}, FloatCase{"-2", -2.0f}, FloatCase{"+1.5", 1.5f},
                                           FloatCase{" 3.25 ", 3.25f}, FloatCase{"1e2", 100.0f},
                                           FloatCase{"1,5", -99.0f}, FloatCase{"abc", -99.0f},
                                           FloatCase{"nan", -99.0f}, FloatCase{"inf", -99.0f},
                                           FloatCase{"", -99.0f}));

}  // namespace
