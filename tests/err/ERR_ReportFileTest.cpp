// The error report file: its states (none, empty, foreign, damaged, invalid, read-only, locked, a
// link, user texts), the records in it, xmllint's view of what we write, and rewrites killed
// half-way.
#include "err/AE1_ErrorReport.h"
#include "err/ERR_ClientError.h"
#include "err/ERR_LogFile.h"
#include "err/ERR_Report.h"
#include "support/SUP_KilledWriter.h"
#include "win/WIN_File.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Tests the error report file by putting it into a given state, appending through err::LogFile_t
// and reading the result back with ae1::ReadReport. The fixture keeps report, lock and leftovers
// in one temporary folder per test, and Messages reduces a report to its texts so that order and
// survival of errors can be compared as lists. Each append opens a LogFile_t of its own in a short
// block, so that the object is gone before the file is looked at. The other tests cover a lock
// held elsewhere, validation by xmllint and writers killed part-way.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

err::ProgramData_t TestProgram(const std::string& buildType = "Release")
{
    return {"Tarvik", {5, 1, 0, 3}, buildType, "Oct 25 2005, 11:03:07", "builder", 1033, "006-A0052-00"};
}

err::ComputerData_t TestComputer() { return {"Debian GNU/Linux 12 (bookworm), Linux 6.1.0 x86_64", "Test CPU", 524288}; }

err::ErrorInfo_t Info(const std::string& message, const std::string& detail = {})
{
    err::ErrorInfo_t info;
    // A full path on purpose: the record must keep only the file name, in capitals, as the xmllint
    // test checks with GLO_FOO.CPP.
    info.sourceFile = "/home/build/src/glo/GLO_Foo.cpp";
    info.line = 47;
    // In the finished record the message stands in exception.extra and the detail in
    // exception.subId. Either one is left out when it is empty.
    info.message = message;
    info.extra = detail;
    return info;
}

ae1::Error_t Record(const std::string& message)
{
    // Program, computer and time are fixed, so records made here differ in their message alone.
    return err::ClientError_t(Info(message), TestProgram(), TestComputer(), 1766149509).GetError();
}

class ReportFolder_t : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/err_report_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        path_ = folder_ + "/ErrorReport.xml";
    }
    // One state leaves the report with mode 0400, so the mode is set back first. Where no report
    // exists the chmod fails, and that does not matter.
    void TearDown() override
    {
        ::chmod(path_.c_str(), 0600);
        fs::remove_all(folder_);
    }
    // A report that cannot be read gives an empty list. An error without a message gives an empty
    // string, so the positions still match the errors.
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> messages;
        const auto report = ae1::ReadReport(ReadFile(path_));
        if (!report) return messages;
        for (const ae1::Error_t& e : report->errors) messages.push_back(e.exception.extra ? e.exception.extra->front() : "");
        return messages;
    }
    std::string folder_, path_;
};

// The text of a complete report with one error that carries an address and a description by the
// user. Tests use it whole as a valid report and cut in half as a damaged one.
const std::string kOldError = [] {
    ae1::Error_t old = Record("old");
    old.userEmail = "user@example.org";
    old.userDescription = "I was routing to Vaduz.";
    return ae1::WriteReport(ae1::ErrorReport_t({old}));
}();

struct FileState_t {
    const char* name;
    // Called with the report's path after the old file is gone and before the log is opened.
    std::function<void(const std::string& path)> prepare;
    std::vector<std::string> expected;  // messages after one more report, "new"
};

