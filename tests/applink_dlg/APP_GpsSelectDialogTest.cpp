// The GPS selection dialog with its communication settings child: layout, validation, and what
// OK and Cancel write.

#include "app/link/dlg/APP_GpsSelectDialog.h"

#include "SIM_Pty.h"
#include "SIM_SerialUnit.h"
#include "SIM_UsbUnit.h"
#include "pal/PAL_Registry.h"
#include "geo/dlg/GEO_DialogFields.h"
#include "pal/gui/PAL_CommonDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>

#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Child_t = xfr::CommSettingCtrlDlg_t;

// Drives the GPS selection dialog and its communication settings child through their real
// controls, with a pseudo-terminal and simulated USB units in place of hardware. A test builds
// Settings_t, then the provider and message box capture where it needs them, and the dialog last,
// so that what the dialog is given outlives it. RunModal queues the user's actions, which run
// inside the modal loop; once it returns, the test reads back the result, the captured box texts
// and the stored settings. The last test does without the outer dialog and puts the child straight
// into a recording host window.
struct Settings_t {
    Settings_t()
    {
        // The folder has to exist first, because the registry file is placed inside it.
        fs::create_directories(dir);
        store = std::make_shared<pal::Registry_t>((dir / "user.db").string());
        settings = std::make_unique<xfr::CommSettings_t>(win::RegKey_t(win::RegKey_t(store, "HKEY_CURRENT_USER"),
                                                                       "Software\\Velmor\\Tarvik\\Settings",
                                                                       win::RegKey_t::KeyCreator_t()));
    }
    ~Settings_t()
    {
        // The settings were built on a key of the store, so they go first, then the store, and
        // only then the folder. Members are destroyed after this body, so without the two resets
        // the folder would be deleted while both objects were still alive.
        settings.reset();
        store.reset();
        fs::remove_all(dir);
    }
    // The process id keeps test programs running side by side apart. Within one process the name
    // is the same for each Settings_t, so two of them must not exist at once: the first to go
    // would delete the other's folder.
    fs::path dir = fs::temp_directory_path() / ("gps_select_" + std::to_string(getpid()));
    std::shared_ptr<pal::Registry_t> store;
    std::unique_ptr<xfr::CommSettings_t> settings;
};

struct Boxes_t {
    // The handler records the text and answers OK, so a refusal by the dialog does not stop the
    // test at a box nobody can click. It captures this object's address, so the object must stay
    // where it is and outlive the dialogs that may show a box.
    Boxes_t()
        : previous(pal::gui::SetMessageBoxHandler([this](const pal::gui::MessageBoxRequest_t& r) {
              texts.push_back(r.text);
              return pal::gui::kIdOk;
          }))
    {
    }
    // Putting the earlier handler back matters because the installed one refers to this object,
    // which is about to end.
    ~Boxes_t() { pal::gui::SetMessageBoxHandler(previous); }
    // Declared before previous, and so constructed before the handler that appends to it is
    // installed.
    std::vector<std::string> texts;
    pal::gui::MessageBoxHandler_t previous;
};

pal::gui::Button_t& ButtonOf(pal::gui::Window_t& window, std::int32_t id)
{
    // The id must belong to a button of this window; a control of another type makes the reference
    // cast throw std::bad_cast.
    return dynamic_cast<pal::gui::Button_t&>(*window.GetDlgItem(id));
}

// Runs the dialog modally; fn acts on it once it shows.
std::int32_t RunModal(app::GpsSelectDialog_t& dialog, std::function<void()> fn, const char* shot = nullptr)
{
    // A zero timer fires only once an event loop runs, and here that is the loop of DoModal below,
    // so fn finds the dialog open. fn has to end the dialog itself, by OK or Cancel, or DoModal
    // does not return.
    QTimer::singleShot(0, [&dialog, fn, shot] {
        // The picture is taken before fn acts, so it shows the dialog as it opens. It needs both
        // the environment variable and a name from the caller.
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"); folder && shot)
            dialog.Grab().save(QString::fromStdString(std::string(folder) + "/" + shot + ".png"));
        fn();
    });
    return dialog.DoModal();
}

TEST(AppGpsSelectDialog, ThePlaceholderGrowsAroundTheChildAndOkWritesTheSerialChoice)
{
    Settings_t s;
    // The slave path of the pseudo-terminal serves as a serial port that really exists. The object
    // is kept until the end of the test because the path is only good while the terminal is open.
    auto pty = std::make_unique<sim::PtyPort_t>();
    const std::string path = pty->GetSlavePath();
    Boxes_t boxes;
    app::GpsSelectDialog_t dialog(*s.settings, false);
    const std::int32_t result = RunModal(dialog, [&] {
        Child_t& child = dialog.GetChild();
        EXPECT_GE(dialog.GetWindowRect().Height(), child.GetWindowRect().Height());
        // Both rectangles are in the dialog's coordinates, so this says that the button row starts
        // at or below the child's lower edge and is not covered by it.
        EXPECT_GE(ButtonOf(dialog, pal::gui::kIdOk).GetRectInParent().top, child.GetRectInParent().bottom);
        child.GetDlgItem(Child_t::kPortList)->SetText("/dev/ttyNoSuchPort3");
        ButtonOf(dialog, pal::gui::kIdOk).Click();  // refused: stays open
        child.GetDlgItem(Child_t::kPortList)->SetText(path);
        ButtonOf(dialog, pal::gui::kIdOk).Click();
    }, "gps_select");
    EXPECT_EQ(result, pal::gui::kIdOk);
    // One box for the refused path and none for the accepted one.
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("/dev/ttyNoSuchPort3"), std::string::npos);
    EXPECT_EQ(s.settings->GetPort(), path);
    // The test never touches the speed, so this is the value that stands when the user leaves it
    // alone.
    EXPECT_EQ(s.settings->GetBaud(), 9600u);
    EXPECT_EQ(s.settings->GetTransferMethod(), xfr::XferMethod_t::kSerial);
}

