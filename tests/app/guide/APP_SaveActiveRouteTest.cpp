// Save Active Route over scratch databases: which waypoints the stored route refers to (the
// user's own when unchanged, a map-point copy otherwise, the user's record untouched), the name
// offered and asked again after a taken one, Cancel changing nothing, and the whole save being
// one change of the user data that one undo takes back.

#include "APP_MainFrame.h"

#include "app/shell/APP_Text.h"
#include "jnl/JNL_Journal.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>

namespace {

constexpr std::int32_t kDeg = 11930465;

udb::WaypointId_t User(const std::string& name) { return udb::WaypointId_t(udb::Name_t(name)); }

udb::Waypoint_t At(int north)
{
    udb::Waypoint_t record(geo::Position_t(47 * kDeg + north * 1000, 9 * kDeg), 0.0, "", {}, -1);
    record.displayMode = 1;
    return record;
}

std::string Describe(const udb::Database_t& db)
{
    std::ostringstream out;
    for (const auto& [key, record] : db.GetWaypoints())
        out << key.name.GetText() << '/' << key.type << '/' << int(record.displayMode) << '/' << record.position.GetLatitude() << ';';
    for (const auto& [key, route] : db.GetRoutes()) {
        out << '[' << key.name.GetText() << ':';
        for (const auto& p : route.points) out << p.id.name.GetText() << '/' << p.id.type << ',';
        out << ']';
    }
    return out.str();
}

class SaveActiveRoute : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The user data: HOME as the active route has it, CAMP elsewhere, and a route of the
        // offered name.
        user.InsertWaypoint(User("HOME"), At(1));
        user.InsertWaypoint(User("CAMP"), At(50));
        udb::RouteId_t taken{udb::Name_t(app::Text(466))};
        udb::Route_t old;
        old.AppendWaypoint(User("HOME"), udb::Path_t());
        user.InsertRoute(taken, old);
        user.EndTransaction();
        // The active route: START (the navigator's), HOME, a point the calculation generated,
        // CAMP where the user no longer has it.
        udb::WaypointId_t node(udb::Name_t("n1"), udb::WaypointId_t::kMapIntersection);
        node.refBytes[0] = 31;
        const std::pair<udb::WaypointId_t, udb::Waypoint_t> points[] = {
            {User("START"), At(0)}, {User("HOME"), At(1)}, {node, At(2)}, {User("CAMP"), At(3)}};
        udb::Route_t route;
        for (const auto& [key, record] : points) active.InsertWaypoint(key, record);
        for (std::size_t i = 0; i < 4; ++i)
            route.AppendWaypoint(points[i].first, i + 1 < 4 ? udb::Path_t(points[i].first, points[i + 1].first, active) : udb::Path_t());
        route.UpdateBox();
        udb::RouteId_t name{udb::Name_t(app::Text(464))};
        active.InsertRoute(name, route);
        active.EndTransaction();
    }

    // Answers the names in turn, recording what was offered and refused; none left: Cancel.
    app::SaveActiveRouteUi_t Answer(std::vector<std::string> names)
    {
        answers = std::move(names);
        app::SaveActiveRouteUi_t ui;
        ui.askName = [this](const std::string& offered) -> std::optional<std::string> {
            offers.push_back(offered);
            if (answers.empty()) return std::nullopt;
            const std::string name = answers.front();
            answers.erase(answers.begin());
            return name;
        };
        ui.refuse = [this](const std::string& text) { refusals.push_back(text); };
        ui.renamed = [this](const udb::WaypointIdConversions_t& renamed) { conversions = renamed; };
        return ui;
    }

    udb::Database_t user{udb::Name_t("WPT"), 10};
    udb::Database_t active{udb::Name_t("WPT"), 10};
    // A fresh scratch database for each save, as the command makes one.
    std::optional<udb::Database_t> scratchStore;
    udb::Database_t& Scratch() { return scratchStore.emplace(udb::Name_t("WPT"), 10); }
    std::vector<std::string> answers, offers, refusals;
    udb::WaypointIdConversions_t conversions;
};

