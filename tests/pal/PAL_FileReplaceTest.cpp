// Whole-file replacement: modes, planted links, failures half-way, the folder of the target.

#include "pal/PAL_Error.h"
#include "pal/PAL_FileReplace.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>
#include <optional>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

// Runs f and gives the code of the SystemError_t it throws, or 0 if it returns normally, so that a
// test can compare outcomes in one line. An exception of another type is not caught here and fails
// the test.
int ReplaceErrorCode(const std::function<void()>& f)
{
    try {
        f();
    } catch (const pal::SystemError_t& e) {
        return e.Code();
    }
    return 0;
}

// Gives every name in the folder except the two dot entries. Names that begin with a dot are kept,
// since a leftover temporary has such a name. A set makes comparisons independent of the order
// readdir happens to use. A folder that cannot be opened gives an empty set, just like an empty
// folder.
std::set<std::string> FolderEntries(const std::string& folder)
{
    std::set<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    ::closedir(dir);
    return names;
}

// lstat looks at the name itself, so a link is not followed to its target. The mask 07777 drops
// the file type and keeps the permission, set-id and sticky bits. If lstat fails, the failure is
// recorded and the zeroed struct gives 0.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// The umask belongs to the whole process, so it must go back to its old value even when an ASSERT
// leaves the test early; the destructor sees to that.
class ScopedUmask_t {
public:
    explicit ScopedUmask_t(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask_t() { ::umask(old_); }

private:
    mode_t old_;
};

// Planted names: the suffix source hands these out in turn, repeating the last.
std::vector<std::string> g_plantedSuffixes;
// Counts the calls since the list was planted. It keeps growing past the end of the list, and
// PlantedSuffix caps it.
std::size_t g_plantedNext = 0;

// With {"PLANTED", "FREE"} the calls give PLANTED, FREE, FREE and so on. The list must hold at
// least one suffix, because size() - 1 would wrap round on an empty one.
std::string PlantedSuffix()
{
    const std::size_t i = std::min(g_plantedNext++, g_plantedSuffixes.size() - 1);
    return g_plantedSuffixes[i];
}

// PlantedSuffix takes no arguments, so its list and counter live in globals. Only one object of
// this class may therefore exist at a time: a second would overwrite the list of the first, and
// its destructor would take the source away from both.
class PlantedSuffixes_t {
public:
    explicit PlantedSuffixes_t(std::vector<std::string> suffixes)
    {
        // The list and the counter are set before the source is installed, so that the first
        // request already finds them.
        g_plantedSuffixes = std::move(suffixes);
        g_plantedNext = 0;
        pal::detail::SetTemporarySuffixSource(&PlantedSuffix);
    }
    ~PlantedSuffixes_t() { pal::detail::SetTemporarySuffixSource(nullptr); }
};

TEST(PalFileReplace, NewFilesGetTheGivenModeAndExistingFilesKeepTheirs)
{
    struct Case_t {
        const char* label;
        std::optional<mode_t> existing;  // the target's mode before, or no target
        mode_t newMode;
        mode_t umask;
        mode_t expected;
    };
    // New files get newMode & ~umask: 0666 & ~022 is 0644, and 0644 & ~077 is 0600. In the last
    // row the umask would turn 0664 into 0600, so finding 0664 shows that the old bits were put
    // back regardless of it.
    const Case_t cases[] = {
        {"new private file", std::nullopt, 0600, 022, 0600},
        {"new shared file takes the umask off", std::nullopt, 0666, 022, 0644},
        {"new file under a strict umask", std::nullopt, 0644, 077, 0600},
        {"existing file keeps its bits", 0640, 0600, 022, 0640},
        {"existing file keeps bits the umask would take", 0664, 0600, 077, 0664},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        support::TempDir_t dir;
        const std::string target = dir / "settings.txt";
        if (c.existing) {
            support::WriteFile(target, "old");
            // chmod sets exactly these bits, while the mode given when a file is created is cut by
            // the umask.
            ASSERT_EQ(::chmod(target.c_str(), *c.existing), 0);
        }
        // Takes effect only after the old file has been prepared, so it bears on the replacement
        // alone.
        ScopedUmask_t mask(c.umask);
        pal::ReplaceFileContents(target, "new content", c.newMode);
        EXPECT_EQ(support::ReadFile(target), "new content");
        EXPECT_EQ(ModeOf(target), c.expected);
        EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"settings.txt"});
    }
}

