// Moravel's start-up guard sorts the failures that end the frame's run, and its error log.
#include "APP_ErrorLog.h"
#include "APP_Startup.h"

#include "support/TestSupport.h"
#include "tdb/TDB_Exception.h"
#include "tdb/TDB_ProductDir.h"
#include "win/WIN_Exception.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ios>
#include <stdexcept>
#include <sys/stat.h>
#include <typeinfo>

namespace {

using app::StartupOutcome_t;

// A row pairs a callable to run under the guard with the outcome expected of it. Which later
// fields are compared depends on kind: stringId for kMessage; source, line and message for kFatal;
// none of them for kNormal.
struct Case_t {
    // Doubles as data: the row named "registry" is the one expected to leave a log entry, so
    // renaming it changes the check.
    const char* name;
    std::function<void()> raise;
    StartupOutcome_t::Kind_t kind;
    std::uint32_t stringId;     // kMessage
    const char* source;         // kFatal: the report's source ("" = any)
    unsigned line;              // kFatal with source "Application"
    // Searched for inside the report's message. An empty string skips the search, as for
    // std::bad_alloc and std::ios_base::failure, whose what() text differs between standard
    // libraries.
    const char* message;
};

// Derives from nothing, so a handler for std::exception or glo::Exception_t cannot match it.
struct Custom_t {};

TEST(MoravelStartupGuard, EachFailureEndsInItsMessageOrReport)
{
    // std::out_of_range and std::length_error are also std::logic_error, and
    // std::ios_base::failure is also std::runtime_error. The distinct numbers show that the guard
    // tells the derived types from their bases: caught as a plain logic error, "index" would come
    // back with 240 instead of 198.
    const Case_t cases[] = {
        {"normal end", [] {}, StartupOutcome_t::kNormal, 0, "", 0, ""},
        {"registry", [] { throw win::RegError_t(__FILE__, __LINE__, "Software\\Velmor", 5); }, StartupOutcome_t::kMessage, 106, "", 0, ""},
        {"no product", [] { throw tdb::NoProductsInstalled_t(__FILE__, __LINE__); }, StartupOutcome_t::kMessage, 107, "", 0, ""},
        {"bad installation", [] { throw tdb::BadProductInstallation_t(__FILE__, __LINE__); }, StartupOutcome_t::kMessage, 106, "", 0, ""},
        {"system error", [] { throw glo::Exception_t("MDR_Header", 77, "bad header", {}); }, StartupOutcome_t::kFatal, 0, "MDR_Header", 77, "bad header"},
        {"out of range", [] { throw std::out_of_range("index"); }, StartupOutcome_t::kFatal, 0, "Application", 198, "index"},
        {"length", [] { throw std::length_error("too long"); }, StartupOutcome_t::kFatal, 0, "Application", 190, "too long"},
        {"logic", [] { throw std::logic_error("logic"); }, StartupOutcome_t::kFatal, 0, "Application", 240, "logic"},
        {"i/o", [] { throw std::ios_base::failure("io"); }, StartupOutcome_t::kFatal, 0, "Application", 207, ""},
        {"bad alloc", [] { throw std::bad_alloc(); }, StartupOutcome_t::kFatal, 0, "Application", 224, ""},
        {"runtime", [] { throw std::runtime_error("rt"); }, StartupOutcome_t::kFatal, 0, "Application", 244, "rt"},
        {"foreign type", [] { throw Custom_t(); }, StartupOutcome_t::kFatal, 0, "Application", 252, ""},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        const StartupOutcome_t outcome = app::RunStartupGuard(c.raise);
        EXPECT_EQ(outcome.kind, c.kind);
        if (c.kind == StartupOutcome_t::kMessage) {
            EXPECT_EQ(outcome.stringId, c.stringId);
            // Two rows share id 106, so the id alone cannot tell whether an entry is due: the
            // registry error asks for one, the bad installation does not.
            EXPECT_EQ(outcome.logEntry, c.stringId == 106 && std::string(c.name) == "registry");
        }
        if (c.kind == StartupOutcome_t::kFatal) {
            EXPECT_EQ(outcome.report.sourceFile, c.source);
            EXPECT_EQ(outcome.report.line, c.line);
            if (*c.message) EXPECT_NE(outcome.report.message.find(c.message), std::string::npos) << outcome.report.message;
            // 252 marks the foreign type, which has no text to pass on. Its empty message field
            // skips the search above, so emptiness is checked here.
            if (c.line == 252) EXPECT_EQ(outcome.report.message, "");
        }
    }
}

TEST(MoravelErrorLog, MessageFollowsTheLogAndTheBuild)
{
    EXPECT_EQ(err::ReportMessageId(false, "Release"), 5603u);
    EXPECT_EQ(err::ReportMessageId(false, "Internal"), 5603u);
    EXPECT_EQ(err::ReportMessageId(true, "Release"), 5602u);
    EXPECT_EQ(err::ReportMessageId(true, "Internal"), 5608u);
    EXPECT_EQ(err::ReportMessageId(true, "Alpha"), 5608u);
}

TEST(MoravelErrorLog, EntriesAreAppendedToThePrivateLog)
{
    support::TempDir_t temp;
    err::ErrorInfo_t info;
    info.sourceFile = "VDX_CardImage";
    info.line = 42;
    info.message = "write failed";
    const std::string entry = err::EntryText(info, "Moravel", "2.12.1");
    // rfind from position 0 can match at index 0 alone, so this tests a prefix. The leading
    // newline sets an entry off from the one before it.
    EXPECT_EQ(entry.rfind("\nApp: Moravel\n", 0), 0u) << entry;
    EXPECT_NE(entry.find("Version: 2.12.1"), std::string::npos);
    EXPECT_NE(entry.find("VDX_CardImage, line 42"), std::string::npos);
    EXPECT_NE(entry.find("write failed\n"), std::string::npos);
    ASSERT_TRUE(err::AppendToLog("first\n", "Moravel", temp.Path()).written);
    const err::LogResult_t second = err::AppendToLog("second\n", "Moravel", temp.Path());
    ASSERT_TRUE(second.written);
    EXPECT_EQ(second.path, temp / "Moravel/Moravel.log");
    EXPECT_EQ(support::ReadFile(second.path), "first\nsecond\n");
    struct stat st {};
    ASSERT_EQ(::stat((temp / "Moravel").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(MoravelErrorLog, LinksAndMissingFoldersLeaveTheLogFailed)
{
    support::TempDir_t temp;
    namespace fs = std::filesystem;
    // A folder "Moravel" that is a link to somewhere else is not ours to write in.
    fs::create_directory(temp / "elsewhere");
    fs::create_directory_symlink(temp / "elsewhere", temp / "Moravel");
    // The link's target is a real folder, so following it would have worked; the refusal has to
    // come from noticing the link.
    EXPECT_FALSE(err::AppendToLog("x", "Moravel", temp.Path()).written);
    EXPECT_FALSE(fs::exists(temp / "elsewhere/Moravel.log"));
    // The log file itself a link: not followed.
    fs::remove(temp / "Moravel");
    fs::create_directory(temp / "Moravel");
    // Sets exactly 0700, the mode the previous test expects of the log's folder, so that the link
    // made below is what causes the refusal.
    fs::permissions(temp / "Moravel", fs::perms::owner_all, fs::perm_options::replace);
    support::WriteFile(temp / "target", "kept");
    fs::create_symlink(temp / "target", temp / "Moravel/Moravel.log");
    EXPECT_FALSE(err::AppendToLog("x", "Moravel", temp.Path()).written);
    EXPECT_EQ(support::ReadFile(temp / "target"), "kept");
    // No temporary folder at all.
    err::BasicLogStream_t missing("Moravel", temp / "no/such/folder");
    // The constructor reports the missing folder through the stream's state and does not throw.
    EXPECT_FALSE(missing.good());
}

} // namespace