TEST(AppGpsSelectDialog, UsbNeedsAnAttachedUnitAndCancelWritesNothing)
{
    Settings_t s;
    sim::UsbProvider_t none;
    Boxes_t boxes;
    app::GpsSelectDialog_t empty(*s.settings, true, &none);
    EXPECT_EQ(RunModal(empty, [&] {
                  ButtonOf(empty.GetChild(), Child_t::kUsbRadio).Click();
                  EXPECT_FALSE(empty.GetChild().GetDlgItem(Child_t::kUsbList)->IsEnabled());
                  // With no unit to choose, OK brings up the box and leaves the dialog open, which
                  // is why Cancel on the next line still has something to end.
                  ButtonOf(empty, pal::gui::kIdOk).Click();
                  ButtonOf(empty, pal::gui::kIdCancel).Click();
              }),
              pal::gui::kIdCancel);
    EXPECT_EQ(boxes.texts, std::vector<std::string>{glo::LoadString(Child_t::kStrNoUnit)});
    // The USB radio button was clicked before Cancel, so a method written at the click instead of
    // on OK would show up here.
    EXPECT_EQ(s.settings->GetTransferMethod(), xfr::XferMethod_t::kSerial);
    EXPECT_FALSE(s.settings->GetUsbUnitId().IsSet());

    sim::UnitConfig_t config;
    config.unitId = 4242;
    sim::UsbUnit_t unit(sim::Unit_t(config), 1000);
    sim::UsbProvider_t provider;
    provider.Add(unit);
    app::GpsSelectDialog_t dialog(*s.settings, true, &provider);
    EXPECT_EQ(RunModal(dialog, [&] {
                  // Only the method is clicked and no unit is picked, so the single attached unit
                  // must already be selected for OK to store 4242.
                  ButtonOf(dialog.GetChild(), Child_t::kUsbRadio).Click();
                  EXPECT_TRUE(dialog.GetChild().GetDlgItem(Child_t::kUsbList)->IsEnabled());
                  ButtonOf(dialog, pal::gui::kIdOk).Click();
              }),
              pal::gui::kIdOk);
    EXPECT_EQ(s.settings->GetUsbUnitId().Get(), 4242u);
    EXPECT_EQ(s.settings->GetTransferMethod(), xfr::XferMethod_t::kUsb);
}

// Arrival and removal reach the dialog both ways: as notices from the provider's event thread
// (handed to this thread), and by the once-a-second look where the provider gives no notices.
TEST(AppGpsSelectDialog, UnitsPluggedInOrRemovedAppearAndGoWhileTheDialogShows)
{
    for (const bool hotplug : {true, false}) {
        SCOPED_TRACE(hotplug ? "hot-plug notices" : "polling");
        Settings_t s;
        sim::UnitConfig_t config;
        config.unitId = 77;
        sim::UsbUnit_t unit(sim::Unit_t(config), 1000);
        // Unit 77 is known to the provider but starts unplugged, so the list opens with 78 alone.
        unit.SetPlugged(false);
        sim::UnitConfig_t otherConfig;
        otherConfig.unitId = 78;
        sim::UsbUnit_t other(sim::Unit_t(otherConfig), 1000);
        sim::UsbProvider_t provider(hotplug);
        provider.Add(unit);
        provider.Add(other);
        // Method and unit are stored before the dialog is built, so it starts on USB with 77 as
        // the remembered unit although that one is absent.
        s.settings->SetTransferMethod(xfr::XferMethod_t::kUsb);
        s.settings->SetUsbUnitId(77);
        app::GpsSelectDialog_t dialog(*s.settings, false, &provider);
        auto list = [&dialog]() -> pal::gui::ComboBox_t& {
            return dynamic_cast<pal::gui::ComboBox_t&>(*dialog.GetChild().GetDlgItem(Child_t::kUsbList));
        };
        auto selected = [&list]() -> std::int64_t {
            // Without a selection the index is negative and there is no item data to ask for; -1
            // stands for that case and cannot be mistaken for 77 or 78.
            return list().GetCurSel() < 0 ? -1 : static_cast<std::int64_t>(list().GetItemData(list().GetCurSel()));
        };
        // "count enabled selected-unit" after each change.
        std::vector<std::string> seen;
        bool notices = false;
        // Waits (serving the event loop) until the list has the count, or a little past a poll.
        auto settle = [&](int count) {
            // At most 250 waits of 10 ms, about 2.5 seconds, which leaves room for two of the
            // once-a-second looks. If the count never comes, the loop still ends and the wrong
            // count is recorded, so the test fails at the comparison and does not hang.
            for (int i = 0; i < 250 && list().GetCount() != count; ++i) QTest::qWait(10);
            seen.push_back(std::to_string(list().GetCount()) + (list().IsEnabled() ? " on " : " off ") +
                           std::to_string(selected()));
        };
        QTimer::singleShot(0, [&] {
            // Asked while the dialog shows and compared after it has closed.
            notices = dialog.GetChild().HasDeviceNotices();
            settle(1);
            unit.SetPlugged(true);
            settle(2);
            other.SetPlugged(false);
            settle(1);
            unit.SetPlugged(false);
            settle(0);
            ButtonOf(dialog, pal::gui::kIdCancel).Click();
        });
        dialog.DoModal();
        EXPECT_EQ(notices, hotplug);
        // 78 alone; 77 arrives and, being the stored unit, is not selected over the one chosen;
        // 78 goes and the selection moves to 77; 77 goes and the list is empty and disabled.
        EXPECT_EQ(seen, (std::vector<std::string>{"1 on 78", "2 on 78", "1 on 77", "0 off -1"}));
    }
}

