// The satellite page in a sheet, fed through the frame and position servers: the fix state and
// value fields, the signal bars, the receiver mode button and the commands it queues.

#include "app/link/dlg/APP_SatStatusDialog.h"

#include "app/link/APP_Simulator.h"
#include "pal/gui/PAL_PropertySheet.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

using SatPage_t = app::SatStatusDialog_t;

// Shows the satellite page in a property sheet and plays the receiver's part: fixes and satellite
// data go in through the position server, frames and connection states through the frame server.
// The results are read from the page's controls and from the shared transmit queue, where the page
// puts its commands. RunSatPage opens the sheet, runs the checks inside its modal loop and closes
// it again. The servers outlive the page, so a test can set a state before a page opens or show
// several pages one after another.
struct SatServers_t {
    // The order of the members counts: frames is built on queue, positions on frames, and units on
    // metres. They are destroyed in the reverse order, so none loses what it was built on.
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    app::PvtServer_t positions{frames};
    const mat::ConversionFunctor_t metres{1.0, 1000.0};
    const mat::UnitEntry_t units{"m", "km", "m", "km", metres, 1000.0, 100};

    // Empties the queue as it reads, so each call returns only the commands queued since the
    // previous one.
    std::vector<std::uint16_t> Sent()
    {
        std::vector<std::uint16_t> commands;
        iol::Frame_t frame;
        while (queue.TryPop(frame)) commands.push_back(ioa::CommandPacket_t(frame).value);
        return commands;
    }
};

std::string SatItemText(SatPage_t& page, std::int32_t id) { return page.GetDlgItem(id)->GetText(); }
app::GpsFieldCtrl_t& SatField(SatPage_t& page, std::int32_t id) { return dynamic_cast<app::GpsFieldCtrl_t&>(*page.GetDlgItem(id)); }
std::string SatFieldText(SatPage_t& page, std::int32_t id) { return SatField(page, id).GetValueText(); }

// The checks run from a timer inside DoModal, when the page has its controls. The picture is taken
// after them and so shows the state they leave behind, and the OK click then ends the loop, so fn
// need not close the sheet.
void RunSatPage(SatPage_t& page, const std::function<void()>& fn, const char* png = nullptr)
{
    pal::gui::PropertySheet_t sheet("Information");
    sheet.AddPage(page);
    QTimer::singleShot(0, [&] {
        fn();
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"); folder && png)
            page.Grab().save(QString::fromStdString(std::string(folder) + "/" + png));
        dynamic_cast<pal::gui::Button_t&>(*sheet.GetDlgItem(pal::gui::kIdOk)).Click();
    });
    sheet.DoModal();
}

ioa::PvtData_t SatFix(std::uint32_t type)
{
    ioa::PvtData_t fix;
    fix.fixType = type;
    fix.horizontalError = 25.0f;
    // Angles are in radians: 58.38 degrees become about 1.0189 and 26.72 degrees about 0.4664.
    fix.latitude = 58.38 * M_PI / 180.0;
    fix.longitude = 26.72 * M_PI / 180.0;
    // Three days and twelve hours, 302400 seconds, into the week.
    fix.timeOfWeek = 3 * 86400 + 12 * 3600;
    fix.weekStartDays = 12000;
    return fix;
}

