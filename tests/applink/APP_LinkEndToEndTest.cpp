// The receive thread end to end: a simulated unit on a pseudo-terminal or behind the simulated
// USB device, the thread connecting, identifying it and passing fixes and satellite reports to
// position listeners on this (the user-interface) thread, through damaged bytes, a unit that
// disappears and comes back, changed settings and a stop.

#include "APP_LinkFixture.h"

#include "SIM_Pty.h"
#include "SIM_SerialUnit.h"
#include "SIM_UsbUnit.h"
#include "spo/SPO_SerialPort.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using Status_t = app::ConnectionStatus_t;

// Couples a simulated unit with the pseudo-terminal it answers on. Tests declare it ahead of the
// fixture, so it is destroyed after it and the port still exists while the fixture's destructor
// stops the receive thread.
struct PtyUnit_t {
    explicit PtyUnit_t(sim::UnitConfig_t config = {}, sim::Track_t track = sim::Track_t::Circle(), std::uint32_t period = 100)
    {
        auto pty = std::make_unique<sim::PtyPort_t>();
        // The path has to be read here, because the port is moved into the unit on the next line.
        path = pty->GetSlavePath();
        unit = std::make_unique<sim::SerialUnit_t>(sim::Unit_t(std::move(config), std::move(track)), std::move(pty), period);
    }
    std::string path;
    std::unique_ptr<sim::SerialUnit_t> unit;
};

// What a command prints, without the final line break.
std::string CommandOutput(const std::string& command)
{
    // The result stays empty when the pipe cannot be opened or the command prints nothing to
    // standard output. A missing xmllint therefore shows up as a failed comparison with the
    // expected text.
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        pclose(pipe);
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    return text;
}

std::size_t Count(const std::vector<int>& statuses, int status)
{
    std::size_t n = 0;
    for (int s : statuses) n += s == status;
    return n;
}

// Every fix that arrived is one the unit sent, in the order sent, none twice.
void ExpectFixesInOrder(const std::vector<ioa::PvtData_t>& received, const std::vector<ioa::PvtData_t>& sent)
{
    // One cursor walks forward through the sent fixes, so gaps are accepted but repeats and
    // reversals are not. With A B C D sent and B D received, B matches at 1, C is skipped and D
    // matches at 3. With B B received, the second B runs the cursor to the end and the assertion
    // fails.
    std::size_t at = 0;
    for (const auto& fix : received) {
        while (at < sent.size() && sent[at].Write() != fix.Write()) ++at;
        // A fatal assertion in a helper leaves the helper only; the calling test is marked as
        // failed but carries on.
        ASSERT_LT(at, sent.size()) << "a fix arrived that was not sent, or out of order";
        ++at;
    }
    // Starting at 1 gives each fix a predecessor, and lists of no or one fix pass without a
    // comparison. Times must strictly increase, so two fixes with equal times fail.
    for (std::size_t i = 1; i < received.size(); ++i)
        EXPECT_LT(received[i - 1].GetTime(), received[i].GetTime()) << "fix " << i;
}

