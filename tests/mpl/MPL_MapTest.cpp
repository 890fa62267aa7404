// The map object over real map images: opening, state, queries and searches through the engine
// and the image file system, compared with the bare engine over the same subfiles.

#include "mpl/MPL_Map.h"

#include "MPL_TestMaps.h"
#include "glo/GLO_Locale.h"
#include "mapengine/objects/MDB_Label.h"
#include "mapengine/objects/MDB_Levels.h"
#include "mapengine/network/MDB_Search.h"
#include "support/SUP_MapLbl.h"
#include "support/SUP_MapSamples.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>

namespace {

using PointKey_t = std::tuple<std::uint32_t, std::uint16_t, std::int32_t, std::int32_t>;

// Packs the subdivision into the upper 16 bits and the index into the lower: subdivision 3, index
// 5 gives 0x00030005. The result is compared with the library's Id(), so both must pack alike. The
// cast comes before the shift so that the shift is done on an unsigned 32-bit value.
std::uint32_t IdOf(const MDB_point_type& p) { return std::uint32_t(p.subdivision) << 16 | p.index; }

// The points the bare engine finds at the level and in the box.
std::vector<PointKey_t> BarePoints(MDB_map_type* map, std::uint8_t bits, const MDB_box_type& box)
{
    // Level, both boxes and the walk are set anew on each call, since a test calls this several
    // times on one bare map and the query state lives in that map.
    MDB_select_level(map, bits, 0);
    map->query.box = box;
    map->query.secondary = *MDB_empty_box();
    MDB_reset_walk(map);
    std::vector<PointKey_t> found;
    MDB_point_type p;
    // Any status other than MDB_OK ends the walk. Points are kept in the order found, so comparing
    // the vectors compares the order too.
    for (int st = MDB_point_first(map, &p, nullptr); st == MDB_OK; st = MDB_point_next(map, &p, nullptr))
        found.emplace_back(IdOf(p), p.type, p.latitude, p.longitude);
    return found;
}

// Builds the same key as BarePoints, in search order, so that the two results can be compared
// directly.
std::vector<PointKey_t> LibraryPoints(mpl::Map_t& map, const mpl::Criteria_t& criteria)
{
    std::vector<PointKey_t> found;
    for (const mpl::Point_t& p : map.SearchPoints(criteria))
        found.emplace_back(p.Id(), p.point.type, p.point.latitude, p.point.longitude);
    return found;
}

// Sets only the level and the map's whole box; the type filter stays as a new Criteria_t has it.
mpl::Criteria_t Everything(const mpl::Map_t& map, std::uint8_t bits)
{
    mpl::Criteria_t criteria;
    criteria.bits = bits;
    criteria.box = map.GetBoundingBox();
    return criteria;
}

// Each test gets its own folder and a new image holding both maps. The folder is declared first
// and therefore destroyed last, after the image location that refers to a file in it.
class MplMap : public ::testing::Test {
protected:
    void SetUp() override
    {
        sample = support::SmallSampleMap();
        other = support::GeneratedMap(20, 12, 7);
        // The name is what Open is given to pick the map; the id is what GetMapId must return once
        // it is open. They are independent of each other.
        other.name = "22334455";
        other.mapId = 0x0ABCDEF;
        mpltest::WriteMapImage(dir / "00000017.img", {sample, other});
        image = mpl::ImageLocation_t(dir / "00000017.img", true, "", nullptr);
    }

