#ifndef WIN_FOUNDFILE_H
#define WIN_FOUNDFILE_H
// WIN_FoundFile.h - iteration over the files that match a wildcard path such as "maps/*.img".
// Names match without regard to ASCII case; '/' and '\' both separate folders.
//
//   for (win::FoundFile_t found("maps/*.img"); found.IsOpen(); found.FindNext()) use(found.GetData());

#include "pal/PAL_File.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pal {
class FileSearch_t;
}

namespace win {

struct FindData_t {
    std::string fileName;           // the name inside its folder
    std::uint32_t attributes = 0;   // kFileAttribute... bits
    std::uint32_t fileSizeHigh = 0;
    std::uint32_t fileSizeLow = 0;
    pal::FileTime_t creationTime = 0;   // nanoseconds since 1970 (status-change time here)
    pal::FileTime_t lastAccessTime = 0;
    pal::FileTime_t lastWriteTime = 0;

    std::uint64_t GetSize() const noexcept { return (std::uint64_t(fileSizeHigh) << 32) | fileSizeLow; }
};

class FoundFile_t {
public:
    FoundFile_t();
    // FindFirst (pattern).
    explicit FoundFile_t(const std::string& pattern);
    // Closes quietly.
    ~FoundFile_t();
    FoundFile_t(const FoundFile_t&) = delete;
    FoundFile_t& operator=(const FoundFile_t&) = delete;

    // Closes any open search, then starts one. A missing folder or no match gives an empty
    // iteration (no search open); any other failure throws win::Error_t with its code.
    void FindFirst(const std::string& pattern);
    // Asserts that a search is open; after the last match the search is closed.
    void FindNext();
    // Closing a closed search does nothing.
    void Close();

    // An open search holds a current match.
    bool IsOpen() const noexcept { return search_ != nullptr; }
    const FindData_t& GetData() const noexcept { return data_; }
    const std::string& GetFileName() const noexcept { return data_.fileName; }

private:
    bool Advance();

    std::unique_ptr<pal::FileSearch_t> search_;
    FindData_t data_;
};

} // namespace win

#endif
