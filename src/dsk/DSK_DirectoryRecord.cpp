/*
 * Translates between the bytes of a directory record and names, sizes and block lists. The getters
 * read from bytes the caller keeps alive, while Build and BuildUnused fill a caller's buffer of
 * kRecordSize bytes completely, so that equal contents give equal bytes and records can be
 * compared bytewise.
 */
#include "dsk/DSK_DirectoryRecord.h"

#include "dsk/DSK_Bytes.h"

#include <algorithm>
#include <cstring>

namespace dsk {

std::size_t RecordsForBlocks(std::size_t blocks)
{
    // 240 blocks fit one record and 241 need two; no blocks at all still need one.
    return blocks == 0 ? 1 : (blocks + kBlocksPerRecord - 1) / kBlocksPerRecord;
}

std::string DirectoryRecord_t::GetName() const
{
    auto field = [this](std::size_t at, std::size_t width) {
        std::string text;
        for (std::size_t i = 0; i < width && r_[at + i] != ' '; ++i) text += static_cast<char>(r_[at + i]);
        return text;
    };
    std::string name = field(kName, 8);
    // Only the first extension byte decides whether a dot is added: "README  " with "TXT" gives
    // "README.TXT".
    if (r_[kExtension] != ' ') name += "." + field(kExtension, 3);
    return name;
}

std::uint32_t DirectoryRecord_t::GetFileSize() const { return detail::GetU32(r_ + kFileSize); }

std::size_t DirectoryRecord_t::AppendBlocks(std::vector<std::uint16_t>& blocks) const
{
    std::size_t n = 0;
    // A full record has no end mark, so the count has to stop the loop as well.
    for (; n < kBlocksPerRecord; ++n) {
        const std::uint16_t b = detail::GetU16(r_ + kBlocks + 2 * n);
        if (b == kNoBlock) break;
        blocks.push_back(b);
    }
    return n;
}

void DirectoryRecord_t::Build(std::uint8_t* out, const std::string& name, std::uint32_t size, std::uint8_t flags,
                              std::uint8_t part, const std::vector<std::uint16_t>& blocks)
{
    std::memset(out, 0, kBlocks);
    out[kInUse] = 1;
    std::memset(out + kName, ' ', 11);
    const std::size_t dot = name.find('.');
    const std::string base = name.substr(0, dot);
    // Longer names are cut to the field's width; shorter ones keep the blanks set above.
    std::memcpy(out + kName, base.data(), std::min<std::size_t>(base.size(), 8));
    if (dot != std::string::npos) {
        const std::string ext = name.substr(dot + 1);
        std::memcpy(out + kExtension, ext.data(), std::min<std::size_t>(ext.size(), 3));
    }
    detail::PutU32(out + kFileSize, size);
    out[kFlags] = flags;
    out[kPart] = part;
    // The part's blocks, then "no block" (all bits set) to the record's end: a directory is
    // rebuilt at every file's creation and close, and most records hold few blocks.
    static_assert(kNoBlock == 0xFFFF, "the unused block slots are filled bytewise");
    const std::size_t first = kBlocksPerRecord * part;
    // The comparison keeps the unsigned subtraction from wrapping when the file has no blocks for
    // this part. For 250 blocks and part 1, first is 240 and held is 10, so bytes 52 to 511 are
    // filled with 0xFF.
    const std::size_t held = blocks.size() > first ? std::min(blocks.size() - first, kBlocksPerRecord) : 0;
    for (std::size_t i = 0; i < held; ++i) detail::PutU16(out + kBlocks + 2 * i, blocks[first + i]);
    std::memset(out + kBlocks + 2 * held, 0xFF, 2 * (kBlocksPerRecord - held));
}

void DirectoryRecord_t::BuildUnused(std::uint8_t* out)
{
    out[0] = 0;
    std::memset(out + 1, 0xFF, kRecordSize - 1);
}

} // namespace dsk