    support::TempDir_t dir;
    support::MapDesc_t sample, other;
    mpl::ImageLocation_t image;
};

TEST_F(MplMap, OpensTheMapsOfAnImage)
{
    EXPECT_EQ((std::vector<std::string>{"12345678", "22334455"}), image.MapNames());
    EXPECT_FALSE(image.HasContainers());
    mpltest::BareMap_t bare(sample);
    ASSERT_EQ(MDB_OK, bare.status);

    mpl::Map_t map;
    EXPECT_FALSE(map.IsOpen());
    EXPECT_FALSE(map.HasDem());
    map.Open(0x00110003, image, "12345678");
    ASSERT_TRUE(map.IsOpen());
    EXPECT_EQ(bare.map.map_id, map.GetMapId());
    // The product id is the upper half of the key given to Open: 0x00110003 gives 0x0011.
    EXPECT_EQ(0x0011, map.GetProductId());
    EXPECT_FALSE(map.HasDem());
    EXPECT_FALSE(map.IsRoutable());
    EXPECT_EQ(bare.map.box.north, map.GetBoundingBox().North());
    EXPECT_EQ(bare.map.box.west, map.GetBoundingBox().West());
    EXPECT_EQ(20, map.CoarsestLevelBits());
    EXPECT_EQ(24, map.FinestLevelBits());
    // The sample's labels carry no code page: 1252 stands in.
    EXPECT_EQ(1252u, glo::LocaleCodePage(map.GetLocale()));
    EXPECT_EQ(bare.map.map_id, map.MapInfo().map_id);

    // Opening over an open map needs no Close before it; the new map replaces the old one.
    map.Open(0x00110004, image, "22334455");
    EXPECT_EQ(0x0ABCDEFu, map.GetMapId());
    map.Close();
    EXPECT_FALSE(map.IsOpen());
    // A second Close does nothing, but the getters below throw on a closed map instead of giving
    // values of the last one.
    map.Close();
    EXPECT_THROW(map.GetMapId(), glo::Assert_t);
    EXPECT_THROW(map.GetBoundingBox(), glo::Assert_t);
}

TEST_F(MplMap, AFailedOpenNamesImageAndMapAndLeavesTheMapClosed)
{
    struct Case_t {
        std::string name;
        const char* sort;
    };
    // Absent maps, and names that could leave the image's root folder or are too long for it.
    const Case_t cases[] = {{"NOPE", nullptr}, {"../x", nullptr},  {"a/b", nullptr}, {"", nullptr},
                            {"12345678.TRE", nullptr}, {"12345678901", nullptr}, {"12345678", "../SRT"}};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(c.name);
        mpl::Map_t map;
        // The map is open before the failing call, so the checks below show that a failed open
        // also gives up the map held before.
        map.Open(0x00110003, image, "12345678");
        try {
            // Only the last case has a sort. Its map name is a good one, so the failure has to
            // come from the sort name.
            if (c.sort)
                map.OpenWithSort(0x00220001, image, c.name, c.sort);
            else
                map.Open(0x00220001, image, c.name);
            FAIL() << "opened";
        } catch (const mpl::MdbException_t& e) {
            // The image appears without folder and extension, and the sort line is present only if
            // a sort was asked for. An empty map name still gets its line, with nothing after the
            // colon.
            std::string expected = "Image: 00000017\nMap: " + c.name + "\n";
            if (c.sort) expected += std::string("Sort: ") + c.sort + "\n";
            expected += "Error code: " + std::to_string(e.GetStatus()) + "\n";
            EXPECT_EQ(expected, e.what());
            EXPECT_NE(0, e.GetStatus());
        }
        EXPECT_FALSE(map.IsOpen());
        // The key is already that of the failed open, not the 0x00110003 of the map that was open
        // before.
        EXPECT_EQ(0x00220001u, map.GetMapKey());
    }
}

