#include <gtest/gtest.h>

#include <cstdlib>

// Every test binary plays sound on OpenAL's null backend and SDL's dummy
// driver, whatever the machine has: a test asking for a device gets one that
// is silent, never a real card, a sound server started on its behalf or a
// wait for one. Set here rather than by ctest so that a binary started from
// ctest, from a shell or from a debugger runs the same.
int main(int argc, char** argv) {
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
