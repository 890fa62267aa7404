#ifndef DSK_DIRECTORYRECORD_H
#define DSK_DIRECTORYRECORD_H
// DSK_DirectoryRecord.h - the 512-byte directory record.
//
//   0 in use (1)   1-8 name, blank padded   9-11 extension   12 size (part 0)   16 flags:
//   bit 0 directory, bit 1 read-only (part 0)   17 part number   18-31 zero
//   32-511 240 block numbers, file-relative 240 x part onwards, 0xFFFF after the last.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace dsk {

constexpr std::size_t kRecordSize = 512;
constexpr std::size_t kBlocksPerRecord = 240;
constexpr std::size_t kMaxRecordsPerFile = 255;
constexpr std::uint16_t kNoBlock = 0xFFFF;

enum : std::uint8_t {
    kFlagDirectory = 1,
    kFlagReadOnly = 2,
};

// The records a file of this many blocks needs: max(1, ceil(blocks / 240)).
std::size_t RecordsForBlocks(std::size_t blocks);

class DirectoryRecord_t {
public:
    enum : std::size_t {
        kInUse = 0,
        kName = 1,
        kExtension = 9,
        kFileSize = 12,
        kFlags = 16,
        kPart = 17,
        kBlocks = 32,
    };

    explicit DirectoryRecord_t(const std::uint8_t* bytes) : r_(bytes) {}

    bool IsInUse() const { return r_[kInUse] == 1; }
    // Name up to the first blank, then "." and the extension when it is not blank.
    std::string GetName() const;
    std::uint32_t GetFileSize() const;
    std::uint8_t GetFlags() const { return r_[kFlags]; }
    std::uint8_t GetPart() const { return r_[kPart]; }
    // Appends the block numbers up to the first 0xFFFF; returns how many.
    std::size_t AppendBlocks(std::vector<std::uint16_t>& blocks) const;

    // Part `part` of a file: its 240 block numbers from 240 x part on, padded with 0xFFFF.
    static void Build(std::uint8_t* out, const std::string& name, std::uint32_t size, std::uint8_t flags,
                      std::uint8_t part, const std::vector<std::uint16_t>& blocks);
    // 0x00 followed by 511 bytes 0xFF.
    static void BuildUnused(std::uint8_t* out);

private:
    const std::uint8_t* r_;
};

} // namespace dsk

#endif