TEST(AppSatStatusDialog, FixTypesSetTheStateAndTheFields)
{
    SatServers_t s;
    SatPage_t page(s.units, s.positions, s.frames);
    RunSatPage(page, [&] {
        EXPECT_EQ(SatField(page, SatPage_t::kAccuracy).GetLabel(), glo::LoadString(442));
        EXPECT_EQ(SatField(page, SatPage_t::kPosition).GetLabel(), glo::LoadString(445));
        EXPECT_EQ(SatField(page, SatPage_t::kTime).GetLabel(), "Time of fix");
        const struct {
            std::uint32_t type, text;
        } states[] = {{2, 9010}, {3, 9008}, {4, 9011}, {5, 9009}};
        for (const auto& c : states) {
            // The text is checked right after this call with no wait between, so the fix has to
            // reach the page before ProcessFix returns.
            s.positions.ProcessFix(SatFix(c.type));
            EXPECT_EQ(SatItemText(page, SatPage_t::kFixState), glo::LoadString(c.text)) << c.type;
        }
        // The fix carries a horizontal error of 25.0 and the page shows half of it, 12.5. A find
        // at position 0 means "starts with", so the unit behind the number is left open.
        EXPECT_EQ(SatFieldText(page, SatPage_t::kAccuracy).rfind("12.5 ", 0), 0u) << SatFieldText(page, SatPage_t::kAccuracy);
        EXPECT_NE(SatFieldText(page, SatPage_t::kTime).find("  "), std::string::npos);
        EXPECT_FALSE(SatFieldText(page, SatPage_t::kPosition).empty());

        for (std::uint32_t type : {0u, 1u}) {
            s.positions.ProcessFix(SatFix(type));
            EXPECT_EQ(SatItemText(page, SatPage_t::kFixState), glo::LoadString(9012));
            for (std::int32_t field : {SatPage_t::kAccuracy, SatPage_t::kPosition, SatPage_t::kTime})
                EXPECT_TRUE(SatFieldText(page, field).empty()) << field;
            // Fills the fields again, so that in the next round they are empty because of type 1
            // and not still empty from type 0.
            s.positions.ProcessFix(SatFix(3));
        }
    }, "satellite_status.png");
}

TEST(AppSatStatusDialog, TheModeButtonFollowsTheUnitAndEachStatusIsHandledOnce)
{
    SatServers_t s;
    SatPage_t page(s.units, s.positions, s.frames);
    RunSatPage(page, [&] {
        pal::gui::Window_t& mode = *page.GetDlgItem(SatPage_t::kModeButton);
        // The identification reaches the page from both servers: one request for the mode.
        s.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
        EXPECT_EQ(SatItemText(page, SatPage_t::kFixState), glo::LoadString(429));
        EXPECT_EQ(s.Sent(), std::vector<std::uint16_t>{app::SatCommandChannel_t::kAskMode});
        // Being identified is not enough: the button stays disabled until the unit has reported
        // its mode.
        EXPECT_FALSE(mode.IsEnabled());

        s.frames.OnFrame(ioa::SatModePacket_t(true).Write());
        EXPECT_TRUE(mode.IsEnabled());
        EXPECT_TRUE(page.IsModeOn());
        EXPECT_EQ(mode.GetText(), glo::LoadString(461));
        // The page switches its state and caption at the click itself; no answer from the unit is
        // fed in between the clicks.
        dynamic_cast<pal::gui::Button_t&>(mode).Click();
        EXPECT_FALSE(page.IsModeOn());
        EXPECT_EQ(mode.GetText(), glo::LoadString(460));
        dynamic_cast<pal::gui::Button_t&>(mode).Click();
        dynamic_cast<pal::gui::Button_t&>(*page.GetDlgItem(SatPage_t::kCommandButton)).Click();
        // The queue was emptied by the check of kAskMode, so these are the commands of the three
        // clicks alone, in click order.
        EXPECT_EQ(s.Sent(), (std::vector<std::uint16_t>{app::SatCommandChannel_t::kModeOff, app::SatCommandChannel_t::kModeOn,
                                                        app::SatCommandChannel_t::kCommand}));

        // Satellites from the position server, then the unit's monitor report.
        ioa::SatDataMsg_t report;
        report.satellites[0].satelliteNumber = 5;
        report.satellites[0].signalStrength = 4000;
        // Number 70 is in the report but is kept by neither the bars nor the sky plot, so both
        // hold one satellite.
        report.satellites[1].satelliteNumber = 70;
        s.positions.ProcessSatData(report);
        auto& bars = dynamic_cast<app::SignalStrCtrl_t&>(*page.GetDlgItem(SatPage_t::kSignalBars));
        EXPECT_EQ(bars.GetSatellites().size(), 1u);
        auto& sky = dynamic_cast<cel::SatelliteViewCtrl_t&>(*page.GetDlgItem(SatPage_t::kSkyPlot));
        EXPECT_EQ(sky.GetSatellites().size(), 1u);
        ioa::SvMonitorMsg_t monitor;
        monitor.records[0].satelliteNumber = 9;
        monitor.records[1].satelliteNumber = 10;
        s.frames.OnFrame(monitor.Write());
        // The monitor report replaces what was there: 9 and 10 remain, and 5 from the position
        // server is gone.
        EXPECT_EQ(bars.GetSatellites().size(), 2u);
        // The test gives the record no status; the entry still ends up with 1.
        EXPECT_EQ(bars.GetSatellites().at(9).status, 1);

        // Fills the fields first, so that finding them empty after the loss shows that they were
        // cleared.
        s.positions.ProcessFix(SatFix(3));
        s.frames.OnConnectionStatus(app::ConnectionStatus_t::kLost);
        EXPECT_EQ(SatItemText(page, SatPage_t::kFixState), glo::LoadString(412));
        EXPECT_FALSE(mode.IsEnabled());
        EXPECT_TRUE(bars.GetSatellites().empty());
        EXPECT_TRUE(sky.GetSatellites().empty());
        EXPECT_TRUE(SatFieldText(page, SatPage_t::kAccuracy).empty());

        // Identified again: the page asks again.
        s.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
        EXPECT_EQ(s.Sent(), std::vector<std::uint16_t>{app::SatCommandChannel_t::kAskMode});
    });
}

