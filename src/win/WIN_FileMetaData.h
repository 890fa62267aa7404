#ifndef WIN_FILEMETADATA_H
#define WIN_FILEMETADATA_H
// WIN_FileMetaData.h - the version information of one file (a program or a resource file),
// read without running it; read-only once built.

#include "pal/PAL_Version.h"
#include "win/WIN_Version.h"

#include <cstdint>
#include <string>

namespace win {

class FileMetaData_t {
public:
    // Reads the file's version block; win::EnvironmentError_t naming the file when it has none
    // or it cannot be read.
    explicit FileMetaData_t(const std::string& fileName);
    // A block already decoded (tests, resource files in memory).
    FileMetaData_t(pal::VersionBlock_t block, std::string fileName);

    const Version_t& GetVersion() const noexcept { return version_; }
    const std::string& GetFileName() const noexcept { return fileName_; }
    const pal::VersionBlock_t& GetBlock() const noexcept { return block_; }

    // The only translation entry: low word language, high word code page. A block without
    // exactly one entry is an assertion failure.
    std::uint32_t GetTranslation() const;

    // The string value under "\StringFileInfo\<language><code page>\<name>";
    // win::EnvironmentError_t when the block has none.
    std::string GetString(const std::string& name) const;

private:
    pal::VersionBlock_t block_;
    Version_t version_;
    std::string fileName_;
};

} // namespace win

#endif
