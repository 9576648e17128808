/*
 * Checks how a table of A/B tests turns its declarations into a list of active entries, placed by
 * the number behind a test's name, and what it logs on the way. A test hands a lambda to Create,
 * which stores it in the table and calls CreateEntries; that comes back through OnCreateEntries
 * into the lambda, where Set receives the declarations. The results are read from the returned
 * list, from table.entries and from the captured log.
 */
#include <gtest/gtest.h>

#include <array>

#include "kit/abtest/AbTestsBase.h"
#include "kit/data/KitTestSupport.h"

namespace {
using namespace Vexlo::HyperCasual;
using engine::LogLevel;
using Values = std::vector<std::string>;

/// A table whose declarations each test supplies.
class Table : public AbTestsBase {
 public:
  // B and C share index 2 to force a collision, D at 4 leaves gaps at 1 and 3, and Big and
  // Negative lie beyond the two ends of the accepted range.
  enum class Test { A = 0, B = 2, C = 2, D = 4, Big = 100, Negative = -1 };
  // Must be set before CreateEntries: OnCreateEntries calls it without a check, and an empty
  // std::function throws.
  std::function<void(Table&)> declare;
  void FetchAssigned(const AbTestValueList&) override {}
  template <class... V>
  void Declare(const std::string& prefix, V... values) {
    Set<Test>(prefix, Values{values...});
  }
  void DeclareList(const std::string& prefix, Values values) { Set<Test>(prefix, std::move(values)); }

 protected:
  void OnCreateEntries() override { declare(*this); }

 private:
  // Found by argument-dependent lookup, since Test is nested in this class. B and C have equal
  // values, so only the names listed here tell them apart.
  friend constexpr auto AbTestEnumMembers(Test) {
    using M = AbTestEnumMember<Test>;
    return std::array{M{"A", Test::A}, M{"B", Test::B}, M{"C", Test::C}, M{"D", Test::D}, M{"Big", Test::Big},
                      M{"Negative", Test::Negative}};
  }
};

std::vector<std::string> Prefixes(const AbTestsBase::ActiveEntries& active) {
  std::vector<std::string> out;
  // An empty place becomes "-", so a comparison also pins where the gaps are.
  for (auto& e : active) out.push_back(e ? e->prefix : "-");
  return out;
}

class Extraction : public ::testing::Test {
 protected:
  AbTestsBase::ActiveEntries Create(std::function<void(Table&)> declare) {
    table.declare = std::move(declare);
    return table.CreateEntries();
  }
  Table table;
  kittest::LogCapture log;
};

TEST_F(Extraction, PlacesEachTestAtItsIndexWithGapsEmpty) {
  auto active = Create([](Table& t) {
    t.Declare("D", "x", "y");
    t.Declare("A", "1");
    t.Declare("B", "on", "off");
  });
  EXPECT_EQ(Prefixes(active), (std::vector<std::string>{"A", "-", "B", "-", "D"}));
  EXPECT_EQ(log.Count("[Active AB Tests]\n0\tA\n1\t\n2\tB\n3\t\n4\tD", LogLevel::Information), 1);
}

TEST_F(Extraction, NoTestsGiveNoPlaces) {
  EXPECT_TRUE(Create([](Table&) {}).empty());
  EXPECT_EQ(log.Count("[Active AB Tests]", LogLevel::Information), 1);
}

struct SharedIndexCase {
  const char* name;
  Values first;
  Values second;
  const char* winner;
  bool duplicationReported;
};
void PrintTo(const SharedIndexCase& c, std::ostream* os) { *os << (c.name ? c.name : "null"); }


class SharedIndex : public Extraction, public ::testing::WithParamInterface<SharedIndexCase> {};

// B and C are both index 2.
TEST_P(SharedIndex, ChoosesTheActiveTest) {
  const auto& c = GetParam();
  auto active = Create([&](Table& t) {
    t.DeclareList("B", c.first);
    t.DeclareList("C", c.second);
  });
  ASSERT_EQ(active.size(), 3u);
  ASSERT_TRUE(active[2]);
  EXPECT_EQ(active[2]->prefix, c.winner);
  EXPECT_EQ(log.Count("AB Test Index Duplication: 2: B and C values:" + std::to_string(c.second.size()),
                      LogLevel::Exception),
            c.duplicationReported ? 1 : 0);
  EXPECT_EQ(log.CountAt(LogLevel::Exception), c.duplicationReported ? 1 : 0);
}

// The earlier test keeps the place only if it offers two or more values; otherwise the later one
// takes it. A clash is reported only when both offer a choice, as with {x, y} against {p, q, r}.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharedIndex,
    ::testing::Values(SharedIndexCase{"SingleThenMulti", {"1"}, {"x", "y"}, "C", false},
                      SharedIndexCase{"MultiThenSingle", {"x", "y"}, {"1"}, "B", false},
                      SharedIndexCase{"MultiThenMulti", {"x", "y"}, {"p", "q", "r"}, "B", true},
                      SharedIndexCase{"SingleThenSingle", {"1"}, {"2"}, "C", false},
                      SharedIndexCase{"EmptyThenSingle", {}, {"2"}, "C", false}),
    [](const auto& info) { return std::string(info.param.name); });

// One index of 100 empties the whole result, losing A too, whereas a negative index costs only its
// own entry.
TEST_F(Extraction, AnIndexOver99DisablesEveryTest) {
  auto active = Create([](Table& t) {
    t.Declare("A", "1", "2");
    t.Declare("Big", "x", "y");
  });
  EXPECT_TRUE(active.empty());
  EXPECT_EQ(log.Count("AB Test index over 100. BUG!", LogLevel::Exception), 1);
}

TEST_F(Extraction, ANegativeIndexIsSkipped) {
  auto active = Create([](Table& t) {
    t.Declare("Negative", "x", "y");
    t.Declare("A", "1");
  });
  EXPECT_EQ(Prefixes(active), (std::vector<std::string>{"A"}));
}

// Both refusals are logged and leave the table as it was, so A keeps its first value and the
// later, longer list is dropped.
TEST_F(Extraction, SetRefusesUnknownNamesAndRepeatedPrefixes) {
  auto active = Create([](Table& t) {
    t.Declare("A", "first");
    t.Declare("Nope", "x", "y");
    t.Declare("A", "second", "third");
  });
  EXPECT_EQ(log.CountAt(LogLevel::Exception), 2);
  EXPECT_TRUE(log.AnyContaining("'Nope'", LogLevel::Exception));
  EXPECT_TRUE(log.AnyContaining("Key: A", LogLevel::Exception));
  EXPECT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(table.entries.At("A").values, Values{"first"});
  EXPECT_EQ(table.entries.Find("Nope"), nullptr);
  EXPECT_THROW(table.entries.At("Nope"), std::out_of_range);
  EXPECT_EQ(Prefixes(active), (std::vector<std::string>{"A"}));
}

// A from the first round must not survive into the second, neither in entries nor at index 0.
TEST_F(Extraction, CreatingAgainStartsFromNoEntries) {
  Create([](Table& t) { t.Declare("A", "1"); });
  auto active = Create([](Table& t) { t.Declare("D", "1"); });
  EXPECT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(Prefixes(active), (std::vector<std::string>{"-", "-", "-", "-", "D"}));
}

TEST(AbTestEntry, CreateBoolOffersOnAndOff) {
  auto entry = AbTestEntry::CreateBool(3, "Haptics");
  EXPECT_EQ(entry.index, 3);
  EXPECT_EQ(entry.prefix, "Haptics");
  EXPECT_EQ(entry.values, (Values{"on", "off"}));
}

}  // namespace
