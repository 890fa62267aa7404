// The guidance pages of the information sheet: the active route page following the navigator
// (rows filled when guidance starts, passed rows dropped as points are announced, the figures of
// the next point and the destination, emptied when guidance ends, colours by state and scheme)
// and the trip computer (the first trip, the fixes counted, new, stop, reset and delete, the
// trips kept in the settings).

#include "APP_GuideTestRoutes.h"
#include "APP_GuideTestSheet.h"
#include "APP_GuidePages.h"

#include "app/shell/APP_Document.h"
#include "app/shell/APP_Text.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/PAL_Registry.h"
#include "pal/gui/PAL_PropertySheet.h"
#include "support/TestSupport.h"

#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>

namespace {

// With VELMOR_DIALOG_PNG_DIR set, the page's picture for the documentation.
void Picture(pal::gui::Dialog_t& page, const char* name)
{
    if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR")) page.Grab().save(QString::fromStdString(std::string(folder) + "/" + name));
}

std::vector<std::string> Column(const pal::gui::ListView_t& list, int column)
{
    std::vector<std::string> texts;
    for (int r = 0; r < list.GetItemCount(); ++r) texts.push_back(list.GetItemText(r, column));
    return texts;
}

ioa::PvtData_t Fix(double latitude, double seconds, double speed)
{
    ioa::PvtData_t fix;
    fix.fixType = 3;
    fix.latitude = latitude * M_PI / 180.0;
    fix.longitude = 9.52 * M_PI / 180.0;
    fix.northVelocity = static_cast<float>(speed);
    fix.timeOfWeek = 3 * 86400 + seconds;
    fix.weekStartDays = 12000;
    return fix;
}

} // namespace

