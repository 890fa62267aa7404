#ifndef TESTS_TRANSFERTOOL_APP_WIZARDTESTSUPPORT_H
#define TESTS_TRANSFERTOOL_APP_WIZARDTESTSUPPORT_H
// Moving through Moravel's wizard as a user does: the device page's search runs shortly after the
// page is up, and the user waits for its list.

#include "APP_WizardFrame.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QWizard>

namespace moraveltest {

// Until the device dialog's pending search has run (10 s at most).
inline void WaitForDevices(const vdx::DeviceDialog_t& dialog)
{
    QElapsedTimer clock;
    clock.start();
    while ((dialog.SearchPending() || !dialog.SearchedOnce()) && clock.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Next, pages times, waiting on the device page for its search.
inline void Next(app::WizardFrame_t& frame, int pages = 1)
{
    for (int i = 0; i < pages; ++i) {
        frame.Sheet().next();
        if (frame.Sheet().currentPage() == &frame.Device()) WaitForDevices(frame.Device().Dialog());
    }
}

} // namespace moraveltest

#endif
