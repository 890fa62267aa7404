// The straight legs of the pointer's route edits: the generated points around a changed via point
// go and straight legs join it to its neighbours; a moved waypoint's every occurrence in every
// route gets new legs, as one undo step.

#include "app/views/APP_Pointer.h"

#include "app/shell/APP_Document.h"
#include "support/SUP_ScratchRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Builds routes out of named waypoints in a fresh user database, edits them and checks which
// points and legs remain. Put stores the waypoints and Through strings their keys into a route of
// calculated legs, so a leg that an edit has replaced can be told from a kept one by its type. The
// first test works on a route held in memory, the second on routes stored in the database, where
// the undo step matters too. Waypoints have to be stored before a route is made through them.
class AppRouteLegs : public ::testing::Test {
protected:
    void SetUp() override
    {
        document = std::make_unique<app::Document_t>(dir.Path() + "/", "WPT", 10);
    }
    udb::Database_t& User() { return app::Document_t::GetDatabase(); }
    udb::WaypointId_t Put(const std::string& name, double east, bool generated = false)
    {
        udb::WaypointId_t key(name);
        // This byte is all that sets a generated point's key apart from an ordinary one here; the
        // name plays no part.
        if (generated) key.refBytes[0] = 31;
        udb::Waypoint_t record;
        record.position.SetLatitudeDegrees(47.0);
        // Points lie on one parallel, with east counted in thousandths of a degree: 6 gives
        // longitude 9.506.
        record.position.SetLongitudeDegrees(9.5 + east / 1000.0);
        User().InsertWaypoint(key, record);
        return key;
    }
    // A route through the keys, each leg a calculated leg of two positions.
    udb::Route_t Through(const std::vector<udb::WaypointId_t>& keys)
    {
        udb::Route_t route;
        for (std::size_t i = 0; i < keys.size(); ++i) {
            udb::Path_t leg;
            // A leg is stored with the point it starts from, so the last point keeps an empty one.
            if (i + 1 < keys.size()) {
                leg = udb::Path_t(keys[i], keys[i + 1], User());
                leg.type = udb::Path_t::kCalculated;
            }
            route.points.emplace_back(keys[i], leg);
        }
        route.UpdateBox();
        return route;
    }
    static std::vector<std::string> Names(const udb::Route_t& route)
    {
        std::vector<std::string> names;
        for (const udb::RouteWaypoint_t& p : route.points) names.push_back(p.id.name.GetText());
        return names;
    }
    void ExpectStraight(const udb::Route_t& route)
    {
        const udb::WaypointTable_t& table = User().GetWaypoints();
        for (std::size_t i = 0; i + 1 < route.points.size(); ++i) {
            SCOPED_TRACE(i);
            // Stops this helper before front and back are read from a leg without points; the
            // calling test carries on.
            ASSERT_EQ(route.points[i].leg.points.size(), 2u);
            EXPECT_EQ(route.points[i].leg.type, udb::Path_t::kStraight);
            EXPECT_EQ(route.points[i].leg.points.front(), table.find(route.points[i].id)->second.position);
            EXPECT_EQ(route.points[i].leg.points.back(), table.find(route.points[i + 1].id)->second.position);
        }
        EXPECT_TRUE(route.points.back().leg.points.empty());
    }
    // Declared before the document so that it is destroyed after it, and the folder outlasts its
    // user.
    support::TempDir_t dir;
    std::unique_ptr<app::Document_t> document;
};

TEST_F(AppRouteLegs, TheGeneratedPointsAroundTheViaPointGoAndItsLegsRunStraight)
{
    const udb::WaypointId_t a = Put("A", 0), g1 = Put("G1", 1, true), b = Put("B", 2), g2 = Put("G2", 3, true),
                            c = Put("C", 4), g3 = Put("G3", 5, true), d = Put("D", 6);
    struct Case_t {
        std::size_t index;  // of the via point
        std::vector<std::string> names;
        std::size_t after;  // its index afterwards
    };
    // With index 2 the via point is B: G1 and G2 beside it go, G3 between C and D stays, and B
    // slips to index 1 because one point before it went.
    const Case_t cases[] = {
        {0, {"A", "B", "G2", "C", "G3", "D"}, 0},
        {2, {"A", "B", "C", "G3", "D"}, 1},
        {4, {"A", "G1", "B", "C", "D"}, 3},
        {6, {"A", "G1", "B", "G2", "C", "D"}, 5},
    };
    for (const Case_t& k : cases) {
        SCOPED_TRACE(k.index);
        // Made anew for each case, since Straighten changes the route in place.
        udb::Route_t route = Through({a, g1, b, g2, c, g3, d});
        EXPECT_EQ(app::RouteLegs_t::Straighten(route, k.index, User()), k.after);
        EXPECT_EQ(Names(route), k.names);
        // The legs into and out of the via point are straight; the others kept.
        const std::size_t i = k.after;
        if (i > 0) {
            EXPECT_EQ(route.points[i - 1].leg.type, udb::Path_t::kStraight);
        }
        if (i + 1 < route.points.size()) {
            EXPECT_EQ(route.points[i].leg.type, udb::Path_t::kStraight);
        }
    }
}

TEST_F(AppRouteLegs, AMovedWaypointGetsNewLegsAtEveryOccurrenceAsOneUndoStep)
{
    const udb::WaypointId_t a = Put("A", 0), g1 = Put("G1", 1, true), w = Put("W", 2), g2 = Put("G2", 3, true),
                            b = Put("B", 4), g3 = Put("G3", 5, true), c = Put("C", 6);
    udb::RouteId_t loop("Loop"), other("Other");
    // W stands at indices 2 and 6, and each generated point adjoins one of them, so all three must
    // go.
    User().InsertRoute(loop, Through({a, g1, w, g2, b, g3, w, c}));
    User().InsertRoute(other, Through({b, c}));
    // Closes the setup's transaction, so that the single undo below takes back the move alone.
    User().EndTransaction();
    const udb::Route_t untouched = User().GetRoutes().find(other)->second;
    udb::Waypoint_t moved = User().GetWaypoints().find(w)->second;
    moved.position.SetLatitudeDegrees(47.01);
    app::UpdateWaypointAndRoutes(w, moved);
    const udb::Route_t& route = User().GetRoutes().find(loop)->second;
    EXPECT_EQ(Names(route), (std::vector<std::string>{"A", "W", "B", "W", "C"}));
    ExpectStraight(route);
    EXPECT_EQ(Names(User().GetRoutes().find(other)->second), Names(untouched));
    // The leg from B to C does not touch W and so stays calculated.
    EXPECT_EQ(User().GetRoutes().find(other)->second.points[0].leg.type, udb::Path_t::kCalculated);

    // One undo has to restore both the waypoint's position and the route's generated points.
    document->OnEditUndo();
    EXPECT_NEAR(User().GetWaypoints().find(w)->second.position.GetLatitudeDegrees(), 47.0, 1e-7);
    EXPECT_EQ(Names(User().GetRoutes().find(loop)->second),
              (std::vector<std::string>{"A", "G1", "W", "G2", "B", "G3", "W", "C"}));
}

} // namespace
