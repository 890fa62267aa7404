/*
 * Registers one test that passes once this program builds and runs.
 */
#include <gtest/gtest.h>

TEST(WINSmoke, Builds) { SUCCEED(); }
