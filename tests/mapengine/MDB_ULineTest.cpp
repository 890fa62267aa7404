// Routable line pieces of a road: by line references and by the road's own geometry.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/network/MDB_NetRoad.h"
#include "mapengine/objects/MDB_Objects.h"
#include "mapengine/network/MDB_ULine.h"

#include "support/SUP_MapBuilder.h"
#include "support/SUP_MapRoads.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using support::Bytes_t;
using support::LineRoadMap_t;

// The line number (1-based) a piece is, from its first point.
int LineOf(const LineRoadMap_t& m, const MDB_line_type& line)
{
    if (line.shape.points.empty()) return -1;
    const std::int32_t lon = line.shape.points[0].lon;
    for (int i = 1; i <= 8; ++i)
        if (m.Point(i, 0).lon == lon) return i;
    return 0;
}

// Collects the line numbers in the order the iteration hands them out and passes its last status
// back. The walk stops after 10 pieces, so an iteration that never ends shows up as MDB_OK in
// *status instead of hanging the test.
std::vector<int> Walk(LineRoadMap_t& m, MDB_ulnk_hdr_type* rec, int* status)
{
    std::vector<int> lines;
    MDB_line_type line;
    int st = MDB_uline_first(&m.map, rec, &line, 2);
    for (; st == MDB_OK && lines.size() < 10; st = MDB_uline_next(&m.map, rec, &line, 2)) {
        // Pieces reached through a road carry no subdivision or index of their own; the road's
        // offset in net_road is what ties them to their source.
        EXPECT_EQ(MDB_ULINE_NO_ID, line.shape.subdivision);
        EXPECT_EQ(MDB_ULINE_NO_ID, line.shape.index);
        EXPECT_EQ(m.road, line.net_road);
        lines.push_back(LineOf(m, line));
    }
    *status = st;
    return lines;
}

TEST(RoutablePieces, LineReferencesInTheRoadsDirection)
{
    // The road lists its five lines out of their stored order in the subdivision.
    LineRoadMap_t m({3, 1, 5, 2, 4}, 5, 2);
    ASSERT_EQ(MDB_OK, m.opened);
    const struct {
        std::uint8_t direction;
        std::vector<int> lines;
    } cases[] = {{0, {3, 1, 5, 2, 4}}, {1, {4, 2, 5, 1, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.direction));
        MDB_ulnk_hdr_type rec;
        ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, m.road, &rec));
        // The direction is set after MDB_road_get has filled the record and before the first piece
        // is asked for, since it decides which end of the list the walk starts from.
        rec.direction = c.direction;
        int st = MDB_OK;
        EXPECT_EQ(c.lines, Walk(m, &rec, &st));
        EXPECT_EQ(MDB_NOT_FOUND, st);
        MDB_line_type after;
        // Asking again after the end gives the same answer and does not start over.
        EXPECT_EQ(MDB_NOT_FOUND, MDB_uline_next(&m.map, &rec, &after, 2));

        // One piece by number leaves the iteration where it stands.
        MDB_line_type line;
        ASSERT_EQ(MDB_OK, MDB_uline_first(&m.map, &rec, &line, 2));
        ASSERT_EQ(MDB_OK, MDB_uline_get(&m.map, &rec, 3, &line, 2));
        EXPECT_EQ(c.lines[3], LineOf(m, line));
        EXPECT_EQ(MDB_NOT_FOUND, MDB_uline_get(&m.map, &rec, 5, &line, 2));
        ASSERT_EQ(MDB_OK, MDB_uline_next(&m.map, &rec, &line, 2));
        EXPECT_EQ(c.lines[1], LineOf(m, line));
        EXPECT_EQ(3u, line.shape.points.size());
    }

    // A default-constructed record names no road, so both ways of asking for a piece find nothing.
    MDB_ulnk_hdr_type none;
    MDB_line_type line;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_uline_first(&m.map, &none, &line, 2));
    EXPECT_EQ(MDB_NOT_FOUND, MDB_uline_get(&m.map, &none, 0, &line, 2));
}