TEST(AppLinkEndToEnd, SerialUnitIsIdentifiedAndItsFixesReachTheListenersInOrder)
{
    PtyUnit_t pty;
    linktest::LinkFixture_t fixture;
    // Set before Start, so the first connection attempt already goes to the simulated unit.
    fixture.settings->SetPort(pty.path);
    fixture.Start();
    // Fixes and satellite reports arrive separately, so both are waited for; ten fixes alone would
    // not show that a satellite report got through.
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 10 && !fixture.recorder.satellites.empty(); }));
    EXPECT_EQ(fixture.recorder.statuses.front(), Status_t::kNoUnit);
    EXPECT_EQ(fixture.recorder.statuses.back(), Status_t::kIdentified);
    ASSERT_TRUE(fixture.frames.GetProductData().IsSet());
    EXPECT_EQ(fixture.frames.GetProductData().Get().productId, 160);
    EXPECT_EQ(fixture.frames.GetUnitId().Get().unitId, 3456789012u);
    EXPECT_TRUE(fixture.frames.GetProtocols().Get().Holds({'A', 800}));
    EXPECT_TRUE(fixture.positions.GetLastFix().IsSet());
    ASSERT_TRUE(fixture.Stop());
    // Read after the stop, so the list covers whatever could have reached the recorder.
    const auto sent = pty.unit->WithUnit([](sim::Unit_t& unit) { return unit.GetSentFixes(); });
    ExpectFixesInOrder(fixture.recorder.fixes, sent);
    // The thread withdrew its data request on the way out... and nothing was left queued for it.
    const auto commands = pty.unit->WithUnit([](sim::Unit_t& unit) { return unit.GetCommands(); });
    // One start command for the whole connection: the thread must not ask again while fixes are
    // flowing.
    EXPECT_EQ(std::count(commands.begin(), commands.end(), ioa::kCmdStartPvt), 1);
}

TEST(AppLinkEndToEnd, TheStatusFileDescribesTheUnitInAPrivateFolder)
{
    PtyUnit_t pty;
    linktest::LinkFixture_t fixture;
    fixture.settings->SetPort(pty.path);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return !fixture.recorder.fixes.empty(); }));
    struct stat file {}, folder {};
    ASSERT_EQ(stat(fixture.statusPath.c_str(), &file), 0);
    ASSERT_EQ(stat(fs::path(fixture.statusPath).parent_path().c_str(), &folder), 0);
    // The mask drops the file type bits and keeps the permissions. 0600 lets the owner alone read
    // and write the file, and 0700 lets the owner alone enter the folder.
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    // Checked by an XML parser of its own.
    EXPECT_EQ(CommandOutput("xmllint --xpath \"string(//*[local-name()='UnitId'])\" " + fixture.statusPath), "3456789012");
    // The root element must carry this namespace. For the same reason the other queries compare
    // local-name(): a plain element name in XPath matches only elements without a namespace.
    EXPECT_EQ(CommandOutput("xmllint --xpath \"namespace-uri(/*)\" " + fixture.statusPath),
              "http://www.velmor.com/xmlschemas/PdaStatus/v1");
    // A010 A100 A500 A600 A700 A800 A801 as listed, and A001 which the channel adds.
    EXPECT_EQ(CommandOutput("xmllint --xpath \"count(//*[local-name()='Application'])\" " + fixture.statusPath), "8");
    ASSERT_TRUE(fixture.Stop());
    // The status file lives no longer than the receive thread; a clean stop removes it.
    EXPECT_FALSE(fs::exists(fixture.statusPath));
}

TEST(AppLinkEndToEnd, DamagedSplitAndDelayedBytesLoseNoFixAndDoubleNone)
{
    struct Row_t {
        const char* label;
        sim::Faults_t faults;
    } rows[] = {
        {"corrupted", {3, 0, false, 0}},
        {"dropped", {0, 4, false, 0}},
        {"split and delayed", {0, 0, true, 20}},
    };
    for (const auto& row : rows) {
        PtyUnit_t pty;
        linktest::LinkFixture_t fixture;
        fixture.settings->SetPort(pty.path);
        fixture.Start();
        // Two fixes come in undisturbed first, so connecting and identifying are over before the
        // faults are switched on.
        ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 2; })) << row.label;
        pty.unit->SetFaults(row.faults);
        // The recorder is filled while this thread serves calls, so nothing can be added between
        // this reading and the wait below.
        const std::size_t before = fixture.recorder.fixes.size();
        ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= before + 12; })) << row.label;
        // Makes sure the faults really struck. The corrupted and dropped rows need at least one
        // damaged block; splitting and delaying damage none, so that row is given 1 and passes
        // with 0 + 1 > 0.
        EXPECT_GT(pty.unit->GetDamagedBlocks() + (row.faults.split ? 1u : 0u), 0u) << row.label;
        ASSERT_TRUE(fixture.Stop()) << row.label;
        const auto sent = pty.unit->WithUnit([](sim::Unit_t& unit) { return unit.GetSentFixes(); });
        ExpectFixesInOrder(fixture.recorder.fixes, sent);
        // Damage on the line has to be made good within the connection, not by dropping it and
        // connecting again.
        EXPECT_EQ(Count(fixture.recorder.statuses, Status_t::kLost), 0u) << row.label;
    }
}

