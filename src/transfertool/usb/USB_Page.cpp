/*
 * Builds, checks and repairs page images, and moves page data between them and memory or streams.
 * The put methods fill the data area and let FormatSpare seal it with page number, CRC and check
 * code; the get and compare methods run CheckPage first, which may repair the image in place. All
 * of them work for the page in counter_ and advance it after a page is handled, so a caller sets
 * the counter once and then goes through pages in order. The CRC detects damage, and the check
 * code locates a single flipped bit.
 */
#include "USB_Page.h"
#include "USB_Exceptions.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace usb {

namespace {

// Byte numbers for the check code. Spare bytes start at 1536 and data bytes at 3072, so the ranges
// never meet and a recovered number tells which area to repair.
constexpr std::uint32_t kSpareNumber = 1536;
constexpr std::uint32_t kDataNumber = 3072;

using CrcTables_t = std::array<std::array<std::uint16_t, 256>, 8>;

// Slicing by eight: table k gives a byte's effect followed by k zero bytes.
CrcTables_t MakeCrcTables()
{
    CrcTables_t t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint16_t crc = static_cast<std::uint16_t>(i);
        // 0x8408 is 0x1021 with its bits reversed, matching the right shift. For i = 1 the eight
        // steps end at 0x1189.
        for (int bit = 0; bit < 8; ++bit) crc = static_cast<std::uint16_t>(crc & 1 ? (crc >> 1) ^ 0x8408 : crc >> 1);
        t[0][i] = crc;
    }
    // Each table pushes the previous one's entry through one more zero byte.
    for (std::size_t k = 1; k < t.size(); ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            t[k][i] = static_cast<std::uint16_t>((t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF]);
    return t;
}
const CrcTables_t kCrc = MakeCrcTables();

// Facts per byte value: 0x20 has parity 1 and positions 5, while 0x0A has bits 1 and 3 set, so
// parity 0 and positions 1 ^ 3 = 2.
struct ByteFacts_t {
    std::array<std::uint8_t, 256> parity{};     // 1 for an odd number of 1 bits
    std::array<std::uint8_t, 256> positions{};  // XOR of the positions of the 1 bits
};
ByteFacts_t MakeByteFacts()
{
    ByteFacts_t f;
    for (std::uint32_t v = 0; v < 256; ++v)
        for (std::uint8_t bit = 0; bit < 8; ++bit)
            if (v >> bit & 1) {
                f.parity[v] ^= 1;
                f.positions[v] ^= bit;
            }
    return f;
}
const ByteFacts_t kFacts = MakeByteFacts();

std::uint32_t Parity(std::uint32_t v)
{
    return static_cast<std::uint32_t>(__builtin_parity(v));
}

// The parity of a word whose 1 bits are all among bits 0, 8, ... 56: the multiplication sums
// the eight bytes into the top one.
std::uint32_t ByteBitParity(std::uint64_t v)
{
    // The sum is at most 8, so no lower byte carries into the top one.
    return static_cast<std::uint32_t>((v * 0x0101010101010101ull) >> 56) & 1;
}

// X, K and P of the check code over a run of bytes numbered from first on. The byte numbers of
// a run never carry out of the run's low bits (data from 3072 with at most 512 bytes, spare
// from 1536 with under 16), so a number is first | index and the eight bytes of a word are
// taken at once: their parities fold into bits 0, 8, ... 56 of the word.
struct EccSums_t {
    // XOR of the numbers of all bytes with an odd count of 1 bits; bytes with an even count cancel
    // out.
    std::uint32_t x = 0;
    std::uint8_t all = 0;  // the XOR of every byte: K and P follow from it
    void Add(const std::uint8_t* bytes, std::size_t length, std::uint32_t first)
    {
        constexpr std::uint64_t kLow = 0x0101010101010101ull;
        constexpr std::uint64_t kOdd1 = 0x0100010001000100ull;  // bytes 1, 3, 5, 7
        constexpr std::uint64_t kOdd2 = 0x0101000001010000ull;  // bytes 2, 3, 6, 7
        constexpr std::uint64_t kOdd4 = 0x0101010100000000ull;  // bytes 4 to 7
        std::uint64_t words = 0;
        std::uint32_t x0 = 0;
        std::size_t i = 0;
        for (; i + 8 <= length; i += 8) {
            std::uint64_t w;
            std::memcpy(&w, bytes + i, 8);  // little-endian: byte j in bits 8j
            words ^= w;
            // Folding leaves the parity of byte j in bit 8j. The other bits mix neighbouring bytes
            // and are masked off next.
            w ^= w >> 4;
            w ^= w >> 2;
            w ^= w >> 1;
            const std::uint64_t odd = w & kLow;
            // XOR of the indexes of the odd bytes, one index bit per mask. With bytes 3 and 6 odd,
            // the masks give 1, 0 and 1, which is 5 = 3 ^ 6.
            const std::uint32_t within = ByteBitParity(odd & kOdd1) | ByteBitParity(odd & kOdd2) << 1 | ByteBitParity(odd & kOdd4) << 2;
            // The word's offset i belongs to each odd byte's index, so it survives only when their
            // count is odd. Subtracting the parity from 0u gives a mask of all ones or zero.
            x0 ^= within ^ (static_cast<std::uint32_t>(i) & (0u - ByteBitParity(odd)));
        }
        words ^= words >> 32;
        words ^= words >> 16;
        words ^= words >> 8;
        std::uint8_t a = static_cast<std::uint8_t>(words);
        // Handles what doesn't fill a word, such as the last 6 of 14 spare bytes.
        for (; i < length; ++i) {
            const std::uint8_t v = bytes[i];
            a ^= v;
            x0 ^= static_cast<std::uint32_t>(i) & (0u - kFacts.parity[v]);
        }
        // An odd number of odd bytes is an odd number of 1 bits: first counts that often.
        x ^= x0 ^ (first & (0u - kFacts.parity[a]));
        all ^= a;
    }
};

const char* const kSource = "USB_Page";

} // namespace

