// Line sources along a link stretch of a road, and a position matched to a road's pieces.

#include "mapengine/reading/MDB_Map.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mapengine/objects/MDB_Objects.h"

#include "support/SUP_MapRoads.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Positions compared and printed by the expectations below (internal to this file).
static bool operator==(const MDB_position_type& a, const MDB_position_type& b) { return a.lat == b.lat && a.lon == b.lon; }
// Googletest finds this function and the comparison through the namespace of the argument's type,
// so both stand at global scope and not in the unnamed namespace below. Without it, a failed
// comparison would print raw bytes.
static void PrintTo(const MDB_position_type& p, std::ostream* os) { *os << std::hex << "(" << p.lat << ", " << p.lon << ")"; }

namespace {

using support::LineRoadMap_t;
using Points_t = std::vector<MDB_position_type>;

// Points k = from, from + step, ... up to and including to of line i.
Points_t Span(const LineRoadMap_t& m, int line, int from, int to)
{
    // Both ends are included and the direction follows from their order: 5 to 0 gives six points,
    // falling. Equal ends give one point, because the test for the end comes after the point is
    // added.
    Points_t p;
    const int step = from <= to ? 1 : -1;
    for (int k = from;; k += step) {
        p.push_back(m.Point(line, k));
        if (k == to) break;
    }
    return p;
}

Points_t LineSourceCat(std::initializer_list<Points_t> parts)
{
    Points_t all;
    for (const Points_t& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Off the road, north of it.
MDB_position_type Off(const MDB_position_type& p) { return {p.lat + 0x300, p.lon + 0x80}; }

// Runs a source to its end and collects the points of each line, with status set to the last
// result. At most eight lines are taken, so a source that never ends cannot hang the test; status
// then stays MDB_OK and the callers that expect MDB_NOT_FOUND fail.
std::vector<Points_t> Lines(LineRoadMap_t& m, const MDB_line_source_type& source, MDB_line_source_state_type* state,
                            int* status, std::vector<MDB_box_type>* boxes = nullptr)
{
    std::vector<Points_t> lines;
    MDB_line_type line;
    int st = MDB_line_source_first(&m.map, &line, 100, &source, state);
    for (; st == MDB_OK && lines.size() < 8; st = MDB_line_source_next(&m.map, &line, 100, &source, state)) {
        EXPECT_EQ(0, state->restart);
        // A line from the source carries 0xFFFF as subdivision and index, even when a whole piece
        // is handed on uncut.
        EXPECT_EQ(0xFFFFu, line.shape.subdivision);
        EXPECT_EQ(0xFFFFu, line.shape.index);
        // The points are copied because the next call fills the same line record again.
        lines.push_back(line.shape.points);
        if (boxes) boxes->push_back({line.shape.north, line.shape.east, line.shape.south, line.shape.west});
    }
    EXPECT_EQ(0, state->restart);
    *status = st;
    return lines;
}

TEST(LinkStretch, PiecesCutAtBothEndsInTheDirectionOfTravel)
{
    // Four pieces of seven points each, listed in the subdivision's order.
    LineRoadMap_t m({1, 2, 3, 4}, 4, 6);
    ASSERT_EQ(MDB_OK, m.opened);
    // Both positions lie beside the road, so they differ from every road point and must show up as
    // extra points at the ends of the stretch.
    const MDB_position_type start = Off(m.Point(2, 2)), end = Off(m.Point(2, 4));
    struct Case_t {
        const char* what;
        std::int16_t firstPiece, firstPoint, lastPiece, lastPoint;
        MDB_position_type start, end;
        std::vector<Points_t> lines;
    } cases[] = {
        {"against the stored order over three pieces",
         2, 5, 0, 1, start, end,
         {LineSourceCat({{start}, Span(m, 3, 5, 0)}), Span(m, 2, 6, 0), LineSourceCat({Span(m, 1, 6, 1), {end}})}},
        {"one piece, both cuts", 1, 2, 1, 4, start, end, {LineSourceCat({{start}, Span(m, 2, 2, 4), {end}})}},
        {"one piece against the stored order", 1, 4, 1, 2, end, start, {LineSourceCat({{end}, Span(m, 2, 4, 2), {start}})}},
        {"a start on the first point is not doubled; earlier pieces are passed over",
         1, 0, 3, 2, m.Point(2, 0), end,
         {Span(m, 2, 0, 6), Span(m, 3, 0, 6), LineSourceCat({Span(m, 4, 0, 2), {end}})}},
        {"a start off the first point is put before it", 0, 0, 0, 6, start, end,
         {LineSourceCat({{start}, Span(m, 1, 0, 6), {end}})}},
        {"both ends on one point of the road", -1, 3, -1, 3, start, end, {{start, end}}},
    };
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.what);
        MDB_line_source_type source;
        source.start = c.start;
        source.end = c.end;
        source.road = m.road;
        source.first_piece = c.firstPiece;
        source.first_point = c.firstPoint;
        source.last_piece = c.lastPiece;
        source.last_point = c.lastPoint;
        MDB_line_source_state_type state;
        int st = MDB_OK;
        const std::vector<Points_t> got = Lines(m, source, &state, &st);
        EXPECT_EQ(MDB_NOT_FOUND, st);
        EXPECT_EQ(c.lines, got);
        // The road counts as started once in every row, also where no piece of it is used.
        EXPECT_EQ(1, state.roads_started);
        // Used up: a further call stays at 3.
        MDB_line_type line;
        EXPECT_EQ(MDB_NOT_FOUND, MDB_line_source_next(&m.map, &line, 100, &source, &state));
    }
}

TEST(LinkStretch, BoxesAreThoseOfThePiecesAsRead)
{
    LineRoadMap_t m({1, 2}, 2, 6);
    ASSERT_EQ(MDB_OK, m.opened);
    MDB_line_source_type source;
    source.start = Off(m.Point(1, 3));
    source.end = Off(m.Point(2, 2));
    source.road = m.road;
    source.first_piece = 0;
    source.first_point = 3;
    source.last_piece = 1;
    source.last_point = 2;
    MDB_line_source_state_type state;
    int st = MDB_OK;
    std::vector<MDB_box_type> boxes;
    // Asserted, not just expected, because the loop below indexes two boxes.
    ASSERT_EQ(2u, Lines(m, source, &state, &st, &boxes).size());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(m.Point(i + 1, 0).lon, boxes[i].west) << i;
        EXPECT_EQ(m.Point(i + 1, 6).lon, boxes[i].east) << i;
        EXPECT_EQ(m.Point(i + 1, 0).lat, boxes[i].north) << i;
    }

