/*
 * Checks the error classes by their exact texts and codes, then lets real faults happen to see
 * them reported. System and settings errors are built directly from codes, the former also from
 * errno. Fault messages are first made from hand-filled exception records, which needs no fault.
 * The last tests install the translator and a reporter in a child process, cause the fault there,
 * and match both what the reporter printed and the signal that ended the child.
 */
#include "win/WIN_Exception.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <regex>

namespace {

// The system's own error: the errno value and the C library's text for it, the code kept.
TEST(Error, ACodeHasTheSystemsNumberAndText)
{
    for (const int code : {ENOENT, EACCES, ENOSPC, EROFS, EEXIST}) {
        SCOPED_TRACE(code);
        win::Error_t e("f.cpp", 1, static_cast<std::uint32_t>(code));
        EXPECT_EQ(std::string(e.what()), "System error " + std::to_string(code) + "\n" + std::strerror(code) + "\n");
        EXPECT_EQ(e.GetDetail(), std::to_string(code));
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(code));
    }
    // A literal text beside the loop above, which takes its expectation from strerror and so would
    // not notice a wrong text there.
    EXPECT_STREQ(win::Error_t("f.cpp", 1, 13).what(), "System error 13\nPermission denied\n");
}

TEST(Error, LastErrorIsTakenAtConstruction)
{
    // errno is set directly before the construction, since a library call in between could change
    // it.
    errno = 13;
    win::Error_t e("f.cpp", 1);
    EXPECT_EQ(e.GetCode(), 13u);
}

TEST(Error, CodeWithoutSystemTextEndsAfterTheFirstLine)
{
    EXPECT_EQ(win::FormatErrorMessage(999999), "System error 999999\n");
}

TEST(RegError, NamesTheValue)
{
    win::RegError_t e("f.cpp", 1, "Version", 2);
    EXPECT_STREQ(e.what(), "Settings store error 2\nNo such file or directory\n; Reg name: Version");
    EXPECT_EQ(e.GetName(), "Version");
    // Handlers written for the general error must catch settings errors as well.
    EXPECT_THROW(throw e, win::Error_t);
}

// Registry codes are the registry's own numbers, not errno values (5 would read "Input/output error").
TEST(RegError, RegistryCodesHaveTheirOwnTexts)
{
    EXPECT_STREQ(win::RegError_t("f", 1, "Key", 5).what(), "Settings store error 5\nAccess denied\n; Reg name: Key");
    EXPECT_STREQ(win::RegError_t("f", 1, "K", 1009).what(),
                 "Settings store error 1009\nThe settings database is damaged\n; Reg name: K");
}

// Expected texts follow the fault table of the error report.
TEST(StructuredException, MessagesByCode)
{
    // For access violations kind fills parameter 0 and data parameter 1: kind 0 reads as "Read",
    // while 1 and 8 both give "Write". The other codes have no use for the two values.
    struct Case {
        const char* label;
        std::uint32_t code;
        std::uintptr_t kind, data;
        const char* expected;
    } cases[] = {
        {"divide", win::kIntegerDivideByZero, 0, 0, "Integer divide by zero at program address 0x0040102A."},
        {"read", win::kAccessViolation, 0, 0x1c,
         "Read access violation at data address 0x1c,\nprogram address 0x0040102A."},
        {"write", win::kAccessViolation, 1, 0xdeadbeef,
         "Write access violation at data address 0xdeadbeef,\nprogram address 0x0040102A."},
        {"execute shows as write", win::kAccessViolation, 8, 0x10,
         "Write access violation at data address 0x10,\nprogram address 0x0040102A."},
        {"stack", win::kStackOverflow, 0, 0, "Stack overflow at program address 0x0040102A."},
        {"unknown", 0xE06D7363, 0, 0, "Exception: 0xE06D7363 at program address 0x0040102A."},
    };
    for (const Case& c : cases) {
        win::ExceptionPointers_t p;
        p.code = c.code;
        // Program addresses are padded to eight digits, 0x40102A becoming 0x0040102A, while data
        // addresses stay unpadded, as in 0x1c.
        p.address = 0x40102A;
        p.numberParameters = 2;
        p.parameters[0] = c.kind;
        p.parameters[1] = c.data;
        win::StructuredException_t e("f", 1, c.code, &p);
        EXPECT_STREQ(e.what(), c.expected) << c.label;
        EXPECT_EQ(e.GetDetail(), "0x0040102A") << c.label;
        EXPECT_EQ(e.GetProgramAddress(), 0x40102Au) << c.label;
    }
}