TEST_F(MplMap, SearchesFindWhatTheBareEngineFinds)
{
    mpltest::BareMap_t bare(other);
    ASSERT_EQ(MDB_OK, bare.status);
    mpl::Map_t map;
    map.Open(0x00110004, image, other.name);

    for (std::uint8_t bits : {24, 20}) {
        SCOPED_TRACE(int(bits));
        mpl::Criteria_t all = Everything(map, bits);
        const auto expected = BarePoints(&bare.map, bits, bare.map.box);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, LibraryPoints(map, all));

        // A quarter of the map.
        const geo::Box_t box = map.GetBoundingBox();
        // Halving before adding keeps the sum within 32 bits: 0x60000000 twice would overflow,
        // while the halves add up to 0x60000000. What rounding loses does not matter, because both
        // searches get the same middle.
        const std::int32_t midLat = box.South() / 2 + box.North() / 2;
        const std::int32_t midLon = box.West() / 2 + box.East() / 2;
        mpl::Criteria_t quarter = all;
        quarter.box = geo::Box_t(box.North(), midLat, box.East(), midLon);
        // The two box types order their values differently: geo::Box_t takes north, south, east,
        // west, the engine's box north, east, south, west. Both describe the north-east quarter
        // here.
        const auto part = BarePoints(&bare.map, bits, MDB_box_type{box.North(), box.East(), midLat, midLon});
        EXPECT_EQ(part, LibraryPoints(map, quarter));
        // Equal results alone would also come about if both sides ignored the box; fewer points
        // show that it took effect.
        EXPECT_LT(part.size(), expected.size());
    }

    // Lines and areas, and a type filter of one line type.
    mpl::Criteria_t all = Everything(map, 24);
    std::size_t lines = 0, areas = 0;
    std::set<std::uint16_t> lineTypes;
    for (const mpl::Line_t& l : map.SearchLines(all)) {
        ++lines;
        lineTypes.insert(l.line.shape.type);
        EXPECT_FALSE(l.line.shape.points.empty());
        // An id from a search must lead back to the same line through the direct getter.
        const mpl::Line_t again = map.GetLine(l.Id());
        EXPECT_EQ(l.line.shape.points.size(), again.line.shape.points.size());
    }
    for (const mpl::Area_t& a : map.SearchAreas(all)) {
        ++areas;
        EXPECT_EQ(a.area.type, map.GetArea(a.Id()).area.type);
    }
    EXPECT_GT(lines, 0u);
    EXPECT_GT(areas, 0u);
    ASSERT_FALSE(lineTypes.empty());
    // The type is taken from the lines just found, so the filter must let something through. The
    // count must also stay below that of all lines, which needs a second line type in the map.
    mpl::Criteria_t oneType = all;
    oneType.filter.mode = 1;
    oneType.filter.types[*lineTypes.begin()] = mpl::TypeFilter_t::kAllSubtypes;
    std::size_t ofType = 0;
    for (const mpl::Line_t& l : map.SearchLines(oneType)) {
        EXPECT_EQ(*lineTypes.begin(), l.line.shape.type);
        ++ofType;
    }
    EXPECT_GT(ofType, 0u);
    EXPECT_LT(ofType, lines);

    // The searches ran on copies: the map's own query state is untouched.
    EXPECT_EQ(0u, map.GetTypeFilter(mpl::ObjectKind_t::kLines).types.size());
    EXPECT_TRUE(map.HasPointTypes());
}

TEST_F(MplMap, PointsByIdAndNearestFeatures)
{
    mpl::Map_t map;
    map.Open(0x00110004, image, other.name);
    const mpl::Criteria_t all = Everything(map, 24);
    std::vector<mpl::Point_t> points;
    for (const mpl::Point_t& p : map.SearchPoints(all)) points.push_back(p);
    ASSERT_GT(points.size(), 3u);
    for (const mpl::Point_t& p : points) {
        const mpl::Point_t again = map.GetPoint(p.Id());
        EXPECT_EQ(p.point.latitude, again.point.latitude);
        EXPECT_EQ(p.point.type, again.point.type);
    }
    // Split as in IdOf, this is subdivision 0xFFF0, index 1. An id that leads to no point throws;
    // it does not give an empty point.
    EXPECT_THROW(map.GetPoint(0xFFF00001u), mpl::MdbException_t);

    // FindNearestPoints takes no criteria, unlike the searches, so level and area are set on the
    // map itself first.
    map.SelectLevel(24);
    map.SetQueryArea(map.GetBoundingBox());
    // The position is exactly that of a known point, so the nearest one must lie at distance zero.
    // Only coordinates are compared below, as another point could share the place.
    const MDB_position_type at{points[2].point.latitude, points[2].point.longitude};
    std::vector<MDB_near_point_type> near;
    ASSERT_TRUE(map.FindNearestPoints(at, near, 3));
    ASSERT_FALSE(near.empty());
    EXPECT_EQ(at.lat, near[0].lat);
    EXPECT_EQ(at.lon, near[0].lon);

    mpl::Map_t closed;
    // On a closed map these two return false, where GetMapId and GetBoundingBox throw.
    EXPECT_FALSE(closed.FindNearestPoints(at, near, 3));
    mpl::Area_t area;
    EXPECT_FALSE(closed.FindAreaAt(at, area));
}

