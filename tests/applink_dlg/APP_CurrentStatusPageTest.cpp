// The current status page with its information, compass and navigation dialogs, fed live
// through the position server, a map-matching server and a navigator; and the servers
// themselves: what reaches their listeners, and the one-line description of a match.

#include "app/nav/dlg/APP_CurrentStatusPage.h"

#include "geo/GEO_Settings.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_PropertySheet.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// A matcher that puts every fix on the road it is given (or leaves it unmatched).
struct ScriptedMatcher_t : public app::MmpMapMatcher_t {
    // Off the road or without a fix, the base class builds the result, which then carries no road
    // name. Otherwise the match keeps the fix's own position and time, but takes its heading from
    // roadHeading and always reports a speed of 10, whatever velocity the fix has. The closing
    // false marks the position as matched.
    app::MmpData_t Match(const ioa::PvtData_t& fix, double heading) override
    {
        if (!onRoad || !fix.HasFix()) return app::MmpMapMatcher_t::Match(fix, heading);
        return app::MmpData_t(line, description, fix.GetPosition(), roadHeading, 10.0, fix.GetTime(), false);
    }
    // Only counts. The scripted road, description and heading survive a reset, so a test can lose
    // the link and go on with the same script.
    void Reset() override { ++resets; }
    // This and the next three members may be changed between fixes; the next Match reads them
    // afresh.
    bool onRoad = true;
    // The second member is an optional label. When set, it is shown instead of the first: "N7"
    // with the label "N7 Route d'Arlon" appears as the latter.
    app::MatchedLine_t line{"Rue de la Gare", std::nullopt, 1};
    app::RoadDescription_t description{{"Rue de la Gare", "Place de Paris", "Avenue de la Liberté"}, true};
    // Due east, well away from the default fix's course of about 37 degrees, so a test can tell
    // the road's heading from the one worked out from the velocity.
    double roadHeading = 90.0;
    int resets = 0;
};

// The servers are chained by reference: queue, frames, positions, then the matching server. The
// members are declared in that order so that each is built after, and destroyed before, the one it
// refers to. The navigator stands apart and is driven directly by the tests.
struct StatusServers_t {
    StatusServers_t()
    {
        // The raw pointer has to be taken before the move, which leaves owned empty. From then on
        // the server owns the matcher, and the pointer is only good while mmp lives.
        auto owned = std::make_unique<ScriptedMatcher_t>();
        matcher = owned.get();
        mmp = std::make_unique<app::MmpServer_t>(positions, std::move(owned));
        // The heading settings are shared by the whole process, so each set of servers puts them
        // in a known state before any heading text is compared.
        geo::GetSettings().SetHeadingType(geo::kTrueHeading);
    }
    app::StatusUnits_t Units() const
    {
        const auto& table = mat::UnitConverterTable_t::Instance();
        // The pointers lead into the shared converter table; the page does not own them. Order
        // matters here: speed, elevation, distance.
        return {&table.GetSpeedConverter(mat::DistUnitsTypes_t::Metric),
                &table.GetElevationConverter(mat::ElevationUnits_t::Metres),
                &table.GetDistanceConverter(mat::DistUnitsTypes_t::Metric)};
    }
    app::StatusSources_t Sources()
    {
        app::StatusSources_t sources;
        sources.positions = &positions;
        sources.mmp = mmp.get();
        sources.navigator = &navigator;
        // Captures this, not the flag's value, so a test can switch lockOnRoad while the page is
        // open and the next fix follows it. The servers must therefore outlive the page and stay
        // where they are.
        sources.lockOnRoad = [this] { return lockOnRoad; };
        // Formats in UTC, so the expected times do not depend on the time zone of the machine
        // running the tests.
        sources.timeOfDay = [](glo::Time_t t) {
            const std::tm utc = t.GetUtcTm(0);
            char text[16];
            std::snprintf(text, sizeof text, "%02d:%02d", utc.tm_hour, utc.tm_min);
            return std::string(text);
        };
        return sources;
    }

    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    ScriptedMatcher_t* matcher = nullptr;
    std::unique_ptr<app::MmpServer_t> mmp;
    app::Navigator_t navigator;
    bool lockOnRoad = true;
};

