// The map window's commands on the user's data, below the window: what lies under a point, the
// waypoints made from map features, straight-leg route edits, delete, remove from route, copy
// route, the clipboard round trip and a malformed paste, the zoom box, the context menu's items
// and the favourites' names.

#include "app/views/APP_ContextMenu.h"
#include "app/views/APP_Favorites.h"
#include "app/views/APP_MapObjects.h"
#include "app/views/APP_RouteEdit.h"
#include "app/views/APP_SelectionEdit.h"
#include "app/views/APP_WaypointBuilder.h"

#include "map/MAP_Projector.h"
#include "support/TestSupport.h"
#include "udb/UDB_Clipboard.h"
#include "udb/UDB_Database.h"
#include "udb/UDB_File.h"
#include "udb/UDB_FileHeader.h"
#include "udb/UDB_TrackFilter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Metres along the equator for one semicircle, the angle unit in which 2^31 units make 180
// degrees: the 40075 km circumference divided by 2^32. Dividing metres by it gives semicircles, so
// 10 m per pixel becomes a scale of about 1072 semicircles per pixel.
constexpr double kMccMetresPerSemicircle = 0.009330691929342794;

// Stands in for the selected map product so that a projector can be built without a window or real
// maps. Listeners are kept in a set, so adding one twice has no further effect, and nothing here
// ever calls them.
class MccSelection_t : public map::ProductSelection_t {
public:
    bool HasProduct() const override { return true; }
    void AddListener(map::ProductSelectionListener_t* l) override { listeners.insert(l); }
    void RemoveListener(map::ProductSelectionListener_t* l) override { listeners.erase(l); }
    std::set<map::ProductSelectionListener_t*> listeners;
};

geo::Position_t MccDeg(double lat, double lon)
{
    geo::Position_t p;
    p.SetLatitudeDegrees(lat);
    p.SetLongitudeDegrees(lon);
    return p;
}

// A 400 x 300 view at 10 m per pixel over the two databases of a document.
struct MccScene_t {
    // The scope receives raw pointers to this object's own projector and databases. A scene must
    // therefore stay where it was built: a copy's scope would still point into the original. The
    // tests hold it as a local or as a member of a local fixture.
    MccScene_t()
        : projector(selection, 10 / kMccMetresPerSemicircle, MccDeg(47.1, 9.5), {0, 0, 400, 300}, 0),
          active("WPT", 10), user("WPT", 10)
    {
        projector.SetScale(10 / kMccMetresPerSemicircle);
        scope.projector = &projector;
        scope.activeRoute = &active;
        scope.user = &user;
    }
    // Turns a pixel into a position, which lets the tests place objects and state distances in
    // pixels. One pixel is 10 m on the ground.
    geo::Position_t At(int x, int y) const { return projector.ScreenToPosition({x, y}); }
    // Stores a waypoint at a pixel. The type becomes part of the key, and the default category of
    // -1 leaves the waypoint in no category at all.
    void Waypoint(udb::Database_t& db, const std::string& name, int x, int y, std::int32_t type = 0,
                  int category = -1)
    {
        udb::WaypointId_t key{udb::Name_t(name), type};
        udb::Waypoint_t w;
        w.position = At(x, y);
        // The check keeps -1 away from the cast, which would turn it into a huge bit index.
        // Category 3 sets bit 3.
        if (category >= 0) w.categories.set(static_cast<std::size_t>(category));
        db.InsertWaypoint(key, w);
    }
    // A route through waypoints of the database, straight legs.
    void Route(udb::Database_t& db, const std::string& name, const std::vector<std::string>& names)
    {
        udb::Route_t route;
        for (std::size_t i = 0; i < names.size(); ++i) {
            // A leg belongs to the point it starts from, so the last point keeps an empty one. For
            // A, B, C the legs are A to B, B to C and empty, and a route of one name has a single
            // point without a leg. The waypoints have to be in the database before the route is
            // built, because the leg constructor works from that database.
            udb::Path_t leg;
            if (i + 1 < names.size()) leg = udb::Path_t(udb::WaypointId_t(names[i]), udb::WaypointId_t(names[i + 1]), db);
            route.points.emplace_back(udb::WaypointId_t(udb::Name_t(names[i])), leg);
        }
        // The box has to cover the finished list of points, so it is computed after the loop and
        // before the route is stored.
        route.UpdateBox();
        udb::RouteId_t key{udb::Name_t(name)};
        db.InsertRoute(key, route);
    }
    void Track(udb::Database_t& db, const std::string& name, const std::vector<std::pair<int, int>>& points)
    {
        udb::Track_t track;
        // The second argument is left at its default value; the tests here depend only on the
        // positions of the points.
        for (auto [x, y] : points) track.AppendPoint(udb::Trackpoint_t(At(x, y), {}));
        db.InsertTrack(udb::TrackId_t(name), track);
    }

    // Declaration order matters: the projector is constructed with a reference to the selection,
    // so the selection must be built before it and destroyed after it.
    MccSelection_t selection;
    map::CosProjector_t projector;
    udb::Database_t active, user;
    app::MapObjectScope_t scope;
};

// Reduces records to "kind:name" strings, so that one comparison checks both content and order. In
// the expected lists 0 is a waypoint, 1 a route and 2 a track. Each record must carry at least one
// name, since front() on an empty list is undefined.
std::vector<std::string> MccKindsAndNames(const std::vector<map::NrstFeature_t>& records)
{
    std::vector<std::string> out;
    for (const map::NrstFeature_t& r : records) out.push_back(std::to_string(r.kind) + ":" + r.names.front());
    return out;
}

// --- objects at a point

