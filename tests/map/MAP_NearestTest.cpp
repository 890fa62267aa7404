// The nearest-feature searches over a fake map: growing rings of the point search, hit texts
// by class and unit, sorting, line hits with addresses and contour values, junctions and the
// cross road ahead, the two area passes with their texts, state restored on every way out,
// the category tables, and the nearest feature records made from hits.

#include "map/MAP_Categories.h"
#include "map/MAP_FeatureTypeTable.h"
#include "map/MAP_NearbyFeatures.h"
#include "map/MAP_Nearest.h"
#include "map/MAP_NrstFeature.h"

#include "../mat/MAT_TestStrings.h"
#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitConverterTable.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using map::Nearest_t;
using map::NearestSort_e;

// Stands in for the string resources, so the names expected below can be read off here. %0 and %1
// mark where a value goes: 4432 with "Rhein" becomes "Chart Rhein". 4436 and 4441 have no mark and
// are joined as they are, so their blanks count.
std::string NearestTestString(std::uint32_t id)
{
    switch (id) {
    case 4432: return "Chart %0";
    case 4433: return "Depth %0";
    case 4434: return "Depth area %0";
    case 4435: return "Depth mark %0";
    case 4436: return "Summit ";
    case 4441: return " / ";
    case 6118: return "%0";
    case 6119: return "Junction %0";
    case 6120: return "Address %0";
    case 6133: return "Special %0";
    case 6160: return "%0: %1";
    case 6188: return "unreadable height";
    case 6189: return "unreadable depth";
    case 6510: return "unnamed contour";
    case 6513: return "unnamed depth contour";
    // Ids not listed go to the shared test loader.
    default: return mattest::LoadTestString(id);
    }
}

// The tests take the unit's short name from this entry, so the expected texts follow the converter
// table and not a spelling fixed here.
const mat::UnitEntry_t& NrstMetres() { return mat::UnitConverterTable_t::Instance().GetDepthConverter(mat::DepthUnits_t::Metres); }

// A (type, subtype) of the given point or line class.
std::pair<std::uint16_t, std::uint8_t> NrstOfClass(const map::FeatureTypeTable_t& table, int cls)
{
    // The scan runs upwards through types 0 to 0x1FF and subtypes 0 to 31 and returns the first
    // pair of the class, so the result is the lowest type and, within it, the lowest subtype.
    for (unsigned t = 0; t < 0x200; ++t)
        for (unsigned s = 0; s < 32; ++s)
            if (table.Find(std::uint16_t(t), std::uint8_t(s)) == cls) return {std::uint16_t(t), std::uint8_t(s)};
    // ADD_FAILURE marks the test as failed but does not leave it, so a pair still has to be
    // returned.
    ADD_FAILURE() << "no type of class " << cls;
    return {0, 0};
}

// A map held in memory. A test fills the vectors and label maps, the search sets circles and
// filters through the overrides, and the Find methods answer from both. The counters and the ring
// list record what the search did, for the test to check afterwards.
struct FakeNearestMap_t : map::NearestMap_t {
    struct Point_t {
        map::NearestPointRecord_t record;
        std::uint32_t distance;
        // GetPointLabel returns label1 when its options are exactly 1, and label for any other
        // value.
        std::string label, label1;
    };
    std::vector<Point_t> points;
    std::vector<map::NearestLineCandidate_t> lines;
    // Keyed by line id. LineDetails reads with operator[], so a line without an entry gets default
    // details and not an error.
    std::map<std::int32_t, map::NearestLineDetails_t> details;
    std::map<std::int32_t, std::string> lineLabels;
    std::map<std::int32_t, std::string> labels;
    std::optional<map::NearestJunctionRecord_t> junction;
    std::vector<map::NearestAreaRecord_t> areasAt;     // containing the centre, topmost first
    std::vector<map::NearestAreaRecord_t> listedAreas;
    std::map<std::uint32_t, std::string> areaLabels;

    // Every SaveState must be matched by a RestoreState; the tests compare the two counts, also
    // after an exception.
    int saved = 0, restored = 0;
    // Set by SetQueryCircle and used by the next FindNearestPoints, so the circle must be set
    // before the query.
    std::uint32_t queryRadius = 0;
    // One entry for each FindNearestPoints call: the outer radius, then the inner one if a
    // secondary circle was set.
    std::vector<std::pair<std::uint32_t, std::optional<std::uint32_t>>> rings;
    // Radius of the area already searched; with no value the query covers the full circle.
    std::optional<std::uint32_t> inner;
    map::CategoryFilter_t areaFilter;
    map::CategoryFilter_t pointFilter;
    bool throwOnPoint = false;