TEST(ActiveRoutePage, FollowsGuidanceFromStartToArrival)
{
    support::TempDir_t dir;
    app::Document_t document(dir.Path() + "/", "WPT", 10);
    udb::Database_t& active = document.GetActiveRouteDatabase();
    std::vector<guidetest::Point_t> points = guidetest::CalculatedRoute();
    points.insert(points.begin() + 3, {"Mitte", false, "", 0});
    udb::RouteId_t key{udb::Name_t("Drive")};
    active.InsertRoute(key, guidetest::MakeRoute(active, points));
    active.EndTransaction();

    app::Navigator_t navigator;
    app::ActiveRouteDialog_t page(&navigator);
    std::vector<std::string> turnedTo;
    page.selectedPointChanged = [&](const udb::WaypointId_t& k) { turnedTo.push_back(k.name.GetText()); };
    page.centreMap = nullptr;
    guidetest::RunPage(page, [&] {
        pal::gui::ListView_t& list = page.GetList();
        EXPECT_EQ(list.GetItemCount(), 0);
        navigator.SetState(app::Navigator_t::RouteStarted);
        EXPECT_EQ(page.GetDlgItem(page.kTitle)->GetText(), app::Text(417, {"Drive"}));
        // The start is not shown; the destination carries its own text.
        const std::vector<std::string> rows = {"Turn right onto Landstrasse", app::Text(426) + "Mitte", "Keep left at Kreuzung",
                                               app::Text(425) + "Vaduz"};
        EXPECT_EQ(Column(list, 0), rows);
        EXPECT_EQ(list.GetNextItem(-1, pal::gui::kLvniSelected), 0);
        EXPECT_EQ(turnedTo, std::vector<std::string>{"n1"});
        EXPECT_TRUE(page.GetDlgItem(page.kShowOnMap)->IsEnabled());

        app::Navigator_t::Progress_t progress;
        progress.distanceToNext = 150;
        progress.distanceToDestination = 4321;
        progress.timeToNext = 20;
        progress.timeToDestination = -1;
        navigator.SetProgress(progress, {});
        EXPECT_EQ(list.GetItemText(0, 1), "150 m");
        EXPECT_EQ(list.GetItemText(0, 2), "0:00:20");
        EXPECT_EQ(page.GetDlgItem(page.kDestinationDistance)->GetText(), app::Text(482, {"4.3 km"}));
        EXPECT_EQ(page.GetDlgItem(page.kDestinationTime)->GetText(), app::Text(483, {""}));
        Picture(page, "active_route_guiding.png");

        // Announcing the third row's point drops the two before it; the same text again, or a
        // text of no row, changes nothing.
        navigator.Announce("Keep left at Kreuzung", app::MakeNavManeuver(7));
        EXPECT_EQ(Column(list, 0), (std::vector<std::string>{rows[2], rows[3]}));
        EXPECT_EQ(list.GetNextItem(-1, pal::gui::kLvniSelected), 0);
        navigator.Announce("Keep left at Kreuzung", app::MakeNavManeuver(7));
        navigator.Announce(app::Text(427) + "Vaduz");
        EXPECT_EQ(list.GetItemCount(), 2);
        // The small map turned once, to the new top row: not to each row on the way as the
        // passed rows went.
        EXPECT_EQ(turnedTo, (std::vector<std::string>{"n1", "n3"}));
        EXPECT_TRUE(page.GetDlgItem(page.kShowOnMap)->IsEnabled());
        // Return in the list, like a double click, shows the selected point on the main map.
        std::vector<std::pair<geo::Position_t, unsigned>> shown;
        page.centreMap = [&](const geo::Position_t& p, unsigned level) { shown.emplace_back(p, level); };
        QTest::keyClick(list.Tree(), Qt::Key_Return);
        ASSERT_EQ(shown.size(), 1u);
        ASSERT_TRUE(page.GetSelectedKey().IsSet());
        EXPECT_EQ(page.GetSelectedKey().Get().name.GetText(), "n3");
        const auto selected = active.GetWaypoints().find(page.GetSelectedKey().Get());
        ASSERT_NE(selected, active.GetWaypoints().end());
        EXPECT_EQ(shown[0].first, selected->second.position);
        EXPECT_EQ(shown[0].second, 23u);
        // Both rows selected: the small map keeps its point and Return shows none; no row
        // selected: Show on map is off.
        const std::uint32_t selectedFocused = pal::gui::kLvisSelected | pal::gui::kLvisFocused;
        list.SetItemState(-1, pal::gui::kLvisSelected, pal::gui::kLvisSelected);
        ASSERT_EQ(list.GetSelectedCount(), 2);
        EXPECT_TRUE(page.GetDlgItem(page.kShowOnMap)->IsEnabled());
        QTest::keyClick(list.Tree(), Qt::Key_Return);
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(turnedTo, (std::vector<std::string>{"n1", "n3"}));
        list.SetItemState(-1, 0, pal::gui::kLvisSelected);
        EXPECT_FALSE(page.GetDlgItem(page.kShowOnMap)->IsEnabled());
        list.SetItemState(0, selectedFocused, selectedFocused);
        EXPECT_TRUE(page.GetDlgItem(page.kShowOnMap)->IsEnabled());
        EXPECT_EQ(turnedTo, (std::vector<std::string>{"n1", "n3"})) << "the same point again";

        // Fix lost: list and title stay, the destination's texts go.
        navigator.SetState(app::Navigator_t::RouteNoFix);
        EXPECT_EQ(list.GetItemCount(), 2);
        EXPECT_EQ(page.GetDlgItem(page.kDestinationDistance)->GetText(), "");
        EXPECT_EQ(page.GetDlgItem(page.kTitle)->GetText(), app::Text(417, {"Drive"}));
        EXPECT_TRUE(page.IsGuidanceLook());

        // Night colours whatever the state. Arrival keeps the destination's row alone, with the
        // progress the info bar shows (the arrival at 103 m: the list said nothing while the
        // page's total said 103 m); a stop empties the list and the title.
        page.OnColorSchemeChanged(app::Scheme_t::Night);
        QPalette palette = list.Tree()->palette();
        EXPECT_EQ(palette.color(QPalette::Base), QColor(Qt::black));
        EXPECT_EQ(palette.color(QPalette::Text), QColor(255, 255, 176));
        navigator.SetState(app::Navigator_t::Arrived);
        EXPECT_EQ(Column(list, 0), std::vector<std::string>{rows[3]});
        EXPECT_EQ(page.GetDlgItem(page.kTitle)->GetText(), app::Text(417, {"Drive"}));
        progress.distanceToNext = progress.distanceToDestination = 103;
        progress.timeToNext = progress.timeToDestination = 9;
        navigator.SetProgress(progress, {});
        EXPECT_EQ(list.GetItemText(0, 1), "103 m");
        EXPECT_EQ(page.GetDlgItem(page.kDestinationDistance)->GetText(), app::Text(482, {"103 m"}));
        navigator.SetState(app::Navigator_t::Stopped);
        EXPECT_EQ(list.GetItemCount(), 0);
        EXPECT_EQ(page.GetDlgItem(page.kTitle)->GetText(), "");
        EXPECT_FALSE(page.IsGuidanceLook());
        EXPECT_FALSE(page.GetDlgItem(page.kShowRoute)->IsEnabled());
    });
}