TEST_F(SaveActiveRoute, TheRouteKeepsTheUsersUnchangedWaypointsAndCopiesTheOthersAsMapPoints)
{
    journal::Journal_t document;
    user.SetJournal(&document);
    const std::string before = Describe(user);
    const std::string activeBefore = Describe(active);

    const auto stored = app::SaveActiveRoute(active, user, Scratch(), Answer({app::Text(466), "Trip home"}));
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->name.GetText(), "Trip home");
    // The free name offered first; the taken one refused and offered again as entered.
    ASSERT_EQ(offers.size(), 2u);
    EXPECT_NE(offers[0], app::Text(466));
    EXPECT_EQ(offers[0].rfind(app::Text(466), 0), 0u);
    EXPECT_EQ(offers[1], app::Text(466));
    EXPECT_EQ(refusals, std::vector<std::string>{app::Text(516)});

    const auto route = user.GetRoutes().find(*stored);
    ASSERT_NE(route, user.GetRoutes().end());
    ASSERT_EQ(route->second.points.size(), 4u);
    struct Case_t {
        std::size_t point;
        std::int32_t type;         // of the key the stored route refers to
        bool sameName;             // false: renamed, as the user holds another of that name
        int displayMode;
    } cases[] = {
        {0, udb::WaypointId_t::kMapPoint, true, 0},          // START, unknown to the user data
        {1, udb::WaypointId_t::kUser, true, 1},              // HOME, as the user has it
        {2, udb::WaypointId_t::kMapIntersection, true, 1},   // generated: as it was
        {3, udb::WaypointId_t::kMapPoint, false, 0},         // CAMP, changed since
    };
    const char* names[] = {"START", "HOME", "n1", "CAMP"};
    for (const Case_t& c : cases) {
        SCOPED_TRACE(names[c.point]);
        const udb::WaypointId_t& key = route->second.points[c.point].id;
        EXPECT_EQ(key.type, c.type);
        EXPECT_EQ(key.name.GetText() == names[c.point], c.sameName) << key.name.GetText();
        const auto record = user.GetWaypoints().find(key);
        ASSERT_NE(record, user.GetWaypoints().end());
        EXPECT_EQ(int(record->second.displayMode), c.displayMode);
        EXPECT_EQ(record->second.position, active.GetWaypoints().find(udb::WaypointId_t(udb::Name_t(names[c.point])))->second.position);
    }
    // The user's own CAMP stays as it was; the renaming was reported; the active route is untouched.
    const auto camp = user.GetWaypoints().find(User("CAMP"));
    ASSERT_NE(camp, user.GetWaypoints().end());
    EXPECT_EQ(camp->first.type, udb::WaypointId_t::kUser);
    EXPECT_EQ(camp->second.position, At(50).position);
    EXPECT_EQ(conversions.size(), 1u);
    EXPECT_EQ(Describe(active), activeBefore);

    // One change: one transaction, which one undo takes back.
    std::size_t starts = 0;
    for (std::size_t i = 0; i < document.Size(); ++i) starts += document.At(i).IsTransactionStart() ? 1 : 0;
    EXPECT_EQ(starts, 1u);
    user.SetJournal(nullptr);
    user.Replay(document);
    EXPECT_EQ(Describe(user), before);
}

TEST_F(SaveActiveRoute, CancelAndNoActiveRouteStoreNothing)
{
    const std::string before = Describe(user);
    EXPECT_FALSE(app::SaveActiveRoute(active, user, Scratch(), Answer({})).has_value());
    EXPECT_EQ(offers.size(), 1u);
    // Cancel after a refusal.
    offers.clear();
    EXPECT_FALSE(app::SaveActiveRoute(active, user, Scratch(), Answer({app::Text(466)})).has_value());
    EXPECT_EQ(offers.size(), 2u);
    EXPECT_EQ(Describe(user), before);
    // Without an active route nothing is asked.
    offers.clear();
    udb::Database_t none{udb::Name_t("WPT"), 10};
    EXPECT_FALSE(app::SaveActiveRoute(none, user, Scratch(), Answer({"Trip"})).has_value());
    EXPECT_TRUE(offers.empty());
    EXPECT_EQ(Describe(user), before);
}

} // namespace
