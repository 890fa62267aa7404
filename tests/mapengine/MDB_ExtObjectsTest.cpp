// Extended points, lines and areas: records with labels, information blocks, optional fields
// and trailing bytes, and their place in the object searches.

#include "mapengine/objects/MDB_ExtObjects.h"
#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_Search.h"

#include "support/SUP_MapBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using support::Bytes_t;

void Append(Bytes_t& b, std::initializer_list<int> bytes)
{
    for (int v : bytes) b.push_back(static_cast<std::uint8_t>(v));
}

// One subdivision with one standard point, and extended sections written after the built RGN
// and TRE data: two points, one line, one area.
struct ExtMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    std::uint32_t optfieldAt = 0;

    explicit ExtMap_t(bool truncated = false)
    {
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        support::MapSubdiv_t s;
        s.lat = 0x100000;
        s.lon = 0x200000;
        s.points.push_back({0x2A, 1, 1, 5});
        d.subdivs.push_back(s);
        support::BuiltMap_t built = support::BuildMap(d);
        Bytes_t& rgn = built.files.at("12345678.RGN");
        Bytes_t& tre = built.files.at("12345678.TRE");

        // Every record ends in 3 trailing bytes (word 3 = 0b0110: 2 + 1); optional fields: mask
        // bits 0 and 1, the first of 2 bytes (code 1), the second a counted field (code 3).
        Bytes_t points;
        Append(points, {0x05, 0x20 | 0x80 | 2, 10, 0, 0xF6, 0xFF, 0x23, 0x01, 0x00, 0x07, 0, 0, 0});
        const std::size_t second = points.size();
        Append(points, {0x01, 0x40, 0, 0, 0, 0, 0xAA, 0xBB, 0x05, 0xCC, 0xDD, 0, 0, 0});
        Bytes_t stream = {0x00, 0x25, 0x01};  // widths of 2 bits, fixed positive signs, no extra bits
        Bytes_t lines;
        Append(lines, {0x10, 0x20, 0, 0, 0, 0, 0x07});  // stream length 3
        lines.insert(lines.end(), stream.begin(), stream.end());
        Append(lines, {0x11, 0x11, 0x40, 0, 0, 0});  // a label with bit 22: no label
        Bytes_t areas;
        Append(areas, {0x03, 0x80 | 2, 0, 0, 0, 0, 0x07});
        areas.insert(areas.end(), stream.begin(), stream.end());
        Append(areas, {0x5A, 0, 0, 0});

        const auto descriptor = [&](int k, const Bytes_t& section) {
            const std::uint32_t at = static_cast<std::uint32_t>(rgn.size());
            rgn.insert(rgn.end(), section.begin(), section.end());
            const std::size_t h = 0x1D + 28 * k;
            support::PutLe(rgn, h, at, 4);
            support::PutLe(rgn, h + 4, static_cast<std::uint32_t>(section.size()), 4);
            support::PutLe(rgn, h + 12, 0x6, 4);
            support::PutLe(rgn, h + 16, k == 2 ? 0x3 : 0, 4);
            support::PutLe(rgn, h + 20, 0x1 | 0x3 << 2, 4);
            return at;
        };
        descriptor(0, areas);
        descriptor(1, lines);
        const std::uint32_t pointsAt = descriptor(2, points);
        optfieldAt = pointsAt + static_cast<std::uint32_t>(second) + 6;

        // Extended-offset records of subdivision 1 and the closing one: areas, lines, points.
        const std::uint32_t at = static_cast<std::uint32_t>(tre.size());
        for (std::uint32_t v : {0u, 0u, 0u, static_cast<std::uint32_t>(areas.size()), static_cast<std::uint32_t>(lines.size()),
                                static_cast<std::uint32_t>(points.size()) + (truncated ? 100000u : 0u)})
        {
            tre.resize(tre.size() + 4);
            support::PutLe(tre, tre.size() - 4, v, 4);
        }
        support::PutLe(tre, 0x7C, at, 4);
        support::PutLe(tre, 0x80, 24, 4);
        support::PutLe(tre, 0x84, 12, 2);
        support::PutLe(tre, 0x86, 0x7, 4);
        built.InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~ExtMap_t() { MDB_close_map(&map); }
};