TEST(PalFileReplace, ALinkAtTheTargetIsReplacedNotWrittenThrough)
{
    support::TempDir_t dir;
    const std::string victim = dir / "victim";
    support::WriteFile(victim, "someone else's");
    // The mode is fixed here so that the check below also catches a change of permissions made
    // through the link.
    ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
    const std::string target = dir / "export.txt";
    ASSERT_EQ(::symlink(victim.c_str(), target.c_str()), 0);

    pal::ReplaceFileContents(target, "export");
    EXPECT_EQ(support::ReadFile(victim), "someone else's");
    EXPECT_EQ(ModeOf(victim), 0600u);
    struct stat st {};
    // stat would follow a link and report a regular file either way; lstat shows that the name
    // itself is no longer a link.
    ASSERT_EQ(::lstat(target.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(support::ReadFile(target), "export");

    // A dangling link does not make its target appear.
    const std::string dangling = dir / "dangling";
    // Never created by the test. Opening the dangling link with O_CREAT would bring this file into
    // being.
    const std::string nowhere = dir / "nowhere";
    ASSERT_EQ(::symlink(nowhere.c_str(), dangling.c_str()), 0);
    pal::ReplaceFileContents(dangling, "x");
    EXPECT_EQ(::access(nowhere.c_str(), F_OK), -1);
    EXPECT_EQ(support::ReadFile(dangling), "x");
}

TEST(PalFileReplace, ALinkPlantedAtTheTemporaryNameIsNeverOpened)
{
    support::TempDir_t dir;
    const std::string victim = dir / "victim";
    support::WriteFile(victim, "keep me");
    const std::string target = dir / "out.img";
    // The temporary's name is a dot, the target's name, ".tmp" and the suffix, which is why a link
    // can be planted in advance at exactly this place.
    const std::string planted = dir / ".out.img.tmpPLANTED";
    ASSERT_EQ(::symlink(victim.c_str(), planted.c_str()), 0);

    {
        // The planted name is taken: the replacement moves on to another.
        PlantedSuffixes_t suffixes({"PLANTED", "FREE"});
        // Declared after the suffixes, because the constructor already picks the temporary's name,
        // as the next check shows.
        pal::FileReplacement_t replacement(target);
        EXPECT_EQ(replacement.TemporaryPath(), dir / ".out.img.tmpFREE");
        replacement.Write("image", 5);
        replacement.Commit();
    }
    EXPECT_EQ(support::ReadFile(target), "image");
    EXPECT_EQ(support::ReadFile(victim), "keep me");

    {
        // Every name it is given is planted: it gives up rather than open one.
        PlantedSuffixes_t suffixes({"PLANTED"});
        // A list of one suffix repeats it for every attempt, so no attempt can find a free name
        // and the EEXIST of the last one comes out.
        EXPECT_EQ(ReplaceErrorCode([&] { pal::ReplaceFileContents(target, "other"); }), EEXIST);
    }
    EXPECT_EQ(support::ReadFile(target), "image");
    EXPECT_EQ(support::ReadFile(victim), "keep me");
    // The planted link is still there: giving up must not remove a name that the replacement did
    // not create.
    EXPECT_EQ(FolderEntries(dir.Path()), (std::set<std::string>{".out.img.tmpPLANTED", "out.img", "victim"}));
}

// Lowers the file size limit so that a write fails half-way with EFBIG.
class ScopedFileSizeLimit_t {
public:
    explicit ScopedFileSizeLimit_t(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process. With the signal ignored, the write past the limit
        // returns EFBIG instead, which is the error under test.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lower = old_;
        // Only the soft limit is lowered. The hard limit stays, so the destructor can raise the
        // soft one again without privileges.
        lower.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lower);
    }
    // The limit goes back up before the signal gets its old handler, so no write can meet the low
    // limit with the default action in force.
    ~ScopedFileSizeLimit_t()
    {
        ::setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_ {};
    void (*oldHandler_)(int);
};

TEST(PalFileReplace, AFailureLeavesTheTargetAsItWasAndNoTemporary)
{
    support::TempDir_t dir;
    const std::string target = dir / "user.dat";
    support::WriteFile(target, "old content");
    // 65536 bytes against a limit of 4096: the beginning fits and the rest does not, so the
    // failure comes after some data has been written.
    const std::string big(64 * 1024, 'x');

    // A write that fails half-way.
    {
        ScopedFileSizeLimit_t limit(4096);
        try {
            pal::ReplaceFileContents(target, big);
            ADD_FAILURE() << "the write past the size limit went through";
        } catch (const pal::SystemError_t& e) {
            EXPECT_EQ(e.Code(), EFBIG);
            // The message must name the target, the path that the caller knows.
            EXPECT_NE(std::string(e.what()).find(target), std::string::npos) << e.what();
        }
    }
    EXPECT_EQ(support::ReadFile(target), "old content");
    EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"user.dat"});

    // The writer gives up without committing; until the commit readers see the old content.
    {
        // Leaving this block without Commit runs the destructor, which has to remove the
        // temporary.
        pal::FileReplacement_t replacement(target);
        replacement.Write("half", 4);
        EXPECT_EQ(support::ReadFile(target), "old content");
    }
    EXPECT_EQ(support::ReadFile(target), "old content");
    EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"user.dat"});

    // The rename fails: something that cannot be replaced took the target's place meanwhile.
    {
        // Must be constructed while the target is still a file, since a folder there would be
        // refused at once. The swap below then makes the rename inside Commit the step that fails.
        pal::FileReplacement_t replacement(target);
        replacement.Write("new", 3);
        ASSERT_EQ(::unlink(target.c_str()), 0);
        ASSERT_EQ(::mkdir(target.c_str(), 0700), 0);
        // Content in the folder shows afterwards that the failed commit left it untouched.
        support::WriteFile(target + "/inside", "kept");
        EXPECT_NE(ReplaceErrorCode([&] { replacement.Commit(); }), 0);
    }
    EXPECT_EQ(support::ReadFile(target + "/inside"), "kept");
    // The single name is now the folder; the temporary is gone although Commit threw.
    EXPECT_EQ(FolderEntries(dir.Path()), std::set<std::string>{"user.dat"});
}

