// The device search and the device choice dialog over search steps of the test: the order of the
// steps, a step that fails (the devices found stay, every step told to stop before any is waited
// for), the devices listed for the required operations, the device used last, the messages of a
// rescan, the settings window of the simulated Pocket PC below the list, and Enter on the rescan
// button.
#include "APP_WizardTestSupport.h"
#include "PPCSIM_Handheld.h"
#include "VDX_DeviceDialog.h"

#include "support/TestSupport.h"
#include "vdx/VDX_Settings.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>

namespace {

class FakeDevice_t : public vdx::Device_t {
public:
    FakeDevice_t(std::string name, vdx::OperationSet_t operations, bool answers = true)
        : name_(std::move(name)), operations_(std::move(operations)), answers_(answers)
    {
    }
    const std::string& Name() const override { return name_; }
    const vdx::OperationSet_t& Operations() const override
    {
        if (!answers_) throw glo::CommunicationsError_t(__FILE__, __LINE__, "no answer");
        return operations_;
    }

private:
    std::string name_;
    vdx::OperationSet_t operations_;
    bool answers_;
};

// A step that records its calls into a shared log, finds its devices, and may fail.
struct Log_t {
    std::vector<std::string> calls;
};
class FakeStep_t : public vdx::SearchStep_t {
public:
    FakeStep_t(std::string name, Log_t& log, std::vector<FakeDevice_t> found, bool fails = false)
        : name_(std::move(name)), log_(log), found_(std::move(found)), fails_(fails)
    {
    }
    void Start(bool quick) override { log_.calls.push_back(name_ + (quick ? " start quick" : " start full")); }
    void Collect(vdx::DeviceList_t& list, bool) override
    {
        log_.calls.push_back(name_ + " collect");
        for (const FakeDevice_t& d : found_) list.push_back(std::make_unique<FakeDevice_t>(d));
        if (fails_) throw std::runtime_error(name_ + " failed");
    }
    void Stop() override { log_.calls.push_back(name_ + " stop"); }
    void Join() override { log_.calls.push_back(name_ + " join"); }

private:
    std::string name_;
    Log_t& log_;
    std::vector<FakeDevice_t> found_;
    bool fails_;
};

// The lines Moravel wrote to standard error (the toolkit's own notes left out).
std::string Told(const std::string& captured)
{
    std::string told, line;
    std::istringstream lines(captured);
    while (std::getline(lines, line))
        if (line.rfind("Moravel: ", 0) == 0) told += line + "\n";
    return told;
}

const vdx::OperationSet_t kGps{vdx::kSendWaypoints, vdx::kSendRoutes, vdx::kSendTracks, vdx::kReceiveWaypoints,
                               vdx::kReceiveRoutes, vdx::kReceiveTracks};
const vdx::OperationSet_t kDrive{vdx::kSendMaps};

TEST(DeviceSearch, StepsStartThenCollectAndAllStopBeforeAnyIsWaitedFor)
{
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the second step fails" : "all succeed");
        Log_t log;
        vdx::SearchSteps_t steps;
        steps.push_back(std::make_unique<FakeStep_t>("serial", log, std::vector<FakeDevice_t>{{"GPS 1", kGps}}));
        steps.push_back(std::make_unique<FakeStep_t>("palm", log, std::vector<FakeDevice_t>{{"Palm", {vdx::kSendMaps}}}, fails));
        steps.push_back(std::make_unique<FakeStep_t>("drives", log, std::vector<FakeDevice_t>{{"Card", kDrive}}));
        vdx::DeviceList_t list;
        list.push_back(std::make_unique<FakeDevice_t>("kept", kDrive));  // the search appends
        if (fails) EXPECT_THROW(vdx::EnumerateDevices(list, true, steps), std::runtime_error);
        else vdx::EnumerateDevices(list, true, steps);
        std::vector<std::string> names;
        for (const auto& d : list) names.push_back(d->Name());
        const std::vector<std::string> collected = fails ? std::vector<std::string>{"serial collect", "palm collect"}
                                                         : std::vector<std::string>{"serial collect", "palm collect", "drives collect"};
        std::vector<std::string> expected{"serial start quick", "palm start quick", "drives start quick"};
        expected.insert(expected.end(), collected.begin(), collected.end());
        for (const char* end : {" stop", " join"})
            for (const char* step : {"serial", "palm", "drives"}) expected.push_back(std::string(step) + end);
        EXPECT_EQ(log.calls, expected);
        EXPECT_EQ(names, fails ? (std::vector<std::string>{"kept", "GPS 1", "Palm"}) : (std::vector<std::string>{"kept", "GPS 1", "Palm", "Card"}));
    }
}

