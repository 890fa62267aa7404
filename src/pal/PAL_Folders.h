#ifndef PAL_FOLDERS_H
#define PAL_FOLDERS_H
// PAL_Folders.h - the folders the programs use (user data, documents, temporary, program's own),
// creating folders, and free disk space. Folder paths returned here end in "/".

#include <cstdint>
#include <string>
#include <vector>

namespace pal {

// Creates one folder (not its parents). True when it was created, false when a folder already
// stands there. A plain file (or anything else) at the path is never touched: SystemError_t
// (EEXIST) naming the path. A trailing "/" is allowed.
bool EnsureFolder(const std::string& path);

// EnsureFolder for every missing folder along the path, the last one included.
void EnsureFolderTree(const std::string& path);

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share.
std::string UserDataFolder();

// $XDG_DOCUMENTS_DIR from the environment, else from the user-dirs file of $XDG_CONFIG_HOME
// (~/.config/user-dirs.dirs), else $HOME/Documents.
std::string UserDocumentsFolder();

// $TMPDIR when it is an absolute path, else /tmp.
std::string TempFolder();

// The folder standing in for the Windows folder: $VELMOR_WINDOWS_DIR when absolute,
// else /usr/share/velmor/windows/.
std::string ConfiguredWindowsFolder();

// The running program's full path (/proc/self/exe).
std::string ProgramPath();

// The folder part of a path, with its trailing "/"; "" when the path has none.
std::string FolderOf(const std::string& path);

// The folders a program's own files (language file, voice files) are looked for in, in this
// order: the program's folder (a build tree, or files kept beside the program) and share/velmor/
// beside the program's bin folder (an installed prefix: /usr/bin/Tarvik finds /usr/share/velmor/).
std::vector<std::string> ProgramFileFolders(const std::string& programPath);
std::vector<std::string> ProgramFileFolders();

// The first of ProgramFileFolders holding name (a file or a folder); the path beside the
// program when none does, so that a message about the missing file names where it belongs.
std::string FindProgramFile(const std::string& programPath, const std::string& name);
std::string FindProgramFile(const std::string& name);

struct DiskSpace_t {
    std::uint64_t availableBytes = 0;  // to the calling user
    std::uint64_t totalBytes = 0;
};

// Space of the volume holding path (statvfs); SystemError_t on failure.
DiskSpace_t GetDiskSpace(const std::string& path);

} // namespace pal

#endif
