// The GPS detection dialog with its worker over pseudo-terminals: found, not found, cancelled.

#include "xfr/dlg/XFR_GpsDetectDlg.h"

#include "SIM_Pty.h"
#include "SIM_SerialUnit.h"
#include "pal/gui/PAL_Controls.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>

namespace {

// Once ready() holds for the modal dialog, clicks its button (checked every 20 ms).
void ClickWhen(std::function<bool(pal::gui::Dialog_t&)> ready, const char* shot = nullptr)
{
    // DoModal() blocks in an event loop of its own, so this must be called before it; the timer
    // then fires inside that loop. The lambda holds copies of its arguments, since the call that
    // armed it has long returned.
    QTimer::singleShot(20, [ready, shot] {
        QWidget* widget = QApplication::activeModalWidget();
        auto* dialog = widget ? dynamic_cast<pal::gui::Dialog_t*>(pal::gui::Window_t::FromWidget(widget)) : nullptr;
        // With no modal dialog yet, or one that is not ready, a new timer is armed and this shot
        // ends.
        if (!dialog || !ready(*dialog)) return ClickWhen(ready, shot);
        if (const char* folder = std::getenv("VELMOR_DIALOG_PNG_DIR"); folder && shot)
            dialog->Grab().save(QString::fromStdString(std::string(folder) + "/" + shot + ".png"));
        dynamic_cast<pal::gui::Button_t*>(dialog->GetDlgItem(xfr::GpsDetectDlg_t::kButton))->Click();
    });
}

// The button's caption changes when the search is over, whether or not a unit was found.
bool Ended(pal::gui::Dialog_t& dialog)
{
    return dialog.GetDlgItem(xfr::GpsDetectDlg_t::kButton)->GetText() == glo::LoadString(xfr::GpsDetectDlg_t::kStrDone);
}

// A simulated unit on a pseudo-terminal. The path of the slave side, which the dialog opens like a
// serial port, has to be read before the port is moved into the unit.
struct PtyUnit_t {
    PtyUnit_t()
    {
        auto pty = std::make_unique<sim::PtyPort_t>();
        path = pty->GetSlavePath();
        unit = std::make_unique<sim::SerialUnit_t>(sim::Unit_t(sim::UnitConfig_t{}), std::move(pty), 1000);
    }
    std::string path;
    std::unique_ptr<sim::SerialUnit_t> unit;
};

TEST(XfrGpsDetectDlg, AUnitFoundIsConfirmedWithItsPort)
{
    PtyUnit_t pty;
    // The dialog gets a pointer to this list, so the list is declared first and outlives it.
    const std::vector<std::string> ports{pty.path};
    xfr::GpsDetectDlg_t dialog(&ports);
    ClickWhen(Ended, "gps_detect_found");
    EXPECT_EQ(dialog.DoModal(), pal::gui::kIdOk);
    EXPECT_EQ(dialog.GetFoundPort(), pty.path);
}

TEST(XfrGpsDetectDlg, NothingFoundIsConfirmedWithoutAPort)
{
    // An empty list leaves the worker no port to try, so the search ends without a result. The
    // button still answers OK then; only the empty port tells the caller.
    const std::vector<std::string> ports;
    xfr::GpsDetectDlg_t dialog(&ports);
    ClickWhen(Ended, "gps_detect_not_found");
    EXPECT_EQ(dialog.DoModal(), pal::gui::kIdOk);
    EXPECT_TRUE(dialog.GetFoundPort().empty());
}

TEST(XfrGpsDetectDlg, PressingTheButtonWhileSearchingCancelsPromptly)
{
    PtyUnit_t silent;
    // The port exists and can be opened, but nothing answers on it, so the worker is kept busy
    // with retries.
    silent.unit->SetPresent(false);
    const std::vector<std::string> ports{silent.path};
    // Taken before the inner block and compared after it, so the time covers the dialog's
    // destruction as well as DoModal().
    const auto start = std::chrono::steady_clock::now();
    {
        xfr::GpsDetectDlg_t dialog(&ports);
        // A status text shows that the search has begun. Pressed now, the same button that
        // confirms a finished search cancels it.
        ClickWhen([](pal::gui::Dialog_t& d) {
            return !d.GetDlgItem(xfr::GpsDetectDlg_t::kStatusText)->GetText().empty();
        });
        EXPECT_EQ(dialog.DoModal(), pal::gui::kIdCancel);
        EXPECT_TRUE(dialog.GetFoundPort().empty());
    }
    // The worker was waiting for a silent unit (9 s of retries): the stop did not wait for that.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
}

} // namespace
