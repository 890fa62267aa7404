#ifndef TESTS_SUPPORT_SUP_IMAGEMEDIA_H
#define TESTS_SUPPORT_SUP_IMAGEMEDIA_H
// SUP_ImageMedia.h - a map image medium in memory, with the failures of real media on demand.

#include "dsk/DSK_Media.h"

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

// The failure a MemoryMedia_t throws (a stand-in for the medium's own error).
class MediaFailure_t : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MemoryMedia_t : public dsk::Media_t {
public:
    explicit MemoryMedia_t(std::string bytes = {}, bool readOnly = false)
        : bytes_(bytes.begin(), bytes.end()), readOnly_(readOnly) {}

    std::uint32_t GetSize() override { return static_cast<std::uint32_t>(bytes_.size()); }
    void Write(const std::uint8_t* bytes, std::uint32_t count) override;
    std::uint32_t Read(std::uint8_t* bytes, std::uint32_t count) override;
    void Seek(std::uint32_t position) override { position_ = position; }
    const std::string& GetName() const override { return name_; }
    bool IsReadOnly() const override { return readOnly_; }

    // Writes that would let the medium pass this many bytes fail (a full disk).
    void SetCapacity(std::uint64_t bytes) { capacity_ = bytes; }
    // The next writes fail, or succeed again.
    void SetFailWrites(bool fail) { failWrites_ = fail; }
    void SetFailReads(bool fail) { failReads_ = fail; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    std::string Bytes() const { return std::string(bytes_.begin(), bytes_.end()); }
    std::vector<std::uint8_t>& Data() { return bytes_; }
    // Calls of Write and Read so far, and the position of the last write.
    unsigned GetWriteCount() const { return writes_; }
    unsigned GetReadCount() const { return reads_; }
    std::uint32_t GetLastWritePosition() const { return lastWrite_; }
    void ResetCounts() { writes_ = reads_ = 0; }

private:
    std::vector<std::uint8_t> bytes_;
    bool readOnly_;
    std::string name_ = "memory.img";
    std::uint32_t position_ = 0;
    std::uint64_t capacity_ = UINT64_MAX;
    bool failWrites_ = false;
    bool failReads_ = false;
    unsigned writes_ = 0;
    unsigned reads_ = 0;
    std::uint32_t lastWrite_ = 0;
};

} // namespace support

#endif