    // The straight line of a stretch on one point has the box of its two ends.
    source.first_piece = source.last_piece = -1;
    // The helper appends to the list, so without this boxes[0] would still belong to the first
    // run.
    boxes.clear();
    ASSERT_EQ(1u, Lines(m, source, &state, &st, &boxes).size());
    EXPECT_EQ(source.end.lon, boxes[0].east);
    EXPECT_EQ(source.start.lon, boxes[0].west);
}

TEST(LinkStretch, BoxTestPassesOverPiecesOutsideTheQueryRectangle)
{
    LineRoadMap_t m({1, 2, 3, 4}, 4, 6);
    ASSERT_EQ(MDB_OK, m.opened);
    MDB_line_source_type source;
    source.start = m.Point(1, 0);
    source.end = m.Point(4, 6);
    source.road = m.road;
    source.first_piece = 0;
    source.first_point = 0;
    source.last_piece = 3;
    source.last_point = 6;
    // The query rectangle holds piece 4 only.
    const MDB_position_type p = m.Point(4, 3);
    m.map.query.box = {p.lat + 0x1000, p.lon + 0x1000, p.lat - 0x1000, p.lon - 0x1000};
    for (const std::uint8_t boxTest : {0, 1}) {
        SCOPED_TRACE(static_cast<int>(boxTest));
        MDB_line_source_state_type state;
        state.box_test = 1;  // whatever the caller's memory holds: the first call clears it
        MDB_line_type line;
        ASSERT_EQ(MDB_OK, MDB_line_source_first(&m.map, &line, 100, &source, &state));
        // Piece 1 is returned although it lies outside the rectangle, because the first call runs
        // with the box test off. A caller who wants the test has to set it after that call.
        EXPECT_EQ(m.Point(1, 0), line.shape.points.front());
        EXPECT_EQ(0, state.box_test);
        state.box_test = boxTest;
        ASSERT_EQ(MDB_OK, MDB_line_source_next(&m.map, &line, 100, &source, &state));
        EXPECT_EQ(m.Point(boxTest ? 4 : 2, 0), line.shape.points.front());
    }
}