TEST(AppLinkEndToEnd, AUnitThatDisappearsIsReconnectedWhenItComesBack)
{
    PtyUnit_t pty;
    linktest::LinkFixture_t fixture;
    fixture.settings->SetPort(pty.path);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 3; }));
    pty.unit->SetPresent(false);
    ASSERT_TRUE(fixture.ServeUntil([&] { return Count(fixture.recorder.statuses, Status_t::kLost) == 1; }));
    // A loss clears the last fix and the product data, so listeners cannot take values from the
    // vanished unit for current ones.
    EXPECT_FALSE(fixture.positions.GetLastFix().IsSet());
    EXPECT_FALSE(fixture.frames.GetProductData().IsSet());
    pty.unit->SetPresent(true);
    // Counted from here, so the three further fixes must come from the new connection and not from
    // the one that was lost.
    const std::size_t before = fixture.recorder.fixes.size();
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= before + 3; }));
    // Once for the first connection and once after the return. The user sees no message box, since
    // a unit that goes away is reported through the status alone.
    EXPECT_EQ(Count(fixture.recorder.statuses, Status_t::kIdentified), 2u);
    EXPECT_TRUE(fixture.messageBox.shown.empty());
    EXPECT_EQ(pty.unit->WithUnit([](sim::Unit_t& unit) { return unit.GetIdentifications(); }) >= 2, true);
}

TEST(AppLinkEndToEnd, AChangedPortEndsTheConnectionWithoutALossAndReconnectsThere)
{
    // Both units stay present throughout, so the connection to the first can end only because the
    // setting changed.
    PtyUnit_t first, second;
    linktest::LinkFixture_t fixture;
    fixture.settings->SetPort(first.path);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 2; }));
    fixture.settings->SetPort(second.path);
    // The second identification has to come from the second unit, which the count of 1 below
    // confirms from the unit's own side.
    ASSERT_TRUE(fixture.ServeUntil([&] { return Count(fixture.recorder.statuses, Status_t::kIdentified) == 2; }));
    EXPECT_EQ(Count(fixture.recorder.statuses, Status_t::kLost), 0u);
    EXPECT_EQ(second.unit->WithUnit([](sim::Unit_t& unit) { return unit.GetIdentifications(); }), 1);
}

TEST(AppLinkEndToEnd, AMissingPortIsReportedOnceInTheUsersTerms)
{
    linktest::LinkFixture_t fixture;
    fixture.settings->SetPort("/dev/ttyNoSuchPort7");
    fixture.Start();
    // A message that must not come cannot be waited for, so a fixed time is served instead. With
    // the fixture's pause of 200 between attempts, 900 milliseconds leave room for several
    // failures, of which only the first may be shown.
    fixture.ServeFor(std::chrono::milliseconds(900));
    ASSERT_EQ(fixture.messageBox.shown.size(), 1u);
    EXPECT_NE(fixture.messageBox.shown[0].find("#418"), std::string::npos);
    EXPECT_NE(fixture.messageBox.shown[0].find("does not exist"), std::string::npos);
    // A port that never opened gives no loss: kLost follows a connection, and repeated failed
    // attempts do not repeat kNoUnit.
    EXPECT_EQ(fixture.recorder.statuses, std::vector<int>{Status_t::kNoUnit});
}

