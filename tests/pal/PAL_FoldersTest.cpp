// Folders: creating them without ever touching a file in the way, and where the user's
// folders are found.

#include "pal/PAL_Error.h"
#include "pal/PAL_File.h"
#include "pal/PAL_Folders.h"
#include "support/TestSupport.h"

#include "pal/PAL_PrivateFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <sys/stat.h>
#include <functional>

namespace {

// The calls run in order on one temporary folder, since the later checks depend on what the
// earlier ones left there.
TEST(Folders, EnsureFolderCreatesOnceAndLeavesAFileInTheWayAlone)
{
    support::TempDir_t dir;
    // The result tells whether this call made the folder: true the first time, false once it
    // stands. The third call drops the trailing slash, so both spellings must be taken for the
    // same folder.
    EXPECT_TRUE(pal::EnsureFolder(dir / "new/"));
    EXPECT_FALSE(pal::EnsureFolder(dir / "new/"));
    EXPECT_FALSE(pal::EnsureFolder(dir / "new"));
    EXPECT_TRUE(pal::IsDirectory(dir / "new"));

    // The file gets known contents, so the read at the end of the test shows whether the refused
    // call truncated, replaced or removed it.
    support::WriteFile(dir / "Tarvik", "the user's own file");
    try {
        pal::EnsureFolder(dir / "Tarvik/");
        // Reached only when no exception came. ADD_FAILURE does not end the test, so the contents
        // of the file are still compared below.
        ADD_FAILURE() << "a file was taken for a folder";
    } catch (const pal::SystemError_t& e) {
        EXPECT_EQ(e.Code(), EEXIST);
        // The message has to name the path in the way. The search text has no trailing slash, so a
        // message that quotes either spelling passes.
        EXPECT_NE(std::string(e.what()).find(dir / "Tarvik"), std::string::npos);
    }
    EXPECT_EQ(support::ReadFile(dir / "Tarvik"), "the user's own file");

    // EnsureFolder makes one level: with "missing" absent it throws instead of making the parent
    // too. EnsureFolderTree is the call that builds the levels above.
    EXPECT_THROW(pal::EnsureFolder(dir / "missing/parent/"), pal::SystemError_t);
    EXPECT_THROW(pal::EnsureFolder(""), pal::SystemError_t);
}

TEST(Folders, EnsureFolderTreeCreatesEveryLevel)
{
    support::TempDir_t dir;
    pal::EnsureFolderTree(dir / "a/b/c/");
    EXPECT_TRUE(pal::IsDirectory(dir / "a/b/c"));
    // On a tree that stands already the call must simply return. There is no result to check, but
    // an exception here would fail the test.
    pal::EnsureFolderTree(dir / "a/b/c");
    support::WriteFile(dir / "a/file", "x");
    // "a/file" is a plain file, so no folder can be made below it. The failure has to come out as
    // an exception, not as a silent stop halfway.
    EXPECT_THROW(pal::EnsureFolderTree(dir / "a/file/d"), pal::SystemError_t);
}

TEST(Folders, UserFoldersFollowTheEnvironment)
{
    support::TempDir_t dir;
    {
        // Each block limits its variables to one case. The value has no trailing slash but the
        // answer does, so callers can append a name directly.
        support::ScopedEnv_t data("XDG_DATA_HOME", dir / "data");
        EXPECT_EQ(pal::UserDataFolder(), dir / "data/");
    }
    {
        // A relative value is not a usable folder: the default applies.
        support::ScopedEnv_t home("HOME", dir.Path());
        // HOME points into the temporary folder, so the default of ".local/share/" can be
        // predicted and does not depend on who runs the test.
        support::ScopedEnv_t data("XDG_DATA_HOME", "relative/data");
        EXPECT_EQ(pal::UserDataFolder(), dir / ".local/share/");
    }
    {
        support::ScopedEnv_t tmp("TMPDIR", dir / "tmp");
        EXPECT_EQ(pal::TempFolder(), dir / "tmp/");
    }
    {
        // An empty variable counts as one that is not set, so the fixed default applies and not an
        // empty path.
        support::ScopedEnv_t tmp("TMPDIR", "");
        EXPECT_EQ(pal::TempFolder(), "/tmp/");
    }
}

TEST(Folders, DocumentsFromTheUserDirsFile)
{
    support::TempDir_t dir;
    support::ScopedEnv_t home("HOME", dir.Path());
    support::ScopedEnv_t config("XDG_CONFIG_HOME", dir / "config");
    // Emptied so that a value in the caller's own environment cannot answer before the file is
    // looked at.
    support::ScopedEnv_t docs("XDG_DOCUMENTS_DIR", "");
    // Neither the config folder nor "Documents" exists yet: the default is given by name, without
    // a check that the folder is there.
    EXPECT_EQ(pal::UserDocumentsFolder(), dir / "Documents/");

    pal::EnsureFolder(dir / "config");
    support::WriteFile(dir / "config/user-dirs.dirs",
                       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
                       "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // The comment line and the desktop entry are passed over, and $HOME is replaced by the
    // variable's value, which gives the temporary folder plus "Dokumente/".
    EXPECT_EQ(pal::UserDocumentsFolder(), dir / "Dokumente/");

    // "$HOME/" alone switches the folder off; other variables are not expanded.
    support::WriteFile(dir / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n");
    EXPECT_EQ(pal::UserDocumentsFolder(), dir / "Documents/");
    support::WriteFile(dir / "config/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$OTHER/x\"\n");
    EXPECT_EQ(pal::UserDocumentsFolder(), dir / "Documents/");

    // The variable wins over the file, which still holds the $OTHER entry and would give
    // "Documents/". This second setting of the same variable is undone before the first, as locals
    // are destroyed in reverse order.
    support::ScopedEnv_t direct("XDG_DOCUMENTS_DIR", dir / "direct");
    EXPECT_EQ(pal::UserDocumentsFolder(), dir / "direct/");
}

TEST(Folders, ProgramPathAndDiskSpace)
{
    const std::string program = pal::ProgramPath();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program[0], '/');
    // FolderOf keeps the final slash, so folder and name join without one: "/a/b" gives "/a/" and
    // "b".
    EXPECT_EQ(pal::FolderOf(program) + program.substr(program.rfind('/') + 1), program);
    // A name without a slash has an empty folder, not "./".
    EXPECT_EQ(pal::FolderOf("name"), "");

    support::TempDir_t dir;
    const pal::DiskSpace_t space = pal::GetDiskSpace(dir.Path());
    EXPECT_GT(space.totalBytes, 0u);
    EXPECT_LE(space.availableBytes, space.totalBytes);
    EXPECT_THROW(pal::GetDiskSpace(dir / "missing"), pal::SystemError_t);
}

// A build tree keeps everything beside the programs; an installed prefix keeps the programs in bin/
// and their files in share/velmor/. The file beside the program wins, and a file found nowhere
// is named beside the program.
TEST(Folders, ProgramFilesBesideTheProgramOrInTheSharedFolderOfItsPrefix)
{
    support::TempDir_t dir;
    pal::EnsureFolderTree(dir / "prefix/bin");
    pal::EnsureFolderTree(dir / "prefix/share/velmor/VOICE");
    // No file is ever written at this path, so the folders must be worked out from the text of the
    // path alone.
    const std::string program = dir / "prefix/bin/Tarvik";
    support::WriteFile(dir / "prefix/share/velmor/Tarvik_LANG.res", "installed");

    const std::vector<std::string> folders = pal::ProgramFileFolders(program);
    // The size is asserted because both entries are indexed next. Their order is the order of the
    // search.
    ASSERT_EQ(folders.size(), 2u);
    EXPECT_EQ(folders[0], dir / "prefix/bin/");
    EXPECT_EQ(folders[1], dir / "prefix/share/velmor/");

    struct Row_t {
        const char* label;
        const char* name;
        const char* found;  // below the temporary folder
    };
    // The lookup accepts a folder as well as a file. A name found nowhere still gives a full path,
    // so the caller's error can say where the file was expected.
    const Row_t rows[] = {
        {"installed file", "Tarvik_LANG.res", "prefix/share/velmor/Tarvik_LANG.res"},
        {"installed folder", "VOICE", "prefix/share/velmor/VOICE"},
        {"missing everywhere", "Moravel_LANG.res", "prefix/bin/Moravel_LANG.res"},
    };
    for (const Row_t& row : rows)
        EXPECT_EQ(pal::FindProgramFile(program, row.name), dir / row.found) << row.label;

    // The same name now stands in both folders. The row above found the shared copy, and this one
    // has to take its place.
    support::WriteFile(dir / "prefix/bin/Tarvik_LANG.res", "beside");
    EXPECT_EQ(pal::FindProgramFile(program, "Tarvik_LANG.res"), dir / "prefix/bin/Tarvik_LANG.res");
}

// The one helper of private folders: what stands at the name decides, checked on what was
// opened. A folder of this user becomes 0700; a link, a file, or a folder of another user is
// refused, and neither it nor what a link leads to is changed.
TEST(PrivateFolder, OnlyARealFolderOfThisUserIsTakenAndMadePrivate)
{
    support::TempDir_t dir;
    const std::string target = dir / "elsewhere";
    ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
    // In each row make puts something at the path and taken says whether the helper must accept
    // it. The first row makes nothing, so there the helper has to create the folder itself.
    const struct {
        const char* name;
        std::function<void(const std::string&)> make;
        bool taken;
    } cases[] = {
        {"missing", [](const std::string&) {}, true},
        {"open to all", [](const std::string& p) { ::mkdir(p.c_str(), 0777); ::chmod(p.c_str(), 0777); }, true},
        {"set-group-id", [](const std::string& p) { ::mkdir(p.c_str(), 0700); ::chmod(p.c_str(), 02770); }, true},
        {"a link to a folder", [&](const std::string& p) { ASSERT_EQ(::symlink(target.c_str(), p.c_str()), 0); }, false},
        {"a file", [](const std::string& p) { support::WriteFile(p, "x"); }, false},
        {"a folder of another user", [](const std::string& p) {
             ::mkdir(p.c_str(), 0700);
             // Only root may give a folder away, and the owner must differ from the user running
             // the test for the refusal to be tried.
             if (::geteuid() == 0) ASSERT_EQ(::chown(p.c_str(), 65534, 65534), 0);
         }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "a folder of another user" && ::geteuid() != 0) continue;  // cannot be made here
        const std::string path = dir / (std::string("private-") + c.name);
        c.make(path);
        struct stat before{};
        // lstat describes a link itself and not its target. For the missing row it fails, and
        // before stays zeroed.
        const bool existed = ::lstat(path.c_str(), &before) == 0;
        if (c.taken) {
            EXPECT_NO_THROW(pal::EnsurePrivateDirectory(path));
            struct stat info{};
            ASSERT_EQ(::lstat(path.c_str(), &info), 0);
            EXPECT_TRUE(S_ISDIR(info.st_mode));
            // The mask takes in the set-id and sticky bits, so the folder made with 02770 must
            // lose its set-group-id bit as well.
            EXPECT_EQ(info.st_mode & 07777, 0700u);
        } else {
            EXPECT_THROW(pal::EnsurePrivateDirectory(path), pal::SystemError_t);
            struct stat after{};
            ASSERT_EQ(::lstat(path.c_str(), &after), 0);
            // st_mode also holds the file type, so a link or file replaced by a folder would show
            // here, not just changed permissions.
            EXPECT_EQ(existed ? before.st_mode : 0u, after.st_mode);
            EXPECT_EQ(existed ? before.st_uid : 0u, after.st_uid);
        }
        // The same through the helper of folder trees.
        if (c.taken) EXPECT_NO_THROW(pal::EnsurePrivateFolder(dir.Path(), std::string("private-") + c.name));
        else EXPECT_THROW(pal::EnsurePrivateFolder(dir.Path(), std::string("private-") + c.name + "/below"), pal::SystemError_t);
    }
    // By now the link to this folder has been offered to both helpers, and the folder must still
    // have the mode it was made with.
    struct stat info{};
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u) << "what a link leads to was changed";
}

} // namespace
