#ifndef TESTS_TRANSFERTOOL_APP_WIZARDTESTSUPPORT_H
#define TESTS_TRANSFERTOOL_APP_WIZARDTESTSUPPORT_H
// Moving through Moravel's wizard as a user does (the device page's search runs shortly after the
// page is up, and the user waits for its list), and the tracks a handheld records.

#include "APP_WizardFrame.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"
#include "udb/UDB_Track.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QRadioButton>
#include <QTimer>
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

// Closes the transfer's progress dialog once the work is done, as the user does.
class CloseWhenDone_t {
public:
    CloseWhenDone_t()
    {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                for (QAbstractButton* b : modal->findChildren<QAbstractButton*>())
                    if (b->text() == "Close" && b->isEnabled()) b->click();
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// A track of points, one a second, each step degrees north-east of the one before.
inline udb::Track_t TrackOf(int points, double lat = 47.1, double lon = 9.5, double step = 1e-5)
{
    std::vector<udb::Trackpoint_t> list;
    for (int i = 0; i < points; ++i) {
        geo::Position_t p;
        p.SetLatitudeDegrees(lat + i * step);
        p.SetLongitudeDegrees(lon + i * step);
        list.emplace_back(p, glo::Time_t::FromSeconds(1700000000 + i));
    }
    udb::Track_t track;
    track.AssignPoints(std::move(list));
    return track;
}

} // namespace moraveltest

#endif