TEST(AppSatStatusDialog, ALaterPageReactsToTheStatusItIsGiven)
{
    SatServers_t s;
    // The connection is identified before any page exists, so a page has to learn of it on opening
    // and not from a later notice.
    s.frames.OnConnectionStatus(app::ConnectionStatus_t::kIdentified);
    // The second round uses a new page on the same servers: it must get the status again and queue
    // its own single request, although an earlier page has already done so.
    for (int round = 0; round < 2; ++round) {
        SatPage_t page(s.units, s.positions, s.frames);
        RunSatPage(page, [&] {
            EXPECT_EQ(SatItemText(page, SatPage_t::kFixState), glo::LoadString(429)) << round;
            EXPECT_EQ(s.Sent(), std::vector<std::uint16_t>{app::SatCommandChannel_t::kAskMode}) << round;
        });
    }
}

TEST(AppSatStatusDialog, WhileSimulatingFixesWithoutPositionChangeNothing)
{
    SatServers_t s;
    // Declared before the page, which is given its address, and so destroyed after it.
    app::Simulator_t simulator(s.positions, s.frames);
    SatPage_t page(s.units, s.positions, s.frames, &simulator);
    RunSatPage(page, [&] {
        simulator.Start();
        s.positions.ProcessFix(SatFix(3));
        // The same fix of type 3 shows string 9008 when nothing is simulated; while simulating,
        // the state text is 527.
        EXPECT_EQ(SatItemText(page, SatPage_t::kFixState), glo::LoadString(527));
        const std::string accuracy = SatFieldText(page, SatPage_t::kAccuracy);
        EXPECT_FALSE(accuracy.empty());
        // Type 1 empties the fields outside a simulation; here the state and the accuracy must
        // stay as the last fix with a position left them.
        s.positions.ProcessFix(SatFix(1));
        EXPECT_EQ(SatItemText(page, SatPage_t::kFixState), glo::LoadString(527));
        EXPECT_EQ(SatFieldText(page, SatPage_t::kAccuracy), accuracy);
        simulator.Stop();
    });
}

} // namespace