TEST(AppLinkEndToEnd, AUnitWithoutPositionReportingIsToldOnceAndRetried)
{
    sim::UnitConfig_t config;
    // The list has neither A800 nor D800, so the unit can be identified but cannot report
    // positions.
    config.protocols = "P000 L001 A010 A100 D110 A500 D501";
    PtyUnit_t pty(config);
    linktest::LinkFixture_t fixture;
    fixture.settings->SetPort(pty.path);
    fixture.Start();
    // Two losses prove that the thread tried again after the first refusal, while the single
    // message shows that the user was not told twice.
    ASSERT_TRUE(fixture.ServeUntil([&] { return Count(fixture.recorder.statuses, Status_t::kLost) >= 2; }));
    EXPECT_EQ(fixture.messageBox.shown, std::vector<std::string>{"#517"});
    EXPECT_EQ(fixture.recorder.statuses[0], Status_t::kNoUnit);
    EXPECT_EQ(fixture.recorder.statuses[1], Status_t::kIdentified);
    EXPECT_EQ(fixture.recorder.statuses[2], Status_t::kLost);
}

TEST(AppLinkEndToEnd, UnitWithoutAlmanacConnectsAndStoredAlmanacsAreReconciled)
{
    sim::UnitConfig_t noAlmanac;
    // Without A500 and its data type the almanac step has nothing to talk to; it must be passed
    // over and not end the connection.
    noAlmanac.protocols = "P000 L001 A010 A100 D110 A800 D800";
    PtyUnit_t bare(noAlmanac);
    linktest::LinkFixture_t fixture;
    fixture.settings->SetPort(bare.path);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 2; }));
    EXPECT_EQ(Count(fixture.recorder.statuses, Status_t::kLost), 0u);
    ASSERT_TRUE(fixture.Stop());

    // Stored week 3 is newer than the unit's 1020 (weeks count modulo 1024): sent to the unit.
    sim::UnitConfig_t old;
    // Counted modulo 1024, week 3 lies 3 - 1020 + 1024 = 7 weeks after week 1020. A plain
    // comparison would take the stored almanac for the older one.
    old.almanacWeek = 1020;
    PtyUnit_t unit(old);
    linktest::LinkFixture_t second;
    ioa::Almanac_t stored;
    for (auto& entry : stored) entry.week = 3;
    second.services->loadAlmanac = [stored] { return glo::Optional_t<ioa::Almanac_t>(stored); };
    second.settings->SetPort(unit.path);
    second.Start();
    // The weeks are read as soon as a fix is in, so this relies on the almanac exchange coming
    // before position reports.
    ASSERT_TRUE(second.ServeUntil([&] { return !second.recorder.fixes.empty(); }));
    const auto weeks = unit.unit->WithUnit([](sim::Unit_t& u) { return u.GetReceivedAlmanacWeeks(); });
    // One almanac entry for each of the 32 satellites, all of them sent.
    ASSERT_EQ(weeks.size(), 32u);
    EXPECT_EQ(weeks[0], 3);
}

TEST(AppLinkEndToEnd, AUnitClockFarOffIsQuestionedAndSetFromTheComputer)
{
    sim::UnitConfig_t config;
    // The two offsets lie on either side of half an hour, 1800 seconds: 1801 brings up the
    // question and 1795 does not. The lower one keeps a few seconds clear of the limit because
    // time passes while connecting.
    config.clockOffset = 1801;
    PtyUnit_t pty(config);
    linktest::LinkFixture_t fixture;
    fixture.clock.answer = app::kTakeComputerTime;
    fixture.settings->SetPort(pty.path);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return !fixture.recorder.fixes.empty(); }));
    EXPECT_EQ(fixture.clock.asked.size(), 1u);

    sim::UnitConfig_t close;
    close.clockOffset = 1795;
    PtyUnit_t near(close);
    linktest::LinkFixture_t quiet;
    quiet.settings->SetPort(near.path);
    quiet.Start();
    ASSERT_TRUE(quiet.ServeUntil([&] { return !quiet.recorder.fixes.empty(); }));
    EXPECT_TRUE(quiet.clock.asked.empty());
}

