// Finding and starting the error reporter: registered, beside the program, registered without
// its file, and the command line a stand-in reporter receives.
#include "err/ERR_Quaverel.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;

// Tests the lookup and the launch of the error reporter against throwaway folder trees. The
// fixture gives each test a fresh root under /tmp with a registered and a program folder, and
// PlaceReporter drops an executable shell script into whichever folder a case needs. The lookup
// tests compare the path err::FindQuaverel returns with where the script was put; the launch test
// starts the script and reads back the arguments it wrote. The script writes beside itself, so
// TearDown removes its output together with the root.
class ReporterFolders_t : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/err_quaverel_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
        fs::create_directories(root_ + "/registered");
        fs::create_directories(root_ + "/program");
    }
    void TearDown() override { fs::remove_all(root_); }
    // A stand-in reporter: writes its arguments, one a line, beside itself.
    void PlaceReporter(const std::string& folder) const
    {
        const std::string path = folder + "/quaverel";
        // The list is written to arguments.tmp and renamed once complete, so a test that waits for
        // the file arguments cannot read half a list.
        std::ofstream(path) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/arguments.tmp\"\n"
                               "mv \"$(dirname \"$0\")/arguments.tmp\" \"$(dirname \"$0\")/arguments\"\n";
        ::chmod(path.c_str(), 0755);
    }
    std::string root_;
};

TEST_F(ReporterFolders_t, TheReporterIsFoundWhereItsFileIs)
{
    const std::string registered = root_ + "/registered/quaverel";
    const std::string program = root_ + "/program/";
    const struct {
        const char* name;
        bool inRegistered, beside, registeredValue;
        std::string expected;
    } cases[] = {
        {"registered and there", true, false, true, registered},
        {"registered, also beside", true, true, true, registered},
        {"registered without its file: the one beside", false, true, true, program + "quaverel"},
        {"registered without its file, none beside: the built-in dialog", false, false, true, ""},
        {"not registered, beside", false, true, false, program + "quaverel"},
        {"nowhere", false, false, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one root, so the reporter of the case before would still be found if it
        // were not removed first.
        fs::remove(root_ + "/registered/quaverel");
        fs::remove(root_ + "/program/quaverel");
        if (c.inRegistered) PlaceReporter(root_ + "/registered");
        if (c.beside) PlaceReporter(root_ + "/program");
        EXPECT_EQ(err::FindQuaverel(c.registeredValue ? registered : std::string(), program), c.expected);
    }
    // A file that cannot be run does not count.
    fs::remove(root_ + "/program/quaverel");
    // A file made this way has no execute bit, unlike the 0755 PlaceReporter sets.
    std::ofstream(root_ + "/program/quaverel") << "not a program";
    EXPECT_EQ(err::FindQuaverel("", program), "");
}

// An installed prefix keeps the programs in bin/ and the reporter, which nobody starts by hand,
// in libexec/velmor/; one beside the program still comes first.
TEST_F(ReporterFolders_t, AnInstalledProgramFindsTheReporterOfItsPrefix)
{
    fs::create_directories(root_ + "/prefix/bin");
    fs::create_directories(root_ + "/prefix/libexec/velmor");
    const std::string bin = root_ + "/prefix/bin/";
    EXPECT_EQ(err::FindQuaverel("", bin), "");
    PlaceReporter(root_ + "/prefix/libexec/velmor");
    // The result is compared as text: the path keeps its ".." and is not resolved.
    EXPECT_EQ(err::FindQuaverel("", bin), bin + "../libexec/velmor/quaverel");
    PlaceReporter(root_ + "/prefix/bin");
    EXPECT_EQ(err::FindQuaverel("", bin), bin + "quaverel");
}

TEST_F(ReporterFolders_t, TheReporterGetsModeAndNameAsSeparateArgumentsWithoutAShell)
{
    PlaceReporter(root_ + "/registered");
    // A name a shell would take apart.
    const std::string name = "Tarvik \"x\"; touch " + root_ + "/pwned";
    err::LaunchQuaverelFile(root_ + "/registered/quaverel", 0, name);
    const std::string arguments = root_ + "/registered/arguments";
    // The script runs as a process of its own. The wait is at most 500 times 10 ms, about five
    // seconds, after which a missing file reads as empty text and fails the comparison below.
    for (int i = 0; i < 500 && !fs::exists(arguments); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(arguments);
    std::ostringstream text;
    text << in.rdbuf();
    // The whole name has to arrive as one line, quotes and semicolon included.
    EXPECT_EQ(text.str(), "/Mode\n0\n/AppName\n" + name + "\n");
    EXPECT_FALSE(fs::exists(root_ + "/pwned"));
    EXPECT_THROW(err::LaunchQuaverelFile(root_ + "/nothing/quaverel", 1, "Tarvik"), err::QuaverelLaunchFailureException_t);
    // The reporter exists here, so it is the mode 2 alone that is refused, by an assertion and not
    // as a failed launch.
    EXPECT_THROW(err::LaunchQuaverelFile(root_ + "/registered/quaverel", 2, "Tarvik"), glo::Assert_t);
}

} // namespace
