#ifndef ADM_MEMORYFILE_H
#define ADM_MEMORYFILE_H
// ADM_MemoryFile.h - a user-data file held in memory: the bytes a card file will get, or got,
// with the reading, writing and seeking of a card file.
#include "dsk/DSK_File.h"

#include <cstdint>
#include <string>
#include <vector>

namespace adm {

class MemoryFile_t : public dsk::FileIntf_t {
public:
    explicit MemoryFile_t(std::string name = "USERDATA", std::vector<std::uint8_t> bytes = {});
    MemoryFile_t(const MemoryFile_t&) = delete;
    MemoryFile_t& operator=(const MemoryFile_t&) = delete;

    std::uint32_t GetSize() const override { return static_cast<std::uint32_t>(bytes_.size()); }
    bool IsOpen() const override { return open_; }
    void Close() override { open_ = false; }
    // Reading beyond the end, or seeking there, is dsk::BadFilePosition_t.
    void Read(std::uint8_t* bytes, std::uint32_t count) override;
    // Writing beyond the end grows the file.
    void Write(const std::uint8_t* bytes, std::uint32_t count) override;
    std::uint32_t Tell() const override { return position_; }
    void SeekRelative(std::int32_t offset) override;
    void SeekAbsolute(std::uint32_t position) override;
    std::uint32_t Peek(const std::uint8_t** bytes, std::uint32_t* count = nullptr) override;

    void Open() { open_ = true; }
    const std::vector<std::uint8_t>& Bytes() const noexcept { return bytes_; }
    std::vector<std::uint8_t>& Bytes() noexcept { return bytes_; }

private:
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    std::uint32_t position_ = 0;
    bool open_ = false;
};

} // namespace adm

#endif
