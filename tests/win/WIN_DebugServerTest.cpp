// Debug text logs: silent while off, one banner per run, a time prefix per line.

#include "support/TestSupport.h"
#include "win/WIN_DebugServer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::string kBanner = "***************** New Run ****************************";

class DebugLog : public ::testing::Test {
protected:
    void SetUp() override { win::DebugLoggingOn = true; }
    void TearDown() override { win::DebugLoggingOn = false; }

    std::vector<std::string> Lines(const std::string& path)
    {
        std::vector<std::string> lines;
        std::istringstream in(support::ReadFile(path));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    support::TempDir_t dir_;
};

TEST_F(DebugLog, SwitchedOffWritesNoFile)
{
    win::DebugLoggingOn = false;
    const std::string path = dir_ / "NavDbg.txt";
    {
        win::DebugServer_t log(path);
        log.Write("text\n");
        log.Write(std::string("more")).Write(7u);
    }
    EXPECT_FALSE(::access(path.c_str(), F_OK) == 0);
}

// The banner leaves the line started: the first text follows it without a prefix of its own,
// and the line after starts with the time.
TEST_F(DebugLog, BannerThenLinesWithTimePrefixes)
{
    const std::string path = dir_ / "Sim.txt";
    {
        win::DebugServer_t log(path);
        log.Write("first ");
        log.Write("second\n");
        log.Write(std::string("n=")).Write(std::int32_t(-3)).Write(std::string(" x=")).Write(1.5);
        log.Write("\n");
    }
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 3u);
    const std::regex time("^[0-9]{2}:[0-9]{2}:[0-9]{2}:");
    EXPECT_TRUE(std::regex_search(lines[0], time)) << lines[0];
    EXPECT_NE(lines[0].find(kBanner), std::string::npos);
    EXPECT_EQ(lines[0].substr(lines[0].size() - kBanner.size()), kBanner);
    EXPECT_EQ(lines[1], "first second");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("^[0-9]{2}:[0-9]{2}:[0-9]{2}:n=-3 x=1.5$"))) << lines[2];
}

TEST_F(DebugLog, EachRunAppendsItsBanner)
{
    const std::string path = dir_ / "PowerMgmt_Debug.txt";
    for (int run = 0; run < 2; ++run) {
        win::DebugServer_t log(path);
        log.Write("line\n");
    }
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[0].find(kBanner), std::string::npos);
    EXPECT_EQ(lines[1], "line");
    EXPECT_NE(lines[2].find(kBanner), std::string::npos);
    EXPECT_EQ(lines[3], "line");
}

class ReceiverTimeLog_t : public win::DebugServer_t {
public:
    using DebugServer_t::DebugServer_t;

protected:
    void WritePrefix() override
    {
        if (IsLineStarted() || GetStream() == nullptr) return;
        *GetStream() << "[fix]";
        SetLineStarted(true);
    }
};

TEST_F(DebugLog, DerivedLogsReplaceThePrefix)
{
    const std::string path = dir_ / "MMP_debug.txt";
    {
        ReceiverTimeLog_t log(path);
        log.Write("a\n");
        log.Write("b\n");
    }
    const auto lines = Lines(path);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("[fix]", 0), 0u);
    EXPECT_EQ(lines[2], "[fix]b");
}

// The logs hold positions and times: a new log is the user's own whatever the umask, one left
// from before with wider rights is closed to others and keeps its lines, and a link planted in
// its place is not written through.
TEST_F(DebugLog, TheFileIsPrivateAndNoLinkIsFollowed)
{
    struct Case_t {
        const char* what;
        const char* before;  // the file's content beforehand (null: none)
        mode_t mode;
        bool link;  // a symbolic link to another file stands in its place
    };
    const Case_t cases[] = {
        {"a new log", nullptr, 0, false},
        {"a log left readable by all", "old\n", 0644, false},
        {"a link in its place", nullptr, 0, true},
    };
    const mode_t umaskWas = ::umask(022);
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        support::TempDir_t dir;
        const std::string path = dir / "NavDbg.txt";
        const std::string other = dir / "other.txt";
        if (c.before) {
            support::WriteFile(path, c.before);
            ASSERT_EQ(0, ::chmod(path.c_str(), c.mode));
        }
        if (c.link) {
            support::WriteFile(other, "theirs");
            ASSERT_EQ(0, ::symlink(other.c_str(), path.c_str()));
        }
        {
            win::DebugServer_t log(path);
            log.Write("line\n");
        }
        if (c.link) {
            EXPECT_EQ("theirs", support::ReadFile(other));
            continue;
        }
        struct stat st {};
        ASSERT_EQ(0, ::stat(path.c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777u);
        const auto lines = Lines(path);
        ASSERT_EQ(c.before ? 3u : 2u, lines.size());
        if (c.before) EXPECT_EQ("old", lines[0]);
        EXPECT_EQ("line", lines.back());
    }
    ::umask(umaskWas);
}

// A run's log is made anew by the safe replacement, never written in place: a hard link to the
// old log keeps the earlier runs alone, the log keeps them and adds the new run, and no temporary
// is left beside it. Another user's file in its place, or a folder, is left as it is.
TEST_F(DebugLog, EachRunReplacesTheLogSafely)
{
    const std::string path = dir_ / "Route_Debug.txt";
    const std::string kept = dir_ / "kept.txt";
    support::WriteFile(path, "first run\n");
    ASSERT_EQ(0, ::link(path.c_str(), kept.c_str()));
    {
        win::DebugServer_t log(path);
        log.Write("second run\n");
        log.Write("more\n");
    }
    EXPECT_EQ("first run\n", support::ReadFile(kept));
    const auto lines = Lines(path);
    ASSERT_EQ(4u, lines.size());
    EXPECT_EQ("first run", lines[0]);
    EXPECT_NE(lines[1].find(kBanner), std::string::npos);
    EXPECT_EQ("more", lines[3].substr(lines[3].rfind(':') + 1));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.Path())) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Route_Debug.txt", "kept.txt"}), names);

    const std::string folder = dir_ / "folder.txt";
    ASSERT_EQ(0, ::mkdir(folder.c_str(), 0700));
    EXPECT_NO_THROW(win::DebugServer_t(folder).Write("text\n"));
    struct stat st {};
    ASSERT_EQ(0, ::stat(folder.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    if (::geteuid() == 0) {
        const std::string theirs = dir_ / "theirs.txt";
        support::WriteFile(theirs, "not ours\n");
        ASSERT_EQ(0, ::chown(theirs.c_str(), 4321, 4321));
        win::DebugServer_t(theirs).Write("text\n");
        EXPECT_EQ("not ours\n", support::ReadFile(theirs));
        ASSERT_EQ(0, ::stat(theirs.c_str(), &st));
        EXPECT_EQ(4321u, st.st_uid);
    }
}

TEST_F(DebugLog, UnopenableFileDisturbsNothing)
{
    win::DebugServer_t log(dir_ / "no/such/folder/log.txt");
    EXPECT_NO_THROW(log.Write("text\n"));
}

} // namespace