    std::string Name() const override { return "fake"; }
    void SaveState() override { ++saved; }
    void RestoreState() override { ++restored; }
    bool IsOpen() const override { return true; }
    bool HasLevels() const override { return true; }
    void SelectLevel(std::uint8_t) override {}
    void SetQueryCircle(const geo::Position_t&, std::uint32_t r) override { queryRadius = r; }
    void SetSecondaryCircle(const std::optional<std::pair<geo::Position_t, std::uint32_t>>& c) override
    {
        inner = c ? std::optional<std::uint32_t>(c->second) : std::nullopt;
    }
    void SetFilter(NearestSort_e sort, const map::CategoryFilter_t& f) override
    {
        // Filters for points and areas are kept apart, so setting one does not disturb the other.
        // Filters for other sorts are dropped, and NearestLines returns its candidates unfiltered.
        if (sort == NearestSort_e::kAreas) areaFilter = f;
        if (sort == NearestSort_e::kPoints) pointFilter = f;
    }
    std::vector<map::NearestPointResult_t> FindNearestPoints(const geo::Position_t&, std::size_t room) override
    {
        // Recorded before any point is looked at, so a ring that finds nothing is listed too.
        rings.emplace_back(queryRadius, inner);
        std::vector<map::NearestPointResult_t> out;
        // The ring excludes its inner edge and includes its outer one, so a point on the border is
        // found once: at 46 m it belongs to the ring up to 46, not to the one from 46 to 92. Hits
        // come back in the order the points were added, not by distance.
        for (const Point_t& p : points)
            if (p.distance <= queryRadius && (!inner || p.distance > *inner) && out.size() < room &&
                pointFilter.Admits(p.record.type, p.record.subtype))
                out.push_back({p.record.id, p.distance});
        return out;
    }
    map::NearestPointRecord_t GetPoint(std::uint32_t id) override
    {
        // Fails after the search has found the point and while it reads the record, which puts the
        // error in the middle of a search.
        if (throwOnPoint) throw glo::Exception_t(__FILE__, __LINE__, "broken map", "");
        for (const Point_t& p : points)
            if (p.record.id == id) return p.record;
        throw glo::Exception_t(__FILE__, __LINE__, "no point", "");
    }
    std::string GetPointLabel(const map::NearestPointRecord_t& r, std::uint32_t options) override
    {
        for (const Point_t& p : points)
            if (p.record.id == r.id) return options == 1 ? p.label1 : p.label;
        return {};
    }
    std::vector<map::NearestLineCandidate_t> NearestLines(const geo::Position_t&) override { return lines; }
    map::NearestLineDetails_t LineDetails(const map::NearestLineCandidate_t& c) override { return details[c.lineId]; }
    std::optional<geo::Position_t> LineInfoAt(const map::NearestLineCandidate_t& c) override
    {
        // Moves the latitude by one unit so that a test can tell this position from the
        // candidate's own: 100 becomes 101.
        return geo::Position_t(c.nearest.GetLatitude() + 1, c.nearest.GetLongitude());
    }
    std::string GetLineLabel(std::int32_t id, std::uint32_t) override { return lineLabels[id]; }
    std::string GetLabel(std::int32_t id, std::uint32_t) override { return labels[id]; }
    std::string FormatAddress(const map::NearestAddress_t& a, const std::string& road) override
    {
        return std::to_string(a.number) + " " + road;
    }
    std::optional<map::NearestJunctionRecord_t> FindLinesNear(const geo::Position_t&, std::uint32_t, std::uint32_t) override
    {
        // Returns the junction whatever circle is asked for, so the limit by radius has to come
        // from the search itself.
        return junction;
    }
    std::optional<map::NearestAreaRecord_t> FindAreaAt(const geo::Position_t&) override
    {
        // The first area that passes the current filter wins. The order in which the search sets
        // its filters therefore decides between areas of different kinds, before their order in
        // this vector does.
        for (const auto& a : areasAt)
            if (areaFilter.Admits(a.type, a.subtype)) return a;
        return std::nullopt;
    }
    std::vector<map::NearestAreaRecord_t> NearestAreas(const geo::Position_t&, std::uint32_t,
                                                       const map::CategoryFilter_t& f) override
    {
        std::vector<map::NearestAreaRecord_t> out;
        // Uses the filter passed in, not the one from SetFilter, and ignores position and radius.
        for (const auto& a : listedAreas)
            if (f.Admits(a.type, a.subtype)) out.push_back(a);
        return out;
    }
    std::string GetAreaLabel(const map::NearestAreaRecord_t& a, std::uint32_t) override { return areaLabels[a.id]; }
    std::string GetChartLabel(std::uint32_t, std::uint32_t) override { return "Rhein"; }
};

// googletest builds a new fixture for each test, so the fake's counters, rings and features start
// empty every time.
struct NearestFixture_t : testing::Test {
    std::shared_ptr<FakeNearestMap_t> fake = std::make_shared<FakeNearestMap_t>();
    Nearest_t search;
    NearestFixture_t()
    {
        // Must be in place before a search builds names, since those are composed from these
        // strings.
        glo::SetStringLoader(&NearestTestString);
        // The search and the test share one fake, so features added or changed later are seen by
        // the next search.
        search.maps.push_back({fake});
        search.radius = 1000;
    }
    // The default type and subtype pass an empty filter and give the plain label as name. The
    // position is left at its default, and label1 stays empty unless the test sets it on the last
    // point.
    void AddPoint(std::uint32_t id, std::uint32_t distance, std::string label = "P", std::uint16_t type = 0x2F,
                  std::uint8_t subtype = 1)
    {
        FakeNearestMap_t::Point_t p;
        p.record.id = id;
        p.record.type = type;
        p.record.subtype = subtype;
        p.distance = distance;
        p.label = std::move(label);
        fake->points.push_back(p);
    }
};