TEST(StructuredException, TranslatorThrowsWithItsOwnSource)
{
    win::ExceptionPointers_t p;
    p.code = win::kIllegalInstruction;
    p.address = 0x1234;
    try {
        win::TranslateStructuredException(p.code, &p);
    } catch (const win::StructuredException_t& e) {
        // The source named is the translator's own place of throwing, not this test. The line is a
        // fixed number, so moving that throw means changing it here too.
        EXPECT_STREQ(e.GetSourceFile(), "WIN_Exception.cpp");
        EXPECT_EQ(e.GetLine(), 32u);
        EXPECT_EQ(e.GetCode(), win::kIllegalInstruction);
        EXPECT_STREQ(e.what(), "Illegal instruction at program address 0x00001234.");
    }
}

// Real faults, each in a child process: the report names the fault, then the process ends
// with the signal.
void ReportToStderr(const win::StructuredException_t& fault)
{
    // Goes to stderr because a death test matches its pattern against what the child writes there.
    std::fprintf(stderr, "REPORT[%s] trace=%zu\n", fault.what(), fault.GetStackTrace().size());
}

// An address in the lowest page, which is normally unmapped, so a write to it faults. The pointee
// is volatile so that the compiler keeps the store.
volatile int* g_address = reinterpret_cast<int*>(0x1c);

[[gnu::noinline]] void WriteToSmallAddress() { *g_address = 1; }

[[gnu::noinline]] int DivideByZero(int n)
{
#if defined(__x86_64__)
    int zero = 0, result;
    // Dividing by zero in C++ is undefined and could be optimised away, so the instruction is
    // given directly. cltd extends the sign of eax into edx, which idivl needs as the upper half
    // of the dividend; that is why edx is listed as changed.
    asm volatile("cltd; idivl %2" : "=a"(result) : "a"(n), "r"(zero) : "edx");
    return result;
#else
    // Other processors may not trap on an integer division by zero, so the signal is raised by
    // hand.
    std::raise(SIGFPE);
    return n;
#endif
}

class Faults : public ::testing::Test {
protected:
    // In this style the child starts the test program afresh and runs just the one death test,
    // instead of going on from a fork of a process that may have threads.
    static void SetUpTestSuite() { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(Faults, WriteAccessViolationIsReported)
{
    // Translator and reporter are installed inside the child, so the test process keeps its own
    // signal handling. The pattern takes eight or more digits because 64-bit program addresses can
    // be longer, and trace=[1-9] demands at least one stack frame.
    EXPECT_EXIT(
        {
            win::InstallStructuredExceptionTranslator();
            win::SetFaultReporter(ReportToStderr);
            WriteToSmallAddress();
        },
        ::testing::KilledBySignal(SIGSEGV),
        "REPORT\\[Write access violation at data address 0x1c,\nprogram address 0x[0-9A-F]{8,}\\.\\] trace=[1-9]");
}

#if defined(__x86_64__)
TEST_F(Faults, IntegerDivideByZeroIsReported)
{
    // Printing the result keeps the call in use; the fault comes before there is anything to
    // print. Ending by SIGFPE shows that reporting does not swallow the signal.
    EXPECT_EXIT(
        {
            win::InstallStructuredExceptionTranslator();
            win::SetFaultReporter(ReportToStderr);
            std::printf("%d", DivideByZero(7));
        },
        ::testing::KilledBySignal(SIGFPE),
        "REPORT\\[Integer divide by zero at program address 0x[0-9A-F]{8,}\\.\\]");
}
#endif

} // namespace
