// The error record: the checked build type and part number, the names of the system, the
// summary of each build type, and what a fault leaves for the next start.
#include "err/AE1_ErrorReport.h"
#include "err/ERR_ClientError.h"
#include "err/ERR_CrashRecord.h"
#include "err/ERR_LogFile.h"
#include "pal/PAL_CrashRecord.h"
#include "pal/PAL_Signals.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Checks the error record from its single fields up to a real crash. The first tests feed fixed
// texts, build types and times to the checks, the name functions and the summary, and compare
// exact results. The crash tests first take a record through its byte format and into an error,
// then fork a child that arms a record in a temporary folder and faults. The parent plays the next
// start: it takes the record the child left and reads the resulting report. It disarms after
// taking, because TakeAndArmCrashRecord also arms a record for the calling process.
err::ProgramData_t Program(const std::string& buildType)
{
    return {"Tarvik", {5, 1, 0, 3}, buildType, "Oct 25 2005, 11:03:07", "jdoe", 1033, "006-A0052-00"};
}

TEST(ErrorRecord, BuildTypesAndPartNumbersOutsideTheirRestrictionsAreRefused)
{
    // The groups have three, five and two characters, and capitals and digits may mix in each. The
    // Ä takes two bytes in UTF-8 and still counts as one character, so the length must not be
    // measured in bytes.
    const struct {
        const char* partNumber;
        bool valid;
    } numbers[] = {{"ABC-12345-00", true}, {"1A2-B3C4D-9Z", true}, {"ÄBC-12345-00", true}, {"abc-12345-00", false},
                   {"ABC-1234-00", false}, {"ABC-12345-000", false}, {"", false}};
    for (const auto& n : numbers) {
        SCOPED_TRACE(n.partNumber);
        if (n.valid) EXPECT_NO_THROW(ae1::CheckPartNumber(n.partNumber));
        else EXPECT_THROW(ae1::CheckPartNumber(n.partNumber), glo::OutOfRange_t);
    }
    for (const char* type : {"Internal", "Alpha", "Beta", "Release"}) EXPECT_NO_THROW(ae1::CheckBuildType(type));
    for (const char* type : {"release", "Debug", ""}) EXPECT_THROW(ae1::CheckBuildType(type), glo::OutOfRange_t);
    // The constructor checks the build type itself, so no record with an unknown one can be built.
    EXPECT_THROW(err::ClientError_t(err::ErrorInfo_t(), Program("Nightly"), {}, 0), glo::OutOfRange_t);
}

TEST(ErrorRecord, NamesOfTheSystemAndTheSourceFile)
{
    // PRETTY_NAME wins over NAME, and the quotes around its value are dropped.
    EXPECT_EQ(err::OperatingSystemName("NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "Linux",
                                       "6.1.0-18-amd64", "x86_64"),
              "Debian GNU/Linux 12 (bookworm), Linux 6.1.0-18-amd64 x86_64");
    EXPECT_EQ(err::OperatingSystemName("NAME=Alpine\n", "Linux", "6.6", "aarch64"), "Alpine, Linux 6.6 aarch64");
    // With no name and no machine, the comma and the trailing space go as well.
    EXPECT_EQ(err::OperatingSystemName("", "Linux", "6.6", ""), "Linux 6.6");
    EXPECT_EQ(err::ProcessorName("processor\t: 0\nmodel name\t: AMD EPYC 7B13\n", "x86_64"), "AMD EPYC 7B13");
    // Without a "model name" line the machine name passed as the second argument stands in.
    EXPECT_EQ(err::ProcessorName("processor : 0\nBogoMIPS : 48\n", "aarch64"), "aarch64");
    // Both kinds of slash end a folder, and the name is put in capitals, so all four spellings
    // give one result.
    for (const char* path : {"D:\\src\\glo\\GLO_Foo.cpp", "src/glo/GLO_Foo.cpp", "GLO_Foo.cpp", "glo_foo.CPP"})
        EXPECT_EQ(err::SourceFileName(path), "GLO_FOO.CPP") << path;
    // The computer the tests run on has a name, a processor and memory.
    const err::ComputerData_t here = err::ThisComputer();
    EXPECT_FALSE(here.operatingSystem.empty());
    EXPECT_FALSE(here.processor.empty());
    EXPECT_GT(here.ramKiB, 0u);
}