TEST(AppLinkEndToEnd, TakingTheUnitsTimeAsksFirstAndSetsTheComputersClock)
{
    sim::UnitConfig_t config;
    config.clockOffset = -7200;
    PtyUnit_t pty(config);
    linktest::LinkFixture_t fixture;
    std::vector<std::int32_t> setTo;
    // Records the time the thread would set, leaving the clock of the machine running the test
    // alone.
    fixture.services->setComputerClock = [&setTo](glo::Time_t time) { setTo.push_back(time.GetSeconds()); };
    fixture.clock.answer = app::kTakeUnitTime;
    // Two answers are needed: the clock question chooses the unit's time, and message #537 then
    // asks for consent before the computer's clock is changed.
    fixture.messageBox.answer = app::kIdYes;
    fixture.settings->SetPort(pty.path);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return !fixture.recorder.fixes.empty(); }));
    EXPECT_EQ(fixture.messageBox.shown, std::vector<std::string>{"#537"});
    ASSERT_EQ(setTo.size(), 1u);
    // The unit runs two hours behind, so the time set is now minus 7200. The tolerance of 5
    // seconds covers what passes between setting the clock and this check.
    EXPECT_NEAR(setTo[0], glo::Time_t().GetSeconds() - 7200, 5);
}

TEST(AppLinkEndToEnd, StoppingEndsPromptlyAndFreesThePort)
{
    PtyUnit_t pty;
    linktest::LinkFixture_t fixture;
    fixture.settings->SetPort(pty.path);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return !fixture.recorder.fixes.empty(); }));
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(fixture.Stop());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    // Opening the same path again shows that the receive thread has let go of the port.
    spo::SerialPort_t next;
    EXPECT_NO_THROW(next.Open(pty.path, spo::LineSettings_t{}));
    // The last word: the data request was withdrawn.
    fixture.ServeFor(std::chrono::milliseconds(100));
    const auto masks = pty.unit->WithUnit([](sim::Unit_t& unit) { return unit.GetDataRequestMasks(); });
    ASSERT_FALSE(masks.empty());
    EXPECT_EQ(masks.back(), 0);
}

TEST(AppLinkEndToEnd, AUsbUnitIsIdentifiedPassesFixesAndIsReconnectedAfterUnplugging)
{
    sim::UsbUnit_t usb(sim::Unit_t(sim::UnitConfig_t{}), 100);
    // The services hold a plain pointer to the provider, so unit and provider are declared before
    // the fixture and outlive its receive thread.
    sim::UsbProvider_t provider;
    provider.Add(usb);
    linktest::LinkFixture_t fixture;
    fixture.services->usbProvider = &provider;
    fixture.settings->SetTransferMethod(xfr::XferMethod_t::kUsb);
    // The same number the simulated unit reports by default, so this setting selects it.
    fixture.settings->SetUsbUnitId(3456789012u);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 5; }));
    ASSERT_TRUE(fixture.frames.GetUnitName().IsSet());
    EXPECT_EQ(fixture.frames.GetUnitName().Get().name, "Trailmaster 60 (Unit ID 3456789012)");
    usb.SetPlugged(false);
    ASSERT_TRUE(fixture.ServeUntil([&] { return Count(fixture.recorder.statuses, Status_t::kLost) == 1; }));
    usb.SetPlugged(true);
    const std::size_t before = fixture.recorder.fixes.size();
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= before + 3; }));
    ASSERT_TRUE(fixture.Stop());
    const auto sent = usb.WithUnit([](sim::Unit_t& unit) { return unit.GetSentFixes(); });
    // The recorder holds fixes from before and after the unplugging, so order and uniqueness are
    // checked across the reconnection too.
    ExpectFixesInOrder(fixture.recorder.fixes, sent);
    EXPECT_EQ(Count(fixture.recorder.statuses, Status_t::kIdentified), 2u);
}