// A point's label longer than a label holds is cut to 150 bytes: in the map's code page at
// that byte (each byte a character), as UTF-8 before the character that would not fit whole.
TEST_F(MplMap, LongPointLabelsAreCutAtACharacter)
{
    support::LblBuilder_t lbl;
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and b is one. The label is 149 + 1 + 3 = 153 bytes long, with the é as byte 150.
    const std::uint32_t longLabel = lbl.AddLabel(std::string(149, 'a') + "\xE9" "bbb");
    const std::uint32_t shortLabel = lbl.AddLabel("Caf\xE9");
    support::MapDesc_t labelled = support::GeneratedMap(20, 12, 7);
    labelled.name = "33445566";
    const std::string bytes = lbl.Build();
    // The built bytes become the map's label subfile, so the values AddLabel returned can serve as
    // label ids in the points below.
    labelled.raw["LBL"] = support::Bytes_t(bytes.begin(), bytes.end());
    mpltest::WriteMapImage(dir / "00000018.img", {labelled});
    mpl::Map_t map;
    map.Open(0x00110004, mpl::ImageLocation_t(dir / "00000018.img", true, "", nullptr), labelled.name);

    MDB_point_type point;
    point.type = 0x2A;
    point.label = static_cast<std::int32_t>(longLabel);
    EXPECT_EQ(std::string(149, 'a') + "\xE9", map.GetPointLabel(point));
    EXPECT_EQ(std::string(149, 'a'), map.GetPointLabel(point, MDB_LBLF_UI_TEXT)) << "no half of the é";
    point.label = static_cast<std::int32_t>(shortLabel);
    std::string text = "at ";
    // The result counts the bytes appended, not the length of the text: "Café" is 5 bytes in
    // UTF-8, and the 3 of "at " are left out.
    EXPECT_EQ(5u, map.AppendPointLabel(point, MDB_LBLF_UI_TEXT, text));
    EXPECT_EQ("at Café", text);
    EXPECT_EQ("Caf\xE9", map.GetPointLabel(point));

    // Every way to a label cuts the same: 150 bytes, UTF-8 before a character that does not fit
    // (149 'a', then the two bytes of the é would make 151).
    point.label = static_cast<std::int32_t>(longLabel);
    // A capacity of 151 is room for 150 bytes and the closing NUL. The buffer starts filled with
    // 'x', so bytes that were not written would show in the result. The call works on a copy,
    // which leaves the captured point as it is for the other ways.
    const auto readInto = [&](int capacity) {
        std::vector<char> buffer(static_cast<std::size_t>(capacity), 'x');
        MDB_point_type object = point;
        map.ReadLabel(&object, sizeof object, MDB_LBL_KIND_POINT, buffer.data(), capacity, MDB_LBLF_UI_TEXT);
        return std::string(buffer.data());
    };
    // The lambdas capture by reference and read the point only when called, so its label must stay
    // the long one until the loop below has run.
    const struct {
        const char* way;
        std::function<std::string()> read;
    } ways[] = {
        {"by label id", [&] { return map.GetLabel(longLabel, MDB_LBLF_UI_TEXT); }},
        {"with its id", [&] { return map.GetLabelAndId(point, MDB_LBLF_UI_TEXT).first; }},
        {"as a find's text", [&] {
             MDB_point_type object = point;
             return map.ReadLabelText(&object, sizeof object, MDB_LBL_KIND_POINT, MDB_LBLF_UI_TEXT);
         }},
        {"into 151 bytes of the caller", [&] { return readInto(151); }},
        {"in a batch", [&] {
             std::string batch;
             const std::vector<std::size_t> starts = map.AppendPointLabels({point}, MDB_LBLF_UI_TEXT, batch);
             return starts.size() == 1 ? std::string(batch.c_str() + starts[0]) : std::string("no label");
         }},
    };
    for (const auto& way : ways) EXPECT_EQ(std::string(149, 'a'), way.read()) << way.way;
    // A batch gives each label as it is read alone, after what text held, each ended by a NUL.
    MDB_point_type shortPoint = point, unlabelled = point;
    shortPoint.label = static_cast<std::int32_t>(shortLabel);
    // A label of 0 means no label. The point still gets its own start and its own NUL, so the
    // starts stay in step with the points.
    unlabelled.label = 0;
    for (const std::uint32_t flags : {0u, std::uint32_t{MDB_LBLF_UI_TEXT}}) {
        std::string batch = "kept";
        const std::vector<std::size_t> starts = map.AppendPointLabels({shortPoint, unlabelled, point}, flags, batch);
        ASSERT_EQ(3u, starts.size());
        EXPECT_EQ("kept", batch.substr(0, 4));
        std::string alone = "kept";
        // The NUL is added to the text before each label is appended, giving "kept", NUL, first
        // label, NUL, empty label, NUL, last label. Dropping 5 bytes removes "kept" and the first
        // NUL, and the NUL added at the end closes the last label, which is the layout of a batch
        // after its first 4 bytes.
        for (const MDB_point_type& p : {shortPoint, unlabelled, point}) map.AppendPointLabel(p, flags, alone += '\0');
        EXPECT_EQ(alone.substr(5) + '\0', batch.substr(4)) << flags;
        // Starts are offsets from the beginning of the whole string, including what it held before
        // the call. Reading from one as a C string stops at that label's NUL.
        EXPECT_EQ(map.GetPointLabel(shortPoint, flags), batch.c_str() + starts[0]);
        EXPECT_EQ("", std::string(batch.c_str() + starts[1]));
    }
    EXPECT_TRUE(map.AppendPointLabels({}, 0, text).empty());
    // In the map's own code page the é is one byte and fits.
    EXPECT_EQ(std::string(149, 'a') + "\xE9", map.GetLabel(longLabel));
    EXPECT_EQ(std::string(149, 'a') + "\xE9", map.GetLabelAndId(point).first);
}