TEST(MapObjects, RecordsComeInOrderAndFollowTheDisplaySettings)
{
    // FromMap lies 2 pixels from the point and Beta about 3.2, yet Beta is expected first, so the
    // order within a kind is not by distance. It is not by insertion either, as Beta is stored
    // before Alpha.
    MccScene_t s;
    // Around (200, 150): waypoints in both databases, a route and a track of each.
    s.Waypoint(s.active, "Via", 201, 150);
    s.Waypoint(s.user, "Beta", 203, 151);
    s.Waypoint(s.user, "Alpha", 198, 149);
    s.Waypoint(s.user, "FromMap", 200, 152, udb::WaypointId_t::kMapPoint);
    s.Waypoint(s.user, "Far", 220, 150);  // 20 pixels away
    // The ends of both routes lie far from the point, but each leg has (200, 150) as its midpoint:
    // (100, 100) to (300, 200) and (100, 200) to (300, 100). The routes are therefore found by
    // their legs, while W, E, AW and AE stay out of the results.
    s.Waypoint(s.user, "W", 100, 100);
    s.Waypoint(s.user, "E", 300, 200);
    s.Waypoint(s.active, "AW", 100, 200);
    s.Waypoint(s.active, "AE", 300, 100);
    s.Route(s.user, "UserRoute", {"W", "E"});
    s.Route(s.active, "ActiveRoute", {"AW", "AE"});
    // The user track passes 2 pixels below the point and the track log runs straight through it.
    // In both cases the nearest stored track point is 50 pixels away, so only the segments can
    // give the hit.
    s.Track(s.user, "UserTrack", {{150, 152}, {250, 152}});
    s.Track(s.active, "TrackLog", {{200, 100}, {200, 200}});

    struct Case_t {
        int displayRoutes, displayTracks;
        bool guidance;
        std::vector<std::string> expected;
    };
    // In both display settings 0 shows everything, 1 only the active route or the track log, and 2
    // nothing of that kind. Guidance does not affect the tracks: TrackLog stays when it is off.
    // Map-derived waypoints disappear for route setting 1 only, which is why FromMap is back in
    // the last case.
    const Case_t cases[] = {
        {0, 0, true,
         {"0:Via", "0:Alpha", "0:Beta", "0:FromMap", "1:ActiveRoute", "1:UserRoute", "2:TrackLog", "2:UserTrack"}},
        // Without guidance the active route database's waypoints and route are not found.
        {0, 0, false, {"0:Alpha", "0:Beta", "0:FromMap", "1:UserRoute", "2:TrackLog", "2:UserTrack"}},
        // Only the active route shown: no user route, and map-derived waypoints are left out.
        {1, 1, false, {"0:Alpha", "0:Beta", "2:TrackLog"}},
        {1, 1, true, {"0:Via", "0:Alpha", "0:Beta", "1:ActiveRoute", "2:TrackLog"}},
        {2, 2, true, {"0:Via", "0:Alpha", "0:Beta", "0:FromMap"}},
    };
    for (const Case_t& c : cases) {
        s.scope.displayRoutes = c.displayRoutes;
        s.scope.displayTracks = c.displayTracks;
        s.scope.guidanceActive = c.guidance;
        // The empty third argument means that no interruption is checked for, so the result must
        // hold a list. Dereferencing it would be undefined if the search had been abandoned.
        EXPECT_EQ(MccKindsAndNames(*app::UserObjectRecordsAt(s.scope, {200, 150}, {}, nullptr, nullptr)), c.expected)
            << "routes " << c.displayRoutes << " tracks " << c.displayTracks << " guidance " << c.guidance;
    }

    // The pick offers the same objects in the same order.
    s.scope.displayRoutes = s.scope.displayTracks = 0;
    s.scope.guidanceActive = true;
    // Here the strings are "kind:database:name", with database 0 for the active route's database
    // and 1 for the user's.
    std::vector<std::string> picked;
    for (const app::PickObject_t& o : app::UserPickObjectsAt(s.scope, {200, 150}))
        picked.push_back(std::to_string(o.kind) + ":" + std::to_string(o.database) + ":" + o.name);
    EXPECT_EQ(picked, (std::vector<std::string>{"0:0:Via", "0:1:Alpha", "0:1:Beta", "0:1:FromMap", "1:0:ActiveRoute",
                                                "1:1:UserRoute", "2:0:TrackLog", "2:1:UserTrack"}));
}

TEST(MapObjects, WaypointSearchKeepsTheShownCategoryAndLeavesGeneratedPointsOut)
{
    MccScene_t s;
    s.Waypoint(s.user, "Plain", 200, 150);
    s.Waypoint(s.user, "Cat3", 201, 150, 0, 3);
    // The key is built by hand because the Waypoint helper cannot set reference bytes. The point
    // is only 1 pixel from the searched place, so its absence from the results comes from its key
    // and not from its distance.
    udb::WaypointId_t generated{udb::Name_t("Gen"), 0};
    generated.refBytes[0] = 31;
    udb::Waypoint_t w;
    w.position = s.At(199, 150);
    s.user.InsertWaypoint(generated, w);

    // Writes the category into the shared scope, where it stays until the next call. Each call
    // sets its own value first, so the order of the checks below does not matter.
    const auto names = [&s](int category) {
        s.scope.category = category;
        std::vector<std::string> out;
        for (const udb::WaypointId_t& k : app::UserWaypointsAt(s.scope, {200, 150})) out.push_back(k.name.GetText());
        return out;
    };
    // Plain lies exactly on the point and Cat3 a pixel beside it, yet Cat3 comes first: the list
    // is not sorted by distance. Plain has no category bit, so it shows up only while all
    // categories are displayed.
    EXPECT_EQ(names(app::kAllWaypointCategories), (std::vector<std::string>{"Cat3", "Plain"}));
    EXPECT_EQ(names(3), (std::vector<std::string>{"Cat3"}));
    EXPECT_TRUE(names(4).empty());
}