TEST_F(NearestFixture_t, PointRingsGrowAndStopOneRingAfterEnough)
{
    for (std::uint32_t i = 1; i <= 3; ++i) AddPoint(i, 10 * i);
    AddPoint(4, 60);
    AddPoint(5, 300);
    std::vector<Nearest_t::NearestPoint_t> hits;
    // Three points are wanted, and the first ring of 46 m already holds those at 10, 20 and 30.
    // One more ring, from 46 to 92, is still searched; the point at 300 is not reached.
    search.FindPoints(hits, {}, 3);
    using Ring_t = std::pair<std::uint32_t, std::optional<std::uint32_t>>;
    EXPECT_EQ(fake->rings, (std::vector<Ring_t>{{46, std::nullopt}, {92, 46u}}));
    // Four hits for three wanted: the count decides when to stop and does not cut off the result.
    ASSERT_EQ(hits.size(), 4u);  // the extra ring caught the point at 60 m
    EXPECT_EQ(hits[3].objectId, 4u);
    // Two saves for the two rings, each with its restore.
    EXPECT_EQ(fake->saved, 2);
    EXPECT_EQ(fake->restored, 2);

    // Few points: the rings double up to the radius; a point beyond it ends the map's results.
    fake->rings.clear();
    hits.clear();
    search.radius = 200;
    search.FindPoints(hits, {}, 10);
    // The radius doubles from 46 to 92 and 184; the next step would be 368 and is cut to the
    // search radius of 200. Ten points are never reached, so the radius ends the search, and the
    // point at 300 stays out.
    EXPECT_EQ(fake->rings, (std::vector<Ring_t>{{46, std::nullopt}, {92, 46u}, {184, 92u}, {200, 184u}}));
    EXPECT_EQ(hits.size(), 4u);
    // A radius below the first ring: one ring of the radius.
    fake->rings.clear();
    search.radius = 20;
    hits.clear();
    search.FindPoints(hits, {}, 10);
    EXPECT_EQ(fake->rings, (std::vector<Ring_t>{{20, std::nullopt}}));
    // The points at 10 and 20; the one at 20 lies exactly on the radius and counts.
    EXPECT_EQ(hits.size(), 2u);
}

TEST_F(NearestFixture_t, AbortAndMapErrorsLeaveTheMapsAsTheyWere)
{
    AddPoint(1, 10);
    std::vector<Nearest_t::NearestPoint_t> hits;
    int polls = 0;
    // The callback asks for the stop on its second call, so the search is already under way when
    // it ends with Terminate_t.
    EXPECT_THROW(search.FindPoints(hits, {}, 3, [&] { return ++polls == 2; }), glo::Terminate_t);
    // The point at 10 m is well within reach, yet an aborted search hands over no partial hits.
    EXPECT_TRUE(hits.empty());
    fake->throwOnPoint = true;
    EXPECT_THROW(search.FindPoints(hits, {}, 3), glo::Exception_t);
    EXPECT_EQ(fake->saved, fake->restored);
    // Without this the comparison above would also hold if no state had ever been saved.
    EXPECT_GT(fake->saved, 0);
}

TEST_F(NearestFixture_t, PointNamesAndValuesByClass)
{
    const auto& points = map::GetFeatureTypeTable();
    // The types are looked up by class, so the test does not depend on which type numbers the
    // table gives to a class.
    const auto sounding = NrstOfClass(points, 28), height = NrstOfClass(points, 29), peak = NrstOfClass(points, 30),
               summit = NrstOfClass(points, 22);
    AddPoint(1, 5, "12.5", sounding.first, sounding.second);
    AddPoint(2, 6, "high", height.first, height.second);
    AddPoint(3, 7, "Alp", peak.first, peak.second);
    // The literal is split because a hex escape takes every hex digit that follows; in one piece,
    // the digits of 1000 would become part of the \x1F character. That character separates the
    // name from the height.
    fake->points.back().label1 = "Alp\x1F" "1000";
    AddPoint(4, 8, "Kamm", summit.first, summit.second);
    AddPoint(5, 9, "x", sounding.first, sounding.second);
    std::vector<Nearest_t::NearestPoint_t> hits;
    // Below the first ring of 46 m, so a single ring of 40 holds all five points, and the hits
    // keep the order in which they were added.
    search.radius = 40;
    search.FindPoints(hits, {}, 10);
    ASSERT_EQ(hits.size(), 5u);
    // The label is read as feet: 12.5 x 0.3048 = 3.81, shown with one decimal. The name carries
    // the unit, the value text does not.
    EXPECT_EQ(hits[0].name, "3.8 " + NrstMetres().GetSmallName());  // 12.5 feet
    EXPECT_EQ(hits[0].valueText, "3.8");
    // "high" is not a number, so the name is a fixed text and the value text stays empty.
    EXPECT_EQ(hits[1].name, "unreadable height");
    EXPECT_EQ(hits[1].valueText, "");
    EXPECT_EQ(hits[2].name, "Alp");
    // 1000 x 0.3048 = 304.8, rounded to whole metres, unlike the sounding with its decimal.
    EXPECT_EQ(hits[2].valueText, "305");  // 1000 feet in metres
    EXPECT_EQ(hits[3].name, "Summit Kamm");
    EXPECT_EQ(hits[4].name, "unreadable depth");
    // The point record of a spot height makes a record with its value and the unit's name.
    const map::NrstFeature_t f = map::NrstFeature_t::FromPoint(nullptr, hits[2], nullptr, {}, mat::ElevationUnits_t::Metres);
    EXPECT_EQ(f.kind, map::NrstFeature_t::kPoint);
    ASSERT_TRUE(f.value);
    // The record holds the rounded 305 of the value text, not 304.8.
    EXPECT_DOUBLE_EQ(*f.value, 305);
    EXPECT_EQ(f.extraText, ", 305 " + NrstMetres().GetSmallName());
    // A summit has no value text, so its record gets no addition either.
    EXPECT_EQ(map::NrstFeature_t::FromPoint(nullptr, hits[3], nullptr, {}, mat::ElevationUnits_t::Metres).extraText, "");
}