// Luxembourg, moving north-east at 10 m/s; 3: a 3-D fix with its altitude.
ioa::PvtData_t StatusFix(std::uint16_t type, float east = 6.0f, float north = 8.0f)
{
    // Angles are in radians and velocities in metres per second. The defaults of 6 east and 8
    // north give a speed of 10 and a course of atan2(6, 8), about 36.87 degrees. Every type gets
    // the same altitude, so a missing altitude on the page comes from the fix type alone.
    ioa::PvtData_t fix;
    fix.fixType = type;
    fix.latitude = 49.6116 * M_PI / 180.0;
    fix.longitude = 6.1319 * M_PI / 180.0;
    fix.altitude = 300.0f;
    fix.eastVelocity = east;
    fix.northVelocity = north;
    // Seconds into the week: three whole days and twelve hours, 302400.
    fix.timeOfWeek = 3 * 86400 + 12 * 3600;
    fix.weekStartDays = 12000;
    return fix;
}

// DoModal blocks, so the work is queued first and runs once the sheet's event loop has started,
// when the dialogs exist. A failed ASSERT inside fn returns from fn only; the sheet is still
// closed afterwards.
void RunStatusPage(app::CurrentStatusPage_t& page, const std::function<void()>& fn, const char* png = nullptr)
{
    pal::gui::PropertySheet_t sheet("Information");
    sheet.AddPage(page);
    QTimer::singleShot(0, [&] {
        fn();
        // Needs both the folder and a file name. The picture is taken after fn, so it shows the
        // last state the test left.
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"); folder && png)
            page.Grab().save(QString::fromStdString(std::string(folder) + "/" + png));
        // Must come last: this click is what lets DoModal return.
        dynamic_cast<pal::gui::Button_t&>(*sheet.GetDlgItem(pal::gui::kIdOk)).Click();
    });
    sheet.DoModal();
}

std::string Value(app::GpsFieldCtrl_t& field) { return field.GetValueText(); }

