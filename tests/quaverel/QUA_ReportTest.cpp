// The reporter: its command line, the report read without changing it, and return addresses
// symbolized by libdw from the build id and offset a report keeps.
#include "quaverel/QUA_Report.h"

#include "err/ERR_ClientError.h"
#include "err/ERR_LogFile.h"
#include "err/ERR_Modules.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <future>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Kept out of line so that it has an address and code of its own, with a name the symbolizer can
// find.
[[gnu::noinline]] int KnownFunctionOfTheTest(int x)
{
    return x * 3 + 1;
}

TEST(QuaverelArguments, OnlyTheReportersCommandLineIsTaken)
{
    // The two switches may come in either order, but both are required and nothing may follow
    // them. Mode 2 is refused, and so is an application name that would lead out of a folder, such
    // as ".." or "../../etc".
    const struct {
        std::vector<std::string> words;
        bool ok;
        int mode;
    } cases[] = {
        {{"/Mode", "0", "/AppName", "Tarvik"}, true, 0},
        {{"/AppName", "Tarvik", "/Mode", "1"}, true, 1},
        {{"/Mode", "2", "/AppName", "Tarvik"}, false, 0},
        {{"/Mode", "0"}, false, 0},
        {{"/Mode", "0", "/AppName", "../../etc"}, false, 0},
        {{"/Mode", "0", "/AppName", ".."}, false, 0},
        {{"/Mode", "0", "/AppName", "Tarvik", "extra"}, false, 0},
        {{}, false, 0},
    };
    for (const auto& c : cases) {
        const auto parsed = quaverel::ParseArguments(c.words);
        EXPECT_EQ(parsed.has_value(), c.ok) << c.words.size();
        if (parsed) EXPECT_EQ(parsed->mode, c.mode);
    }
}

TEST(QuaverelReport, ErrorsAreShownWithTheirFunctionsAndACrashOnlyOnce)
{
    support::TempDir_t folder;
    err::ErrorInfo_t info;
    info.sourceFile = "APP_Document.cpp";
    info.line = 210;
    info.message = "The file is damaged.";
    // Four bytes past the entry serves as a made-up return address. Lookups step back one byte
    // from a return address, and entry + 3 is still inside this small function.
    const auto known = reinterpret_cast<std::uintptr_t>(&KnownFunctionOfTheTest);
    info.stackTrace = {known + 4};
    const err::ProgramData_t program{"Tarvik", {5, 1, 0, 3}, "Release", "Oct 25 2005, 11:03:07", "b", 1033, "006-A0052-00"};
    {
        err::LogFile_t log(folder.Path());
        log.Append(err::ClientError_t(info, program, {"Linux", "CPU", 1024}, 1766149509));
    }
    // The raw bytes are kept from here, once the log object is gone, to compare with the file
    // after everything below has read it.
    const std::string before = [&] {
        std::ifstream in(folder / "ErrorReport.xml");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }();
    std::string problem;
    const std::vector<ae1::Error_t> errors = quaverel::ReadErrors(folder.Path(), problem);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(problem.empty());
    // The same symbolizer later describes a changed entry for this module, so having resolved the
    // module once must not spare later entries the build id check.
    quaverel::Symbolizer_t symbolizer;
    const std::string details = quaverel::Details(errors[0], symbolizer);
    EXPECT_NE(details.find("KnownFunctionOfTheTest"), std::string::npos) << details;
    // The same line as binutils' addr2line finds for the module and offset.
    const ae1::ReturnAddress_t& entry = errors[0].exception.stackTrace[0];
    ASSERT_TRUE(entry.offset);
    char command[512];
    // A return address points behind its call, which may already be the next source line or
    // function; one byte less falls inside the call instruction. Without addr2line the command
    // prints nothing, read stays false and the comparison is left out.
    std::snprintf(command, sizeof command, "addr2line -e '%s' 0x%llx 2>/dev/null", entry.module.c_str(),
                  static_cast<unsigned long long>(*entry.offset - 1));
    if (FILE* pipe = ::popen(command, "r")) {
        char line[1024] = {};
        const bool read = std::fgets(line, sizeof line, pipe) != nullptr;
        ::pclose(pipe);
        std::string expected = read ? line : "";
        // Keeps the file name and line: "/a/QUA_ReportTest.cpp:74" becomes
        // "QUA_ReportTest.cpp:74". Without a slash rfind gives npos, and npos + 1 wraps to 0,
        // which keeps the whole text.
        expected = expected.substr(expected.rfind('/') + 1);
        while (!expected.empty() && (expected.back() == '\n' || expected.back() == ' ')) expected.pop_back();
        // addr2line may append a discriminator after the line number, which the report's details
        // do not carry.
        const auto discriminator = expected.find(" (discriminator");
        if (discriminator != std::string::npos) expected.resize(discriminator);
        if (read) EXPECT_NE(details.find("(" + expected + ")"), std::string::npos) << details << " vs " << expected;
    }
    EXPECT_NE(details.find("QUA_ReportTest.cpp:"), std::string::npos) << details;
    // The logged time is shown in UTC, whatever the machine's time zone, and the source file name
    // in upper case.
    EXPECT_EQ(quaverel::Title(errors[0]), "2025-12-19T13:05:09Z  APP_DOCUMENT.CPP:210  The file is damaged.");

    // A module that is not the recorded build is not trusted for names.
    ae1::ReturnAddress_t changed = errors[0].exception.stackTrace[0];
    // Module and offset stay the same, so the build id alone decides that no name is given.
    changed.buildId = "00ff00ff";
    EXPECT_EQ(symbolizer.Describe(changed), "(the module has changed since)");

    // No crash is waiting for mode 1 here; a crash record's error is shown once.
    EXPECT_FALSE(quaverel::UnshownCrash(errors, folder.Path()));
    std::vector<ae1::Error_t> crashed = errors;
    // The file name of the location is all that changes, so it is what makes an error count as a
    // crash.
    crashed.back().exception.location.fileName = "PAL_SIGNALS.CPP";
    ASSERT_TRUE(quaverel::UnshownCrash(crashed, folder.Path()));
    // The mark has to be kept outside ErrorReport.xml, because that file is compared with its
    // earlier bytes below.
    quaverel::MarkShown(crashed.back(), folder.Path());
    EXPECT_FALSE(quaverel::UnshownCrash(crashed, folder.Path()));

    // Reading never changed the file; a damaged one is said, not replaced.
    std::ifstream in(folder / "ErrorReport.xml");
    std::ostringstream after;
    after << in.rdbuf();
    EXPECT_EQ(after.str(), before);
    // The temporary stream truncates the file and closes it at the end of the statement, so
    // ReadErrors sees the cut-off text.
    std::ofstream(folder / "ErrorReport.xml") << "<ErrorReport";
    EXPECT_TRUE(quaverel::ReadErrors(folder.Path(), problem).empty());
    EXPECT_NE(problem.find("damaged"), std::string::npos);
}

