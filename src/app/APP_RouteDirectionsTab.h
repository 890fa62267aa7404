#ifndef APP_ROUTEDIRECTIONSTAB_H
#define APP_ROUTEDIRECTIONSTAB_H
// APP_RouteDirectionsTab.h - the driving directions page as the second tab of the route dialog:
// the page reads the dialog's working route and name, is activated when its tab is shown and
// deactivated when it is left, fills the tab, reads the route again while shown when the
// dialog's route changes, and centres the dialog's main map on a row while the show-on-map box
// is checked.

#include "app/guide/APP_DrivingDirectionsPage.h"
#include "pal/gui/PAL_Window.h"

#include <QWidget>

namespace app {

class RouteDialog_t;

class RouteDirectionsTab_t : public QWidget {
public:
    RouteDirectionsTab_t(RouteDialog_t& dialog, QWidget* parent);
    ~RouteDirectionsTab_t() override;

    DrivingDirectionsPage_t& Page() noexcept { return page_; }

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void RouteChanged();
    void FitPage();

    RouteDialog_t& dialog_;
    bool active_ = false;
    // The page's window lives in this tab: the page goes before the tab's own window object.
    pal::gui::Window_t host_;
    DrivingDirectionsPage_t page_;
};

// The route dialog's directions factory: a directions tab over the dialog.
QWidget* MakeRouteDirectionsTab(RouteDialog_t& dialog, QWidget* parent);

// Gives every route dialog of the program its directions tab.
void ConnectRouteDirections();

} // namespace app

#endif