TEST(AppCurrentStatusPage, TheDialogsLieOverTheirPlaceholdersAndShowTheLiveFixRoadAndGuidance)
{
    StatusServers_t s;
    app::CurrentStatusPage_t page(s.Units(), s.Sources());
    RunStatusPage(page, [&] {
        for (const auto& [child, place] : {std::pair<pal::gui::Window_t*, std::int32_t>{&page.GetInfoDialog(), page.kInfoPlace},
                                          {&page.GetCompassDialog(), page.kCompassPlace},
                                          {&page.GetNavDialog(), page.kNavPlace}}) {
            // Both rectangles are relative to the parent, so they can be compared directly.
            EXPECT_EQ(child->GetRectInParent(), page.GetDlgItem(place)->GetRectInParent()) << place;
            EXPECT_TRUE(child->IsVisible()) << place;
        }
        app::InfoDialog_t& info = page.GetInfoDialog();
        EXPECT_EQ(info.GetField(0).GetLabel(), glo::LoadString(407));
        EXPECT_EQ(info.GetField(1).GetLabel(), glo::LoadString(408));
        EXPECT_EQ(info.GetField(2).GetLabel(), glo::LoadString(409));
        EXPECT_TRUE(info.GetField(3).GetLabel().empty());

        s.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
        // The fix passes through the matching server to the page before this call returns, so the
        // checks below need no wait.
        s.positions.ProcessFix(StatusFix(3));
        // 10 m/s is 36 km/h.
        EXPECT_EQ(Value(info.GetField(0)).rfind("36", 0), 0u) << Value(info.GetField(0));
        EXPECT_NE(Value(info.GetField(0)).find(s.Units().speed->GetLargeName()), std::string::npos);
        EXPECT_FALSE(Value(info.GetField(2)).empty());
        // Locked on the road: the road's heading, due east.
        EXPECT_EQ(Value(info.GetField(1)), geo::GetSettings().GetHeading().GetText(geo::Vector_t({}, 1.0, 90.0), 0));
        EXPECT_EQ(Value(info.GetField(3)), "Rue de la Gare");
        EXPECT_EQ(Value(info.GetField(4)), "On Rue de la Gare after Place de Paris towards Avenue de la Liberté");
        // The long sentence is set from the left so that its start stays readable.
        EXPECT_EQ(info.GetField(4).GetValueAlign(), pal::gui::kTaBottom | pal::gui::kTaLeft);
        ASSERT_TRUE(page.GetCompassDialog().GetCompass().GetHeading().IsSet());
        EXPECT_NEAR(page.GetCompassDialog().GetCompass().GetHeading().Get(), 90.0, 1e-9);

        // Guidance: the arrow, the distances and times (unknown times show "--").
        s.navigator.SetState(app::Navigator_t::FollowingRoute);
        app::Navigator_t::Progress_t progress;
        progress.distanceToNext = 420;
        progress.distanceToDestination = 12500;
        progress.timeToNext = 65;
        // A negative time means unknown. It blanks both the time left (field 3) and the arrival
        // time (field 5) of the destination.
        progress.timeToDestination = -1;
        progress.fixTime = glo::Time_t::FromSeconds(1700000000);  // 22:13:20 UTC
        // The guidance record holds a valid flag, a distance and a bearing; the bearing is what
        // turns the compass arrow.
        s.navigator.SetProgress(progress, {true, 420, 135.0});
        app::NavDialog_t& nav = page.GetNavDialog();
        EXPECT_EQ(Value(nav.GetField(0)), s.Units().distance->FormatWithUnit(420, true));
        // 12500 m is shown in kilometres; only the number is checked, not its unit.
        EXPECT_NE(Value(nav.GetField(1)).find("12.5"), std::string::npos) << Value(nav.GetField(1));
        EXPECT_EQ(Value(nav.GetField(3)), "--");
        // Arrival is the fix time plus the time left: 22:13:20 and 65 seconds make 22:14:25, cut
        // to minutes.
        EXPECT_EQ(Value(nav.GetField(4)), "22:14");
        EXPECT_EQ(Value(nav.GetField(5)), "--");
        for (std::size_t i = 0; i < 6; ++i) EXPECT_TRUE(nav.GetField(i).IsActive()) << i;
        ASSERT_TRUE(page.GetCompassDialog().GetCompass().GetBearing().IsSet());
        EXPECT_EQ(page.GetCompassDialog().GetCompass().GetBearing().Get(), 135.0);
    }, "current_status.png");
}