// A trip's distance in whole metres below a kilometre ("341.45 m" it said), in kilometres with
// two decimals from one on; the texts by hand.
TEST(TripComputerPage, TheDistanceInWholeMetresOrKilometresWithTwoDecimals)
{
    const mat::UnitEntry_t& metric = mat::UnitConverterTable_t::Instance().GetDistanceConverter(mat::DistUnitsTypes_t::Metric);
    const std::pair<double, const char*> cases[] = {{0, "0 m"}, {341.45, "341 m"}, {999.4, "999 m"}, {12345.6, "12.35 km"}};
    for (const auto& [metres, text] : cases) EXPECT_EQ(app::TripDistanceText(metric, metres), text) << metres;
}

TEST(TripComputerPage, CountsTheFixesAndKeepsTheTrips)
{
    support::TempDir_t dir;
    auto store = std::make_shared<pal::Registry_t>(dir / "user.db");
    const win::RegKey_t root(store, "HKEY_CURRENT_USER");
    const win::RegKey_t trips(root, "Settings\\Trips", win::RegKey_t::KeyCreator_t());
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    {
        app::TripCompDialog_t page(&trips, &positions);
        std::vector<std::string> answers = {"", app::Text(500) + " 1", "Alps"};
        std::vector<std::string> warnings;
        page.askName = [&](const std::string&, const std::string&, const std::string& initial) -> std::optional<std::string> {
            EXPECT_EQ(initial, app::Text(497));
            if (answers.empty()) return std::nullopt;
            std::string a = answers.front();
            answers.erase(answers.begin());
            return a;
        };
        page.warn = [&](const std::string& text) { warnings.push_back(text); };
        page.confirm = [](const std::string&) { return true; };
        guidetest::RunPage(page, [&] {
            // The first run: one running trip.
            ASSERT_EQ(page.GetTrips().size(), 1u);
            EXPECT_EQ(page.GetCurrent(), app::Text(500) + " 1");
            EXPECT_EQ(page.GetDlgItem(page.kStartStop)->GetText(), app::Text(494));
            EXPECT_EQ(page.GetField(0).GetLabel(), app::Text(400));
            positions.ProcessFix(Fix(47.1, 0, 10));
            positions.ProcessFix(Fix(47.1 + 100.0 / 111200, 10, 10));
            EXPECT_NEAR(page.GetTrips().begin()->second.distance, 100, 0.5);
            EXPECT_EQ(page.GetField(5).GetValueText(), "0:00:10");
            EXPECT_EQ(page.GetField(6).GetValueText(), "0:00:00");
            Picture(page, "trip_computer.png");

            // A new trip: an empty name and a taken one are refused first.
            page.OnNewTrip();
            EXPECT_EQ(warnings, (std::vector<std::string>{app::Text(498), app::Text(499)}));
            EXPECT_EQ(page.GetCurrent(), "Alps");
            page.OnStartStop();
            EXPECT_EQ(page.GetDlgItem(page.kStartStop)->GetText(), app::Text(493));
            page.OnDelete();
            EXPECT_EQ(page.GetCurrent(), app::Text(500) + " 1");
            page.OnReset();
            EXPECT_EQ(page.GetField(0).GetValueText(), app::TripDistanceText(mat::UnitConverterTable_t::Instance().GetDistanceConverter(
                                                                                 app::MapSettings().distanceUnitsType.Get()),
                                                                             0));
            // Deleting the only trip leaves the page empty.
            page.OnDelete();
            EXPECT_EQ(page.GetCurrent(), "");
            EXPECT_EQ(page.GetField(0).GetValueText(), "");
            EXPECT_FALSE(page.GetDlgItem(page.kReset)->IsEnabled());
            EXPECT_FALSE(page.GetDlgItem(page.kDelete)->IsEnabled());
            answers = {"Commute"};
            page.OnStartStop();  // without a trip it makes one
            EXPECT_EQ(page.GetCurrent(), "Commute");
        });
    }
    const app::Trips_t kept = app::LoadTrips(trips);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept.begin()->first, "Commute");
    EXPECT_EQ(kept.begin()->second.state, app::TripData_t::kRunning);
}

TEST(GuidePages, ShowingAPointZoomsInToItsLevelOrTheTablesLast)
{
    struct Case_t {
        unsigned level, count, wanted;
        std::optional<unsigned> index;
    };
    const Case_t cases[] = {
        {29, 30, 24, 24u},          // least detailed: zoom in
        {6, 30, 24, 24u},           // index 23
        {5, 30, 24, std::nullopt},  // at index 24 already
        {0, 30, 23, std::nullopt},  // more detailed: the zoom stays
        {19, 20, 24, 19u},          // a shorter table: its most detailed level
        {0, 20, 24, std::nullopt},
        {3, 0, 24, std::nullopt},   // no table
    };
    for (const Case_t& c : cases)
        EXPECT_EQ(app::ZoomInTo(c.level, c.count, c.wanted), c.index) << c.level << " of " << c.count << " to " << c.wanted;
}
