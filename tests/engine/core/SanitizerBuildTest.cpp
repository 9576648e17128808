#include <gtest/gtest.h>

#include <climits>

#if defined(__SANITIZE_ADDRESS__)
#define FARTGAME_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define FARTGAME_SANITIZED 1
#endif
#endif

namespace {

// Left to its defaults, UndefinedBehaviorSanitizer prints a line and goes on,
// and the test that ran into it passes: a sanitizer build must end there.
TEST(SanitizerBuild, UndefinedBehaviourEndsTheProcess) {
#ifndef FARTGAME_SANITIZED
  GTEST_SKIP() << "not a sanitizer build";
#else
  EXPECT_DEATH(
      {
        volatile int big = INT_MAX;
        volatile int sum = big + 1;
        (void)sum;
      },
      "signed integer overflow");
#endif
}

}  // namespace
