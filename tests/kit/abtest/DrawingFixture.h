#pragma once
#include <gtest/gtest.h>

#include "kit/data/KitTestSupport.h"
#include "kit/data/SystemServiceStorage.h"

namespace kittest {

/// A first launch's storage, with nothing drawn yet, on a headless engine whose
/// preferences live in memory: where a test draws the A/B test groups.
class Drawing : public ::testing::Test {
 protected:
  Drawing() { storage.LoadSaveData(nullptr); }
  KitEngine kit{false};
  LogCapture log;
  Vexlo::HyperCasual::SystemServiceStorage storage;
};

}  // namespace kittest
