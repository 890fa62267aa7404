// The user's waypoints found by the start of their names, case aside, in name order.

#include "fnd/FND_WaypointSearch.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::vector<std::string> WaypointNames(const std::vector<fnd::FindResult_t>& results)
{
    std::vector<std::string> names;
    for (const fnd::FindResult_t& r : results) names.push_back(r.name);
    return names;
}

TEST(FndWaypoints, TheNamesThatBeginWithTheTextCaseAside)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    for (const char* name : {"Aa", "AB1", "abc", "Ac", "B"}) db.InsertWaypoint(udb::WaypointId_t(udb::Name_t(name)), udb::Waypoint_t());
    // A map place carries a name that matches but is not one of the user's own.
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Abbey"), udb::WaypointId_t::kMapPoint), udb::Waypoint_t());
    struct Case_t {
        const char* text;
        std::size_t limit;
        std::set<std::string> found;
    };
    // Names that differ in case only lie apart in the table (it orders bytes): all are found.
    const Case_t cases[] = {
        {"ab", 50, {"AB1", "abc"}}, {"a", 50, {"Aa", "AB1", "abc", "Ac"}}, {"", 50, {"Aa", "AB1", "abc", "Ac", "B"}},
        {"z", 50, {}},              {"abcd", 50, {}},
    };
    for (const Case_t& c : cases) {
        const std::vector<std::string> names = WaypointNames(fnd::FindWaypoints(db, c.text, c.limit, 7));
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.found) << c.text;
        EXPECT_EQ(names.size(), c.found.size()) << c.text;
    }
    EXPECT_EQ(fnd::FindWaypoints(db, "a", 2, 7).size(), 2u) << "at most the limit";
    const std::vector<fnd::FindResult_t> one = fnd::FindWaypoints(db, "B", 50, 7);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].searchType, fnd::FindResult_t::Waypoint);
    EXPECT_EQ(one[0].productId, 7u);
    EXPECT_TRUE(fnd::BeginsNoCase("\xC3\x84pfel", "\xC3\xA4p"));  // Ä and ä
    EXPECT_FALSE(fnd::BeginsNoCase("Ap", "Apfel"));
}