TEST(RoutablePieces, LinkToLineCountsInTheRoadsDirection)
{
    LineRoadMap_t m({3, 1, 5, 2, 4}, 6, 2);
    ASSERT_EQ(MDB_OK, m.opened);
    const struct {
        std::uint8_t direction;
        std::uint32_t id;
        int status;
        std::uint32_t piece;
    } cases[] = {
        {1, 0x00010005, MDB_OK, 2},  // the third stored reference
        {1, 0x00010003, MDB_OK, 4},
        {0, 0x00010003, MDB_OK, 0},
        {0, 0x00010004, MDB_OK, 4},
        {1, 0x00010006, MDB_BAD_DATA, 99},  // a line of the subdivision the road does not list
        {0, 0x00020001, MDB_BAD_DATA, 99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        MDB_ulnk_hdr_type rec;
        ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, m.road, &rec));
        rec.direction = c.direction;
        MDB_line_type line;
        ASSERT_EQ(MDB_OK, MDB_uline_first(&m.map, &rec, &line, 2));
        // 99 is no piece of this road, so finding it afterwards shows that a failed lookup leaves
        // the output untouched.
        std::uint32_t piece = 99;
        EXPECT_EQ(c.status, MDB_link_to_line(&m.map, &rec, c.id, &piece));
        EXPECT_EQ(c.piece, piece);
        EXPECT_EQ(1, rec.piece);  // the current piece stays
    }
}

TEST(RoutablePieces, FlagBitsOfTheLineDecoderComeThrough)
{
    // Line 1 carries a flag bit per point, set on its odd points.
    LineRoadMap_t m({1}, 1, 4, true);
    ASSERT_EQ(MDB_OK, m.opened);
    MDB_ulnk_hdr_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, m.road, &rec));
    // The same line is read without and with the flag request; only the second may show flags.
    for (const std::uint32_t detail : {2u, 2u | MDB_DETAIL_FLAG_BITS}) {
        SCOPED_TRACE(detail);
        MDB_line_type line;
        ASSERT_EQ(MDB_OK, MDB_uline_first(&m.map, &rec, &line, detail));
        ASSERT_EQ(5u, line.shape.points.size());
        for (int k = 0; k < 5; ++k) {
            const bool flagged = (detail & MDB_DETAIL_FLAG_BITS) && (k & 1);
            // The flag travels in the lowest bit of the latitude, so it is checked apart and
            // masked off before the coordinate is compared. Of the five points, 1 and 3 carry it.
            EXPECT_EQ(flagged ? 1 : 0, line.shape.points[k].lat & 1) << k;
            EXPECT_EQ(m.Point(1, k).lat, line.shape.points[k].lat & ~1) << k;
        }
    }
}

TEST(RoutablePieces, ReferencesOutsideTheMapFail)
{
    // A reference to a subdivision the map does not have: the failure is passed on and the
    // iteration stays at that piece.
    LineRoadMap_t m({1, 0x60001}, 1, 2);  // the second names subdivision 7
    ASSERT_EQ(MDB_OK, m.opened);
    MDB_ulnk_hdr_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, m.road, &rec));
    MDB_line_type line;
    ASSERT_EQ(MDB_OK, MDB_uline_first(&m.map, &rec, &line, 2));
    const int st = MDB_uline_next(&m.map, &rec, &line, 2);
    EXPECT_NE(MDB_OK, st);
    // MDB_NOT_FOUND is the normal end of a road; a broken reference must not look like one, or a
    // caller would take the road as complete.
    EXPECT_NE(MDB_NOT_FOUND, st);
    EXPECT_EQ(1, rec.piece);
}

using support::GeometryRoadMap_t;
using support::kGeoLonBase;

// Nodes lie 10 map units apart, shifted left by 8 bits: node 3 is 30 << 8 = 7680 east of the base.
std::int32_t NodeLon(int i) { return static_cast<std::int32_t>(kGeoLonBase + (static_cast<std::uint32_t>(10 * i) << 8)); }

