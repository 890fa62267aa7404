/*
 * A single test that passes whenever this program builds and runs.
 */
#include <gtest/gtest.h>

TEST(THRSmoke, Builds) { SUCCEED(); }