// A text anywhere in a name, letters without their case, from a character's start only.
TEST(FndWaypoints, ContainsTextAnywhereInAName)
{
    const struct {
        const char* name;
        const char* text;
        bool contains;
    } cases[] = {
        {"Caf\xC3\xA9 L\xC3\xB6wen", "L\xC3\x96W", true},  // ö and Ö
        {"Caf\xC3\xA9 L\xC3\xB6wen", "\xC3\x89 l", true},
        {"Caf\xC3\xA9 L\xC3\xB6wen", "wen", true},
        {"Caf\xC3\xA9", "\xA9", false},  // a stray byte is no end of a character
        {"Caf\xC3\xA9", "caf\xC3\xA9s", false},
        {"Caf\xC3\xA9", "", true},
        {"", "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(fnd::ContainsNoCase(c.name, c.text), c.contains) << c.name << " / " << c.text;
}

TEST(FndWaypoints, AResultBecomesAWaypoint)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    db.InsertWaypoint(udb::WaypointId_t(udb::Name_t("Home")), udb::Waypoint_t());
    const fnd::WaypointDefaults_t defaults{true, 42, 2};
    const auto ground = [](const geo::Position_t&) { return glo::Optional_t<double>(455.0); };
    struct Case_t {
        std::uint32_t searchType, physicalType;
        bool asUser;
        std::int32_t keyType;
        std::int32_t display;
    };
    const Case_t cases[] = {
        {fnd::FindResult_t::PointOfInterest, fnd::FindResult_t::Point, false, udb::WaypointId_t::kMapPoint, 0},
        {fnd::FindResult_t::PointOfInterest, fnd::FindResult_t::Area, false, udb::WaypointId_t::kMapArea, 0},
        {fnd::FindResult_t::PointOfInterest, fnd::FindResult_t::Area, true, udb::WaypointId_t::kUser, 1},
        {fnd::FindResult_t::Address, fnd::FindResult_t::Point, false, udb::WaypointId_t::kMapAddress, 0},
        {fnd::FindResult_t::Intersection, fnd::FindResult_t::Point, false, udb::WaypointId_t::kMapIntersection, 0},
        {fnd::FindResult_t::City, fnd::FindResult_t::Point, false, udb::WaypointId_t::kMapPoint, 2},
        {fnd::FindResult_t::JapaneseAddress, fnd::FindResult_t::Point, false, udb::WaypointId_t::kMapPoint, 0},
    };
    for (const Case_t& c : cases) {
        fnd::FindResult_t r;
        r.name = "Home";  // taken: the new waypoint gets a counter
        r.position = geo::Position_t(100, 200);
        r.searchType = c.searchType;
        r.physicalType = c.physicalType;
        const std::optional<udb::WaypointId_t> key = fnd::MakeWaypoint(r, db, c.asUser, defaults, ground);
        ASSERT_TRUE(key.has_value()) << c.searchType;
        EXPECT_EQ(key->type, c.keyType) << c.searchType << "/" << c.physicalType;
        EXPECT_NE(key->name.GetText(), "Home");
        const auto stored = db.GetWaypoints().find(*key);
        ASSERT_NE(stored, db.GetWaypoints().end());
        EXPECT_EQ(stored->second.displayMode, c.display) << c.searchType;
        EXPECT_EQ(stored->second.position.GetElevation().Get(), 455.0);
    }
    // A waypoint result names an existing waypoint; a deleted one is reported, not made.
    fnd::FindResult_t home = fnd::MakeWaypointResult("Home", geo::Position_t(), 7, 18);
    const std::size_t before = db.GetWaypoints().size();
    ASSERT_TRUE(fnd::MakeWaypoint(home, db, false, defaults, ground).has_value());
    fnd::FindResult_t gone = fnd::MakeWaypointResult("Gone", geo::Position_t(), 7, 18);
    EXPECT_FALSE(fnd::MakeWaypoint(gone, db, false, defaults, ground).has_value());
    EXPECT_EQ(db.GetWaypoints().size(), before);
}

// The symbol of a waypoint made of a place: a point of interest's picture gives it when the user
// chose symbols from features; a city's size class does, or else its picture, for every kind of
// waypoint; otherwise the preferences' symbol for map places and 18 for the user's own.
TEST(FndWaypoints, ThePlaceGivesTheSymbol)
{
    udb::Database_t db(udb::Name_t("WPT"), 10);
    struct Case_t {
        std::uint32_t searchType;
        std::uint16_t type;
        std::uint8_t subtype;
        bool fromFeatures, asUser;
        udb::Symbol_t symbol;
    };
    using R = fnd::FindResult_t;
    const Case_t cases[] = {
        {R::PointOfInterest, 0x2A, 0, true, false, 11},   // food: the fork and knife
        {R::PointOfInterest, 0x2C, 1, true, false, 73},   // an amusement park
        {R::PointOfInterest, 0x2F, 1, true, true, 8},     // fuel, also for the user's own
        {R::PointOfInterest, 0x77, 0, true, false, 18},   // a type without a picture of its own
        {R::PointOfInterest, 0x2A, 0, false, false, 42},  // the preferences' symbol
        {R::PointOfInterest, 0x2A, 0, false, true, 18},
        {R::City, 4, 0, false, false, 71},                // the large towns
        {R::City, 7, 0, false, true, 70},
        {R::City, 0x0B, 0, true, false, 69},              // the small places
        {R::City, 0x0D, 0, false, false, 69},             // a city point of the index
        {R::City, 0x12, 0, false, false, 18},             // no class rule, a picture without a symbol
        {R::MapCity, 4, 0, false, false, 42},
        {R::Address, 0x2A, 0, true, true, 18},
    };
    int n = 0;
    for (const Case_t& c : cases) {
        fnd::FindResult_t r;
        r.name = "Place " + std::to_string(n++);
        r.searchType = c.searchType;
        r.type = c.type;
        r.subtype = c.subtype;
        const fnd::WaypointDefaults_t defaults{!c.fromFeatures, 42, 1};
        const std::optional<udb::WaypointId_t> key = fnd::MakeWaypoint(r, db, c.asUser, defaults, nullptr);
        ASSERT_TRUE(key.has_value()) << r.name;
        EXPECT_EQ(db.GetWaypoints().find(*key)->second.symbol, c.symbol) << r.name;
    }
}

} // namespace