TEST(ExtObjects, PointsAfterTheStandardOnesWithTheirFields)
{
    ExtMap_t m;
    std::vector<MDB_point_type> found;
    std::vector<MDB_obj_info_type> infos;
    MDB_point_type p;
    MDB_obj_info_type info;
    for (int st = MDB_point_first(&m.map, &p, &info); st == MDB_OK && found.size() < 10;
         st = MDB_point_next(&m.map, &p, &info)) {
        found.push_back(p);
        infos.push_back(info);
    }
    ASSERT_EQ(3u, found.size());
    EXPECT_EQ(0x2A, found[0].type);
    EXPECT_EQ(0x105, found[1].type);
    EXPECT_EQ(2, found[1].subtype);
    EXPECT_EQ(0x123, found[1].label);
    EXPECT_EQ(5, infos[1].kind);
    EXPECT_EQ(7, infos[1].code1);
    EXPECT_EQ(found[0].longitude - (1 << 8) + (10 << 8), found[1].longitude);
    EXPECT_EQ(found[0].latitude - (1 << 8) - (10 << 8), found[1].latitude);
    EXPECT_EQ(0x101, found[2].type);
    EXPECT_EQ(-1, found[2].label);
    EXPECT_EQ(static_cast<std::int32_t>(m.optfieldAt), found[2].optfield);
    EXPECT_EQ(MDB_ID_EXTENDED | 2, found[2].index);

    MDB_point_type again;
    again.subdivision = found[1].subdivision;
    again.index = found[1].index;
    ASSERT_EQ(MDB_OK, MDB_point_get(&m.map, &again, nullptr));
    EXPECT_EQ(0x105, again.type);
    again.index = MDB_ID_EXTENDED | 3;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_point_get(&m.map, &again, nullptr)) << "past the section";
}

TEST(ExtObjects, LinesAndAreas)
{
    ExtMap_t m;
    MDB_line_type line;
    int lines = 0;
    for (int st = MDB_line_first(&m.map, &line, 2, nullptr); st == MDB_OK && lines < 10;
         st = MDB_line_next(&m.map, &line, 2, nullptr)) {
        ++lines;
        EXPECT_EQ(0x50, line.shape.type);
        EXPECT_EQ(0, line.shape.subtype);
        EXPECT_EQ(0, line.shape.label) << "bit 22 stands for no label";
        ASSERT_GE(line.shape.points.size(), 2u);
        EXPECT_EQ(line.shape.points[0].lon + (1 << 8), line.shape.points[1].lon);
        EXPECT_EQ(line.shape.points[0].lat + (2 << 8), line.shape.points[1].lat);
    }
    EXPECT_EQ(1, lines);

    MDB_area_type area;
    MDB_obj_info_type info;
    ASSERT_EQ(MDB_OK, MDB_area_first(&m.map, &area, 2, &info));
    EXPECT_EQ(0x83, area.type);
    EXPECT_EQ(2, info.kind);
    EXPECT_EQ(0x1A, info.value);
    EXPECT_EQ(MDB_NOT_FOUND, MDB_area_next(&m.map, &area, 2, &info));
    area.subdivision = 1;
    area.index = MDB_ID_EXTENDED | 1;
    ASSERT_EQ(MDB_OK, MDB_area_get(&m.map, &area, 1, nullptr));
    EXPECT_EQ(1u, area.points.size()) << "detail 1: the first point only";
}