TEST(MapObjects, NearestPointsOnRoutesAndTracks)
{
    MccScene_t s;
    s.Waypoint(s.user, "W", 100, 150);
    s.Waypoint(s.user, "E", 300, 150);
    s.Route(s.user, "Line", {"W", "E"});
    // The pick range is fixed in pixels and grows on the ground with the scale: 6 pixels at 10 m
    // each give 60 m.
    const double tolerance = app::PixelsAsMetres(s.projector, app::kLinePickPixels);
    EXPECT_NEAR(tolerance, 60.0, 1e-6);

    // 3 pixels (30 m) off the leg: the foot lies on the leg, straight below the point.
    const glo::Optional_t<geo::Position_t> foot = app::NearestOnRoute(s.user.GetRoutes().begin()->second, s.At(200, 147), tolerance);
    // Get() is only valid on a set value, so the test has to stop here if no foot was found.
    ASSERT_TRUE(foot.IsSet());
    // The comparison is made back in pixels with a tolerance of one, because going through the
    // projection both ways can round to the neighbouring pixel.
    const map::IntPoint_t p = s.projector.PositionToScreen(foot.Get());
    EXPECT_NEAR(p.x, 200, 1);
    EXPECT_NEAR(p.y, 150, 1);
    // Beyond the end of the leg (inside the box, but the foot is outside the segment): the route
    // is found, without a position.
    s.scope.displayRoutes = 0;
    // The point is 4 pixels past E at x = 300, inside the 6-pixel range. Both the waypoint E and
    // the route are reported.
    const std::vector<map::NrstFeature_t> records = *app::UserObjectRecordsAt(s.scope, {304, 150}, {}, nullptr, nullptr);
    ASSERT_EQ(MccKindsAndNames(records), (std::vector<std::string>{"0:E", "1:Line"}));
    // A caller has to check the position before using it, because a route can be hit without one.
    EXPECT_FALSE(records[1].position.has_value());

    // A track: its nearest point wins when it is nearer than any perpendicular foot so far.
    s.Track(s.user, "T", {{100, 200}, {200, 200}, {300, 200}});
    // Near the middle point the segment after it still wins when its foot is as near or nearer.
    const udb::Track_t& track = s.user.GetTracks().begin()->second;
    struct Case_t {
        int x, y, expectedX;
    };
    // The first two points lie outside the track's ends, so an end point is the answer; (305, 203)
    // is about 5.8 pixels from (300, 200), just within range. For (201, 203) the middle point is
    // about 3.2 pixels away but the foot only 3, so x is 201 and not 200. For (150, 205) the foot
    // at 5 pixels is the only candidate in range.
    for (const Case_t& c : {Case_t{305, 203, 300}, Case_t{98, 202, 100}, Case_t{201, 203, 201}, Case_t{150, 205, 150}}) {
        const glo::Optional_t<geo::Position_t> near = app::NearestOnTrack(track, s.At(c.x, c.y), tolerance);
        ASSERT_TRUE(near.IsSet()) << c.x;
        EXPECT_EQ(s.projector.PositionToScreen(near.Get()).x, c.expectedX) << c.x;
    }
    // 20 pixels below the track is far outside the 6-pixel range, and the result is then unset
    // rather than the best available point.
    EXPECT_FALSE(app::NearestOnTrack(s.user.GetTracks().begin()->second, s.At(200, 220), tolerance).IsSet());
}

TEST(MapObjects, AnInterruptedSearchGivesNothing)
{
    MccScene_t s;
    s.Waypoint(s.user, "A", 200, 150);
    s.Waypoint(s.user, "B", 100, 150);
    s.Waypoint(s.user, "C", 300, 150);
    s.Route(s.user, "R", {"B", "C"});
    // Counts how often the search asks whether input is waiting. The final value of 2 also shows
    // that it stops at the first yes and does not ask again.
    int asked = 0;
    const auto waiting = [&asked] { return ++asked == 2; };  // input arrives after the routes
    // An abandoned search returns no value at all, which a caller can tell apart from a finished
    // search that found nothing.
    EXPECT_FALSE(app::UserObjectRecordsAt(s.scope, {200, 150}, waiting, nullptr, nullptr).has_value());
    EXPECT_EQ(asked, 2);
    // The same scene searched to the end gives the waypoint A and the route R. B and C are 100
    // pixels away.
    EXPECT_EQ(app::UserObjectRecordsAt(s.scope, {200, 150}, [] { return false; }, nullptr, nullptr)->size(), 2u);
}

// --- waypoints from features

app::WaypointBuildSettings_t MccSettings()
{
    // The preferred symbol 42, the map point symbol 77 and the library's default symbol are kept
    // apart, so an expected value shows which source the builder used. No elevation callbacks are
    // set here; a test that needs them adds its own.
    app::WaypointBuildSettings_t settings;
    settings.mapOpen = true;
    settings.category = 5;
    settings.featureNames = true;
    settings.preferredSymbol = 42;
    settings.preferredDisplay = 2;
    // The text ends in a space, while the comment expected for a waypoint without a feature has
    // none, so the builder has to trim it.
    settings.creationText = [] { return std::string("17.12.2026 10:00:00 "); };
    settings.symbolForMapPoint = [](std::uint16_t, std::uint8_t) { return udb::Symbol_t(77); };
    settings.mapIdOf = [](const map::NearestMap_t&) { return 4711u; };
    return settings;
}

TEST(WaypointBuilder, TheFeatureKindDecidesTypeReferenceCategoryAndDisplay)
{
    struct Case_t {
        map::NrstFeature_t::Kind_t kind;
        bool routePoint;
        bool names;
        std::int32_t type;
        bool categoryBit;
        udb::DisplayMode_t display;
        udb::Symbol_t symbol;
    };
    // For a route point the kind of feature selects the type, and the waypoint gets no category
    // and display mode 0. A user waypoint has type 0 and the category bit instead. The kNone row
    // asks for a route point too, but without a feature the result is still a user waypoint.
    const Case_t cases[] = {
        {map::NrstFeature_t::kPoint, true, true, 8, false, 0, 77},
        {map::NrstFeature_t::kJunction, true, true, 10, false, 0, udb::kDefaultSymbol},
        {map::NrstFeature_t::kAddress, true, true, 11, false, 0, udb::kDefaultSymbol},
        {map::NrstFeature_t::kLine, true, true, 12, false, 0, udb::kDefaultSymbol},
        {map::NrstFeature_t::kArea, true, true, 9, false, 0, udb::kDefaultSymbol},
        // Not a route point: a user waypoint of the category with the feature's symbol.
        {map::NrstFeature_t::kPoint, false, true, 0, true, 1, 77},
        // No feature: the preferences' symbol and display mode.
        {map::NrstFeature_t::kNone, true, false, 0, true, 2, 42},
    };
    for (const Case_t& c : cases) {
        // A new database for each case keeps names from colliding: "Mill" is free every time, and
        // the first default name is WPT001.
        udb::Database_t db("WPT", 10);
        map::NrstFeature_t feature;
        feature.kind = c.kind;
        if (c.names) feature.names = {"Mill"};
        feature.extraText = " (bakery)";
        feature.objectId = 99;
        feature.type = 0x2A;
        // The feature carries no map here, so the waypoint must be built without one.
        feature.map = std::shared_ptr<map::NearestMap_t>();
        const udb::WaypointId_t key = app::InsertWaypointFromFeature(db, feature, MccDeg(47, 9), c.routePoint, MccSettings());
        // at() throws if the returned key is not the one the waypoint was stored under, so this
        // lookup also checks the key.
        const udb::Waypoint_t& w = db.GetWaypoints().at(key);
        SCOPED_TRACE(std::to_string(c.kind) + (c.routePoint ? " route point" : ""));
        EXPECT_EQ(key.type, c.type);
        EXPECT_EQ(w.categories.test(5), c.categoryBit);
        // The count shows that no bit other than 5 was set along the way.
        EXPECT_EQ(w.categories.count(), c.categoryBit ? 1u : 0u);
        EXPECT_EQ(w.displayMode, c.display);
        EXPECT_EQ(w.symbol, c.symbol);
        EXPECT_EQ(key.name.GetText(), c.names ? "Mill" : "WPT001");
        // The comment is the label followed directly by the extra text, which brings its own
        // leading space. Without a label the extra text is not used either, and the creation text
        // takes its place.
        EXPECT_EQ(w.comment, c.names ? "Mill (bakery)" : "17.12.2026 10:00:00");
    }
}