TEST_F(MplMap, ACopySharesTheFilesButNotTheQueryState)
{
    mpl::Map_t original;
    original.Open(0x00110004, image, other.name);
    const mpl::Criteria_t all = Everything(original, 24);
    const auto expected = LibraryPoints(original, all);

    mpl::Map_t copy(original);
    ASSERT_TRUE(copy.IsOpen());
    EXPECT_EQ(original.GetMapId(), copy.GetMapId());
    EXPECT_EQ(original.GetMapKey(), copy.GetMapKey());
    // The area is changed on the copy only; the original must still have its own.
    copy.SetQueryArea(geo::Box_t(1, 0, 1, 0));
    EXPECT_NE(copy.GetQueryArea().North(), original.GetQueryArea().North());

    // The copy must go on reading the image after the map it was made from is closed.
    original.Close();
    EXPECT_TRUE(copy.IsOpen());
    EXPECT_EQ(expected, LibraryPoints(copy, all));

    mpl::Map_t assigned;
    assigned = copy;
    // The reference makes it an assignment to itself without writing the same name on both sides,
    // which some compilers warn about.
    mpl::Map_t& same = assigned;
    assigned = same;  // assignment to itself keeps the map open
    EXPECT_EQ(expected, LibraryPoints(assigned, all));
    // The original was closed above, and copying a closed map gives a closed map without throwing.
    mpl::Map_t closedCopy(original);
    EXPECT_FALSE(closedCopy.IsOpen());
}