TEST(ExtObjects, SectionBeyondTheFileIsBadData)
{
    ExtMap_t m(true);
    MDB_point_type p;
    int st = MDB_point_first(&m.map, &p, nullptr);
    while (st == MDB_OK) st = MDB_point_next(&m.map, &p, nullptr);
    EXPECT_EQ(MDB_BAD_DATA, st);
}

} // namespace

namespace {

// Fixed-width corrections (form 1), least significant bit first: e + 1 bits of longitude and
// of latitude per point, closed by the end value.
Bytes_t CorrectionList(unsigned e, const std::vector<std::pair<int, int>>& corrections)
{
    Bytes_t out;
    std::uint64_t acc = 0;
    unsigned n = 0;
    const std::uint32_t mask = (1u << (e + 1)) - 1;
    const auto put = [&](std::uint32_t v) {
        acc |= static_cast<std::uint64_t>(v & mask) << n;
        n += e + 1;
        while (n >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc));
            acc >>= 8;
            n -= 8;
        }
    };
    for (const auto& c : corrections) {
        put(static_cast<std::uint32_t>(c.first));
        put(static_cast<std::uint32_t>(c.second));
    }
    put(1u << e);
    if (n) out.push_back(static_cast<std::uint8_t>(acc));
    return out;
}

// A map with extra precision (e = 2, fixed-width corrections) whose one subdivision has two
// extended lines, each with its own extra-precision data.
struct ExtPrecisionMap_t {
    std::shared_ptr<support::MemImage_t> image = std::make_shared<support::MemImage_t>(16);
    MDB_map_type map;
    std::int32_t centreLon = 0;
    std::int32_t centreLat = 0;

    ExtPrecisionMap_t()
    {
        support::MapDesc_t d;
        d.levels = {{0, 24}};
        d.extraBits = 2;
        d.refineForm = 1;
        support::MapSubdiv_t s;
        s.lat = 0x100000;
        s.lon = 0x200000;
        s.points.push_back({0x2A, 1, 1, 5});
        d.subdivs.push_back(s);
        centreLon = s.lon << 8;
        centreLat = s.lat << 8;
        support::BuiltMap_t built = support::BuildMap(d);
        Bytes_t& rgn = built.files.at("12345678.RGN");
        Bytes_t& tre = built.files.at("12345678.TRE");

        // Extra-precision data after what the builder put in the extra-data area (the bits of
        // the standard point).
        // Where the extra-data area starts: the word after the length of the RGN header's block.
        const std::size_t block = d.rgnHeaderLength + 2;
        const std::uint32_t extraArea = static_cast<std::uint32_t>(rgn[block] | rgn[block + 1] << 8 |
                                                                   rgn[block + 2] << 16 | rgn[block + 3] << 24);
        const std::uint32_t base = static_cast<std::uint32_t>(rgn.size()) - extraArea;
        Bytes_t extra;
        for (const Bytes_t& list : {CorrectionList(2, {{1, -1}, {1, -1}}), CorrectionList(2, {{2, 2}, {2, 2}})}) {
            extra.push_back(static_cast<std::uint8_t>(list.size() << 1 | 1));
            extra.insert(extra.end(), list.begin(), list.end());
        }
        // The extended point's bits: 3 of longitude (+1) and 3 of latitude (-1), low bits first.
        const std::uint32_t pointBits = base + static_cast<std::uint32_t>(extra.size());
        extra.push_back(0x01 | 0x07 << 3);
        rgn.insert(rgn.end(), extra.begin(), extra.end());
        Bytes_t lines;
        for (int k = 0; k < 2; ++k) Append(lines, {0x10 + k, 0x00, 0, 0, 0, 0, 0x07, 0x00, 0x25, 0x01});
        const std::uint32_t at = static_cast<std::uint32_t>(rgn.size());
        rgn.insert(rgn.end(), lines.begin(), lines.end());
        support::PutLe(rgn, 0x1D + 28, at, 4);
        support::PutLe(rgn, 0x1D + 28 + 4, static_cast<std::uint32_t>(lines.size()), 4);
        Bytes_t points;
        Append(points, {0x05, 0x00, 0, 0, 0, 0});
        const std::uint32_t pointsAt = static_cast<std::uint32_t>(rgn.size());
        rgn.insert(rgn.end(), points.begin(), points.end());
        support::PutLe(rgn, 0x1D + 56, pointsAt, 4);
        support::PutLe(rgn, 0x1D + 56 + 4, static_cast<std::uint32_t>(points.size()), 4);

        // Extended-offset records of subdivision 1 and the closing one: extended areas, lines
        // and points, then the extra-precision offsets of extended areas, lines, points and of
        // standard areas, lines and points.
        const std::uint32_t total = base + static_cast<std::uint32_t>(extra.size());
        const std::uint32_t records[2][9] = {{0, 0, 0, base, base, pointBits, 0, 0, 0},
                                             {0, static_cast<std::uint32_t>(lines.size()), 6, base, pointBits, total,
                                              base, base, base}};
        const std::uint32_t recordsAt = static_cast<std::uint32_t>(tre.size());
        for (const auto& r : records)
            for (std::uint32_t v : r) {
                tre.resize(tre.size() + 4);
                support::PutLe(tre, tre.size() - 4, v, 4);
            }
        support::PutLe(tre, 0x7C, recordsAt, 4);
        support::PutLe(tre, 0x80, 72, 4);
        support::PutLe(tre, 0x84, 36, 2);
        support::PutLe(tre, 0x86, 0x7 | (2u << 11) | 0x4000 | 0x8000 | 0x10000, 4);
        built.InstallInto(*image);
        EXPECT_EQ(MDB_OK, MDB_open_map(&map, d.name.c_str(), nullptr, support::MemImage_t::Location(image)));
    }
    ~ExtPrecisionMap_t() { MDB_close_map(&map); }