// Each refusal must come before anything is changed. A rename would happily put a regular file in
// place of the pipe, so the checks at the end make sure that the pipe survived and that no
// temporary stayed behind.
TEST(PalFileReplace, RefusesTargetsThatAreNotFiles)
{
    support::TempDir_t dir;
    const std::string fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = dir / "folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    struct Case_t {
        const char* label;
        std::string target;
        int code;
    };
    const Case_t cases[] = {
        {"a pipe", fifo, EINVAL},
        {"a folder", folder, EISDIR},
        {"a name ending in a slash", folder + "/", EISDIR},
        {"a missing folder", dir / "missing/file", ENOENT},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ReplaceErrorCode([&] { pal::ReplaceFileContents(c.target, "x"); }), c.code);
    }
    struct stat st {};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(FolderEntries(dir.Path()), (std::set<std::string>{"folder", "pipe"}));
}

TEST(PalFileReplace, TheTemporaryLivesInTheTargetsFolderWhateverFormThePathTakes)
{
    support::TempDir_t dir;
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0700), 0);
    char oldCwd[4096];
    // The current folder belongs to the whole process. It is kept here and restored before the
    // TempDir_t goes away, so that later tests do not start in a deleted folder.
    ASSERT_NE(::getcwd(oldCwd, sizeof oldCwd), nullptr);
    ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
    struct Case_t {
        const char* label;
        std::string target;
        std::string folder;  // where the file lands, from the test folder
    };
    const Case_t cases[] = {
        {"a bare name in the current folder", "plain.txt", "."},
        {"a relative path", "sub/relative.txt", "sub"},
        {"an absolute path", dir / "sub/absolute.txt", "sub"},
        {"a path through dot-dot", "sub/../dotdot.txt", "."},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.label);
        pal::FileReplacement_t replacement(c.target);
        const std::string temporary = replacement.TemporaryPath();
        // For a bare name rfind gives npos, and npos + 1 is 0, so substr then returns the whole
        // string.
        const std::string name = temporary.substr(temporary.rfind('/') + 1);
        // Looks through the absolute test folder, independent of how the target was spelled. A
        // temporary elsewhere could lie on another file system, where rename fails with EXDEV.
        EXPECT_EQ(FolderEntries(dir / c.folder).count(name), 1u) << temporary;
        // The label doubles as the content, so each case checks for its own bytes.
        replacement.Write(c.label, std::string(c.label).size());
        replacement.Commit();
        EXPECT_EQ(support::ReadFile(c.target), c.label);
        EXPECT_EQ(::access(temporary.c_str(), F_OK), -1);
    }
    // Two writers of one target at once work on their own temporaries; the last commit wins.
    {
        pal::FileReplacement_t first("plain.txt");
        pal::FileReplacement_t second("plain.txt");
        EXPECT_NE(first.TemporaryPath(), second.TemporaryPath());
        first.Write("first", 5);
        second.Write("second", 6);
        first.Commit();
        EXPECT_EQ(support::ReadFile("plain.txt"), "first");
        second.Commit();
        EXPECT_EQ(support::ReadFile("plain.txt"), "second");
        // Commit gives up the descriptor, and a second Commit is reported as EBADF rather than
        // renaming again.
        EXPECT_EQ(first.Fd(), -1);
        EXPECT_EQ(ReplaceErrorCode([&] { first.Commit(); }), EBADF);
    }
    ASSERT_EQ(::chdir(oldCwd), 0);
    EXPECT_EQ(FolderEntries(dir.Path()), (std::set<std::string>{"dotdot.txt", "plain.txt", "sub"}));
}

} // namespace