// A step whose search found a device that answers in a way no target reads.
class NotingStep_t : public vdx::SearchStep_t {
public:
    void Collect(vdx::DeviceList_t& list, bool) override { list.push_back(std::make_unique<FakeDevice_t>("Card", kDrive)); }
    void AddNotes(std::vector<std::string>& notes) const override { notes.push_back("A device on /dev/ttyS7 answers oddly."); }
};

// The search's notes are shown below the list, beside the devices it found; the next search
// without them clears them.
TEST(DeviceSearch, TheNotesOfASearchAreShownBelowTheList)
{
    ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
    bool noting = true;
    vdx::DeviceDialog_t dialog(kDrive, [&] {
        vdx::SearchSteps_t steps;
        if (noting) steps.push_back(std::make_unique<NotingStep_t>());
        return steps;
    });
    dialog.show();
    dialog.Start(kDrive);
    moraveltest::WaitForDevices(dialog);
    const QLabel* note = dialog.findChild<QLabel*>("8417");
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text().toStdString(), "A device on /dev/ttyS7 answers oddly.");
    EXPECT_EQ(dialog.Combo()->count(), 1);
    noting = false;
    dialog.RescanButton()->click();
    EXPECT_EQ(note->text().toStdString(), "");
}

class DeviceChoice : public testing::Test, public vdx::DeviceDialogListener_t {
protected:
    void SetUp() override
    {
        ::setenv("MORAVEL_QUIET_MESSAGES", "1", 1);
        vdx::Settings().lastDevice.Set("");
    }
    void TearDown() override { ppc::SetRemoteFactory({}); }
    void OnDeviceChanged() override { ++told_; }

    // A dialog whose searches find these devices (the first search quick, later ones full).
    std::unique_ptr<vdx::DeviceDialog_t> Dialog(vdx::OperationSet_t required, std::vector<FakeDevice_t> found, bool fails = false)
    {
        found_ = std::move(found);
        fails_ = fails;
        auto dialog = std::make_unique<vdx::DeviceDialog_t>(
            required, [this] {
                vdx::SearchSteps_t steps;
                steps.push_back(std::make_unique<FakeStep_t>("step", log_, found_, fails_));
                return steps;
            });
        dialog->AddListener(this);
        dialog->show();
        dialog->Start(required);
        EXPECT_FALSE(dialog->Combo()->isEnabled());
        EXPECT_FALSE(dialog->RescanButton()->isEnabled());
        moraveltest::WaitForDevices(*dialog);
        return dialog;
    }
    static std::vector<std::string> Listed(const vdx::DeviceDialog_t& dialog)
    {
        std::vector<std::string> names;
        for (int i = 0; i < dialog.Combo()->count(); ++i) names.push_back(dialog.Combo()->itemText(i).toStdString());
        return names;
    }

    Log_t log_;
    std::vector<FakeDevice_t> found_;
    bool fails_ = false;
    int told_ = 0;
};

TEST_F(DeviceChoice, OnlyDevicesThatCanDoTheRequiredOperationsAreListed)
{
    struct Case {
        vdx::OperationSet_t required;
        std::vector<std::string> listed;
    };
    const Case cases[] = {
        {{vdx::kSendWaypoints}, {"GPS unit"}},
        {{vdx::kSendMaps}, {"Memory card"}},
        {{vdx::kSendMaps, vdx::kSendTracks}, {"Memory card", "GPS unit"}},
        {{vdx::kCaptureScreen}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.listed));
        told_ = 0;
        // One that does not answer when asked for its operations is left out.
        auto dialog = Dialog(c.required, {{"Memory card", kDrive}, {"GPS unit", kGps}, {"Gone", kGps, false}});
        EXPECT_EQ(Listed(*dialog), c.listed);
        EXPECT_EQ(dialog->Combo()->isEnabled(), !c.listed.empty());
        EXPECT_TRUE(dialog->RescanButton()->isEnabled());
        EXPECT_EQ(dialog->GetSelectedDevice() != nullptr, !c.listed.empty());
        EXPECT_EQ(told_, 1);  // once the list is filled, even when empty
    }
    EXPECT_EQ(log_.calls.front(), "step start quick");
}