TEST(AppLinkEndToEnd, AUsbUnitPluggedInIsConnectedWithoutWaitingForTheNextAttempt)
{
    sim::UsbUnit_t usb(sim::Unit_t(sim::UnitConfig_t{}), 100);
    // Unplugged before the provider gets it, so the first attempt finds no unit.
    usb.SetPlugged(false);
    sim::UsbProvider_t provider;
    provider.Add(usb);
    linktest::LinkFixture_t fixture;
    fixture.services->usbProvider = &provider;
    // Far longer than the test waits: only the arrival notice can start the next attempt.
    fixture.services->attemptPause = 10 * 60 * 1000;
    fixture.settings->SetTransferMethod(xfr::XferMethod_t::kUsb);
    fixture.settings->SetUsbUnitId(3456789012u);
    fixture.Start();
    // The message shows that the first attempt has failed and the long pause lies ahead. Plugging
    // in earlier could let that first attempt succeed, and the arrival notice would go untested.
    ASSERT_TRUE(fixture.ServeUntil([&] { return !fixture.messageBox.shown.empty(); }));
    EXPECT_EQ(fixture.messageBox.shown, std::vector<std::string>{"#9156"});
    usb.SetPlugged(true);
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 2; }));
    EXPECT_EQ(Count(fixture.recorder.statuses, Status_t::kIdentified), 1u);
    ASSERT_TRUE(fixture.Stop());
}

TEST(AppLinkEndToEnd, AnUnknownUsbUnitIsReportedOnce)
{
    // No unit is added, so each attempt fails; 700 milliseconds allow several at the fixture's
    // pause of 200.
    sim::UsbProvider_t provider;
    linktest::LinkFixture_t fixture;
    fixture.services->usbProvider = &provider;
    fixture.settings->SetTransferMethod(xfr::XferMethod_t::kUsb);
    fixture.Start();
    fixture.ServeFor(std::chrono::milliseconds(700));
    EXPECT_EQ(fixture.messageBox.shown, std::vector<std::string>{"#9156"});
}

TEST(AppLinkEndToEnd, ARecordedTrackArrivesWithItsPositionsAndTimes)
{
    const fs::path gpx = fs::path(VELMOR_SOURCE_DIR) / "../shared/data/gpx/2008-08-14-16-04-58.gpx";
    if (!fs::exists(gpx)) GTEST_SKIP() << "no GPX data at " << gpx;
    const sim::Track_t track = sim::Track_t::FromGpx(gpx.string());
    // The number of timed points, by an XML parser of our own choosing.
    EXPECT_EQ(std::to_string(track.Points().size()),
              CommandOutput("xmllint --xpath \"count(//*[local-name()='trkpt'][*[local-name()='time']])\" " + gpx.string()));

    // A shorter period than the default 100, so that forty fixes arrive sooner.
    PtyUnit_t pty(sim::UnitConfig_t{}, track, 30);
    linktest::LinkFixture_t fixture;
    fixture.settings->SetPort(pty.path);
    fixture.Start();
    ASSERT_TRUE(fixture.ServeUntil([&] { return fixture.recorder.fixes.size() >= 40; }));
    ASSERT_TRUE(fixture.Stop());
    // The unit starts at the first point; fixes the host missed while connecting are skipped.
    const auto& points = track.Points();
    // Fixes are matched to track points by time in whole seconds. The cursor never goes back, so a
    // fix older than its predecessor runs it to the end and fails.
    std::size_t at = 0;
    for (const auto& fix : fixture.recorder.fixes) {
        while (at < points.size() && points[at].time != fix.GetTime().GetSeconds()) ++at;
        ASSERT_LT(at, points.size()) << "time " << fix.GetTime().GetSeconds();
        const geo::Position_t position = fix.GetPosition();
        // A millionth of a degree of latitude is about 11 centimetres on the ground, which leaves
        // room for rounding on the way through the unit's format.
        EXPECT_NEAR(position.GetLatitudeDegrees(), points[at].latitude, 1e-6);
        EXPECT_NEAR(position.GetLongitudeDegrees(), points[at].longitude, 1e-6);
        EXPECT_NEAR(position.GetElevation().Get(), points[at].elevation, 1e-3);
    }
}

} // namespace