TEST(AppCurrentStatusPage, LostLinksTwoDimensionalFixesAndStatesEmptyWhatTheyShould)
{
    StatusServers_t s;
    app::CurrentStatusPage_t page(s.Units(), s.Sources());
    RunStatusPage(page, [&] {
        app::InfoDialog_t& info = page.GetInfoDialog();
        app::CompassDialog_t& compass = page.GetCompassDialog();
        app::NavDialog_t& nav = page.GetNavDialog();
        // Not locked on the road: the position server's heading, from the velocity.
        s.lockOnRoad = false;
        s.positions.ProcessFix(StatusFix(3));
        // East comes first in atan2, which gives an angle clockwise from north, as headings are
        // counted.
        const double course = std::atan2(6.0, 8.0) * 180.0 / M_PI;
        EXPECT_NEAR(compass.GetCompass().GetHeading().Get(), course, 1e-4);
        EXPECT_FALSE(Value(info.GetField(2)).empty());
        // A 2-D fix carries no altitude.
        s.positions.ProcessFix(StatusFix(2));
        EXPECT_TRUE(Value(info.GetField(2)).empty());
        EXPECT_FALSE(Value(info.GetField(0)).empty());
        // No fix: the fields empty, the last result replaced but nobody told.
        s.positions.ProcessFix(StatusFix(1));
        for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(Value(info.GetField(i)).empty()) << i;
        ASSERT_TRUE(s.mmp->GetLastData().IsSet());
        s.positions.ProcessFix(StatusFix(3));
        // The next good fix fills the fields again; nothing has to be reset in between.
        EXPECT_FALSE(Value(info.GetField(3)).empty());

        // A short description stands centred; unmatched and slow, there is none.
        s.matcher->line = {"N7", std::string("N7 Route d'Arlon"), 2};
        s.matcher->description = {{}, std::nullopt};
        s.positions.ProcessFix(StatusFix(3));
        EXPECT_EQ(Value(info.GetField(3)), "N7 Route d'Arlon");
        // The direction is the matched road's 90 degrees, not the course of the velocity, even
        // though lockOnRoad is off here.
        EXPECT_EQ(Value(info.GetField(4)), "Heading " + geo::CardinalDirection_t(90.0).GetName() + " on N7 Route d'Arlon");
        s.matcher->onRoad = false;
        // At 0.1 m/s the speed is too low to name a direction, so with no road either the
        // description is empty.
        s.positions.ProcessFix(StatusFix(3, 0.0f, 0.1f));
        EXPECT_TRUE(Value(info.GetField(3)).empty());
        EXPECT_TRUE(Value(info.GetField(4)).empty());
        s.matcher->description = {{"A"}, std::nullopt};
        s.matcher->onRoad = true;
        s.positions.ProcessFix(StatusFix(3));
        EXPECT_EQ(Value(info.GetField(4)), "Approaching A");
        EXPECT_EQ(info.GetField(4).GetValueAlign(), app::GpsFieldCtrl_t::kDefaultAlign);

        // The bearing stays through states 5, 6, 7 and 9 and goes with any other.
        s.navigator.SetProgress({}, {true, 10, 45.0});
        // Stopped has to be last: it clears the bearing, and nothing in the loop sets it again.
        for (const auto& [state, kept] : {std::pair<app::Navigator_t::State_t, bool>{app::Navigator_t::Arrived, true},
                                          {app::Navigator_t::LeftRoute, true},
                                          {app::Navigator_t::Stopped, false}}) {
            s.navigator.SetState(state);
            EXPECT_EQ(compass.GetCompass().GetBearing().IsSet(), kept) << state;
        }
        // An invalid guidance record changes nothing.
        s.navigator.SetProgress({}, {false, 0, 200.0});
        EXPECT_FALSE(compass.GetCompass().GetBearing().IsSet());

        // Navigation looks: texts and activity by state.
        struct {
            app::Navigator_t::State_t state;
            bool textsKept, active;
        } const looks[] = {{app::Navigator_t::FollowingRoute, true, true}, {app::Navigator_t::RouteNoFix, false, true},
                           {app::Navigator_t::Arrived, true, true},        {app::Navigator_t::NoFix, false, false},
                           {app::Navigator_t::CalculatingRoute, true, true}, {app::Navigator_t::Stopped, false, false}};
        for (const auto& look : looks) {
            // Sent again on each round because some states empty the texts. It fills them whatever
            // the state was, so what is seen afterwards is the work of SetState alone.
            s.navigator.SetProgress({100, 200, 10, 20, glo::Time_t::FromSeconds(1700000000)}, {});
            s.navigator.SetState(look.state);
            SCOPED_TRACE(look.state);
            EXPECT_EQ(Value(nav.GetField(0)).empty(), !look.textsKept);
            EXPECT_EQ(nav.GetField(0).IsActive(), look.active);
        }

        // The link lost: every field and the heading empty.
        s.frames.OnConnectionStatus(app::ConnectionStatus_t::kLost);
        for (std::size_t i = 0; i < 5; ++i) EXPECT_TRUE(Value(info.GetField(i)).empty()) << i;
        EXPECT_FALSE(compass.GetCompass().GetHeading().IsSet());
        // Asks only for at least one reset, so further ones would not fail this test.
        EXPECT_GE(s.matcher->resets, 1);
    });
}