TEST(WaypointBuilder, NamesValuesAndTheDefaultNameRule)
{
    udb::Database_t db("WPT", 10);
    app::WaypointBuildSettings_t settings = MccSettings();
    // Stands in for an elevation lookup in the maps. The same height everywhere makes it easy to
    // see when a value came from here.
    settings.elevationAt = [](const geo::Position_t&) { return glo::Optional_t<double>(431.0); };
    map::NrstFeature_t feature;
    feature.kind = map::NrstFeature_t::kPoint;
    feature.names = {"Mill"};
    feature.position = MccDeg(47.001, 9.001);

    // The same label twice gives two names; the feature's position wins over the given one.
    const udb::WaypointId_t first = app::InsertWaypointFromFeature(db, feature, MccDeg(47, 9), false, settings);
    // The key "Mill" is already taken by the first waypoint, so the second insertion has to find a
    // free name instead of replacing it.
    const udb::WaypointId_t second = app::InsertWaypointFromFeature(db, feature, MccDeg(47, 9), false, settings);
    EXPECT_EQ(first.name.GetText(), "Mill");
    EXPECT_NE(second.name.GetText(), "Mill");
    EXPECT_EQ(db.GetWaypoints().at(first).position.GetLatitude(), feature.position->GetLatitude());
    EXPECT_DOUBLE_EQ(db.GetWaypoints().at(first).position.GetElevation().Get(), 431.0);

    // A sounding's value is a depth; the elevation still comes from the maps.
    feature.type = 36;
    // This value stays in the feature for the rest of the test, so the same 12.5 is read first as
    // a depth and then as an elevation.
    feature.value = 12.5;
    const udb::Waypoint_t& sounding = db.GetWaypoints().at(app::InsertWaypointFromFeature(db, feature, MccDeg(47, 9), false, settings));
    EXPECT_DOUBLE_EQ(sounding.depth.Get(), 12.5);
    EXPECT_DOUBLE_EQ(sounding.position.GetElevation().Get(), 431.0);
    // Any other value is the elevation, converted from the display unit (feet here).
    feature.type = 0x2A;
    // 12.5 ft times 0.3048 is 3.81 m. The feature's own value takes precedence over the 431 m that
    // elevationAt would return.
    settings.elevationToMetres = [](double feet) { return feet * 0.3048; };
    const udb::Waypoint_t& peak = db.GetWaypoints().at(app::InsertWaypointFromFeature(db, feature, MccDeg(47, 9), false, settings));
    EXPECT_FALSE(peak.depth.IsSet());
    EXPECT_NEAR(peak.position.GetElevation().Get(), 3.81, 1e-9);

    // "User's Options" 0: the default name, symbol and display mode, the label-based text stays.
    settings.featureNames = false;
    // The feature still has its label, but with featureNames off it is used for the comment alone.
    // The name is the first default one, as the earlier insertions in this database all took
    // theirs from the label.
    const udb::WaypointId_t plain = app::InsertWaypointFromFeature(db, feature, MccDeg(47, 9), false, settings);
    EXPECT_EQ(plain.name.GetText(), "WPT001");
    EXPECT_EQ(db.GetWaypoints().at(plain).symbol, 42);
    EXPECT_EQ(db.GetWaypoints().at(plain).displayMode, 2);
    // No extra text is set in this test, so the comment is the bare label.
    EXPECT_EQ(db.GetWaypoints().at(plain).comment, "Mill");
}

TEST(WaypointBuilder, HomeIsStoredOnceAndItsRoutesFollow)
{
    MccScene_t s;
    s.Waypoint(s.user, "A", 100, 100);
    const geo::Position_t first = s.At(150, 150), second = s.At(250, 120);
    app::StoreHomeWaypointIn(s.user, "Home", first);
    s.Route(s.user, "ToHome", {"A", "Home"});
    // A changed copy is written back under the same key, giving the home waypoint values that the
    // second store has to overwrite.
    udb::Waypoint_t edited = s.user.GetWaypoints().at(udb::WaypointId_t("Home"));
    edited.comment = "my house";
    edited.symbol = 3;
    s.user.UpdateWaypoint(udb::WaypointId_t("Home"), edited);

    app::StoreHomeWaypointIn(s.user, "Home", second);
    // A and one Home: storing again replaces the existing waypoint and does not add a renamed
    // second one.
    EXPECT_EQ(s.user.GetWaypoints().size(), 2u);
    const udb::Waypoint_t& home = s.user.GetWaypoints().at(udb::WaypointId_t("Home"));
    EXPECT_EQ(home.position.GetLatitude(), second.GetLatitude());
    // Symbol, comment and display mode return to the values for a home waypoint. Edits made to the
    // old one are not carried over.
    EXPECT_EQ(home.symbol, 10);
    EXPECT_EQ(home.comment, "");
    EXPECT_EQ(home.displayMode, 1);
    // The leg into the moved home ends at its new place.
    const udb::Route_t& route = s.user.GetRoutes().begin()->second;
    // A straight leg consists of just its start and its end, so back() is the position of Home.
    // The route was not touched directly; its leg was rebuilt when the waypoint moved.
    ASSERT_EQ(route.points.front().leg.points.size(), 2u);
    EXPECT_EQ(route.points.front().leg.points.back().GetLongitude(), second.GetLongitude());
}

// --- straight-leg route edits, delete, remove from route