TEST_F(ReportFolder_t, EachStateOfTheFileEndsWithTheNewErrorAndKeepsWhatIsValid)
{
    const std::string ns = "http://www.velmor.example/xmlschemas/ApplicationErrors/v1";
    const FileState_t states[] = {
        {"none", [](const std::string&) {}, {"new"}},
        {"empty", [](const std::string& p) { WriteFile(p, ""); }, {"new"}},
        {"foreign root", [&](const std::string& p) {
             // Well-formed and in the right namespace; the root element alone is wrong.
             WriteFile(p, "<ErrorResponse xmlns=\"" + ns + "\"><Response><DisplayMessage>x</DisplayMessage></Response></ErrorResponse>");
         }, {"new"}},
        {"malformed", [](const std::string& p) { WriteFile(p, kOldError.substr(0, kOldError.size() / 2)); }, {"new"}},
        {"breaks the schema", [&](const std::string& p) {
             // Root and namespace are right here, so only a check against the schema can refuse
             // it.
             WriteFile(p, "<ErrorReport xmlns=\"" + ns + "\"><Error><Unknown/></Error></ErrorReport>");
         }, {"new"}},
        {"other namespace", [](const std::string& p) { WriteFile(p, "<ErrorReport><Error/></ErrorReport>"); }, {"new"}},
        {"with a DOCTYPE", [&](const std::string& p) {
             // Root and namespace fit again, so it is the DOCTYPE that has this report dropped.
             WriteFile(p, "<!DOCTYPE ErrorReport [<!ENTITY a \"aaaa\">]><ErrorReport xmlns=\"" + ns + "\"/>");
         }, {"new"}},
        {"read-only, kept", [](const std::string& p) { WriteFile(p, kOldError); ::chmod(p.c_str(), 0400); }, {"old", "new"}},
        {"a symbolic link", [this](const std::string& p) {
             // The target holds a valid report, so following the link would show up as "old" in
             // the messages.
             WriteFile(folder_ + "/elsewhere", kOldError);
             ::symlink((folder_ + "/elsewhere").c_str(), p.c_str());
         }, {"new"}},
        {"user texts kept", [](const std::string& p) { WriteFile(p, kOldError); }, {"old", "new"}},
    };
    for (const FileState_t& state : states) {
        SCOPED_TRACE(state.name);
        // Removing a link leaves its target, which is why the target can still be compared after
        // the loop.
        fs::remove(path_);
        state.prepare(path_);
        {
            err::LogFile_t log(folder_);
            log.Append(Record("new"));
        }
        EXPECT_EQ(Messages(), state.expected);
        const auto report = ae1::ReadReport(ReadFile(path_));
        ASSERT_TRUE(report);
        // Two messages mean the old error was kept, and it must come first with the user's texts
        // unchanged.
        if (state.expected.size() == 2) {
            EXPECT_EQ(report->errors[0].userEmail, std::optional<std::string>("user@example.org"));
            EXPECT_EQ(report->errors[0].userDescription, std::optional<std::string>("I was routing to Vaduz."));
        }
        struct stat info{};
        // lstat does not follow links, so a link left in place would fail the check for a regular
        // file.
        ASSERT_EQ(::lstat(path_.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        // The mode ends as 0600 whatever it was before, also for the report that began as 0400.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    // The link's target was never written to.
    EXPECT_EQ(ReadFile(folder_ + "/elsewhere"), kOldError);
}

// A report that cannot be read is kept beside the new one, byte for byte; an empty file or a
// link (which holds nothing of its own) is not.
TEST_F(ReportFolder_t, AReportThatCannotBeReadIsKeptAside)
{
    const std::string ns = "http://www.velmor.example/xmlschemas/ApplicationErrors/v1";
    const struct {
        const char* name;
        // The row with binary bytes gives its length of 10, because its zero bytes would otherwise
        // end the string early.
        std::string bytes;  // empty: an empty file
        bool kept;
    } states[] = {
        {"malformed", kOldError.substr(0, kOldError.size() / 2), true},
        {"breaks the schema", "<ErrorReport xmlns=\"" + ns + "\"><Error><Unknown/></Error></ErrorReport>", true},
        {"other namespace", "<ErrorReport><Error/></ErrorReport>", true},
        {"not text", std::string("\x89PNG\r\n\x1a\n\0\0", 10), true},
        {"empty", "", false},
    };
    for (const auto& state : states) {
        SCOPED_TRACE(state.name);
        // Clears the copies set aside by the state before as well, or the count below would
        // include them.
        for (const auto& e : fs::directory_iterator(folder_)) fs::remove(e.path());
        WriteFile(path_, state.bytes);
        {
            err::LogFile_t log(folder_);
            log.Append(Record("new"));
        }
        EXPECT_EQ(Messages(), std::vector<std::string>{"new"});
        std::vector<std::string> aside;
        // Just the start of the name is compared; what follows the hyphen is left open.
        for (const auto& e : fs::directory_iterator(folder_))
            if (e.path().filename().string().rfind("ErrorReport.xml.unreadable-", 0) == 0) aside.push_back(e.path());
        ASSERT_EQ(aside.size(), state.kept ? 1u : 0u);
        if (state.kept) EXPECT_EQ(ReadFile(aside[0]), state.bytes);
    }
}

TEST_F(ReportFolder_t, ALockedReportIsNotWrittenButStillShownFromMemory)
{
    WriteFile(path_, kOldError);
    // flock belongs to the open file, not to the process, so a lock taken through this descriptor
    // also shuts out a LogFile_t in the same test.
    const int lock = ::open((folder_ + "/ErrorReport.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_EQ(::flock(lock, LOCK_EX), 0);
    EXPECT_THROW(err::LogFile_t log(folder_), win::FileError_t);

    // Stands in for the user interface and keeps what it would be shown. A launch failure has no
    // place in this path and fails the test.
    struct Ui_t : err::ReportUi_t {
        std::string shownReport, summary;
        void ShowErrorDialog(const err::ClientError_t& error, const std::string& reportText) override
        {
            shownReport = reportText;
            summary = error.GetSummary();
        }
        void ShowLaunchFailure(const std::string&) override { ADD_FAILURE(); }
    } ui;
    err::ReportUi_t* previous = err::SetReportUi(&ui);
    // The same lock is met here, but the error must not be lost: it reaches the user interface as
    // the text of a report.
    err::ReportErrorTo(folder_, Info("while locked"), false);
    // ui is a local object, so the previous interface has to be back before the test ends.
    err::SetReportUi(previous);
    ::close(lock);
    EXPECT_EQ(ReadFile(path_), kOldError);
    const auto shown = ae1::ReadReport(ui.shownReport);
    ASSERT_TRUE(shown);
    // The shown report holds the new error alone, without the old one from the locked file.
    ASSERT_EQ(shown->errors.size(), 1u);
    EXPECT_NE(ui.summary.find("while locked"), std::string::npos);
}

TEST_F(ReportFolder_t, TenReportsInOrderValidateWithXmllint)
{
    err::ErrorInfo_t withTrace = Info("", "");
    withTrace.hasProgramAddress = true;
    withTrace.programAddress = 0xFFFFFFFF12345678ull;  // beyond 32 bits
    // The first address is that of a function in this program, the second lies in no module.
    withTrace.stackTrace = {reinterpret_cast<std::uintptr_t>(&ReadFile), 0x10};
    for (int i = 0; i < 10; ++i) {
        // A new LogFile_t for each error, so each pass has to accept the report the pass before
        // wrote.
        err::LogFile_t log(folder_);
        log.Append(err::ClientError_t(i == 0 ? withTrace : Info("error " + std::to_string(i), "detail"), TestProgram(),
                                      TestComputer(), 1766149509 + i));
    }
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 10u);
    // Starts at 1 because error 0 was made without a message.
    for (int i = 1; i < 10; ++i) EXPECT_EQ(messages[static_cast<std::size_t>(i)], "error " + std::to_string(i));
    // The redirection brings xmllint's complaints into the pipe, so that a failure can print them.
    const std::string command = "xmllint --noout --schema '" VELMOR_SOURCE_ROOT
                                "/lang/tarvik/schemas/ApplicationErrors.xsd' '" + path_ + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    std::string output;
    while (std::fgets(line, sizeof line, pipe)) output += line;
    // pclose gives the exit status of the command; xmllint ends with 0 when the report fits the
    // schema.
    EXPECT_EQ(::pclose(pipe), 0) << output;

    const auto report = ae1::ReadReport(ReadFile(path_));
    const ae1::Exception_t& first = report->errors[0].exception;
    EXPECT_FALSE(first.extra);
    EXPECT_FALSE(first.subId);
    EXPECT_EQ(first.programAddress, std::optional<std::uint64_t>(0xFFFFFFFF12345678ull));
    ASSERT_EQ(first.stackTrace.size(), 2u);
    // An address in the test program is kept with its module, build id and offset; one in no
    // module as the address alone.
    EXPECT_FALSE(first.stackTrace[0].buildId.empty());
    EXPECT_TRUE(first.stackTrace[0].offset);
    EXPECT_FALSE(first.stackTrace[1].offset);
    EXPECT_EQ(report->errors[1].exception.subId, std::optional<std::string>("detail"));
    EXPECT_EQ(report->errors[1].exception.location.fileName, "GLO_FOO.CPP");
    // Error 1 is one second after 1766149509, so 13:05:09 becomes 13:05:10.
    EXPECT_EQ(report->errors[1].time, "2025-12-19T13:05:10Z");
}

TEST_F(ReportFolder_t, AReportChangedSinceItWasWrittenIsCheckedAgainBeforeAnErrorIsAdded)
{
    for (const char* message : {"first", "second"}) {
        err::LogFile_t log(folder_);
        log.Append(Record(message));
    }
    EXPECT_EQ(Messages(), (std::vector<std::string>{"first", "second"}));
    // Cut in the middle; the end tag stays, so that only a check tells it is damaged.
    const std::string text = ReadFile(path_);
    WriteFile(path_, text.substr(0, text.size() / 2) + text.substr(text.rfind("</ErrorReport>")));
    {
        err::LogFile_t log(folder_);
        log.Append(Record("third"));
    }
    // Nothing is salvaged from a damaged report: "first" and "second" are both gone from the new
    // one.
    EXPECT_EQ(Messages(), (std::vector<std::string>{"third"}));
    // An error appended to a report as it was written keeps the others as they stood.
    const std::string before = ReadFile(path_);
    {
        err::LogFile_t log(folder_);
        log.Append(Record("fourth"));
    }
    const std::string after = ReadFile(path_);
    // Up to the last </Error> the bytes must be the same. After it the old text has just its
    // closing part, which now stands behind the new error.
    EXPECT_EQ(after.compare(0, before.rfind("</Error>"), before, 0, before.rfind("</Error>")), 0);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"third", "fourth"}));
}

TEST_F(ReportFolder_t, ARewriteKilledAtAnyMomentLeavesTheOldOrTheNewReport)
{
    support::KilledWriter_t writer;
    writer.rounds = 100;
    writer.windowMicros = 15000;
    writer.everyTenthLong = true;
    // The number makes each message distinct, and the log is opened anew for each write.
    writer.write = [this](unsigned i) {
        err::LogFile_t log(folder_);
        log.Append(Record("kill " + std::to_string(i)));
    };
    // Carried from round to round: the count of errors may grow or stay but must not fall, since a
    // killed write may cost its own error and no earlier one.
    std::size_t lastCount = 0;
    writer.check = [&](int round) {
        // A missing file is right only while no report has been seen; later it would mean that a
        // rewrite took the old one away before the new one stood.
        if (!fs::exists(path_)) {
            ASSERT_EQ(lastCount, 0u) << "the report vanished in round " << round;
            return;
        }
        const auto report = ae1::ReadReport(ReadFile(path_));
        // A half-written file would fail to parse here.
        ASSERT_TRUE(report) << "round " << round;
        ASSERT_GE(report->errors.size(), lastCount) << "round " << round;
        lastCount = report->errors.size();
    };
    writer.Run();
    // Without this the test would pass even if no write had ever finished.
    EXPECT_GT(lastCount, 0u);
}

} // namespace
