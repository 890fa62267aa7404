// The device power page in a preferences sheet: boxes from the kept states, the clicks, and
// the commands queued when the sheet applies it.

#include "app/link/dlg/APP_BluetoothPwrPage.h"

#include "pal/gui/PAL_PropertySheet.h"

#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using Page_t = app::BluetoothPwrPreferencesPage_t;

struct Servers_t {
    app::SharedTxQueue_t queue;
    app::FrameServer_t frames{queue};
    std::vector<std::uint16_t> Sent()
    {
        std::vector<std::uint16_t> commands;
        iol::Frame_t frame;
        while (queue.TryPop(frame)) commands.push_back(ioa::CommandPacket_t(frame).value);
        return commands;
    }
};

pal::gui::Button_t& Box(Page_t& page, std::int32_t id) { return dynamic_cast<pal::gui::Button_t&>(*page.GetDlgItem(id)); }

// Runs the page in a sheet; fn works on it; OK (1) or Cancel (2) ends the sheet.
void RunSheet(Page_t& page, std::int32_t end, const std::function<void()>& fn)
{
    pal::gui::PropertySheet_t sheet("Preferences");
    sheet.AddPage(page);
    QTimer::singleShot(0, [&] {
        fn();
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"))
            page.Grab().save(QString::fromStdString(std::string(folder) + "/bluetooth_power.png"));
        dynamic_cast<pal::gui::Button_t&>(*sheet.GetDlgItem(end)).Click();
    });
    sheet.DoModal();
}

TEST(AppBluetoothPwrPage, UnknownStatesAreIndeterminateAndATouchedBoxNeverIsAgain)
{
    Servers_t s;
    s.frames.OnFrame(ioa::Power171Packet_t(1).Write());
    Page_t page(s.frames);
    RunSheet(page, pal::gui::kIdOk, [&] {
        EXPECT_EQ(Box(page, Page_t::kFirstBox).GetCheck(), pal::gui::kBstIndeterminate);
        EXPECT_EQ(Box(page, Page_t::kSecondBox).GetCheck(), pal::gui::kBstChecked);
        const int expected[] = {pal::gui::kBstUnchecked, pal::gui::kBstChecked, pal::gui::kBstUnchecked};
        for (int state : expected) {
            Box(page, Page_t::kFirstBox).Click();
            EXPECT_EQ(Box(page, Page_t::kFirstBox).GetCheck(), state);
        }
    });
    // The first option is now known (off); the second was kept on: both are sent, first first.
    EXPECT_EQ(s.Sent(), (std::vector<std::uint16_t>{Page_t::kFirstOff, Page_t::kSecondOn}));
    EXPECT_EQ(s.frames.GetPowerSetting169().Get().value, 0);
}

TEST(AppBluetoothPwrPage, UntouchedOrCancelledPagesSendNothingAndUnknownOptionsStayUnsent)
{
    Servers_t s;
    Page_t untouched(s.frames);
    RunSheet(untouched, pal::gui::kIdOk, [] {});
    EXPECT_TRUE(s.Sent().empty());

    Page_t cancelled(s.frames);
    RunSheet(cancelled, pal::gui::kIdCancel, [&] { Box(cancelled, Page_t::kSecondBox).Click(); });
    EXPECT_TRUE(s.Sent().empty());

    Page_t onlySecond(s.frames);
    RunSheet(onlySecond, pal::gui::kIdOk, [&] { Box(onlySecond, Page_t::kSecondBox).Click(); });
    EXPECT_EQ(s.Sent(), std::vector<std::uint16_t>{Page_t::kSecondOff});
}

} // namespace