// The child dialog tells its host of each change the user makes, by code; what the program
// itself changes (a refreshed list, the same method clicked again) tells nothing. The unit
// list drops down as wide as its widest unit needs.
TEST(AppGpsSelectDialog, TheChildTellsItsHostOfEveryChange)
{
    class Host_t : public pal::gui::Window_t {
    public:
        bool OnNotify(std::int32_t, std::int32_t code, std::int64_t) override
        {
            // Codes are kept in the order they arrive; the control id and the value are ignored.
            codes.push_back(code);
            return true;
        }
        std::vector<std::int32_t> codes;
    };
    sim::UnitConfig_t first, second;
    first.unitId = 11;
    second.unitId = 12;
    sim::UsbUnit_t a(sim::Unit_t(first), 1000), b(sim::Unit_t(second), 1000);
    sim::UsbProvider_t provider;
    provider.Add(a);
    provider.Add(b);
    Host_t host;
    ASSERT_TRUE(host.Create(nullptr, {0, 0, 400, 300}, pal::gui::kWsPopup));
    // The child starts on the serial method with unit 11 chosen, so the clicks and keys below each
    // have a known state to move away from.
    Child_t child(Child_t::kWithSpeed, "", 9600, 11, xfr::XferMethod_t::kSerial, &provider);
    ASSERT_TRUE(child.Create(host));
    const auto combo = [&child](std::int32_t id) {
        // Hands out the Qt combo box behind the control, so that real key events can be sent to it
        // as a user would cause them.
        return dynamic_cast<pal::gui::ComboBox_t&>(*child.GetDlgItem(id)).Combo();
    };
    ASSERT_TRUE(combo(Child_t::kUsbList));
    EXPECT_TRUE(host.codes.empty()) << "setting the dialog up tells nothing";

    ButtonOf(child, Child_t::kUsbRadio).Click();
    ButtonOf(child, Child_t::kUsbRadio).Click();
    // Down moves the selection from unit 11 to unit 12, which is a choice by the user and so is
    // told to the host.
    QTest::keyClick(combo(Child_t::kUsbList), Qt::Key_Down);
    child.RefreshUnits();
    ButtonOf(child, Child_t::kSerialRadio).Click();
    QTest::keyClick(combo(Child_t::kSpeedList), Qt::Key_Up);
    // Qt gives a line edit only for an editable combo box; a null here means the port list takes
    // no typed text, and the else branch fails the test.
    if (QLineEdit* edit = combo(Child_t::kPortList)->lineEdit()) {
        QTest::keyClicks(edit, "/dev/ttyX");
        // Typing nine characters can report the edit once for each key. Merging equal neighbours
        // leaves one entry per run, so the comparison is about the order of the different codes
        // and not about how often each came.
        host.codes.erase(std::unique(host.codes.begin(), host.codes.end()), host.codes.end());
        EXPECT_EQ(host.codes, (std::vector<std::int32_t>{Child_t::kNotifyMethodChanged, Child_t::kNotifyUnitSelected,
                                                         Child_t::kNotifyMethodChanged, Child_t::kNotifySpeedSelected,
                                                         Child_t::kNotifyPortEdited}));
    } else {
        ADD_FAILURE() << "the port list takes typed text";
    }

    const auto& units = dynamic_cast<pal::gui::ComboBox_t&>(*child.GetDlgItem(Child_t::kUsbList));
    EXPECT_EQ(combo(Child_t::kUsbList)->view()->minimumWidth(), app::GetComboDroppedWidth(units));
    // Guards the comparison above, which two zero widths would also satisfy.
    EXPECT_GT(app::GetComboDroppedWidth(units), 0);
}

} // namespace