TEST_F(NearestFixture_t, SortedPointsByDistanceThenName)
{
    AddPoint(1, 30, "Zoo");
    AddPoint(2, 30, "Apotheke");
    AddPoint(3, 10, "Post");
    AddPoint(4, 20, "Bank");
    std::vector<Nearest_t::NearestPoint_t> hits;
    search.FindPointsSorted(hits, {}, 10);
    std::vector<std::string> names;
    for (const auto& h : hits) names.push_back(h.name);
    // Zoo and Apotheke are both 30 m away, and Zoo was added first; the name breaks the tie.
    EXPECT_EQ(names, (std::vector<std::string>{"Post", "Bank", "Apotheke", "Zoo"}));
    Nearest_t none;
    // A search without maps is a caller's error and raises an assertion; it does not return an
    // empty list.
    EXPECT_THROW(none.FindPointsSorted(hits, {}, 3), glo::Assert_t);
}

// All candidates share the nearest position (100, 200). The side picks which of the two address
// entries in the line's details is tried first.
map::NearestLineCandidate_t NrstCandidate(std::int32_t id, std::uint32_t distance, std::pair<std::uint16_t, std::uint8_t> type,
                                      std::uint8_t side = 0)
{
    map::NearestLineCandidate_t c;
    c.lineId = id;
    c.distance = distance;
    c.type = type.first;
    c.subtype = type.second;
    c.side = side;
    c.nearest = geo::Position_t(100, 200);
    return c;
}

TEST_F(NearestFixture_t, LineHitsWithAddressesContoursAndRadius)
{
    const auto& lines = map::GetLineTypeTable();
    const auto road = NrstOfClass(lines, 1), contour = NrstOfClass(lines, 20), depth = NrstOfClass(lines, 23);
    fake->lines = {NrstCandidate(1, 10, road, 1), NrstCandidate(2, 20, contour), NrstCandidate(3, 30, depth),
                   NrstCandidate(4, 1000, road), NrstCandidate(5, 1001, road), NrstCandidate(6, 40, road)};
    fake->lines[0].word2 = 7;
    fake->lineLabels = {{1, "Landstrasse"}, {2, ""}, {3, "abc"}, {4, "Edge"}, {5, "Beyond"}, {6, "Kanal"}};
    fake->labels[77] = "Landstrasse";
    // The label behind this id is the street of the address; it reaches FormatAddress as the road
    // name.
    fake->details[1].labelId = 77;
    fake->details[1].sides[0] = {1, 12, 0};
    fake->details[1].sides[1] = {0, 0, 0};  // its own side is empty: the other side's address
    fake->details[6].aux = {2, 0, 25, 0, 2, 0};
    std::vector<Nearest_t::NearestLine_t> hits;
    search.Search(hits, true, map::NearestCategoriesForAvoidances());
    ASSERT_EQ(hits.size(), 5u);  // the line one metre beyond the radius is skipped
    EXPECT_EQ(hits[0].name, "12 Landstrasse");
    EXPECT_TRUE(hits[0].byAddress);
    EXPECT_EQ(hits[0].roadName, "Landstrasse");
    EXPECT_EQ(hits[0].position.GetLatitude(), 101);  // refined by the line info
    // A contour with an empty label gets a fixed text, so that the hit still has a name.
    EXPECT_EQ(hits[1].name, "unnamed contour");
    // "abc" cannot be read as a depth, which is a different case from an empty label and has its
    // own text.
    EXPECT_EQ(hits[2].name, "unreadable depth");
    EXPECT_EQ(hits[3].name, "Edge");
    EXPECT_EQ(hits[4].name, "Depth area 25.0 " + NrstMetres().GetSmallName());
    EXPECT_EQ(hits[4].valueText, "25.0");
    // Records: an address makes kind 5 with the address, a plain line kind 6.
    const auto a = map::NrstFeature_t::FromLine(nullptr, hits[0]);
    EXPECT_EQ(a.kind, map::NrstFeature_t::kAddress);
    EXPECT_TRUE(a.address);
    const auto l = map::NrstFeature_t::FromLine(nullptr, hits[4]);
    EXPECT_EQ(l.kind, map::NrstFeature_t::kLine);
    EXPECT_EQ(l.value, 25.0);
    // Without addresses the road is named by its label.
    hits.clear();
    // The same candidates again; the address details are still there but are not used when the
    // flag is false.
    search.Search(hits, false, map::NearestCategoriesForAvoidances());
    EXPECT_EQ(hits[0].name, "Landstrasse");
    EXPECT_FALSE(hits[0].byAddress);
    EXPECT_EQ(fake->saved, fake->restored);
}

using End_t = map::NearestJunctionRoad_t::End_t;
// Marks a road that does not go on in that direction from the junction, so the road ends there.
constexpr End_t kNrstNoEnd{map::NearestJunctionRoad_t::kNoEnd, 0};

// Each end is a latitude and longitude on the road away from the junction, one for each direction.
map::NearestJunctionRoad_t NrstRoad(std::int32_t id, End_t a, End_t b)
{
    map::NearestJunctionRoad_t r;
    r.lineId = id;
    r.ends[0] = a;
    r.ends[1] = b;
    return r;
}