TEST(LinkStretch, RoadWithItsOwnGeometry)
{
    // Road 1's pieces: nodes 2-3, 3-4-5, 5-6. The stretch runs from node 6 back to node 2.
    support::GeometryRoadMap_t m;
    ASSERT_EQ(MDB_OK, m.opened);
    const auto node = support::GeometryRoadMap_t::Node;
    MDB_line_source_type source;
    source.road = static_cast<std::int32_t>(m.net.roadOffsets[1]);
    source.start = node(6);
    source.end = node(2);
    // Piece 2 holds nodes 5 and 6, so its point 1 is node 6, and point 0 of piece 0 is node 2. The
    // falling piece numbers make the walk run against the stored order.
    source.first_piece = 2;
    source.first_point = 1;
    source.last_piece = 0;
    source.last_point = 0;
    // Kept for comparison: walking the road must leave the caller's query level as it was.
    const std::uint8_t level = m.map.query.level;
    MDB_line_source_state_type state;
    MDB_line_type line;
    std::vector<Points_t> got;
    int st = MDB_line_source_first(&m.map, &line, 100, &source, &state);
    for (; st == MDB_OK && got.size() < 5; st = MDB_line_source_next(&m.map, &line, 100, &source, &state))
        got.push_back(line.shape.points);
    EXPECT_EQ(MDB_NOT_FOUND, st);
    // Node 2 comes twice because the end position is added even when it equals the last road
    // point. The start is treated differently: node 6 equals the first point and appears once.
    const std::vector<Points_t> expected = {
        {node(6), node(5)}, {node(5), node(4), node(3)}, {node(3), node(2), node(2)}};
    EXPECT_EQ(expected, got);
    EXPECT_EQ(level, m.map.query.level);

    // A position next to node 4 lies on stored piece 1.
    MDB_position_type pos = node(4);
    // Node 4 is the inner node of piece 1 and belongs to no other piece, so the nearest piece is
    // not in doubt.
    pos.lat += 0x200;
    MDB_line_match_type match;
    // The road is an input of the match and must be set before the call; the piece found comes
    // back in id, counted from 0 in stored order.
    match.net_road = source.road;
    ASSERT_EQ(MDB_OK, MDB_line_info_at_pos(&m.map, &pos, &line, 100, &match));
    EXPECT_EQ(1u, match.id);
}

TEST(LinkStretch, FlagBitsAreNoPartOfTheStartPosition)
{
    // One piece of six points, its odd points flagged, walked against its stored order from its
    // last point: that point, flagged, is the start and is not put in a second time.
    LineRoadMap_t m({1}, 1, 5, true);
    ASSERT_EQ(MDB_OK, m.opened);
    MDB_line_source_type source;
    source.road = m.road;
    source.start = m.Point(1, 5);
    source.end = Off(m.Point(1, 0));
    source.first_piece = 0;
    source.first_point = 5;
    source.last_piece = 0;
    source.last_point = 0;
    MDB_line_source_state_type state;
    MDB_line_type line;
    ASSERT_EQ(MDB_OK, MDB_line_source_first(&m.map, &line, 100 | MDB_DETAIL_FLAG_BITS, &source, &state));
    // Six road points and the end. If the flag bit took part in the comparison, flagged point 5
    // would differ from the start and there would be eight.
    ASSERT_EQ(7u, line.shape.points.size());
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(m.Point(1, 5 - i).lon, line.shape.points[i].lon) << i;
        // The flag sits in the lowest bit of the latitude. Walked backwards, index 0 is point 5
        // with the bit set and index 1 is point 4 with it clear.
        EXPECT_EQ((5 - i) & 1, line.shape.points[i].lat & 1) << i;
    }
    EXPECT_EQ(source.end, line.shape.points[6]);
}

