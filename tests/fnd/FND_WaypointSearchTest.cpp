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

} // namespace
