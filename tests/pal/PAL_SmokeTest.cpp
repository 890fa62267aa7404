/*
 * Asserts nothing and passes once the test program builds and starts.
 */
#include <gtest/gtest.h>

TEST(PALSmoke, Builds) { SUCCEED(); }