TEST_F(NearestFixture_t, JunctionsNameEachRoadOnce)
{
    map::NearestJunctionRecord_t j;
    j.position = geo::Position_t(1000, 1000);
    j.distance = 50;
    // Around the junction at (1000, 1000), road 1 begins and goes north, road 2 runs through from
    // south to north, and road 3 crosses from west to east.
    j.roads = {NrstRoad(1, kNrstNoEnd, {2000, 1000}), NrstRoad(2, {0, 1000}, {2000, 1000}), NrstRoad(3, {1000, 0}, {1000, 2000})};
    fake->junction = j;
    fake->lineLabels = {{1, "Kirchstrasse"}, {2, "Kirchstrasse"}, {3, "Bahnhofstrasse"}};
    const auto found = search.FindJunction();
    EXPECT_EQ(found.names, (std::vector<std::string>{"Kirchstrasse", "Bahnhofstrasse"}));
    EXPECT_EQ(found.lineId, 1);
    // The id is that of the first road, and that road has only one end, so the junction lies at
    // its end.
    EXPECT_EQ(found.atEnd, std::optional<bool>(true));
    EXPECT_EQ(found.distance, 50u);
    const auto rec = map::NrstFeature_t::FromJunction(nullptr, found);
    EXPECT_EQ(rec.kind, map::NrstFeature_t::kJunction);
    EXPECT_EQ(rec.names.size(), 2u);
    // Beyond the radius: none.
    fake->junction->distance = 1001;
    // The fake still returns the junction, now at 1001 m; the search drops it for lying outside
    // its radius of 1000.
    EXPECT_TRUE(search.FindJunction().names.empty());
}

TEST_F(NearestFixture_t, CrossRoadAheadMeetsTheHeadingAtARightAngle)
{
    const double kHalfPi = 1.570796326794895;
    const geo::Position_t j(0, 0);
    // Heading north: roads to the east and west meet it at a right angle, the west one on the
    // favoured side; one to the north runs along it.
    EXPECT_NEAR(Nearest_t::CrossingAngle(0, j, geo::Position_t(0, 100000)), 0, 1e-3);
    // The result is how far the road is from a right angle, so smaller is better. The favoured
    // side gets 0.261799, or 15 degrees, taken off: 0 for the east road, -0.261799 for the west
    // one.
    EXPECT_NEAR(Nearest_t::CrossingAngle(0, j, geo::Position_t(0, -100000)), -0.261799, 1e-3);
    // Straight ahead is a full quarter turn away from a right angle, and the same 15 degrees come
    // off: 1.5708 - 0.2618 = 1.309.
    EXPECT_NEAR(Nearest_t::CrossingAngle(0, j, geo::Position_t(100000, 0)), kHalfPi - 0.261799, 1e-3);

    map::NearestJunctionRecord_t rec;
    rec.position = j;
    rec.distance = 10;
    // The diagonal road is 45 degrees off the right angle, so it loses against the west road even
    // though it has a name.
    rec.roads = {NrstRoad(1, {-100000, 0}, {100000, 0}),  // the current road
                 NrstRoad(2, kNrstNoEnd, {70000, 70000}), NrstRoad(3, kNrstNoEnd, {0, 100000}), NrstRoad(4, kNrstNoEnd, {0, -100000})};
    fake->junction = rec;
    fake->lineLabels = {{1, "Hauptstrasse"}, {2, "Diagonal"}, {3, ""}, {4, "Westweg"}};
    Nearest_t::NearestLine_t current;
    current.objectId = 1;
    const auto ahead = search.FindCrossRoadAhead(current, j, 0);
    ASSERT_FALSE(ahead.names.empty());
    EXPECT_EQ(ahead.lineId, 4);  // the favoured west road; the unnamed east one is passed over
    EXPECT_EQ(ahead.names[0], "Westweg");
}

TEST_F(NearestFixture_t, AreasTopmostFirstThenTheListedOnes)
{
    // Each record is an id, type, subtype and auxiliary data. The island and the town are kinds
    // looked up at the centre, the other two are kinds that come from the listing.
    map::NearestAreaRecord_t town{1, 1, 0, {}}, island{2, 129, 5, {}}, range{3, 77, 0, {}}, depthArea{4, 78, 0, {}};
    // The range takes both its third and fourth numbers, 10 and 20; the depth area below uses just
    // the third, -5.
    range.aux = {13, 0, 10, 20, 2, 0};
    depthArea.aux = {2, 0, -5, 0, 2, 0};
    fake->areasAt = {town, island};
    fake->listedAreas = {range, depthArea, town};
    fake->areaLabels = {{1, "Vaduz"}, {2, "Insel"}};
    std::vector<Nearest_t::NearestArea_t> hits;
    search.FindAreas(hits);
    // The town is in both lists yet in no hit: the island is taken at the centre, and the listing
    // filter does not admit the town's type.
    ASSERT_EQ(hits.size(), 3u);
    EXPECT_EQ(hits[0].name, "Insel");  // drawn on top: found first
    const std::string m = " " + NrstMetres().GetSmallName();
    EXPECT_EQ(hits[1].name, "10.0" + m + " - 20.0" + m);
    EXPECT_EQ(hits[2].name, "Depth -5.0" + m);  // signed
    EXPECT_EQ(map::NrstFeature_t::FromArea(nullptr, hits[0]).kind, map::NrstFeature_t::kArea);
    // An area hit has no single point to show, so its record carries no position.
    EXPECT_FALSE(map::NrstFeature_t::FromArea(nullptr, hits[0]).position);
    // No priority area at the centre: the first pass gives nothing.
    fake->areasAt.clear();
    hits.clear();
    search.FindAreas(hits);
    // The range and the depth area remain; the listing pass does not depend on the first one
    // finding something.
    EXPECT_EQ(hits.size(), 2u);
    map::NearestAreaRecord_t chart{5, 77, 0, {11, 0, 0, 0, 2, 9}};
    // The label comes from GetChartLabel, not from the area's own label, which is not set here.
    EXPECT_EQ(search.AreaText(chart, *fake), "Chart Rhein");
}