TEST(LinkStretch, FailuresArePassedOn)
{
    MDB_line_type line;
    MDB_line_source_state_type state;
    {
        // A road that is not there; a range beyond the road's pieces.
        LineRoadMap_t m({1, 2}, 2, 2);
        ASSERT_EQ(MDB_OK, m.opened);
        MDB_line_source_type source;
        source.road = -1;
        source.first_piece = 0;
        source.last_piece = 1;
        EXPECT_EQ(MDB_NOT_FOUND, MDB_line_source_first(&m.map, &line, 100, &source, &state));
        source.road = m.road;
        // The road has only pieces 0 and 1. The last piece is still 1 from above, so the first one
        // alone is out of range.
        source.first_piece = 5;
        EXPECT_EQ(MDB_NOT_FOUND, MDB_line_source_first(&m.map, &line, 100, &source, &state));
    }
    {
        // The second piece names a subdivision the map does not have.
        LineRoadMap_t m({1, 0x60001}, 1, 2);
        ASSERT_EQ(MDB_OK, m.opened);
        MDB_line_source_type source;
        source.road = m.road;
        source.first_piece = 0;
        source.last_piece = 1;
        source.last_point = 1;
        // The first piece can be read, so the failure appears only when the walk reaches the
        // second.
        ASSERT_EQ(MDB_OK, MDB_line_source_first(&m.map, &line, 100, &source, &state));
        const int st = MDB_line_source_next(&m.map, &line, 100, &source, &state);
        EXPECT_NE(MDB_OK, st);
        // MDB_NOT_FOUND is the normal end of a stretch. Returned here, it would make a broken road
        // look like a complete one.
        EXPECT_NE(MDB_NOT_FOUND, st);
    }
}

TEST(LineInfoAtPos, NearestSegmentOverTheRoadsPiecesInStoredOrder)
{
    LineRoadMap_t m({3, 1, 2}, 3, 6);
    ASSERT_EQ(MDB_OK, m.opened);
    const struct {
        int line;
        std::uint32_t piece;
    } cases[] = {{2, 2}, {3, 0}, {1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const MDB_position_type pos = Off(m.Point(c.line, 3));
        MDB_line_type line;
        MDB_line_match_type match;
        match.net_road = m.road;
        ASSERT_EQ(MDB_OK, MDB_line_info_at_pos(&m.map, &pos, &line, 100, &match));
        EXPECT_EQ(c.piece, match.id);
        EXPECT_EQ(m.road, match.net_road);
        // The position lies 0x80 east of point 3, so its foot falls on the segment from point 3 to
        // point 4, which has index 3. The segment runs due east, so the foot has the latitude of
        // point 3 and the longitude of the position.
        EXPECT_EQ(3, match.seg_index);
        EXPECT_EQ(m.Point(c.line, 3).lat, match.projection.lat);
        EXPECT_NEAR(pos.lon, match.projection.lon, 1);  // the projection rounds in fixed point
    }
    MDB_position_type pos = m.Point(1, 1);
    MDB_line_type line;
    MDB_line_match_type match;
    // The position lies exactly on a road point, yet without a valid road nothing is matched: the
    // search does not fall back to other lines nearby.
    match.net_road = -1;
    EXPECT_EQ(MDB_NOT_FOUND, MDB_line_info_at_pos(&m.map, &pos, &line, 100, &match));
}

} // namespace
