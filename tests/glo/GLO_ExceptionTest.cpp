/*
 * Checks that exceptions carry the place they were raised, their text and a stack trace, and that
 * these survive being thrown and copied. An Assert_t fills its trace when it is built, while a
 * plain Exception_t has an empty one until WalkFramePointers runs. A trace holds at most
 * kMaxStackTrace entries. Texts given by id come from a replaceable string loader, which a test
 * swaps and then puts back.
 */
#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(Assert, TrueConditionDoesNothing)
{
    EXPECT_NO_THROW(glo::Assert(true, "GLO_Test.cpp", 7));
}

TEST(Assert, FalseConditionThrowsWithCallersFileAndLine)
{
    try {
        glo::Assert(1 + 1 == 3, "caller/FILE.cpp", 4711);
        FAIL() << "no exception";
    } catch (const glo::Assert_t& e) {
        EXPECT_STREQ(e.what(), "");
        EXPECT_EQ(e.GetDetail(), "");
        EXPECT_STREQ(e.GetSourceFile(), "caller/FILE.cpp");
        EXPECT_EQ(e.GetLine(), 4711u);
        EXPECT_FALSE(e.GetStackTrace().empty());
        EXPECT_LE(e.GetStackTrace().size(), glo::kMaxStackTrace);
    }
}

TEST(Exception, SourceFileIsRelativeToTheTree)
{
    glo::OutOfRange_t e(__FILE__, __LINE__, "x");
    // 10 is the length of "tests/glo/", so only the start of the path is compared. __FILE__ may
    // hold a longer path, depending on how the compiler was called.
    EXPECT_EQ(std::strncmp(e.GetSourceFile(), "tests/glo/", 10), 0) << e.GetSourceFile();
}

// Every kind keeps its fields through a throw by value and a catch by the base.
TEST(Exception, ThrownCopyKeepsAllFields)
{
    glo::Assert_t original("a.cpp", 12);
    try {
        throw original;
    } catch (const glo::Exception_t& e) {
        EXPECT_STREQ(e.GetSourceFile(), "a.cpp");
        EXPECT_EQ(e.GetLine(), 12u);
        EXPECT_EQ(e.GetStackTrace(), original.GetStackTrace());
    }
    try {
        throw glo::Exception_t("b.cpp", 3, "message", "extra");
    } catch (const std::exception& e) {
        // The cast throws std::bad_cast if the thrown object lost its own type on the way.
        auto& x = dynamic_cast<const glo::Exception_t&>(e);
        EXPECT_STREQ(x.what(), "message");
        EXPECT_EQ(x.GetDetail(), "extra");
        EXPECT_TRUE(x.GetStackTrace().empty());
    }
}

TEST(Exception, CommonKinds)
{
    EXPECT_THROW(throw glo::Timeout_t("f", 1), glo::CommunicationsError_t);
    glo::FileError_t file("f", 1, "/some/path");
    EXPECT_EQ(file.GetPath(), "/some/path");
    EXPECT_STREQ(file.what(), "");
    glo::BadNumberFormat_t number("12x", "f", 1);
    EXPECT_STREQ(number.what(), "12x");
    glo::LocaleDoesNotExist_t locale("f", 1, "Klingon_Qo'noS.1252");
    EXPECT_STREQ(locale.what(), "Klingon_Qo'noS.1252");
}

std::string FakeLoader(std::uint32_t id) { return "text " + std::to_string(id); }

TEST(InvalidInput, TextOrStringId)
{
    glo::InvalidInput_t byText("Not a number", "f", 1);
    EXPECT_EQ(byText.GetText(), "Not a number");
    EXPECT_EQ(byText.GetStringId(), 0u);

    glo::InvalidInput_t byId(5306, "f", 1);
    EXPECT_EQ(byId.GetStringId(), 5306u);
    // The loader is installed after byId was built, so the text must be looked up when GetText is
    // called.
    glo::StringLoader_t previous = glo::SetStringLoader(FakeLoader);
    EXPECT_EQ(byId.GetText(), "text 5306");
    // Later tests would otherwise get the fake texts.
    glo::SetStringLoader(previous);
}

TEST(StackTrace, FramePointerWalkFindsCallersAndIsBounded)
{
    glo::Exception_t e("f", 1, {}, {});
    e.WalkFramePointers();
    EXPECT_FALSE(e.GetStackTrace().empty());
    EXPECT_LE(e.GetStackTrace().size(), glo::kMaxStackTrace);
}

int Recurse(int depth, glo::StackTrace_t& out)
{
    if (depth == 0) {
        glo::Assert_t a("f", 1);
        out = a.GetStackTrace();
        return 0;
    }
    return Recurse(depth - 1, out) + 1;
}

TEST(StackTrace, DeepStackIsCutAtFifty)
{
    glo::StackTrace_t trace;
    // The result counts the levels, which shows that all 120 calls were made. That is more than
    // the trace can hold, so its size must be exactly the limit.
    EXPECT_EQ(Recurse(120, trace), 120);
    EXPECT_EQ(trace.size(), glo::kMaxStackTrace);
}

} // namespace
