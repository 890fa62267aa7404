/*
 * Builds a fixed picture as the frames a unit would send for it: a header frame with the geometry
 * and colour map, then data frames that each carry their own byte offset. Colour decides each
 * point, the points are packed two to a byte, and the packed rows are cut into pieces in order.
 */
#include "SIM_DemoScreen.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sim {

namespace {

using Bytes_t = std::vector<std::uint8_t>;

// Appends the low width bytes of v, lowest first: 240 in width 4 becomes F0 00 00 00. A width
// above 4 would shift past the 32 bits of v.
void Put(Bytes_t& out, std::uint32_t v, int width)
{
    for (int i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

constexpr std::uint32_t kWidth = 160, kRows = 240, kBytesPerRow = kWidth / 2;

// The colour index (of the 16-colour table) of a screen point.
std::uint32_t Colour(std::uint32_t r, std::uint32_t c)
{
    const double dx = static_cast<double>(c) - 80, dy = static_cast<double>(r) - 120;
    const double d = std::sqrt(dx * dx + dy * dy);
    // Tested before the ring, so the needle covers it where they meet. The half-width tapers from
    // 9 at the centre to 1 at distance 60.
    if (d < 60 && std::fabs(dx) < 8 * (1 - d / 60) + 1) return dy < 0 ? 9 : 15;  // the needle
    if (d < 62 && d > 58) return 0;                                               // the ring
    return r < 20 ? 12 : r > 220 ? 2 : 7;                                          // bands
}

} // namespace

std::vector<iol::Frame_t> DemoScreenPackets()
{
    Bytes_t header;
    Put(header, 0, 4);  // the header's kind
    header.insert(header.end(), {0, 1, 0, 0});  // orientation 0, flipped: row 0 on top
    for (const std::uint32_t v : {kBytesPerRow, 4u, kWidth, kRows}) Put(header, v, 4);
    for (std::uint8_t i = 0; i < 16; ++i) header.push_back(i);  // the value map: as they are
    // Must start as zeros, since each point is ORed in: an even column fills the low four bits,
    // the odd one after it the high four.
    Bytes_t raw(kRows * kBytesPerRow, 0);
    for (std::uint32_t r = 0; r < kRows; ++r)
        for (std::uint32_t c = 0; c < kWidth; ++c)
            raw[r * kBytesPerRow + c / 2] |= static_cast<std::uint8_t>(Colour(r, c) << (4 * (c % 2)));
    std::vector<iol::Frame_t> packets{iol::Frame_t(69, header)};
    // 19200 bytes give 100 data frames, at offsets 0, 192 and so on up to 19008.
    for (std::size_t at = 0; at < raw.size(); at += 192) {
        Bytes_t data;
        Put(data, 1, 4);
        Put(data, static_cast<std::uint32_t>(at), 4);
        const std::size_t n = std::min<std::size_t>(192, raw.size() - at);
        data.insert(data.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        packets.emplace_back(69, data);
    }
    return packets;
}

} // namespace sim