    std::vector<MDB_position_type> Read(std::uint16_t index, std::uint32_t detail)
    {
        MDB_line_type line;
        line.shape.subdivision = 1;
        line.shape.index = static_cast<std::uint16_t>(MDB_ID_EXTENDED | index);
        EXPECT_EQ(MDB_OK, MDB_line_get(&map, &line, detail, nullptr));
        return line.shape.points;
    }
};

} // namespace

TEST(ExtObjects, ExtraPrecisionOfEachWalkedExtendedLine)
{
    // Straight to the second line: its own corrections (+2, +2 quarter units), not the first's.
    std::vector<MDB_position_type> direct;
    {
        ExtPrecisionMap_t m;
        direct = m.Read(2, 1000);
        ASSERT_FALSE(direct.empty());
        EXPECT_EQ(m.centreLon + 2 * 64, direct[0].lon);
        const auto first = m.Read(1, 1000);
        ASSERT_FALSE(first.empty());
        EXPECT_EQ(m.centreLon + 64, first[0].lon) << "walked again from the start";
    }
    // Both lines walked without coordinates first: the second still gets its own data.
    ExtPrecisionMap_t m;
    // The extended point, corrected by its bits (+1 and -1 quarter units).
    MDB_point_type point;
    point.subdivision = 1;
    point.index = MDB_ID_EXTENDED | 1;
    ASSERT_EQ(MDB_OK, MDB_point_get(&m.map, &point, nullptr));
    EXPECT_EQ(m.centreLon + 64, point.longitude);
    EXPECT_EQ(m.centreLat - 64, point.latitude);
    EXPECT_TRUE(m.Read(1, 0).empty());
    EXPECT_TRUE(m.Read(2, 0).empty());
    const auto again = m.Read(2, 1000);
    ASSERT_EQ(direct.size(), again.size());
    for (std::size_t i = 0; i < direct.size(); ++i) {
        EXPECT_EQ(direct[i].lat, again[i].lat) << i;
        EXPECT_EQ(direct[i].lon, again[i].lon) << i;
    }
}