struct MccRouteDb_t {
    MccScene_t s;
    MccRouteDb_t()
    {
        const char* names[] = {"A", "B", "C", "D", "E"};
        // The five waypoints stand in a row at x = 50, 120, 190, 260 and 330, so A is the
        // westernmost and E the easternmost. The zoom box test relies on this.
        for (int i = 0; i < 5; ++i) s.Waypoint(s.user, names[i], 50 + 70 * i, 150);
    }
    // Lists the names of the route's points in order, repeats included. at() throws if the route
    // does not exist, so a test that expects a route to be erased must look at GetRoutes()
    // instead.
    std::vector<std::string> Points(const std::string& route) const
    {
        std::vector<std::string> out;
        for (const udb::RouteWaypoint_t& p : s.user.GetRoutes().at(udb::RouteId_t(udb::Name_t(route))).points)
            out.push_back(p.id.name.GetText());
        return out;
    }
};

TEST(RouteEdit, RemovingViasJoinsTheGapWithOneStraightLeg)
{
    MccRouteDb_t r;
    r.s.Route(r.s.user, "R", {"A", "B", "C", "D", "E"});
    // This is a copy: the edits below change only the local route, and the database serves to look
    // up positions.
    udb::Route_t route = r.s.user.GetRoutes().begin()->second;
    // A generated point in the leg B -> C goes with the leg.
    udb::WaypointId_t generated{udb::Name_t("g1")};
    // The reference byte is what marks the point as generated. It is inserted at index 2, giving
    // A, B, g1, C, D, E.
    generated.refBytes[0] = 33;
    route.points.insert(route.points.begin() + 2, udb::RouteWaypoint_t(generated, udb::Path_t()));
    ASSERT_TRUE(app::RemoveViaPoints(route, [](const udb::WaypointId_t& k) { return k.name.GetText() == "B" || k.name.GetText() == "C"; },
                                     r.s.user));
    std::vector<std::string> names;
    for (const udb::RouteWaypoint_t& p : route.points) names.push_back(p.id.name.GetText());
    // The predicate names only B and C, yet g1 goes too: a generated point has no place in the
    // route once the leg it belongs to is gone.
    EXPECT_EQ(names, (std::vector<std::string>{"A", "D", "E"}));
    const udb::Path_t& joined = route.points.front().leg;
    // The new leg belongs to A and runs straight to D, with no trace of the removed places in
    // between.
    ASSERT_EQ(joined.points.size(), 2u);
    EXPECT_EQ(joined.points.back().GetLongitude(), r.s.user.GetWaypoints().at(udb::WaypointId_t("D")).position.GetLongitude());
    // Removing the end leaves the new last point with an empty leg.
    ASSERT_TRUE(app::RemoveViaPoints(route, [](const udb::WaypointId_t& k) { return k.name.GetText() == "E"; }, r.s.user));
    EXPECT_TRUE(route.points.back().leg.points.empty());
    // The return value tells whether anything was removed, so a predicate that matches nothing
    // gives false.
    EXPECT_FALSE(app::RemoveViaPoints(route, [](const udb::WaypointId_t&) { return false; }, r.s.user));
}

TEST(SelectionEdit, DeleteAsksAboutRoutedWaypointsAndTheTrackLog)
{
    MccRouteDb_t r;
    r.s.Waypoint(r.s.user, "Loose", 10, 10);
    r.s.Route(r.s.user, "R", {"A", "B", "C", "D"});
    r.s.Track(r.s.user, "Walk", {{1, 1}, {2, 2}});
    app::Selection_t sel;
    // Covers both situations in one selection: B and C are used by the route, Loose is not.
    for (const char* n : {"B", "C", "Loose"}) sel.AddWaypoint(udb::WaypointId_t(n));
    sel.AddTrack(udb::TrackId_t("Walk"));

    // No to all at the first question: B and C stay (C is not asked about); the loose waypoint
    // (no route uses it, so nothing is asked) and the track go.
    std::vector<std::string> asked;
    app::DeleteQuestions_t no;
    // The callback records each name it is asked about, so the list shows how many questions were
    // put as well as for which waypoint.
    no.routedWaypoint = [&asked](const std::string& name) { asked.push_back(name); return app::kAnswerNoToAll; };
    app::DeleteSelection(r.s.user, sel, no);
    EXPECT_EQ(asked, (std::vector<std::string>{"B"}));
    EXPECT_EQ(r.s.user.GetWaypoints().count(udb::WaypointId_t("B")), 1u);
    EXPECT_EQ(r.s.user.GetWaypoints().count(udb::WaypointId_t("C")), 1u);
    EXPECT_EQ(r.s.user.GetWaypoints().count(udb::WaypointId_t("Loose")), 0u);
    EXPECT_TRUE(r.s.user.GetTracks().empty());
    EXPECT_EQ(r.Points("R"), (std::vector<std::string>{"A", "B", "C", "D"}));

    // Yes to all: both go, the route loses them in one gap.
    asked.clear();
    app::DeleteQuestions_t yes;
    yes.routedWaypoint = [&asked](const std::string& name) { asked.push_back(name); return app::kAnswerYesToAll; };
    // B and C are still there because the first deletion was refused, so the same route can be
    // used again with the opposite answer.
    app::Selection_t two;
    two.AddWaypoint(udb::WaypointId_t("B"));
    two.AddWaypoint(udb::WaypointId_t("C"));
    app::DeleteSelection(r.s.user, two, yes);
    EXPECT_EQ(asked, (std::vector<std::string>{"B"}));
    // B and C are neighbours, so their removal leaves a single gap, closed by one leg from A to D.
    EXPECT_EQ(r.Points("R"), (std::vector<std::string>{"A", "D"}));

    // Deleting every via point erases the route.
    app::Selection_t rest;
    rest.AddWaypoint(udb::WaypointId_t("A"));
    rest.AddWaypoint(udb::WaypointId_t("D"));
    app::DeleteSelection(r.s.user, rest, yes);
    EXPECT_TRUE(r.s.user.GetRoutes().empty());
}

