#ifndef WIN_SMARTTEMPFILE_H
#define WIN_SMARTTEMPFILE_H
// WIN_SmartTempFile.h - where a transfer stages its files: a private folder of this process
// (made with mkdtemp, readable by its owner alone, so that no other process or user can plant or
// take its files), a folder of the program's own for files that outlive a run (its error log),
// and a temporary file that its owner removes.

#include "win/WIN_Exception.h"

#include <cstdint>
#include <string>

namespace win {

// A temporary folder or file that could not be made: the system's message, a newline and the path.
class TempFileError_t : public Error_t {
public:
    TempFileError_t(const char* sourceFile, unsigned line, std::uint32_t code, const std::string& path);
};

// The process's private temporary folder under $TMPDIR (or /tmp), ending in "/": made on first
// use (0700) and removed with what is left in it when the program ends. Throws win::Error_t.
const std::string& GetTempFolder();
// "<$TMPDIR>/<program name>-<user id>/": the program's folder of the user, made 0700 when
// missing; a folder there that is a link, or someone else's, or open to others, is refused.
// Throws win::Error_t.
const std::string& GetProgramTempFolder();
// The same for a given base folder and program name.
std::string MakeProgramFolder(const std::string& base, const std::string& program);

// A new empty file "<folder><prefix>XXXXXX.tmp" that no other file had (O_EXCL), removed when the
// object ends. Throws win::Error_t naming the folder.
class SmartTempFile_t {
public:
    SmartTempFile_t(const std::string& folder, const std::string& prefix);
    ~SmartTempFile_t();
    SmartTempFile_t(const SmartTempFile_t&) = delete;
    SmartTempFile_t& operator=(const SmartTempFile_t&) = delete;

    const char* c_str() const noexcept { return name_.c_str(); }
    const std::string& GetName() const noexcept { return name_; }

private:
    std::string name_;
};

} // namespace win

#endif
