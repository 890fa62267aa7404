#ifndef PAL_FILESEARCH_H
#define PAL_FILESEARCH_H
// PAL_FileSearch.h - the files of one folder whose names match a wildcard ("*" and "?"),
// compared without regard to ASCII case: "*.img" finds "00077.IMG".

#include "pal/PAL_File.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pal {

enum FileAttribute : std::uint32_t {
    kAttributeReadOnly = 0x01,
    kAttributeHidden = 0x02,     // a name starting with '.'
    kAttributeDirectory = 0x10,
    kAttributeNormal = 0x80,     // none of the others
};

struct FoundEntry_t {
    std::string name;            // the name inside its folder
    std::uint32_t attributes = 0;
    std::uint64_t size = 0;
    FileTime_t creationTime = 0; // the status-change time: Linux keeps no creation time everywhere
    FileTime_t lastAccessTime = 0;
    FileTime_t lastWriteTime = 0;
};

// True when name matches pattern. "*" matches any run of characters, "?" exactly one;
// letters compare without regard to ASCII case. "*.*" matches every name, as it does
// on the system the programs came from.
bool MatchWildcard(const std::string& pattern, const std::string& name);

// A search over folder/pattern: the path's last component is the pattern, the rest the folder
// ("." when there is none). Both '/' and '\' separate components. "." and ".." are never listed.
// The matches are taken at construction and come in name order.
class FileSearch_t {
public:
    // Throws SystemError_t when the folder cannot be read (ENOENT or ENOTDIR when it is missing).
    explicit FileSearch_t(const std::string& path);

    // False when every match was handed out.
    bool Next(FoundEntry_t& entry);

private:
    std::vector<FoundEntry_t> matches_;
    std::size_t next_ = 0;
};

} // namespace pal

#endif