TEST(SelectionEdit, TheTrackLogIsDeletedOnlyWhenConfirmed)
{
    MccScene_t s;
    udb::NullFilter_t filter;
    // Appending active points is what creates the track log; it has a key only from then on, which
    // the assertion below makes sure of before Get() is called.
    s.user.AppendActiveTrackPoint(udb::Trackpoint_t(s.At(1, 1), {}), filter);
    s.user.AppendActiveTrackPoint(udb::Trackpoint_t(s.At(5, 5), {}), filter);
    ASSERT_TRUE(s.user.GetTrackLogKey().IsSet());
    app::Selection_t sel;
    sel.AddTrack(s.user.GetTrackLogKey().Get());
    // The refusal has to come first, as it leaves the track in place for the second pass. In the
    // other order there would be no track log left to ask about.
    for (const bool confirm : {false, true}) {
        app::DeleteQuestions_t ask;
        int questions = 0;
        ask.trackLog = [&] { ++questions; return confirm; };
        app::DeleteSelection(s.user, sel, ask);
        EXPECT_EQ(questions, 1);
        EXPECT_EQ(s.user.GetTracks().size(), confirm ? 0u : 1u);
    }
}

TEST(SelectionEdit, RemoveFromRouteIsOfferedOnlyWhenEveryWaypointHasOneRoute)
{
    MccRouteDb_t r;
    r.s.Route(r.s.user, "R1", {"A", "B", "C", "B", "D"});
    r.s.Route(r.s.user, "R2", {"C", "E"});
    struct Case_t {
        std::vector<std::string> waypoints, routes;
        bool offered;
    };
    // A waypoint needs exactly one route to be removed from: either the only one that uses it, or
    // the only selected one among several. One waypoint that fails this withdraws the command for
    // the whole selection, as with A and C together.
    const Case_t cases[] = {
        {{"A"}, {}, true},        // one route
        {{"E"}, {}, true},
        {{"C"}, {}, false},       // two routes, neither selected
        {{"C"}, {"R2"}, true},    // two routes, one selected
        {{"C"}, {"R1", "R2"}, false},
        {{"A", "E"}, {}, true},
        {{"A", "C"}, {}, false},
        {{}, {"R1"}, false},      // no waypoint
    };
    for (const Case_t& c : cases) {
        app::Selection_t sel;
        for (const std::string& w : c.waypoints) sel.AddWaypoint(udb::WaypointId_t(w));
        for (const std::string& n : c.routes) sel.AddRoute(udb::RouteId_t(udb::Name_t(n)));
        // An empty text means that the command is not offered.
        EXPECT_EQ(!app::RemoveFromRouteText(r.s.user, sel, false).empty(), c.offered) << c.waypoints.size();
    }

    // B occurs twice in R1: both go; C leaves R2 (the selected one) and stays in R1.
    app::Selection_t sel;
    sel.AddWaypoint(udb::WaypointId_t("B"));
    sel.AddWaypoint(udb::WaypointId_t("C"));
    sel.AddRoute(udb::RouteId_t(udb::Name_t("R2")));
    // C is on R1 and R2, R2 selected; B is only on R1.
    ASSERT_FALSE(app::RemoveFromRouteText(r.s.user, sel, true).empty());
    app::RemoveWaypointsFromRoutes(r.s.user, sel);
    EXPECT_EQ(r.Points("R1"), (std::vector<std::string>{"A", "C", "D"}));
    // Only E remains in R2. A route that is down to one point is kept; it is erased only when its
    // last point goes.
    EXPECT_EQ(r.Points("R2"), (std::vector<std::string>{"E"}));
    // The waypoints themselves stay in the database, unlike with DeleteSelection.
    EXPECT_EQ(r.s.user.GetWaypoints().size(), 5u);
}

TEST(SelectionEdit, CopyRouteTwiceGivesTwoNewNames)
{
    MccRouteDb_t r;
    r.s.Route(r.s.user, "Trip", {"A", "B"});
    app::Selection_t sel;
    sel.AddRoute(udb::RouteId_t(udb::Name_t("Trip")));
    // The selection still names Trip on the second call, so both copies are made from the
    // original.
    const udb::RouteId_t one = app::CopySelectedRoute(r.s.user, sel);
    const udb::RouteId_t two = app::CopySelectedRoute(r.s.user, sel);
    std::set<std::string> names;
    for (const auto& [key, route] : r.s.user.GetRoutes()) names.insert(key.name.GetText());
    // Trip and its two copies. Had a copy reused a name, the set would be smaller.
    EXPECT_EQ(names.size(), 3u);
    EXPECT_NE(one.name.GetText(), two.name.GetText());
    EXPECT_EQ(r.Points(one.name.GetText()), (std::vector<std::string>{"A", "B"}));
}

// --- clipboard

class MccClipboard_t : public udb::ClipboardSource_t {
public:
    bool IsFormatAvailable(const std::string& format) const override { return items.count(format) != 0; }
    // A missing format returns false and leaves the caller's buffer as it was.
    bool GetBytes(const std::string& format, std::string& bytes) const override
    {
        const auto it = items.find(format);
        if (it == items.end()) return false;
        bytes = it->second;
        return true;
    }
    std::map<std::string, std::string> items;
};

TEST(SelectionEdit, CopyAndPasteThroughTheClipboardItems)
{
    MccRouteDb_t source;
    source.s.Route(source.s.user, "Trip", {"A", "B", "C"});
    source.s.Track(source.s.user, "Walk", {{1, 1}, {9, 9}, {20, 3}});
    app::Selection_t sel;
    sel.AddRoute(udb::RouteId_t(udb::Name_t("Trip")));
    sel.AddWaypoint(udb::WaypointId_t("E"));
    sel.AddTrack(udb::TrackId_t("Walk"));
    MccClipboard_t clipboard;
    // The items are stored by format name, the way a clipboard holds one block of data for each
    // format.
    for (const udb::ClipboardItem_t& item : app::SelectionClipboardItems(source.s.user, sel, "WPT", 10))
        clipboard.items[item.format] = item.bytes;
    EXPECT_TRUE(udb::CanPaste(clipboard, udb::ClipboardKind_t::kDatabase));
    EXPECT_TRUE(udb::CanPaste(clipboard, udb::ClipboardKind_t::kTrack));

    // Into a document that already has a different "A": it is pasted under a new name, and the
    // pasted route uses the renamed waypoint.
    MccScene_t target;
    // It has the same name as the source's A but stands at (300, 290) instead of (50, 150), so the
    // paste can neither merge the two nor overwrite this one.
    target.Waypoint(target.user, "A", 300, 290);
    const app::PasteResult_t result = app::PasteUserData(clipboard, target.user, "WPT", 10);
    ASSERT_TRUE(result.pasted) << result.error;
    // B and C were not selected themselves; they come along because the route needs them. D is
    // neither selected nor on the route and stays behind.
    EXPECT_EQ(target.user.GetWaypoints().size(), 5u);  // A, the renamed A, B, C, E
    EXPECT_EQ(target.user.GetTracks().size(), 1u);
    ASSERT_EQ(target.user.GetRoutes().size(), 1u);
    const udb::Route_t& route = target.user.GetRoutes().begin()->second;
    ASSERT_EQ(route.points.size(), 3u);
    const udb::Waypoint_t& first = target.user.GetWaypoints().at(route.points.front().id);
    // The route's first point must lead to the pasted waypoint and not to the target's own A, and
    // its longitude must survive the round trip unchanged.
    EXPECT_EQ(first.position.GetLongitude(), source.s.user.GetWaypoints().at(udb::WaypointId_t("A")).position.GetLongitude());
    EXPECT_NE(route.points.front().id.name.GetText(), "A");
    // Nothing on the clipboard: nothing happens.
    EXPECT_FALSE(app::PasteUserData(MccClipboard_t(), target.user, "WPT", 10).pasted);
}