const char Page_t::kCardMarker[19] = "VELMOR DATA CARD\r\n";

std::uint16_t PageCrc(std::uint16_t initial, const std::uint8_t* bytes, std::size_t length)
{
    std::uint32_t crc = initial;
    for (; length >= 8; length -= 8, bytes += 8) {
        // The 16-bit CRC overlaps only the first two bytes of the block. Byte 0 has seven bytes
        // after it and so uses table 7; the last byte uses table 0.
        const std::uint32_t lo = (crc ^ bytes[0]) & 0xFF;
        const std::uint32_t hi = ((crc >> 8) ^ bytes[1]) & 0xFF;
        crc = kCrc[7][lo] ^ kCrc[6][hi] ^ kCrc[5][bytes[2]] ^ kCrc[4][bytes[3]] ^ kCrc[3][bytes[4]] ^
              kCrc[2][bytes[5]] ^ kCrc[1][bytes[6]] ^ kCrc[0][bytes[7]];
    }
    for (; length != 0; --length, ++bytes) crc = (crc >> 8) ^ kCrc[0][(crc ^ *bytes) & 0xFF];
    return static_cast<std::uint16_t>(crc);
}

std::uint16_t PageEcc(const std::uint8_t* data, std::size_t dataLength, const std::uint8_t* spare,
                      std::size_t spareLength)
{
    EccSums_t sums;
    sums.Add(spare, spareLength, kSpareNumber);
    sums.Add(data, dataLength, kDataNumber);
    const std::uint32_t x = sums.x & 0xFFF;
    const std::uint32_t k = kFacts.positions[sums.all];
    const std::uint32_t p = kFacts.parity[sums.all];
    // Chosen so that the parity of the whole code equals the parity of all covered bits. Correct
    // relies on this to tell one flip from two.
    const std::uint32_t c = p ^ Parity(x) ^ Parity(k);
    // x takes bits 4 to 15, k bits 1 to 3 and c bit 0.
    return static_cast<std::uint16_t>(x * 16 + k * 2 + c);
}

Page_t::Page_t(std::uint32_t dataSize, std::uint32_t spareSize) : data_(dataSize), spare_(spareSize)
{
    // The byte numbering and the 512-byte buffer in CompareToStream need the upper limit; dividing
    // 512 evenly puts card bytes 512 to 1023 on page boundaries.
    glo::Assert(dataSize != 0 && dataSize <= 512 && 512 % dataSize == 0, kSource, __LINE__);
}

void Page_t::FormatSpare(std::uint8_t* page) const
{
    if (spare_ < 8) return;
    std::uint8_t* spare = page + data_;
    std::memset(spare, 0, spare_);
    spare[0] = static_cast<std::uint8_t>(counter_);
    spare[1] = static_cast<std::uint8_t>(counter_ >> 8);
    spare[2] = static_cast<std::uint8_t>(counter_ >> 16);
    // The page number must already be in place, as the CRC covers it. The check code comes last
    // because it covers the CRC too.
    const std::uint16_t crc = PageCrc(PageCrc(0xFFFF, page, data_), spare, spare_ - 4);
    spare[spare_ - 4] = static_cast<std::uint8_t>(crc);
    spare[spare_ - 3] = static_cast<std::uint8_t>(crc >> 8);
    const std::uint16_t ecc = PageEcc(page, data_, spare, spare_ - 2);
    spare[spare_ - 2] = static_cast<std::uint8_t>(ecc);
    spare[spare_ - 1] = static_cast<std::uint8_t>(ecc >> 8);
}

bool Page_t::IsIntact(const std::uint8_t* page) const
{
    // Running the CRC on over its own stored bytes, low byte first, leaves 0 when nothing changed.
    return PageCrc(PageCrc(0xFFFF, page, data_), page + data_, spare_ - 2) == 0;
}

bool Page_t::IsMarkedOrErased(const std::uint8_t* page) const
{
    if (counter_ == 0 && std::memcmp(page, kCardMarker, sizeof kCardMarker - 1) == 0) return true;
    for (std::uint32_t i = 0; i < data_ + spare_; ++i)
        if (page[i] != 0xFF) return false;
    return true;
}

