// SPDX-License-Identifier: MIT
// The shared generator's worked examples: the sequence every consumer of
// random numbers depends on.
#include <gtest/gtest.h>

#include "game/core/random.h"

namespace vorblix::core {
namespace {

TEST(RandomBelow, WorkedExamples) {
  struct Case {
    uint32_t seed;
    uint16_t n;
    uint32_t next_seed;
    uint16_t result;
  };
  const Case cases[] = {
      {0, 7, 1, 0},
      {12345, 7, 1655067934, 2},
      {0xFFFFFFFF, 7, 0xFFFFFFFFu * 134775813u + 1u, 6},  // top of the range
      {12345, 0, 1655067934, 0},                          // below 0: 0, seed still advances
  };
  for (const Case& c : cases) {
    RandomSeed = c.seed;
    EXPECT_EQ(RandomBelow(c.n), c.result) << "seed " << c.seed;
    EXPECT_EQ(RandomSeed, c.next_seed) << "seed " << c.seed;
  }
}

}  // namespace
}  // namespace vorblix::core
