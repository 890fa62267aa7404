// The port search over pseudo-terminals with simulated units, and its cross-thread calls.

#include "xfr/XFR_GpsDetect.h"

#include "SIM_Pty.h"
#include "SIM_SerialUnit.h"

#include <gtest/gtest.h>

namespace {

// A dialog without a window: it offers the ports a test has set and writes each report as a line
// in log, so a test can compare the calls and their order in one go. Asking for the port list
// leaves no line.
struct Dialog_t : public xfr::GpsDetectDlgIntf_t {
    std::vector<std::string> GetPortList() override { return ports; }
    void ShowTesting(const std::string& port) override { log.push_back("testing " + port); }
    void ShowNotFound() override { log.push_back("not found"); }
    void ShowFound(const std::string& description, const std::string& port) override
    {
        log.push_back("found " + description + " on " + port);
    }
    void ShowFoundWithRegion(const std::string& description, const ioa::VmapRgnInfo_t& region, const std::string& port) override
    {
        // Of the region only the kind is logged. The suffix also tells this call from ShowFound.
        log.push_back("found " + description + " on " + port + " kind " + std::to_string(region.kind));
    }
    void End() override { log.push_back("end"); }
    std::vector<std::string> ports;
    std::vector<std::string> log;
};

// A simulated unit at the far end of a pseudo-terminal. The search opens path as it would open a
// real serial port.
struct PtyUnit_t {
    explicit PtyUnit_t(sim::UnitConfig_t config)
    {
        auto pty = std::make_unique<sim::PtyPort_t>();
        // The path is read first, because the next line moves pty into the unit and leaves the
        // pointer empty.
        path = pty->GetSlavePath();
        unit = std::make_unique<sim::SerialUnit_t>(sim::Unit_t(std::move(config)), std::move(pty), 1000);
    }
    int Identifications() { return unit->WithUnit([](sim::Unit_t& u) { return u.GetIdentifications(); }); }
    std::string path;
    std::unique_ptr<sim::SerialUnit_t> unit;
};

TEST(XfrGpsDetect, AnEmptyListIsNotFoundAtOnce)
{
    Dialog_t dialog;
    const thr::Event_t terminate;
    xfr::DetectGps(dialog, terminate, false);
    // No "testing" line may appear: with nothing to try, the search reports straight away.
    EXPECT_EQ(dialog.log, std::vector<std::string>{"not found"});
}

TEST(XfrGpsDetect, TheFirstPortThatAnswersIsTheResult)
{
    sim::UnitConfig_t silent;
    silent.descriptions.clear();
    PtyUnit_t first(silent), second(sim::UnitConfig_t{}), third(sim::UnitConfig_t{});
    first.unit->SetPresent(false);
    Dialog_t dialog;
    // One port that does not exist, one whose unit is not present, and two that would answer.
    // Neither of the first two may end the search.
    dialog.ports = {"/dev/ttyNoSuchPort5", first.path, second.path, third.path};
    const thr::Event_t terminate;
    xfr::DetectGps(dialog, terminate, true);
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"testing /dev/ttyNoSuchPort5", "testing " + first.path,
                                                    "testing " + second.path,
                                                    "found Trailmaster 60 Software Version 3.20 on " + second.path}));
    // The log shows only that the third port was not reported. The unit's own count of 0 shows
    // that it was never asked.
    EXPECT_EQ(third.Identifications(), 0);
}

TEST(XfrGpsDetect, RegionInformationAndUnitsWithoutADescription)
{
    sim::UnitConfig_t mapped;
    // Naming A900 among its protocols is what makes this unit's result come with region
    // information, seen as "kind 2" in the log.
    mapped.protocols += " A900";
    PtyUnit_t withRegion(mapped);
    Dialog_t dialog;
    dialog.ports = {withRegion.path};
    const thr::Event_t terminate;
    xfr::DetectGps(dialog, terminate, false);
    // ASSERT, because the next line reads the second entry and must not do so if there is none.
    ASSERT_EQ(dialog.log.size(), 2u);
    EXPECT_EQ(dialog.log[1], "found Trailmaster 60 Software Version 3.20 on " + withRegion.path + " kind 2");

    sim::UnitConfig_t anonymous;
    // The unit stays present here, unlike the silent one in the test above, so it answers without
    // a description and still counts as found.
    anonymous.descriptions.clear();
    PtyUnit_t nameless(anonymous);
    Dialog_t second;
    second.ports = {nameless.path};
    xfr::DetectGps(second, terminate, false);
    // The two spaces are meant: the empty description stands between "found " and " on ".
    EXPECT_EQ(second.log.back(), "found  on " + nameless.path);
}

// Calls the dialog's reference directly, as the user-interface side would.
struct Loopback_t : public dio::ReferenceIntf_t {
    explicit Loopback_t(dio::ReferenceIntf_t& target) : target_(&target) {}
    // Both ways of calling end in the target's Call on the same thread, so the target has finished
    // with the stack when the call returns.
    void CallDirect(dio::Stack_t& stack) override { Call(stack); }
    void Call(dio::Stack_t& stack) override { target_->Call(stack); }
    // Not owned: the target has to outlive this object.
    dio::ReferenceIntf_t* target_;
};

TEST(XfrGpsDetect, TheProxyCarriesPortListsAndResultsUnchanged)
{
    Dialog_t dialog;
    dialog.ports = {"/dev/ttyUSB0", "/dev/ttyS0", "/dev/serial/by-id/usb-X"};
    // A call runs from proxy through loop and reference to dialog. Each object is built on the one
    // before it, so they are declared in the opposite order.
    xfr::GpsDetectDlgRef_t reference(dialog);
    Loopback_t loop(reference);
    xfr::ProxyGpsDetectDlg_t proxy(loop);
    // The list travels back to the caller, so this covers returned values, order included. The
    // calls below cover arguments going the other way.
    EXPECT_EQ(proxy.GetPortList(), dialog.ports);
    ioa::VmapRgnInfo_t region;
    region.kind = 3;
    proxy.ShowFoundWithRegion("Unit", region, "/dev/ttyS0");
    proxy.ShowFound("Unit", "/dev/ttyS1");
    proxy.End();
    EXPECT_EQ(dialog.log, (std::vector<std::string>{"found Unit on /dev/ttyS0 kind 3", "found Unit on /dev/ttyS1", "end"}));
}

} // namespace