TEST(SelectionEdit, AMalformedClipboardPayloadChangesNothing)
{
    MccRouteDb_t source;
    source.s.Route(source.s.user, "Trip", {"A", "B", "C", "D", "E"});
    app::Selection_t sel;
    sel.AddRoute(udb::RouteId_t(udb::Name_t("Trip")));
    const std::vector<udb::ClipboardItem_t> items = app::SelectionClipboardItems(source.s.user, sel, "WPT", 10);
    ASSERT_FALSE(items.empty());
    const std::string good = items.front().bytes;

    struct Case_t {
        const char* what;
        std::string bytes;
    };
    // The first half of the payload stays as written, so reading can start normally before it
    // meets the 0xFF bytes. Four of them read as an unsigned 32-bit count give 4294967295, which
    // must not be taken as a size to allocate or a number of records to read.
    std::string hugeCount = good;
    // Every byte after the header set to 0xFF: counts and lengths become huge.
    for (std::size_t i = good.size() / 2; i < good.size(); ++i) hugeCount[i] = '\xFF';
    const Case_t cases[] = {
        {"empty", std::string()},
        {"cut in a record", good.substr(0, good.size() / 2 + 3)},
        {"huge counts", hugeCount},
        {"not user data", std::string("hello, world, this is not a database at all")},
    };
    for (const Case_t& c : cases) {
        MccScene_t target;
        target.Waypoint(target.user, "Keep", 10, 10);
        // The whole database written out as bytes serves as a snapshot. Comparing it again after
        // the paste shows any stored change, not just a different number of waypoints.
        const std::string before = udb::WriteDatabaseStream(target.user, udb::FileHeader());
        MccClipboard_t clipboard;
        // The damaged bytes are offered under the real format name, so the paste accepts the
        // format and has to find the fault in the content.
        clipboard.items[items.front().format] = c.bytes;
        int transactions = 0;
        struct Counter_t : udb::StdObserver_t {
            int* n;
            void TransactionComplete(const std::uint32_t&) override { ++*n; }
        } counter;
        // The pointer has no initial value, so it must be set before the observer is registered
        // and could be called.
        counter.n = &transactions;
        target.user.AddObserver(&counter);
        const app::PasteResult_t result = app::PasteUserData(clipboard, target.user, "WPT", 10);
        // The counter lives only for this pass of the loop, so it is taken off the database before
        // it is destroyed.
        target.user.RemoveObserver(&counter);
        EXPECT_FALSE(result.pasted) << c.what;
        EXPECT_FALSE(result.error.empty()) << c.what;
        // The payload must be rejected before any transaction completes; changing the database and
        // then undoing the change would be counted here.
        EXPECT_EQ(transactions, 0) << c.what;
        EXPECT_EQ(udb::WriteDatabaseStream(target.user, udb::FileHeader()), before) << c.what;
    }
}

TEST(SelectionEdit, TheZoomBoxCountsWhatIsShown)
{
    MccRouteDb_t r;
    r.s.Route(r.s.user, "Long", {"A", "E"});
    r.s.Route(r.s.user, "Single", {"C"});
    app::Selection_t one;
    one.AddWaypoint(udb::WaypointId_t("B"));
    const geo::Box_t point = app::SelectionBox(r.s.user, one, true, true);
    // A single waypoint gives a box without width, which is still a valid box and not an empty
    // one.
    EXPECT_EQ(point.GetNorthEast().GetLongitude(), point.GetSouthWest().GetLongitude());

    app::Selection_t single;
    single.AddRoute(udb::RouteId_t(udb::Name_t("Single")));
    const geo::Box_t c = app::SelectionBox(r.s.user, single, true, true);
    EXPECT_EQ(c.West(), r.s.user.GetWaypoints().at(udb::WaypointId_t("C")).position.GetLongitude());
    EXPECT_EQ(c.East(), c.West());
    // The first flag decides whether routes count. With routes hidden, a selection of nothing but
    // a route has no extent, and the caller gets an empty box.
    EXPECT_TRUE(app::SelectionBox(r.s.user, single, false, true).IsEmpty());

    // Long is added to the selection that already holds Single. C at x = 190 lies between A at 50
    // and E at 330, so both edges of the joint box come from Long.
    single.AddRoute(udb::RouteId_t(udb::Name_t("Long")));
    const geo::Box_t both = app::SelectionBox(r.s.user, single, true, true);
    EXPECT_EQ(both.West(), r.s.user.GetWaypoints().at(udb::WaypointId_t("A")).position.GetLongitude());
    EXPECT_EQ(both.East(), r.s.user.GetWaypoints().at(udb::WaypointId_t("E")).position.GetLongitude());
}

// --- context menu

std::vector<std::uint32_t> MccIds(const std::vector<pal::MenuItem_t>& menu)
{
    // A separator is written as 0, which works as long as no command has the id 0.
    std::vector<std::uint32_t> ids;
    for (const pal::MenuItem_t& item : menu) ids.push_back(item.kind == pal::MenuItemKind_t::kSeparator ? 0 : item.id);
    return ids;
}

