/*
 * Checks that memory reads, stack walks and error reports fail softly on bad input.
 * VelmorCaptureHere captures a trace from a function whose name the dynamic symbol table holds,
 * and CaptureStack looks for that name in the first frame; noinline keeps the function a frame of
 * its own.
 */
#include "pal/PAL_Error.h"
#include "pal/PAL_StackTrace.h"

#include <gtest/gtest.h>

#include <cerrno>

// Exported (not in an anonymous namespace) so that the dynamic symbol table names it.
[[gnu::noinline]] std::vector<std::uintptr_t> VelmorCaptureHere() { return pal::CaptureStack(10); }

namespace {

TEST(ReadMemory, ReadsMappedAndRefusesUnmapped)
{
    int value = 42, out = 0;
    EXPECT_TRUE(pal::ReadMemory(reinterpret_cast<std::uintptr_t>(&value), &out, sizeof out));
    EXPECT_EQ(out, 42);
    // Address 16 lies in the lowest page, which Linux normally leaves unmapped; the read has to
    // return false instead of raising a signal.
    EXPECT_FALSE(pal::ReadMemory(16, &out, sizeof out));
}

TEST(WalkFrames, StopsAtBadFramesAndKeepsTheBound)
{
    EXPECT_TRUE(pal::WalkFrames(nullptr, 50).empty());
    // 0x1001 is odd and so cannot be a properly aligned frame address.
    EXPECT_TRUE(pal::WalkFrames(reinterpret_cast<const void*>(0x1001), 50).empty());
    auto trace = pal::WalkFrames(__builtin_frame_address(0), 2);
    EXPECT_GE(trace.size(), 1u);
    EXPECT_LE(trace.size(), 2u);
}

TEST(CaptureStack, NamesThisTest)
{
    auto trace = VelmorCaptureHere();
    ASSERT_FALSE(trace.empty());
    EXPECT_NE(pal::DescribeAddress(trace[0]).find("VelmorCaptureHere"), std::string::npos)
        << pal::DescribeAddress(trace[0]);
}

TEST(SystemError, CarriesTheCodeAndText)
{
    // Set right before the call, since any library call in between could change errno.
    errno = ENOENT;
    try {
        pal::ThrowLastError("open /x");
    } catch (const pal::SystemError_t& e) {
        EXPECT_EQ(e.Code(), ENOENT);
        EXPECT_STREQ(e.what(), "open /x: No such file or directory");
    }
    EXPECT_EQ(pal::ErrorText(0), "");
}

} // namespace

