#ifndef TDB_SIGNATURE_H
#define TDB_SIGNATURE_H
// TDB_Signature.h - the signature record 'T' that ends a product file: 20 bytes, four of which
// carry the CRC-32 of every byte before the record, most significant byte at the lowest offset.
// The other 16 bytes are filler.

#include "bin/BIN_Stream.h"

#include <cstdint>
#include <string>

namespace tdb {

class Signature_t {
public:
    static constexpr std::size_t kSize = 20;
    // The whole record: type byte, 16-bit length, payload.
    static constexpr std::size_t kRecordSize = 3 + kSize;
    // Where the CRC bytes stand in the payload, most significant first.
    static constexpr std::size_t kCrcOffsets[4] = {3, 8, 12, 17};

    virtual ~Signature_t() = default;
    // Reads one 'T' record, replacing the bytes. Nothing happens on a failed stream; another
    // type or a record cut short by the end of the file throws glo::Exception_t.
    virtual void Read(bin::basic_istream& stream);

    const std::string& GetBytes() const noexcept { return bytes_; }
    bool IsEmpty() const noexcept { return bytes_.empty(); }
    // The CRC the signature carries; only for a signature of kSize bytes.
    std::uint32_t GetCrc() const;

private:
    std::string bytes_;
};

// The CRC-32 of ISO-HDLC, IEEE 802.3 and zlib (reflected 0x04C11DB7, start and final complement).
std::uint32_t Crc32(const void* data, std::size_t size, std::uint32_t crc = 0);

} // namespace tdb

#endif
