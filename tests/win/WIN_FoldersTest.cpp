// Folders, free disk space, libraries and the desktop rectangle.

#include "pal/PAL_File.h"
#include "win/WIN_EnvironmentError.h"
#include "win/WIN_Environment.h"
#include "win/WIN_Folders.h"
#include "win/WIN_Library.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// EnsureFolder returns true when it made the folder and false when the folder was already there. A
// file of that name is an error.
TEST(Folders, EnsureFolderReportsAFileInTheWayAndKeepsIt)
{
    support::TempDir_t dir;
    EXPECT_TRUE(win::EnsureFolder(dir / "maps/"));
    EXPECT_FALSE(win::EnsureFolder(dir / "maps/"));

    support::WriteFile(dir / "VELMOR", "not a folder");
    try {
        win::EnsureFolder(dir / "VELMOR/");
        ADD_FAILURE();
    } catch (const win::Error_t& e) {
        EXPECT_EQ(e.GetCode(), static_cast<std::uint32_t>(EEXIST));
        EXPECT_NE(std::string(e.what()).find(dir / "VELMOR"), std::string::npos);
    }
    EXPECT_EQ(support::ReadFile(dir / "VELMOR"), "not a folder");
    // An empty name is a caller's mistake, so it is an assertion and not a system error.
    EXPECT_THROW(win::EnsureFolder(""), glo::Assert_t);
}

TEST(Folders, AppDataFolderIsCreatedOnceUnderTheMakersFolder)
{
    support::TempDir_t dir;
    // Points the user's data folder into the scratch folder. "share" does not exist yet, so the
    // missing parents must be created as well.
    support::ScopedEnv_t data("XDG_DATA_HOME", dir / "share");
    const std::string folder = win::GetAppDataFolder("Tarvik");
    EXPECT_EQ(folder, dir / "share/VELMOR/Tarvik/");
    EXPECT_TRUE(pal::IsDirectory(folder));
    // The file shows that a second call finds the folder and leaves its contents alone.
    support::WriteFile(folder + "settings", "kept");
    EXPECT_EQ(win::GetAppDataFolder("Tarvik"), folder);
    EXPECT_EQ(support::ReadFile(folder + "settings"), "kept");

    // The argument has to name something below the maker's folder: ".." would climb out of it, and
    // an empty name would give the maker's folder itself.
    EXPECT_THROW(win::GetAppDataFolder("../Elsewhere"), glo::Assert_t);
    EXPECT_THROW(win::GetAppDataFolder(""), glo::Assert_t);
}

TEST(Folders, AppDataFolderBlockedByAFile)
{
    support::TempDir_t dir;
    support::ScopedEnv_t data("XDG_DATA_HOME", dir.Path());
    // The file takes the place of the maker's folder, one level above the folder asked for, so the
    // failure comes from a parent.
    support::WriteFile(dir / "VELMOR", "user file");
    EXPECT_THROW(win::GetAppDataFolder("Tarvik"), win::Error_t);
    EXPECT_EQ(support::ReadFile(dir / "VELMOR"), "user file");
}

TEST(Folders, DocumentsFolderUsesTheResourceFilesName)
{
    support::TempDir_t dir;
    support::ScopedEnv_t docs("XDG_DOCUMENTS_DIR", dir / "Documents");
    // An empty name is allowed here and gives the maker's folder itself, unlike in
    // GetAppDataFolder. The folder is in mixed case here and in capitals there, which matters on a
    // case-sensitive file system.
    EXPECT_EQ(win::GetDocumentsFolder(""), dir / "Documents/Velmor/");
    EXPECT_EQ(win::GetDocumentsFolder("Routes"), dir / "Documents/Velmor/Routes/");
    EXPECT_TRUE(pal::IsDirectory(dir / "Documents/Velmor/Routes"));
}

TEST(Folders, TempWindowsAndDrivers)
{
    const std::string temp = win::GetTempPath();
    EXPECT_EQ(temp.back(), '/');
    EXPECT_TRUE(pal::IsDirectory(temp));

    // Two bytes are too few for the path, so the call returns the size needed, counting the
    // closing NUL. The second call fits and returns the length without it: a path of 8 characters
    // gives 9, then 8.
    char small[2];
    const std::uint32_t needed = win::GetWindowsDirectory(small, sizeof small);
    std::string buffer(needed, '\0');
    EXPECT_EQ(win::GetWindowsDirectory(buffer.data(), needed), needed - 1);
    EXPECT_EQ(std::strlen(buffer.c_str()), needed - 1);
    // The buffer still holds the NUL as its last character. Going through c_str() drops it, where
    // appending to the buffer would leave it in the middle.
    EXPECT_EQ(win::GetWindowsFolder(), buffer.c_str() + std::string("/"));
    EXPECT_EQ(win::GetDriversFolder(), win::GetWindowsFolder() + "system32/drivers/");
}

TEST(DiskSpace, OfAFolderAndOfNone)
{
    support::TempDir_t dir;
    const win::DiskSpace_t space = win::GetDiskSpace(dir.Path());
    EXPECT_GT(space.totalBytes, 0u);
    // Free space can change between the two calls, so it is only compared with the total.
    EXPECT_EQ(win::GetFreeDiskBytes(dir.Path()) <= space.totalBytes, true);
    EXPECT_THROW(win::GetDiskSpace(dir / "missing"), win::Error_t);
}

TEST(Library, LoadsByAbsolutePathOrSystemNameOnly)
{
    const win::Library_t libc("libc.so.6");
    using Strlen_t = std::size_t (*)(const char*);
    // The address is valid only while the library is loaded, so libc has to stay in scope until
    // the call below.
    const auto strlenFn = reinterpret_cast<Strlen_t>(libc.GetFunction("strlen"));
    EXPECT_EQ(strlenFn("four"), 4u);
    EXPECT_THROW(libc.GetFunction("no_such_function_here"), win::Error_t);

    support::TempDir_t dir;
    support::WriteFile(dir / "libfake.so", "not a library");
    EXPECT_THROW(win::Library_t(dir / "libfake.so"), win::Error_t);
    // The bare name of this library loads above. With a slash in it the name becomes a relative
    // path, which is refused whatever the current folder holds.
    EXPECT_THROW(win::Library_t("./libc.so.6"), win::Error_t);
    EXPECT_THROW(win::Library_t("lib/libc.so.6"), win::Error_t);
    EXPECT_TRUE(win::CanLoadLibrary("libc.so.6"));
    EXPECT_FALSE(win::CanLoadLibrary("libvelmor-does-not-exist.so"));
    // The query answers false for an empty name and does not throw.
    EXPECT_FALSE(win::CanLoadLibrary(""));
}

// A second screen to the left of the main one gives a negative left edge: from -1920 to 1920 is
// 3840 wide.
win::Rect_t TwoScreens() { return {-1920, 0, 1920, 1080}; }

TEST(VirtualScreen, ComesFromTheToolkitOrFails)
{
    // The setter returns the provider it replaces, which is put back at the end because it is
    // shared by the whole program. With none set, the query throws.
    const win::ScreenRectProvider_t old = win::SetVirtualScreenRectProvider(nullptr);
    EXPECT_THROW(win::GetVirtualScreenRect(), win::Error_t);
    win::SetVirtualScreenRectProvider(&TwoScreens);
    EXPECT_EQ(win::GetVirtualScreenRect().left, -1920);
    EXPECT_EQ(win::GetVirtualScreenRect().right, 1920);
    win::SetVirtualScreenRectProvider(old);
}

} // namespace