TEST(AppCurrentStatusPage, TheNightSchemeReachesEveryDialog)
{
    StatusServers_t s;
    app::CurrentStatusPage_t page(s.Units(), s.Sources());
    RunStatusPage(page, [&] {
        s.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
        s.positions.ProcessFix(StatusFix(3));
        s.navigator.SetState(app::Navigator_t::FollowingRoute);
        // In order: distance to the next point and to the destination, time to each, and the time
        // of the fix.
        s.navigator.SetProgress({420, 12500, 65, 900, glo::Time_t::FromSeconds(1700000000)}, {true, 420, 135.0});
        page.SetColorScheme(1);
        for (app::GpsFieldCtrl_t* field : {&page.GetInfoDialog().GetField(0), &page.GetNavDialog().GetField(5)}) {
            EXPECT_EQ(field->GetBackground(), 0x000000u);
            EXPECT_EQ(field->GetTextColor(), 0xB0FFFFu);
        }
        // The compass colours are static, shared by all compasses, unlike the fields' own colours
        // checked above.
        EXPECT_EQ(app::CompassCtrl_t::GetColors().background, 0x000000u);
        EXPECT_EQ(page.GetCompassDialog().GetColorScheme(), 1);
        const QImage shot = page.GetInfoDialog().Grab();
        EXPECT_EQ(shot.pixelColor(1, 1), QColor(Qt::black));
    }, "current_status_night.png");
    // Puts the shared compass colours back to day, or later tests in this process would start with
    // the night ones.
    page.SetColorScheme(0);
}

TEST(AppCurrentStatusPage, OpenedWhileGuidanceRunsItLooksActiveAtOnceAndFillsWithTheNextProgress)
{
    StatusServers_t s;
    s.navigator.SetState(app::Navigator_t::FollowingRoute);
    s.navigator.SetProgress({300, 900, 30, 90, glo::Time_t::FromSeconds(1700000000)}, {true, 300, 10.0});
    app::CurrentStatusPage_t page(s.Units(), s.Sources());
    RunStatusPage(page, [&] {
        app::NavDialog_t& nav = page.GetNavDialog();
        for (std::size_t i = 0; i < 6; ++i) {
            EXPECT_TRUE(nav.GetField(i).IsActive()) << i;
            // The page takes over the navigator's state on opening, but not the progress sent
            // before it existed.
            EXPECT_TRUE(Value(nav.GetField(i)).empty()) << i;
            EXPECT_EQ(nav.GetField(i).GetLabel(), glo::LoadString(432 + static_cast<std::uint32_t>(i))) << i;
        }
        // The same values as before: progress need not change to fill the empty fields. For field
        // 5, 22:13:20 plus 90 seconds is 22:14:50.
        s.navigator.SetProgress({300, 900, 30, 90, glo::Time_t::FromSeconds(1700000000)}, {true, 300, 10.0});
        EXPECT_EQ(Value(nav.GetField(5)), "22:14");
        EXPECT_EQ(page.GetCompassDialog().GetCompass().GetBearing().Get(), 10.0);
    });
}