// What a report names cannot stop the reporter: offsets of every 64-bit size (and one past it,
// which is a damaged report), a module that is a FIFO, a folder or missing.
TEST(QuaverelReport, HostileOffsetsAndModulesAreSaidNotFollowed)
{
    support::TempDir_t folder;
    err::ErrorInfo_t info;
    info.sourceFile = "APP_Document.cpp";
    info.line = 210;
    info.message = "m";
    info.stackTrace = {reinterpret_cast<std::uintptr_t>(&KnownFunctionOfTheTest) + 4};
    const err::ProgramData_t program{"Tarvik", {5, 1, 0, 3}, "Release", "Oct 25 2005, 11:03:07", "b", 1033, "006-A0052-00"};
    {
        err::LogFile_t log(folder.Path());
        log.Append(err::ClientError_t(info, program, {"Linux", "CPU", 1024}, 1766149509));
    }
    std::string report = support::ReadFile(folder / "ErrorReport.xml");
    // The search text is 8 characters long, so at + 8 is the first digit of the offset and end is
    // its closing quote. Everything outside those digits is kept as it was written.
    const std::size_t at = report.find("Offset=\"");
    ASSERT_NE(at, std::string::npos) << report;
    const std::size_t end = report.find('"', at + 8);
    // The rows are 2^64 - 1, 2^64 - 7 and 2^63, which fit 64 bits unsigned, then 2^64 and a larger
    // number, which do not and make the whole report unreadable.
    const struct {
        const char* offset;
        bool read;
    } offsets[] = {{"18446744073709551615", true}, {"18446744073709551609", true}, {"9223372036854775808", true},
                   {"18446744073709551616", false}, {"99999999999999999999", false}};
    quaverel::Symbolizer_t symbolizer;
    for (const auto& o : offsets) {
        SCOPED_TRACE(o.offset);
        // Built from the original text in each round, so one row's offset does not carry over into
        // the next.
        support::WriteFile(folder / "ErrorReport.xml", report.substr(0, at + 8) + o.offset + report.substr(end));
        std::string problem;
        const std::vector<ae1::Error_t> errors = quaverel::ReadErrors(folder.Path(), problem);
        EXPECT_EQ(errors.size(), o.read ? 1u : 0u);
        EXPECT_EQ(problem.empty(), o.read) << problem;
        if (!errors.empty()) {
            ASSERT_TRUE(errors[0].exception.stackTrace[0].offset);
            EXPECT_EQ(std::to_string(*errors[0].exception.stackTrace[0].offset), o.offset);
            // An offset far outside the module has no function to name, but the details must still
            // show it as a number.
            EXPECT_NE(quaverel::Details(errors[0], symbolizer).find("+0x"), std::string::npos);
        }
    }
    // Modules that are no files: described as nothing, at once.
    const std::string fifo = folder / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& module : {fifo, folder.Path(), folder / "missing", std::string("/dev/zero")}) {
        SCOPED_TRACE(module);
        ae1::ReturnAddress_t entry;
        entry.address = 0x1234;
        entry.module = module;
        entry.offset = 0x10;
        // Opening a FIFO for reading blocks until a writer comes, and /dev/zero has no end. On a
        // thread of its own, such a wait becomes a failure after ten seconds instead of a hung
        // test program.
        auto described = std::async(std::launch::async, [&] { return symbolizer.Describe(entry); });
        if (described.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
            ADD_FAILURE() << "the reporter waits on " << module;
            // Opening the write end releases a reader blocked on opening the FIFO, and closing it
            // gives that reader end of file. Without this the wait below would not return.
            const int unblock = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            described.wait();
            ::close(unblock);
        }
        EXPECT_EQ(described.get(), "");
    }
}

} // namespace