TEST(RoutablePieces, OwnGeometryPiecesFromTheRoadIndex)
{
    GeometryRoadMap_t m;
    ASSERT_EQ(MDB_OK, m.opened);
    ASSERT_TRUE(MDB_uline_own_geometry(&m.map));
    const std::int32_t road = static_cast<std::int32_t>(m.net.roadOffsets[1]);
    // Neighbouring pieces share a node: 3 ends the first and starts the second, and 5 does the
    // same for the next two.
    const std::vector<std::vector<int>> stored = {{2, 3}, {3, 4, 5}, {5, 6}};
    for (std::uint8_t direction : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(direction));
        MDB_ulnk_hdr_type rec;
        ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, road, &rec));
        rec.direction = direction;
        EXPECT_EQ(-1, rec.geometry);
        std::vector<std::vector<int>> got;
        MDB_line_type line;
        int st = MDB_uline_first(&m.map, &rec, &line, 100);
        for (; st == MDB_OK && got.size() < 5; st = MDB_uline_next(&m.map, &rec, &line, 100)) {
            std::vector<int> nodes;
            // The inverse of NodeLon: 7680 / 2560 = 3. The division drops any remainder, so the
            // exact positions of a piece's two ends are checked separately through west and east.
            for (const MDB_position_type& p : line.shape.points) nodes.push_back((p.lon - kGeoLonBase) / (10 << 8));
            got.push_back(nodes);
            EXPECT_EQ(3, line.shape.type);
            EXPECT_EQ(road, line.net_road);
            EXPECT_EQ(MDB_ULINE_NO_ID, line.shape.index);
            // Holds in both directions, because travelling backward reverses the order of the
            // pieces but not the points inside them.
            EXPECT_EQ(NodeLon(nodes.front()), line.shape.west);
            EXPECT_EQ(NodeLon(nodes.back()), line.shape.east);
        }
        EXPECT_EQ(MDB_NOT_FOUND, st);
        EXPECT_EQ(3, rec.pieces);
        EXPECT_EQ(0, rec.start_piece);
        if (direction)
            EXPECT_EQ((std::vector<std::vector<int>>{stored[2], stored[1], stored[0]}), got);
        else
            EXPECT_EQ(stored, got);

        // Road-reference lines to piece numbers: entries 2 to 4 are road 1's stored pieces 0 to 2;
        // entry 1 is road 0.
        for (std::uint32_t entry = 1; entry <= 4; ++entry) {
            SCOPED_TRACE(entry);
            std::uint32_t piece = 99;
            const int lst = MDB_link_to_line(&m.map, &rec, 0x00010000u | MDB_ID_ROAD_REF | entry, &piece);
            if (entry == 1) {
                EXPECT_EQ(MDB_BAD_DATA, lst);
                continue;
            }
            EXPECT_EQ(MDB_OK, lst);
            // Forward, entries 2, 3 and 4 give pieces 0, 1 and 2; backward they give 2, 1 and 0.
            EXPECT_EQ(direction ? 4 - entry : entry - 2, piece);
        }
    }

    // Road 0: one piece.
    MDB_ulnk_hdr_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, static_cast<std::int32_t>(m.net.roadOffsets[0]), &rec));
    std::uint32_t count = 0;
    // Counting and reading by number work straight from the record, with no MDB_uline_first before
    // them.
    ASSERT_EQ(MDB_OK, MDB_uline_count(&m.map, &rec, &count));
    EXPECT_EQ(1u, count);
    MDB_line_type line;
    ASSERT_EQ(MDB_OK, MDB_uline_get(&m.map, &rec, 0, &line, 100));
    EXPECT_EQ(3u, line.shape.points.size());
    EXPECT_EQ(MDB_NOT_FOUND, MDB_uline_get(&m.map, &rec, 1, &line, 100));

    // Node flags of the geometry decoder come through: every node but a piece's first point and
    // the road's last point.
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, static_cast<std::int32_t>(m.net.roadOffsets[1]), &rec));
    // Piece 1 is nodes 3, 4 and 5, piece 2 is nodes 5 and 6. Node 5 is flagged as the end of piece
    // 1 but not as the first point of piece 2, and node 6 is unflagged because the road ends
    // there.
    const struct {
        std::uint32_t piece;
        std::vector<int> flags;
    } flagCases[] = {{1, {0, 1, 1}}, {2, {0, 0}}};
    for (const auto& c : flagCases) {
        ASSERT_EQ(MDB_OK, MDB_uline_get(&m.map, &rec, c.piece, &line, 100 | MDB_DETAIL_FLAG_BITS));
        std::vector<int> flags;
        for (const MDB_position_type& p : line.shape.points) flags.push_back(p.lat & 1);
        EXPECT_EQ(c.flags, flags) << c.piece;
    }
}

TEST(RoutablePieces, RoadMissingFromTheIndexHasNoPieces)
{
    // The road record itself still reads well; only its pieces are missing, which is reported as
    // nothing found rather than as damaged data.
    GeometryRoadMap_t m(false);
    ASSERT_EQ(MDB_OK, m.opened);
    MDB_ulnk_hdr_type rec;
    ASSERT_EQ(MDB_OK, MDB_road_get(&m.map, static_cast<std::int32_t>(m.net.roadOffsets[0]), &rec));
    MDB_line_type line;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_uline_first(&m.map, &rec, &line, 100));
}

} // namespace