TEST_F(DeviceChoice, TheDeviceUsedLastIsPreselectedElseTheFirst)
{
    const std::vector<FakeDevice_t> found{{"Memory card (A)", kDrive}, {"Memory card (B)", kDrive}};
    struct Case {
        const char* last;
        const char* chosen;
    };
    const Case cases[] = {{"", "Memory card (A)"}, {"Memory card (B)", "Memory card (B)"}, {"MEMORY CARD (b)", "Memory card (B)"},
                          {"Pocket PC", "Memory card (A)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.last);
        vdx::Settings().lastDevice.Set(c.last);
        auto dialog = Dialog({vdx::kSendMaps}, found);
        ASSERT_NE(dialog->GetSelectedDevice(), nullptr);
        EXPECT_EQ(dialog->GetSelectedDevice()->Name(), c.chosen);
    }
    auto dialog = Dialog({vdx::kSendMaps}, found);
    dialog->Combo()->setCurrentIndex(1);
    dialog->SaveLastDevice();
    EXPECT_EQ(vdx::Settings().lastDevice.Get(), "Memory card (B)");
}

TEST_F(DeviceChoice, ARescanIsFullAndSaysWhyNothingIsListed)
{
    struct Case {
        std::vector<FakeDevice_t> found;
        const char* message;  // on standard error; "" for none
    };
    const Case cases[] = {
        {{}, "Moravel: No device was found."},
        {{{"Memory card", kDrive}}, "Moravel: None of the devices found can do the chosen transfer."},
        {{{"GPS unit", kGps}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        testing::internal::CaptureStderr();
        auto dialog = Dialog({vdx::kReceiveTracks}, c.found);
        EXPECT_EQ(Told(testing::internal::GetCapturedStderr()), "");  // the first search never tells
        log_.calls.clear();
        testing::internal::CaptureStderr();
        dialog->OnRescan();
        const std::string told = Told(testing::internal::GetCapturedStderr());
        EXPECT_EQ(told.rfind(c.message, 0), 0u) << told;
        if (!*c.message) EXPECT_EQ(told, "");
        EXPECT_EQ(log_.calls.front(), "step start full");
    }
    // Enter on the focused rescan button searches again (and is not passed to the page).
    auto dialog = Dialog({vdx::kSendWaypoints}, {{"GPS unit", kGps}});
    log_.calls.clear();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(dialog->RescanButton(), &enter);
    EXPECT_EQ(log_.calls.front(), "step start full");
    log_.calls.clear();
    QKeyEvent shifted(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::sendEvent(dialog->RescanButton(), &shifted);
    EXPECT_TRUE(log_.calls.empty());
}

TEST_F(DeviceChoice, ASearchErrorIsShownAndTheDevicesFoundStay)
{
    auto dialog = Dialog({vdx::kSendMaps}, {{"Memory card", kDrive}}, true);
    EXPECT_EQ(Listed(*dialog), std::vector<std::string>{"Memory card"});
    EXPECT_EQ(dialog->SearchError(), "step failed");
    EXPECT_EQ(dialog->findChild<QLabel*>("8417")->text(), "step failed");
    EXPECT_TRUE(dialog->RescanButton()->isEnabled());
    // A rescan that fails again shows the error, never the nothing-found message.
    testing::internal::CaptureStderr();
    found_.clear();
    dialog->OnRescan();
    EXPECT_EQ(Told(testing::internal::GetCapturedStderr()), "");
    EXPECT_EQ(dialog->SearchError(), "step failed");
}

TEST_F(DeviceChoice, ThePocketPcsStorageLocationsShowBelowTheListForMaps)
{
    auto handheld = std::make_shared<ppcsim::Handheld_t>();
    handheld->AddLocation(1, 50u << 20, 0, "Storage Card", u"\\Storage Card");
    ppcsim::Attach(handheld);
    support::TempDir_t card;
    vdx::SearchSources_t sources{{"/nonexistent-sys", "/nonexistent", "/nonexistent"}, {card.Path()}, std::string()};
    vdx::DeviceDialog_t dialog({vdx::kSendMaps}, [&] { return vdx::StandardSearchSteps(sources); });
    dialog.show();
    dialog.Start({vdx::kSendMaps});
    moraveltest::WaitForDevices(dialog);
    ASSERT_EQ(Listed(dialog).size(), 2u);
    EXPECT_EQ(Listed(dialog)[0], "Pelto Navigator");
    // The folder is named by its path, its free space after it.
    EXPECT_EQ(Listed(dialog)[1].rfind(card.Path() + " (", 0), 0u) << Listed(dialog)[1];
    EXPECT_EQ(Listed(dialog)[1].substr(Listed(dialog)[1].size() - 6), " free)") << Listed(dialog)[1];
    QWidget* area = dialog.findChild<QWidget*>("8416");
    const auto shown = [&] {
        for (QWidget* w : area->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (w->isVisible()) return true;
        return false;
    };
    EXPECT_TRUE(shown());  // the Pocket PC's locations
    const int withSettings = dialog.height();
    dialog.Combo()->setCurrentIndex(1);
    EXPECT_FALSE(shown());  // a card has none
    EXPECT_LT(dialog.height(), withSettings);
    dialog.Combo()->setCurrentIndex(0);
    EXPECT_TRUE(shown());
    // Receiving waypoints needs no location, and a card cannot.
    dialog.Start({vdx::kReceiveWaypoints});
    moraveltest::WaitForDevices(dialog);
    EXPECT_EQ(Listed(dialog), std::vector<std::string>{"Pelto Navigator"});
    EXPECT_FALSE(shown());
}

} // namespace
