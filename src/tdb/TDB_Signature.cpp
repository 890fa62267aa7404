#include "tdb/TDB_Signature.h"

#include "bin/BIN_Record.h"
#include "glo/GLO_Exception.h"
#include "tdb/TDB_Payload.h"

#include <array>

namespace tdb {

void Signature_t::Read(bin::basic_istream& stream)
{
    if (stream.fail()) return;
    bytes_.clear();
    bin::oldrecord_t record;
    bin::ReadOldRecord(stream, record);
    if (stream.bad())
        detail::ThrowBadRecord(__FILE__, __LINE__, "the signature record runs past the end of the product file");
    if (stream.fail()) return;
    if (record.GetType() != 'T')
        throw glo::Exception_t(__FILE__, __LINE__, "the product file's last record is not its signature", {});
    bytes_ = record.GetPayload();
}

std::uint32_t Signature_t::GetCrc() const
{
    glo::Assert(bytes_.size() == kSize, __FILE__, __LINE__);
    std::uint32_t crc = 0;
    for (std::size_t offset : kCrcOffsets) crc = crc << 8 | static_cast<std::uint8_t>(bytes_[offset]);
    return crc;
}

namespace {

std::array<std::uint32_t, 256> MakeCrcTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

} // namespace

std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc)
{
    static const std::array<std::uint32_t, 256> table = MakeCrcTable();
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

} // namespace tdb