TEST(ContextMenu, TheItemsFitTheSituation)
{
    using namespace app;
    struct Case_t {
        const char* situation;
        ContextMenuInput_t in;
        std::vector<std::uint32_t> expected;  // 0: a separator
    };
    // The other inputs start as copies of this one or of one derived from it, so a change here
    // affects the expected lists of several cases.
    ContextMenuInput_t empty;  // empty map, nothing selected, a real fix, no home
    empty.propertiesText = "&Properties...";
    ContextMenuInput_t onSelectedWaypoint = empty;
    onSelectedWaypoint.selectedWaypointsHere = 1;
    onSelectedWaypoint.productCanRoute = true;
    onSelectedWaypoint.hasOpenMap = true;
    onSelectedWaypoint.userDataSelected = onSelectedWaypoint.anythingSelected = true;
    onSelectedWaypoint.removalText = "Remove Waypoint from Route";
    // Without a properties text the menu has no properties item, and the separator in front of it
    // goes as well.
    onSelectedWaypoint.propertiesText.reset();
    ContextMenuInput_t activeRoute = empty;
    activeRoute.routeRelation = 4;
    // An existing home does not change the ids: kCmdSetHome is expected with and without it. The
    // extra kCmdSetPosition comes from the flag set next.
    activeRoute.homeExists = true;
    activeRoute.offerSetPosition = true;
    ContextMenuInput_t onSelectedRoute = empty;
    onSelectedRoute.routeRelation = 1;
    onSelectedRoute.selectedRoutesHere = 1;
    onSelectedRoute.userDataSelected = onSelectedRoute.anythingSelected = true;
    onSelectedRoute.canPaste = true;
    onSelectedRoute.propertiesText.reset();
    ContextMenuInput_t mapOnly = empty;
    // Only anythingSelected is set, not userDataSelected, so the cut, copy and delete commands
    // stay out and the list equals that of the empty map.
    mapOnly.anythingSelected = true;
    ContextMenuInput_t measuring = empty;
    // With the measuring tool the ruler commands take the place of the new waypoint and measure
    // items, and kCmdFinish closes the menu.
    measuring.toolMode = 2;
    ContextMenuInput_t moving = empty;
    moving.toolMode = 4;
    // Starts from the selected route, so the route and edit commands remain. In this tool mode
    // kCmdDropHere stands where kCmdInsertRoutePoint was, and the new waypoint and measure items
    // are gone.
    ContextMenuInput_t editing = onSelectedRoute;
    editing.toolMode = 7;
    editing.canDropAtCursor = true;
    ContextMenuInput_t editingNoDrop = editing;
    editingNoDrop.canDropAtCursor = false;
    editingNoDrop.selectedRoutesHere = 0;
    // These flags were inherited from the selected route by way of the editing case and have to be
    // cleared one by one. What remains is the home and celestial items and kCmdFinish.
    editingNoDrop.userDataSelected = editingNoDrop.anythingSelected = editingNoDrop.canPaste = false;
    ContextMenuInput_t tide = empty;
    tide.tideStation = true;
    // The properties text inherited from the first input is still set, yet the expected list ends
    // with the centre and tide items and has no properties item.
    tide.centreText = "&Center on Feature";

    // In all the lists separators stand only between groups: none comes first or last, and no two
    // follow each other, even where a whole group is missing.
    const Case_t cases[] = {
        {"empty map", empty, {kCmdNewWaypointHere, kCmdMeasure, kCmdSetHome, kCmdCelestialHere, 0, kCmdPropertiesItem}},
        {"a selected waypoint",
         onSelectedWaypoint,
         {kCmdMoveWaypoint, 0, kCmdGoTo, kCmdNewRouteFromSelection, kCmdFindNearHere, 0, kCmdNewWaypointHere, kCmdMeasure,
          0, kCmdRemoveItem, 0, kCmdEditCut, kCmdEditCopy, kCmdDeleteItem, kCmdSetHome, kCmdCelestialHere}},
        {"the active route while guiding",
         activeRoute,
         {kCmdSaveActiveRoute, 0, kCmdNewWaypointHere, kCmdMeasure, 0, kCmdSetPosition, kCmdSetHome, kCmdCelestialHere, 0,
          kCmdPropertiesItem}},
        {"a selected route",
         onSelectedRoute,
         {kCmdInsertRoutePoint, kCmdNavigateRoute, kCmdCopyRoute, kCmdReverseRoute, kCmdRecalculateRoute, 0,
          kCmdNewWaypointHere, kCmdMeasure, 0, kCmdEditCut, kCmdEditCopy, kCmdEditPaste, kCmdDeleteItem, kCmdSetHome,
          kCmdCelestialHere}},
        {"only a map selected", mapOnly, {kCmdNewWaypointHere, kCmdMeasure, kCmdSetHome, kCmdCelestialHere, 0, kCmdPropertiesItem}},
        {"measuring", measuring, {kCmdRulerPoint, kCmdEndMeasuring, kCmdSetHome, kCmdCelestialHere, 0, kCmdPropertiesItem, 0, kCmdFinish}},
        {"moving a waypoint", moving, {kCmdToolClick, kCmdSetHome, kCmdCelestialHere, 0, kCmdPropertiesItem, 0, kCmdFinish}},
        {"inserting a via point",
         editing,
         {kCmdDropHere, kCmdNavigateRoute, kCmdCopyRoute, kCmdReverseRoute, kCmdRecalculateRoute, 0, kCmdEditCut,
          kCmdEditCopy, kCmdEditPaste, kCmdDeleteItem, kCmdSetHome, kCmdCelestialHere, 0, kCmdFinish}},
        {"a drop that changes nothing", editingNoDrop, {kCmdSetHome, kCmdCelestialHere, 0, kCmdFinish}},
        {"a tide station", tide, {kCmdNewWaypointHere, kCmdMeasure, kCmdSetHome, kCmdCelestialHere, 0, kCmdCenterItem, kCmdTideItem}},
    };
    for (const Case_t& c : cases) EXPECT_EQ(MccIds(BuildContextMenu(c.in)), c.expected) << c.situation;
}

TEST(ContextMenu, MenuFormDropsTheMnemonicAndTheKey)
{
    // The tab and everything behind it are cut off, and a single ampersand is dropped while the
    // letter after it stays.
    EXPECT_EQ(app::ContextMenuForm("&Remove Waypoint from Route\tCtrl+R"), "Remove Waypoint from Route");
    // A doubled ampersand stands for a literal one, so it must become "&" and not vanish like a
    // mnemonic mark.
    EXPECT_EQ(app::ContextMenuForm("Save && Go"), "Save & Go");
    EXPECT_EQ(app::ContextMenuForm("Plain"), "Plain");
}

} // namespace