TEST(ErrorRecord, TheSummaryOfEachBuildType)
{
    err::ErrorInfo_t info;
    info.sourceFile = "src/app/APP_Document.cpp";
    info.line = 210;
    info.message = "The file is damaged.";
    const err::ComputerData_t computer{"Linux 6.1 x86_64", "Test CPU", 524288};
    // The time 1766149509 used below is 2025-12-19 13:05:09 UTC; the summary shows it month first,
    // on a twelve-hour clock, without a leading zero in the hour.
    const std::string head = "\nApp: Tarvik\nAt: 12/19/2025 1:05:09 PM (UTC)\nOS: Linux 6.1 x86_64\nProcessor: Test CPU, RAM: 524288\n";
    const struct {
        const char* type;
        std::string rest;
    } cases[] = {
        {"Release", "APP_DOCUMENT.CPP-210-5.1.0.3\nThe file is damaged."},
        {"Beta", "APP_DOCUMENT.CPP-210-5.1.0\nThe file is damaged."},
        {"Alpha", "APP_DOCUMENT.CPP-210-5.1.0\nOct 25 2005, 11:03:07\nThe file is damaged."},
        {"Internal", "APP_DOCUMENT.CPP-210-5.1.0\nOct 25 2005, 11:03:07(jdoe)\nThe file is damaged."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(err::ClientError_t(info, Program(c.type), computer, 1766149509).GetSummary(), head + c.rest) << c.type;
    // Without a message its line break goes too, and the summary ends with the version.
    info.message.clear();
    EXPECT_EQ(err::ClientError_t(info, Program("Release"), computer, 1766149509).GetSummary(), head + "APP_DOCUMENT.CPP-210-5.1.0.3");
}

TEST(CrashRecord, TheRecordReadsBackAndAnythingElseIsNoRecord)
{
    pal::CrashRecord_t record;
    record.signal = SIGSEGV;
    record.code = 1;
    record.programAddress = 0x7f0012345678;
    record.dataAddress = 0;
    // The first address lies outside the one module below and the second inside it, so both ways
    // of resolving a frame are covered.
    record.frames = {0x7f0012345678, 0x55550000abcd};
    record.modules = {{0x555500000000, 0x555500100000, 0x555500000000, "00ff", "/usr/bin/tarvik"}};
    const std::string bytes = pal::FormatCrashRecord(record);
    const auto back = pal::ParseCrashRecord(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->frames, record.frames);
    EXPECT_EQ(back->modules[0].path, "/usr/bin/tarvik");
    // One byte missing at the front shifts every field after it, so this must not pass as a
    // record.
    EXPECT_FALSE(pal::ParseCrashRecord(bytes.substr(1)));
    // This has the right length, so the length alone must not be enough to accept it.
    EXPECT_FALSE(pal::ParseCrashRecord(std::string(bytes.size(), '\0')));
    std::string tooMany = bytes;
    // The frame count sits at byte 32. The real count is 2; with 51 there the whole record is
    // refused.
    tooMany[32] = 51;  // 51 frames
    EXPECT_FALSE(pal::ParseCrashRecord(tooMany));
    const ae1::Error_t error = err::CrashError(*back, 1766149509);
    EXPECT_EQ(error.exception.programAddress, std::optional<std::uint64_t>(0x7f0012345678));
    ASSERT_EQ(error.exception.stackTrace.size(), 2u);
    // No module covers this address, so it is kept without an offset.
    EXPECT_FALSE(error.exception.stackTrace[0].offset);
    // 0x55550000abcd less the module's 0x555500000000 leaves 0xabcd.
    EXPECT_EQ(error.exception.stackTrace[1].offset, std::optional<std::uint64_t>(0xabcd));
    EXPECT_EQ(error.exception.stackTrace[1].buildId, "00ff");
}

// Kept out of line so that the fault has a stack frame of its own.
[[gnu::noinline]] void Fault()
{
    // volatile keeps the compiler from dropping a store that nothing reads.
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

TEST(CrashRecord, AFaultOfOneRunBecomesAnErrorOfTheNextStart)
{
    char pattern[] = "/tmp/err_crash_XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string folder = pattern;
    // The fault ends its process, so it has to happen in a child; the parent lives on to look at
    // what is left in the folder.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The folder is new, so there is nothing to take yet and the call just arms the record.
        // This has to come before the fault.
        err::TakeAndArmCrashRecord(folder);
        pal::InstallFaultHandler([](const pal::Fault_t&) {});
        Fault();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // If the fault did not end the child, its _exit(0) would make this fail, and the child would
    // still not run on into the parent's checks.
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGSEGV);

    // True means that a record was found. Its error has been added to ErrorReport.xml in the
    // folder by the time the call returns, as the reading below relies on.
    EXPECT_TRUE(err::TakeAndArmCrashRecord(folder));
    pal::DisarmCrashRecord();
    EXPECT_FALSE(err::TakeAndArmCrashRecord(folder));  // taken once only
    pal::DisarmCrashRecord();
    std::ifstream in(folder + "/ErrorReport.xml");
    std::ostringstream text;
    text << in.rdbuf();
    const auto report = ae1::ReadReport(text.str());
    ASSERT_TRUE(report);
    ASSERT_EQ(report->errors.size(), 1u);
    const ae1::Exception_t& exception = report->errors[0].exception;
    ASSERT_TRUE(exception.extra);
    EXPECT_NE(exception.extra->front().find("Fatal signal 11 (SEGV)"), std::string::npos);
    ASSERT_FALSE(exception.stackTrace.empty());
    // The faulting instruction lies in this test program, known by its build id.
    EXPECT_FALSE(exception.stackTrace[0].buildId.empty());
    EXPECT_TRUE(exception.stackTrace[0].offset);
    std::filesystem::remove_all(folder);
}

// Once the record is written the process ends with its signal at once: the handler (which
// throws and builds texts) is not run, so a fault inside the allocator or under a lock the
// handler needs cannot hang it. Without a record the handler still runs.
TEST(CrashRecord, AfterTheRecordTheProcessEndsWithoutTheHandler)
{
    // The run without a record is the counter-check: it shows that the handler does run and hang,
    // so its silence in the first run means something.
    for (const bool armed : {true, false}) {
        SCOPED_TRACE(armed ? "with a record" : "without a record");
        char pattern[] = "/tmp/err_crash_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        const std::string folder = pattern;
        int pipeFds[2];
        // The pipe is how the child tells the parent that its handler was entered.
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The handler is a lambda without captures, so it can reach the descriptor only
            // through a static variable.
            static int tell = -1;
            tell = pipeFds[1];
            if (armed) err::TakeAndArmCrashRecord(folder);
            // A handler that would never return, as one waiting for the allocator's lock.
            pal::InstallFaultHandler([](const pal::Fault_t&) {
                const char mark = 'h';
                if (::write(tell, &mark, 1) != 1) ::_exit(3);
                // pause returns after a handled signal, hence the loop.
                for (;;) ::pause();
            });
            ::alarm(3);
            // The alarm set just before bounds the hang: after three seconds SIGALRM ends a child
            // stuck in the handler.
            Fault();
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        char mark = 0;
        // The parent has closed its own write end and the child is gone, so with no mark written
        // this read returns 0 at once. With a write end still open it would block.
        const ssize_t got = ::read(pipeFds[0], &mark, 1);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));
        if (armed) {
            EXPECT_EQ(WTERMSIG(status), SIGSEGV);
            EXPECT_EQ(got, 0) << "the handler ran after the record";
            // The record must be complete even though the handler did not run.
            EXPECT_TRUE(err::TakeAndArmCrashRecord(folder));
            pal::DisarmCrashRecord();
        } else {
            EXPECT_EQ(WTERMSIG(status), SIGALRM);  // the handler ran, and hung
            EXPECT_EQ(got, 1);
        }
        std::filesystem::remove_all(folder);
    }
}

} // namespace