TEST(MapCategories, FiltersAdmitByModeAndTheTablesHoldTheirRows)
{
    // Mode 1 admits just what its rows name, mode 0 everything else. A row is a type with a set of
    // subtypes.
    const map::CategoryFilter_t only(1, {{3, map::SubtypeBits({0, 2})}});
    const map::CategoryFilter_t except(0, {{3, map::SubtypeBits({0, 2})}});
    for (const auto& [type, subtype] : {std::pair<int, int>{3, 2}, {3, 1}, {4, 0}, {3, 34}, {3, 0}}) {
        // With equal rows the two modes are exact opposites, so for every pair just one of them
        // admits it.
        EXPECT_NE(only.Admits(std::uint16_t(type), std::uint8_t(subtype)), except.Admits(std::uint16_t(type), std::uint8_t(subtype)));
    }
    EXPECT_TRUE(only.Admits(3, 2));
    EXPECT_FALSE(only.Admits(3, 1));
    EXPECT_FALSE(only.Admits(4, 0));
    EXPECT_TRUE(only.Admits(3, 34));  // subtype modulo 32
    EXPECT_TRUE(map::CategoryFilter_t().Admits(999, 9));
    EXPECT_EQ(map::NearestCategoriesForAvoidances().Rows().size(), 49u);
    EXPECT_EQ(map::NearestCategoriesForGuidance().Rows().size(), 13u);
    EXPECT_FALSE(map::NearestCategoriesForAvoidances().Admits(65, 1));
    EXPECT_TRUE(map::NearestCategoriesForAvoidances().Admits(71, 6));
    EXPECT_FALSE(map::NearestCategoriesForGuidance().Admits(72, 12));
    const auto draw = map::AreaDrawOrder();
    const auto priority = map::NearestAreaPriority();
    ASSERT_EQ(draw.count, 13u);
    ASSERT_EQ(priority.count, 11u);
    // The search priority is the draw order backwards, since what is drawn last lies on top: 12
    // comes first, then 10, down to 1 at index 10. With 13 against 11 entries, draw entries 11 and
    // 0 have no place in it.
    EXPECT_EQ(priority.filters[0].Rows(), draw.filters[12].Rows());
    EXPECT_EQ(priority.filters[1].Rows(), draw.filters[10].Rows());
    EXPECT_EQ(priority.filters[10].Rows(), draw.filters[1].Rows());
    EXPECT_EQ(map::LineDrawOrder().count, 6u);
    EXPECT_TRUE(map::LineDrawOrder().filters[5].Admits(72, 0));
    EXPECT_TRUE(map::WindowLineFilter(2).Admits(73, 2));
    EXPECT_FALSE(map::WindowLineFilter(2).Admits(73, 1));
    // The listed-area filter and the priority tables admit disjoint sets, so no area comes twice.
    for (unsigned t = 0; t < 256; ++t)
        for (unsigned s = 0; s < 32; ++s)
            if (map::NearestAreaFilter().Admits(std::uint16_t(t), std::uint8_t(s))) {
                // For each pair that the listing admits, all priority filters must refuse it;
                // otherwise one area could come from both passes.
                for (std::size_t i = 0; i < priority.count; ++i)
                    EXPECT_FALSE(priority.filters[i].Admits(std::uint16_t(t), std::uint8_t(s))) << t << "/" << s;
            }
}

TEST(MapNrstFeature, DefaultRecordAndPointImages)
{
    // This test has no fixture, so it installs the string loader itself.
    glo::SetStringLoader(&NearestTestString);
    const map::NrstFeature_t none;
    EXPECT_EQ(none.kind, map::NrstFeature_t::kNone);
    EXPECT_TRUE(none.names.empty());
    // All 32 bits set, the largest id, stands for no object.
    EXPECT_EQ(none.objectId, 4294967295u);
    EXPECT_EQ(none.imageIndex, -1);
    EXPECT_FALSE(none.MayHaveProperties());

    auto fake = std::make_shared<FakeNearestMap_t>();
    FakeNearestMap_t::Point_t p;
    p.record.id = 9;
    p.record.latitude = 500;
    p.record.longitude = 600;
    fake->points.push_back(p);
    Nearest_t::NearestPoint_t hit;
    hit.name = "Brunnen";
    hit.objectId = 9;
    hit.point = p.record;
    hit.map = fake;
    // Just its address matters: the record passes the image list through as an opaque pointer.
    int list = 0;
    const auto withImage = map::NrstFeature_t::FromPoint(nullptr, hit, &list, [](const auto&) { return 14; },
                                                         mat::ElevationUnits_t::Metres);
    EXPECT_EQ(withImage.imageIndex, 14);
    EXPECT_EQ(withImage.imageList, &list);
    ASSERT_TRUE(withImage.position);
    EXPECT_EQ(withImage.position->GetLatitude(), 500);
    EXPECT_FALSE(withImage.value);
    const auto noImage = map::NrstFeature_t::FromPoint(nullptr, hit, &list, [](const auto&) { return 0; },
                                                       mat::ElevationUnits_t::Metres);
    // A picture index of 0 means no picture; the record then gets neither the list nor a position,
    // although the point has one.
    EXPECT_EQ(noImage.imageList, nullptr);
    EXPECT_FALSE(noImage.position);
    EXPECT_TRUE(noImage.MayHaveProperties());
    // The whole text must be a number. A trailing blank is accepted, so "7 " gives 7, but "12 m"
    // gives no value and not 12.
    for (const auto& [text, value] : std::initializer_list<std::pair<const char*, std::optional<double>>>{
             {"12.5", 12.5}, {"-3", -3.0}, {"", std::nullopt}, {"12 m", std::nullopt}, {"abc", std::nullopt}, {"7 ", 7.0}})
        EXPECT_EQ(map::NrstFeature_t::ParseValue(text), value) << text;
}

