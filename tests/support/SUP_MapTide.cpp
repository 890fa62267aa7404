/*
 * Encodes tide stations and the points that refer to them. AddStation appends a station to the
 * builder's table and returns its offset; TidePointBlock stores that offset in a width set by the
 * table's length, so take the length after the last station is added. TidePointProps then puts the
 * name label before the finished block. TidePhase prepares the 12-bit phases that the constants
 * hold. Values checked and found out of range end in std::invalid_argument through Require.
 */
#include "support/SUP_MapTide.h"

#include "support/SUP_MapBytes.h"

#include <cmath>
#include <cstdlib>

namespace support {

namespace {

void Require(bool ok, const char* what)
{
    if (!ok) throw std::invalid_argument(std::string("tide table: ") + what);
}

// Bytes of a station index for a table of that length: 1, 2 or 3.
unsigned IndexWidth(std::uint32_t tableLength)
{
    // Offsets are below the length, so a table of exactly 256 bytes still needs only one byte (0
    // to 255).
    if (tableLength <= 0x100) return 1;
    if (tableLength <= 0x10000) return 2;
    Require(tableLength <= 0x1000000, "the table is too long to index its stations");
    return 3;
}

std::string Constant(const TideConstant_t& c, bool last)
{
    Require(c.amplitude <= 0x7FFF, "an amplitude above 32.767 feet");
    Require(c.number <= 202, "an unknown constituent number");
    // The word holds the 12-bit phase and the amplitude's two high bits; the short form keeps
    // 10 bits of amplitude, the long form 15.
    const bool longForm = c.amplitude > 0x3FF;
    // An amplitude of 1000 (0x3E8) is short: high bits 3, low byte 0xE8. One of 10000 is long:
    // high bits 1, and 10000 - 8192 = 1808 in the two low bytes.
    const unsigned high = longForm ? (c.amplitude >> 13) & 3 : (c.amplitude >> 8) & 3;
    std::uint32_t w = (c.phase & 0xFFFu) | high << 12;
    if (longForm) w |= 0x4000;
    // No count of constants is stored; this bit alone ends a station's list.
    if (last) w |= 0x8000;
    std::string out = Le(w, 2);
    out.push_back(static_cast<char>(c.number));
    out += longForm ? Le(c.amplitude & 0x1FFFu, 2) : Le(c.amplitude & 0xFFu, 1);
    return out;
}

} // namespace

// The ranges are those of the packed fields: 11 signed bits for times, 9 bits for ratios, 9 signed
// bits for heights. A ratio of 100 or a height of 0 changes nothing and counts as absent.
bool TideCorrectionFits(const TideCorrection_t& c)
{
    const auto in = [](int v, int lo, int hi) { return v >= lo && v <= hi; };
    if (!in(c.hwTime, -1024, 1023) || !in(c.lwTime, -1024, 1023)) return false;
    if (!in(c.hwRatio, 0, 511) || !in(c.lwRatio, 0, 511)) return false;
    if (!in(c.hwHeight, -256, 255) || !in(c.lwHeight, -256, 255)) return false;
    const bool ratios = c.hwRatio != 100 || c.lwRatio != 100;
    const bool heights = c.hwHeight != 0 || c.lwHeight != 0;
    // The block has room for two values, so ratio and height together need high and low water
    // alike: 90/90 with 5/5 fits, 90/95 with 5/5 does not.
    return !(ratios && heights) || (c.hwRatio == c.lwRatio && c.hwHeight == c.lwHeight);
}

std::uint32_t TideTableBuilder_t::AddStation(const TideStationRecord_t& s)
{
    Require(!s.constants.empty(), "a station without constituents");
    Require(std::abs(s.minutes) <= 15 * 60 + 59, "a time offset beyond 15:59");
    const auto at = static_cast<std::uint32_t>(bytes_.size());
    const unsigned m = static_cast<unsigned>(std::abs(s.minutes));
    // Hours go in bits 0-3, the sign in 0x10, and 0x20 announces a minutes byte: -210 minutes
    // gives 0x33, then 30.
    std::uint32_t flags = (m / 60) | (s.minutes < 0 ? 0x10 : 0);
    if (m % 60) flags |= 0x20;
    bytes_.push_back(static_cast<char>(flags));
    if (m % 60) bytes_.push_back(static_cast<char>(m % 60));
    bytes_ += Le(s.meanLevel, 2);
    for (std::size_t i = 0; i < s.constants.size(); ++i) bytes_ += Constant(s.constants[i], i + 1 == s.constants.size());
    return at;
}

std::string TidePointBlock(std::uint32_t station, std::uint32_t tableLength, const std::optional<TideCorrection_t>& correction,
                           std::optional<std::uint32_t> textId)
{
    std::string data = Le(station, IndexWidth(tableLength));
    if (correction) {
        const TideCorrection_t& c = *correction;
        Require(TideCorrectionFits(c), "a correction the point cannot carry");
        // Negative times become 11-bit two's complement: -30 is 0x7E2, whose top bits 7 go into f
        // and whose low byte is 0xE2.
        const auto hw = static_cast<std::uint32_t>(c.hwTime) & 0x7FF, lw = static_cast<std::uint32_t>(c.lwTime) & 0x7FF;
        // Long time differences; then the ratios, the height differences or both alike.
        std::uint32_t f = (hw >> 8) | (lw >> 8) << 3 | 0x800;
        std::uint32_t first = 0, second = 0, form = 0;
        if (c.hwHeight != 0 || c.lwHeight != 0) {
            // Testing hwRatio is enough: with a height present, TideCorrectionFits has ensured
            // equal ratios or 100 for both.
            form = c.hwRatio != 100 ? 1 : 3;
            first = form == 1 ? c.hwRatio : static_cast<std::uint32_t>(c.hwHeight) & 0x1FF;
            second = static_cast<std::uint32_t>(form == 1 ? c.hwHeight : c.lwHeight) & 0x1FF;
        } else {
            // Also used when nothing but the times differs; it then writes 100 and 100.
            form = 2;
            first = c.hwRatio;
            second = c.lwRatio;
        }
        f |= form << 14 | (first & 0x100 ? 0x1000 : 0) | (second & 0x100 ? 0x2000 : 0);
        data += Le(f, 2) + Le((hw & 0xFF) | (lw & 0xFF) << 8, 2) + Le((first & 0xFF) | (second & 0xFF) << 8, 2);
    }
    std::uint32_t values = 0;
    if (textId) {
        Require(*textId <= 0xFFFFFF, "a text id above 24 bits");
        data += Le(*textId, 3);
        // Bit 2 of the values tells that a text id follows.
        values = 4;
    }
    Require(data.size() < 0x10000, "a block of 64 KB");
    // The packed length four bits a byte, lowest first; each byte also carries 3 bits of the
    // values; the last one has bit 7.
    std::string head;
    std::uint32_t length = static_cast<std::uint32_t>(data.size());
    // The data is at most 3 + 6 + 3 = 12 bytes, so one pass is enough. A 1-byte station index with
    // a text id gives length 4 and values 4: 0x44, then 0xC4 with the end bit.
    do {
        head.push_back(static_cast<char>((length & 0xF) | (values & 7) << 4));
        length >>= 4;
        values >>= 3;
    } while (length != 0 || values != 0);
    head.back() = static_cast<char>(head.back() | 0x80);
    return head + data;
}

std::uint16_t TidePhase(double degrees, double speed, int zoneMinutes, int meridianMinutes)
{
    const double local = degrees + speed * (zoneMinutes - meridianMinutes) / 60.0;
    const long steps = std::lround(local / 360.0 * 4096);
    // The remainder keeps the sign in C++, so adding 4096 lifts negative phases: -90 degrees is
    // -1024 steps and becomes 3072. A phase of 380 degrees rounds to 4324 and wraps to 228.
    return static_cast<std::uint16_t>(((steps % 4096) + 4096) % 4096);
}

std::string TidePointProps(std::uint32_t nameLabel, const std::string& block)
{
    // Only 22 bits of the label are kept, so the top two bits of its three bytes stay clear.
    return Le(nameLabel & 0x3FFFFF, 3) + block;
}

} // namespace support