// Statuses reach late listeners at once; invalid fixes reach nobody; a lost link resets the
// matcher before the listeners hear of it; listeners may leave inside a broadcast.
TEST(AppMmpServer, StatusesFixesAndListenersThatLeave)
{
    struct Listener_t : public app::MmpListener_t {
        // Removes the other listener while the server is still going through its list, the case
        // the server has to withstand.
        void OnMmp(const app::MmpData_t& data) override
        {
            seen.push_back("mmp " + data.GetRoadName());
            if (leave) server->RemoveListener(leave);
        }
        void OnConnectionStatus(Status_t status) override
        {
            // Notes the reset count at the moment of the call, which shows whether the matcher was
            // reset before or after the listeners were told.
            seen.push_back("status " + std::to_string(status) + " resets " + std::to_string(matcher->resets));
        }
        std::vector<std::string> seen;
        app::MmpServer_t* server = nullptr;
        ScriptedMatcher_t* matcher = nullptr;
        app::MmpListener_t* leave = nullptr;
    };
    StatusServers_t s;
    Listener_t first, second;
    for (Listener_t* l : {&first, &second}) {
        l->server = s.mmp.get();
        l->matcher = s.matcher;
    }
    s.mmp->AddListener(&first);
    // With no status received yet, registering hands over nothing.
    EXPECT_TRUE(first.seen.empty());
    s.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    s.mmp->AddListener(&second);
    // Registering twice is deliberate: the current status is handed over each time, so second has
    // two entries where first has one.
    s.mmp->AddListener(&second);
    s.positions.ProcessFix(StatusFix(1));
    EXPECT_TRUE(s.mmp->GetLastData().IsSet());
    // Whichever is called first takes the other out of this broadcast.
    first.leave = &second;
    second.leave = &first;
    s.positions.ProcessFix(StatusFix(3));
    // The order of calls is left open: whoever got the match last is the one that stayed.
    Listener_t& remaining = first.seen.back().rfind("mmp", 0) == 0 ? first : second;
    Listener_t& removed = &remaining == &first ? second : first;
    s.frames.OnConnectionStatus(app::ConnectionStatus_t::kLost);
    // Out before its turn: only the statuses handed over at registration (each time) reached it.
    EXPECT_EQ(removed.seen, (std::vector<std::string>(&removed == &first ? 1 : 2, "status 1 resets 0")));
    // Status 2 is the lost link; a count already at 1 proves the reset came first.
    EXPECT_EQ(remaining.seen.back(), "status 2 resets 1");
    EXPECT_EQ(remaining.seen.front(), "status 1 resets 0");
}

TEST(AppMmpData, DescriptionsOfMatchedAndUnmatchedPositions)
{
    const std::string east = geo::CardinalDirection_t(90.0).GetName();
    // With the flag true, the three texts are the road, the one behind and the one ahead, and
    // empty ones drop out of the sentence. Without it, the first text is what is being approached.
    // The direction appears only above a speed between 0.2 and 0.3.
    struct {
        app::MatchedLine_t line;
        app::RoadDescription_t description;
        bool unmatched;
        double speed;
        std::string expected;
    } const cases[] = {
        {{}, {}, true, 0.2, ""},
        {{}, {}, true, 0.3, "Heading " + east},
        {{"A", {}, 1}, {{"A", "B", "C"}, true}, false, 5, "On A after B towards C"},
        {{"A", {}, 1}, {{"A", "", "C"}, true}, false, 5, "On A towards C"},
        {{"A", {}, 1}, {{"", "B", "C"}, true}, false, 5, "Between B and C"},
        {{"A", {}, 1}, {{"", "B", ""}, true}, false, 5, "After B"},
        {{"A", {}, 1}, {{"", "", "C"}, true}, false, 5, "Towards C"},
        // Nothing to describe with: the first text, else the direction and the road.
        {{"A", {}, 1}, {{"", "", ""}, true}, false, 5, "Approaching "},
        {{"A", {}, 1}, {{}, false}, false, 5, "Heading " + east + " on A"},
        {{"A", std::string("A label"), 4}, {{"Cross St"}, std::nullopt}, false, 5, "Approaching Cross St"},
        {{"A", std::string("A label"), 4}, {{}, std::nullopt}, false, 5, "Heading " + east + " on A label"},
    };
    for (const auto& c : cases) {
        // The heading is 90 in every case, so each "Heading" text names the east.
        const app::MmpData_t data(c.line, c.description, {}, 90.0, c.speed, glo::Time_t::FromSeconds(0), c.unmatched);
        EXPECT_EQ(data.Describe(), c.expected) << c.expected;
        EXPECT_EQ(data.GetRoadName().empty(), c.unmatched);
    }
}

} // namespace