// What lies under a pixel: the fixed order of the groups, one line per name, road lines hidden
// by a junction, areas cut down when anything else is there, and the menu texts.
TEST_F(NearestFixture_t, NearbyFeaturesInTheirFixedOrder)
{
    const auto& lines = map::GetLineTypeTable();
    const auto road = NrstOfClass(lines, 1), path = NrstOfClass(lines, 7);
    AddPoint(1, 5, "Post & Bank");
    AddPoint(2, 6, "Kapelle", 29, 1);  // a special point
    AddPoint(3, 7, "Fuel", 0x14, 0);   // excluded by the fixed rows
    // Two path lines share the name Rheinweg, and the last candidate has a type without a known
    // class.
    fake->lines = {NrstCandidate(10, 3, road), NrstCandidate(11, 4, path), NrstCandidate(12, 5, path), NrstCandidate(13, 6, {0x1FF, 0})};
    fake->lineLabels = {{10, "Landstrasse"}, {11, "Rheinweg"}, {12, "Rheinweg"}, {13, "Grenze"}};
    // The island has subtype 4 here, a kind the listing returns; areasAt is left empty, so both
    // areas can only come from there.
    map::NearestAreaRecord_t park{20, 77, 0, {}}, island{21, 0x81, 4, {}};
    fake->listedAreas = {park, island};
    fake->areaLabels = {{20, "Park"}, {21, "Werd"}};
    search.radius = 40;

    map::NearbyResult_t r = map::FindNearbyFeatures(search, map::NearbyPointFilter(nullptr));
    ASSERT_EQ(r.points.size(), 1u);
    EXPECT_EQ(r.points[0].name, "Post & Bank");
    ASSERT_EQ(r.specialPoints.size(), 1u);
    EXPECT_FALSE(r.junctionFound);
    std::vector<std::string> lineNames;
    for (const auto& l : r.lines) lineNames.push_back(l.name);
    // Four candidates give three lines: Rheinweg appears once, and the line of unknown class is
    // kept.
    EXPECT_EQ(lineNames, (std::vector<std::string>{"Landstrasse", "Rheinweg", "Grenze"}));
    ASSERT_EQ(r.areas.size(), 1u);  // only the always-listed kind beside other features
    EXPECT_EQ(r.areas[0].name, "Werd");
    // One point, one special point, three lines and one area.
    EXPECT_EQ(r.Count(), 6u);

    const auto records = map::NearbyFeatureRecords(r, nullptr, nullptr, {}, mat::ElevationUnits_t::Metres);
    std::vector<int> kinds;
    for (const auto& f : records) kinds.push_back(f.kind);
    // The kinds show the group order: points, special points, lines, areas. The texts below must
    // have the same order, so that a chosen entry leads to its record.
    EXPECT_EQ(kinds, (std::vector<int>{3, 3, 6, 6, 6, 7}));
    const auto items = map::FeatureChoiceTexts(r);
    ASSERT_EQ(items.size(), 6u);
    // The ampersand is doubled because a menu takes a single one as the mark of a shortcut letter.
    EXPECT_EQ(items, (std::vector<std::string>{"Post && Bank", "Special Kapelle", "Landstrasse", "Rheinweg", "Grenze",
                                                "Werd"}));
    const auto withCategory = map::FeatureChoiceTexts(r, [](std::uint16_t, std::uint8_t) {
        return std::optional<std::string>("Bank");
    });
    // The category goes in front through text 6160. The name is escaped here as well.
    EXPECT_EQ(withCategory[0], "Bank: Post && Bank");

    // With a junction the road lines go, the path and the unknown type stay.
    map::NearestJunctionRecord_t j;
    j.position = geo::Position_t(0, 0);
    j.distance = 2;
    j.roads = {NrstRoad(10, kNrstNoEnd, {100, 0}), NrstRoad(14, kNrstNoEnd, {0, 100})};
    fake->junction = j;
    fake->lineLabels[14] = "Kirchgasse";
    r = map::FindNearbyFeatures(search, map::NearbyPointFilter(nullptr));
    ASSERT_TRUE(r.junctionFound);
    EXPECT_EQ(r.junctionText, "Landstrasse / Kirchgasse");
    lineNames.clear();
    for (const auto& l : r.lines) lineNames.push_back(l.name);
    // Landstrasse is a road and already named by the junction, so it is not listed a second time.
    EXPECT_EQ(lineNames, (std::vector<std::string>{"Rheinweg", "Grenze"}));

    // Nothing but areas: all of them.
    fake->points.clear();
    fake->lines.clear();
    fake->junction.reset();
    r = map::FindNearbyFeatures(search, map::NearbyPointFilter(nullptr));
    // With no point, line or junction left, the park is no longer held back.
    EXPECT_EQ(r.areas.size(), 2u);
}