TEST_F(MplMap, TheStateSaverPutsLevelRectanglesAndFiltersBack)
{
    mpl::Map_t map;
    map.Open(0x00110003, image, "12345678");
    map.SelectLevel(24);
    // North, south, east, west: the box reaches 0x100000 either side of zero in latitude and
    // 0x200000 in longitude.
    const geo::Box_t area(0x100000, -0x100000, 0x200000, -0x200000);
    map.SetQueryArea(area);
    EXPECT_FALSE(map.GetSecondaryQueryArea().IsSet());
    const geo::Box_t secondary(10, 0, 10, 0);
    map.SetSecondaryQueryArea(secondary);
    mpl::TypeFilter_t points;
    points.mode = 1;
    points.types[0x2F] = 1;
    map.SetTypeFilter(mpl::ObjectKind_t::kPoints, points);
    // Taken from the engine's record because the bits do not tell the levels apart:
    // SelectLevel(24) and SelectLevel(24, 1) select different ones.
    const std::uint8_t level = map.Record()->query.level;
    {
        // The saver takes the state when it is constructed and puts it back at the end of this
        // block, whether a change was made through the saver or directly on the map.
        mpl::MapStateSaver_t saver(map);
        // The filter set through the saver is in force on the map at once, as the next check
        // shows.
        saver.SetLineFilter(mpl::RoadTypesCriteria());
        EXPECT_EQ(mpl::RoadTypesCriteria(), map.GetTypeFilter(mpl::ObjectKind_t::kLines));
        map.SelectLevel(24, 1);
        map.SetQueryArea(geo::Box_t(5, 4, 5, 4));
        map.SetTypeFilter(mpl::ObjectKind_t::kPoints, mpl::TypeFilter_t());
        map.SetTypeFilter(mpl::ObjectKind_t::kAreas, mpl::BoundaryAreaCriteria());
        EXPECT_NE(level, map.Record()->query.level);
    }
    EXPECT_EQ(level, map.Record()->query.level);
    EXPECT_EQ(area.North(), map.GetQueryArea().North());
    EXPECT_EQ(area.West(), map.GetQueryArea().West());
    ASSERT_TRUE(map.GetSecondaryQueryArea().IsSet());
    EXPECT_EQ(10, map.GetSecondaryQueryArea().Get().North());
    EXPECT_EQ(points, map.GetTypeFilter(mpl::ObjectKind_t::kPoints));
    // No line or area filter was set before the saver, so what comes back is the state after
    // opening: mode 1 with no types listed.
    EXPECT_EQ(1u, map.GetTypeFilter(mpl::ObjectKind_t::kLines).mode);
    EXPECT_TRUE(map.GetTypeFilter(mpl::ObjectKind_t::kLines).types.empty());
    EXPECT_TRUE(map.GetTypeFilter(mpl::ObjectKind_t::kAreas).types.empty());

    mpl::Map_t closed;
    // Setting an area on a closed map is ignored without a throw, whereas a state saver refuses a
    // closed map.
    closed.SetQueryArea(area);
    EXPECT_NE(area.North(), closed.GetQueryArea().North());
    // The braces matter: with parentheses the statement would declare a new variable named closed
    // instead of constructing a saver from the map.
    EXPECT_THROW(mpl::MapStateSaver_t{closed}, glo::Assert_t);
}

} // namespace