void Page_t::Correct(std::uint8_t* page) const
{
    std::uint8_t* spare = page + data_;
    const std::uint16_t stored = static_cast<std::uint16_t>(spare[spare_ - 2] | spare[spare_ - 1] << 8);
    const std::uint32_t s = PageEcc(page, data_, spare, spare_ - 2) ^ stored;
    if (s == 0) return;
    // One flipped bit makes the difference odd. An even, nonzero one means at least two flips,
    // which can't be located.
    if (Parity(s) == 0) throw PageCorrupted_t(kSource, __LINE__, counter_);
    // Flipping bit 3 of data byte 5 gives s = 3077 * 16 + 3 * 2 + 1 = 49239. Then n is 3077, which
    // is data byte 5, and s / 2 % 8 is 3.
    const std::uint32_t n = s / 16;
    const std::uint8_t bit = static_cast<std::uint8_t>(1u << (s / 2 % 8));
    if (n >= kDataNumber && n - kDataNumber < data_)
        page[n - kDataNumber] ^= bit;
    else if (n >= kSpareNumber && n - kSpareNumber < spare_ - 2)
        spare[n - kSpareNumber] ^= bit;
    // Three flips also look odd and can point at a wrong bit, so the CRC has to confirm the
    // repair.
    if (!IsIntact(page)) throw PageCorrupted_t(kSource, __LINE__, counter_);
}

void Page_t::CheckPage(std::uint8_t* page) const
{
    if (spare_ < 8) return;
    if (!IsIntact(page)) {
        // Returns before the number check, since such pages carry no page number.
        if (IsMarkedOrErased(page)) return;
        Correct(page);
    }
    const std::uint8_t* spare = page + data_;
    // Read after the repair, because the flipped bit may have been in the number itself.
    const std::uint32_t number = spare[0] | spare[1] << 8 | static_cast<std::uint32_t>(spare[2]) << 16;
    if (number != (counter_ & 0xFFFFFF)) throw PageCorrupted_t(kSource, __LINE__, counter_);
}

std::uint32_t Page_t::PutFromMemory(const std::uint8_t* source, std::uint32_t length, std::uint32_t offset,
                                    std::uint8_t* page)
{
    // With 512 data bytes, offset 500 and length 100, only 12 bytes are taken.
    const std::uint32_t taken = offset < data_ ? std::min(length, data_ - offset) : 0;
    noPage_ = taken == 0;
    if (noPage_) return 0;
    std::memset(page, 0xFF, data_);
    std::memcpy(page + offset, source, taken);
    FormatSpare(page);
    ++counter_;
    return taken;
}

std::uint32_t Page_t::ReadStream(std::istream& in, std::uint8_t* bytes) const
{
    in.read(reinterpret_cast<char*>(bytes), data_);
    const auto got = static_cast<std::uint32_t>(in.gcount());
    // Reaching the end in mid-page sets fail together with eof and is a normal short read; fail
    // without eof is an error.
    if (in.bad() || (in.fail() && !in.eof())) throw glo::Exception_t(kSource, __LINE__, {}, {});
    return got;
}

std::uint32_t Page_t::PutFromStream(std::istream& in, std::uint8_t* page)
{
    noPage_ = true;
    if (in.peek() == std::char_traits<char>::eof()) {
        if (in.bad()) throw glo::Exception_t(kSource, __LINE__, {}, {});
        return 0;
    }
    const std::uint32_t got = ReadStream(in, page);
    if (got == 0) return 0;
    std::memset(page + got, 0xFF, data_ - got);
    FormatSpare(page);
    noPage_ = false;
    ++counter_;
    // A short last page also counts as a full page, so the result isn't the number of stream bytes
    // used.
    return data_;
}

std::uint32_t Page_t::GetToMemory(std::uint8_t* destination, std::uint32_t length, std::uint32_t offset,
                                  std::uint8_t* page)
{
    // Checked first, so a bad page throws before the destination or the counter changes.
    CheckPage(page);
    const std::uint32_t copied = offset < data_ ? std::min(length, data_ - offset) : 0;
    std::memcpy(destination, page + offset, copied);
    ++counter_;
    return copied;
}

std::uint32_t Page_t::CompareToStream(std::istream& in, std::uint8_t* page, bool& equal)
{
    equal = true;
    if (in.peek() == std::char_traits<char>::eof()) {
        if (in.bad()) throw glo::Exception_t(kSource, __LINE__, {}, {});
        return 0;
    }
    std::uint8_t read[512];
    const std::uint32_t got = ReadStream(in, read);
    if (got == 0) return 0;
    CheckPage(page);
    // The page is blanked, not the stream, so the stream itself must hold zeros here to compare
    // equal. With 256-byte pages this covers pages 2 and 3.
    if (compareMode_ == 1 && InTableZone()) std::memset(page, 0, got);
    equal = std::memcmp(read, page, got) == 0;
    ++counter_;
    return data_;
}

} // namespace usb
