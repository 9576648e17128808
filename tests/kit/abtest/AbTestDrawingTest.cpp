/*
 * Checks how test-group values are drawn into the save data: each declared value can come up, an
 * entry without values is logged and draws nothing, and the groups count as assigned afterwards.
 * The Drawing fixture supplies the storage and the log that the tests read.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Preferences.h"
#include "engine/core/Random.h"
#include "kit/abtest/DrawingFixture.h"
#include "kit/data/KitTestSupport.h"
#include "kit/data/SystemServiceStorage.h"

namespace {
using namespace Vexlo::HyperCasual;
using engine::LogLevel;
using Values = std::vector<std::string>;

using kittest::Drawing;

TEST_F(Drawing, EachValueIsDrawnSometimes) {
  engine::Random::InitState(7);
  std::set<std::string> seen;
  AbTestsBase::ActiveEntries entries = {std::make_shared<const AbTestEntry>(0, "Pick", Values{"a", "b", "c"})};
  for (int i = 0; i < 200; ++i) {
    // Emptied each round, so that every call has to fill slot 0 again.
    storage.saveData->testGroupValues.clear();
    storage.InitializeAbTests(entries);
    seen.insert(storage.saveData->testGroupValues.at(0));
  }
  EXPECT_EQ(seen, (std::set<std::string>{"Pick_a", "Pick_b", "Pick_c"}));
}

TEST_F(Drawing, AnEntryWithoutValuesDrawsNothing) {
  AbTestsBase::ActiveEntries entries = {nullptr, std::make_shared<const AbTestEntry>(1, "Void", Values{}),
                                        std::make_shared<const AbTestEntry>(2, "Real", Values{"x"})};
  storage.InitializeAbTests(entries);
  EXPECT_EQ(log.Count("SystemService.InitializeAbTest(): Entry has no value. index=1 prefix=Void", LogLevel::Error),
            1);
  // Real keeps slot 2: the null entry and the one without values before it do not shift it down.
  EXPECT_EQ(storage.saveData->testGroupValues, (Values{"", "", "Real_x"}));
  EXPECT_TRUE(storage.saveData->testGroupAssigned);
}

TEST_F(Drawing, NoEntriesStillMarkTheGroupsAssigned) {
  storage.InitializeAbTests({});
  EXPECT_TRUE(storage.saveData->testGroupAssigned);
  EXPECT_TRUE(storage.saveData->testGroupValues.empty());
}

}  // namespace
