#ifndef SIM_REGIONFILE_H
#define SIM_REGIONFILE_H
// SIM_RegionFile.h - the map region a simulated unit received, kept as a file as a unit keeps it
// in its memory: the bytes at the offsets the host named, 0xFF where nothing was written, as far
// as the furthest byte written. Appends in order are gathered in memory and written in large
// pieces, so that a whole image sent a packet at a time costs few writes.

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

class RegionFile_t {
public:
    // The file at a path (created or emptied), or with an empty path a temporary file that goes
    // with this object; glo::FileError_t when it cannot be made.
    explicit RegionFile_t(const std::string& path);
    ~RegionFile_t();
    RegionFile_t(const RegionFile_t&) = delete;
    RegionFile_t& operator=(const RegionFile_t&) = delete;

    const std::string& GetPath() const noexcept { return path_; }
    // Empties the file.
    void Clear();
    // The bytes at the offset, the gap before them filled with 0xFF; false when the file cannot
    // take them.
    bool Write(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);
    // Everything written is in the file (for a reader by path).
    bool Flush();
    std::uint64_t GetSize() const noexcept { return size_; }
    std::vector<std::uint8_t> Read();

private:
    bool WriteOut(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count);

    std::string path_;
    bool temporary_ = false;
    int fd_ = -1;
    std::uint64_t size_ = 0;
    // Bytes gathered at the file's end, not written yet.
    std::vector<std::uint8_t> pending_;
    std::uint64_t pendingAt_ = 0;
};

} // namespace sim

#endif