TEST(MapNearbyFeatures, PointFilterAndMenuEscapes)
{
    const map::CategoryFilter_t plain = map::NearbyPointFilter(nullptr);
    EXPECT_EQ(plain.Mode(), 0u);
    EXPECT_FALSE(plain.Admits(20, 3));
    // Subtype 1 of type 29 is left out here because such points are gathered as special points;
    // subtype 2 is an ordinary point.
    EXPECT_FALSE(plain.Admits(29, 1));
    EXPECT_TRUE(plain.Admits(29, 2));
    EXPECT_FALSE(plain.Admits(259, 2));
    EXPECT_TRUE(plain.Admits(259, 3));
    const map::CategoryFilter_t hidden(0, {{0x2A, map::SubtypeBits({4})}});
    // The caller's excluded rows are added to the fixed ones.
    EXPECT_FALSE(map::NearbyPointFilter(&hidden).Admits(0x2A, 4));
    const map::CategoryFilter_t including(1, {{0x2A}});
    // Rows of a mode 1 filter name what to admit; merged into an excluding filter they would mean
    // the opposite, so this is an assertion.
    EXPECT_THROW(map::NearbyPointFilter(&including), glo::Assert_t);
    const std::pair<const char*, const char*> cases[] = {
        {"A & B", "A && B"}, {"&&", "&&&&"}, {"say \"\"\"hi\"", "say \"hi\""}, {"plain", "plain"}, {"", ""},
        {"\"\"&\"\"", "\"&&\""},
    };
    // Each ampersand is doubled, and a run of quotes shrinks to one: three quotes before hi become
    // one, and the single quote after it stays.
    for (const auto& [in, out] : cases) EXPECT_EQ(map::EscapeMenuText(in), out) << in;
}

TEST(MapNrstFeature, TheChoiceOfPropertyDialog)
{
    using D = map::NrstFeature_t::Dialog_e;
    using K = map::NrstFeature_t::Kind_t;
    struct Case_t {
        K kind;
        int aux;
        bool ext;
        std::uint8_t flags, cls;
        D dialog;
    };
    // Without the extended flag the auxiliary kind decides, and the class is 0xFF. With it the
    // flags and class decide: 0x40 leads to the details, otherwise the class chooses. The feature
    // kind matters too: auxiliary kind 2 opens the marine list for a point but nothing for a line,
    // and a junction or waypoint gets nothing even with 10.
    const Case_t cases[] = {
        {K::kPoint, 10, false, 0, 0xFF, D::kFacility},     {K::kPoint, 2, false, 0, 0xFF, D::kMarineList},
        {K::kPoint, 11, false, 0, 0xFF, D::kMarineChart},  {K::kPoint, 12, false, 0, 0xFF, D::kParagraph},
        {K::kPoint, 4, false, 0, 0xFF, D::kNone},          {K::kPoint, 13, false, 0, 0xFF, D::kNone},
        {K::kPoint, 0, true, 0x40, 0, D::kPoiDetails},     {K::kPoint, 0, true, 0, 0, D::kPoiFeature},
        {K::kPoint, 0, true, 0, 2, D::kPoiFeature},        {K::kPoint, 0, true, 0, 1, D::kExit},
        {K::kPoint, 0, true, 0, 3, D::kTide},              {K::kPoint, 0, true, 0, 4, D::kNone},
        {K::kLine, 2, false, 0, 0xFF, D::kNone},           {K::kArea, 3, false, 0, 0xFF, D::kNone},
        {K::kLine, 6, false, 0, 0xFF, D::kMarineList},     {K::kArea, 11, false, 0, 0xFF, D::kMarineChart},
        {K::kJunction, 10, false, 0, 0xFF, D::kNone},      {K::kWaypoint, 10, false, 0, 0xFF, D::kNone},
    };
    // The choice needs a map to be present; its contents play no part here.
    auto someMap = std::make_shared<FakeNearestMap_t>();
    for (const Case_t& c : cases) {
        map::NrstFeature_t f;
        f.kind = c.kind;
        f.map = someMap;
        const map::NrstFeature_t::ObjectDetails_t d{c.aux, c.ext, c.flags, c.cls};
        EXPECT_EQ(f.ChooseDialog(d), c.dialog) << "kind " << c.kind << " aux " << c.aux << " class " << int(c.cls);
    }
    // Without a map nothing; an address needs its record.
    map::NrstFeature_t noMap;
    noMap.kind = K::kPoint;
    // The same details with a map would give the facility dialog, as in the first row above.
    EXPECT_FALSE(noMap.HasProperties({10, false, 0, 0xFF}));
    map::NrstFeature_t address;
    address.kind = K::kAddress;
    address.map = someMap;
    // The map alone is not enough for an address; once the record is set, the dialog follows from
    // the kind, even with default details.
    EXPECT_FALSE(address.HasProperties({}));
    address.address = map::NearestAddress_t{1, 12, 0};
    EXPECT_EQ(address.ChooseDialog({}), D::kAddress);
}

} // namespace
