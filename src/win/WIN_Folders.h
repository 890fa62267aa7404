#ifndef WIN_FOLDERS_H
#define WIN_FOLDERS_H
// WIN_Folders.h - the folders the system writes to (application data, documents, temporary) and
// the configured stand-ins for the Windows and drivers folders. Folder paths end in "/".

#include <cstdint>
#include <string>

namespace win {

// Creates the folder (not its parents): true when created, false when a folder already stands
// there. A plain file at that path is left alone and reported (win::Error_t naming it, EEXIST);
// an empty path is an assertion failure.
bool EnsureFolder(const std::string& folder);

// $XDG_DATA_HOME/VELMOR/<name>/, each level created when missing. name is a plain folder
// name (no "/", not "." or ".."): anything else is an assertion failure.
std::string GetAppDataFolder(const std::string& name);

// The documents folder + the text of string 10100 + "/" (+ name + "/" when name is not
// empty), created when missing.
std::string GetDocumentsFolder(const std::string& name);

// $TMPDIR (or /tmp), read once; every call makes sure the folder exists.
std::string GetTempPath();

// Copies the Windows stand-in folder (no trailing "/") with its NUL into buffer when it fits
// and returns its length; otherwise returns the size it needs, NUL included.
std::uint32_t GetWindowsDirectory(char* buffer, std::uint32_t size);

// The configured Windows stand-in folder ($VELMOR_WINDOWS_DIR), and its system32/drivers/
// folder; both read once.
const std::string& GetWindowsFolder();
const std::string& GetDriversFolder();

} // namespace win

#endif
