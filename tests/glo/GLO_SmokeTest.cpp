/*
 * Passes whenever the test program compiles, links and starts.
 */
#include <gtest/gtest.h>

TEST(GLOSmoke, Builds) { SUCCEED(); }
