/*
 * Decodes the engine's work buffer into plain structs one byte at a time, so neither the host's
 * byte order nor the buffer's alignment matters. ReadRouteResult takes the header first, checks
 * the ranges it names against the buffer and only then copies the crossings and records. Records
 * stay raw and are decoded by their accessors at each call; ReadRoadLocation reads a route end
 * from a block of its own.
 */
#include "mpl/MPL_RouteResult.h"

#include "mpl/MPL_Exception.h"

#include <algorithm>

namespace mpl {

namespace {

std::uint16_t RouteResultU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t RouteResultU24(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16;
}
std::uint32_t RouteResultU32(const std::uint8_t* p)
{
    // The cast comes before the shift: as a plain int, a top byte of 0x80 or more would be shifted
    // into the sign bit.
    return RouteResultU24(p) | std::uint32_t(p[3]) << 24;
}

} // namespace

std::uint32_t RouteRecord_t::MapId() const noexcept { return RouteResultU32(&bytes[0]); }
// Reads bytes 4 to 6 only, because byte 7 is the maneuver. FF FF FF gives 0xFFFFFF, which equals
// kRouteNoId24.
std::uint32_t RouteRecord_t::RoadId() const noexcept { return RouteResultU24(&bytes[4]); }
std::uint32_t RouteRecord_t::NodeId() const noexcept { return RouteResultU24(&bytes[8]); }
std::uint32_t RouteRecord_t::Length() const noexcept { return RouteResultU32(&bytes[12]); }
std::uint32_t RouteRecord_t::Time() const noexcept { return RouteResultU32(&bytes[16]); }

RouteResult_t ReadRouteResult(const std::uint8_t* buffer, std::size_t size)
{
    auto bad = [] { return MdbException_t(__FILE__, __LINE__, 1, "Route result outside its buffer\n"); };
    if (buffer == nullptr || size < kRouteHeaderSize) throw bad();
    RouteResult_t result;
    RouteHeader_t& h = result.header;
    h.recordCount = RouteResultU32(buffer);
    h.crossingCount = RouteResultU16(buffer + 4);
    h.cost = RouteResultU32(buffer + 8);
    h.length = RouteResultU32(buffer + 12);
    h.time = RouteResultU32(buffer + 16);
    h.startLength = RouteResultU32(buffer + 20);
    h.startTime = RouteResultU32(buffer + 24);
    h.crossingsOffset = RouteResultU32(buffer + 28);
    h.recordsOffset = RouteResultU32(buffer + 32);
    // The offset is tested before it is subtracted, so size - offset can't wrap. The product is
    // 64-bit: a 32-bit count times 32 can't overflow. In a 4 MiB buffer with records from offset
    // 36, 131070 records fit and 131071 do not.
    const auto fits = [size](std::uint64_t offset, std::uint64_t count, std::uint64_t each) {
        return offset >= kRouteHeaderSize && offset <= size && count * each <= size - offset;
    };
    // An empty part is not checked, since its offset may be 0, which fits would refuse as lying
    // inside the header.
    if (h.crossingCount != 0 && !fits(h.crossingsOffset, h.crossingCount, kRouteCrossingSize)) throw bad();
    if (h.recordCount != 0 && !fits(h.recordsOffset, h.recordCount, kRouteRecordSize)) throw bad();
    result.crossings.reserve(h.crossingCount);
    for (std::uint32_t i = 0; i < h.crossingCount; ++i) {
        const std::uint8_t* p = buffer + h.crossingsOffset + i * kRouteCrossingSize;
        RouteCrossing_t c;
        c.lat = static_cast<std::int32_t>(RouteResultU32(p));
        c.lon = static_cast<std::int32_t>(RouteResultU32(p + 4));
        c.lineId = RouteResultU32(p + 8);
        c.pointIndex = RouteResultU16(p + 14);
        result.crossings.push_back(c);
    }
    result.records.resize(h.recordCount);
    for (std::uint32_t i = 0; i < h.recordCount; ++i) {
        const std::uint8_t* p = buffer + h.recordsOffset + std::size_t(i) * kRouteRecordSize;
        std::copy(p, p + kRouteRecordSize, result.records[i].bytes.begin());
    }
    return result;
}

RoadLocation_t ReadRoadLocation(const std::uint8_t (&b)[kRoadLocationSize])
{
    RoadLocation_t l;
    l.lat = static_cast<std::int32_t>(RouteResultU32(b));
    l.lon = static_cast<std::int32_t>(RouteResultU32(b + 4));
    // Node ids are 32 bits wide here, so "none" is kRouteNoNode, not the 24-bit kRouteNoId24 of
    // the records.
    l.firstNode = RouteResultU32(b + 8);
    l.secondNode = RouteResultU32(b + 12);
    l.lengthToFirst = RouteResultU32(b + 20);
    l.lengthToSecond = RouteResultU32(b + 24);
    l.lineType = RouteResultU16(b + 36);
    l.roadId = RouteResultU32(b + 44);
    l.lineId = RouteResultU32(b + 48);
    l.pieceIndex = RouteResultU16(b + 52);
    l.pointIndex = RouteResultU16(b + 54);
    l.distanceAlong = RouteResultU32(b + 64);
    l.mapId = RouteResultU32(b + 68);
    return l;
}

} // namespace mpl
