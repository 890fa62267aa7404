// APP_RouteDirectionsTab.cpp - the driving directions page hosted as a tab of the route dialog.

#include "APP_RouteDirectionsTab.h"

#include "APP_GuidePages.h"
#include "app/routeedit/APP_RouteDialog.h"
#include "app/views/APP_MapWindow.h"

#include <QCheckBox>

namespace app {

namespace {

DirectionsOwner_t DialogOwner(RouteDialog_t& dialog)
{
    DirectionsOwner_t owner;
    owner.route = [&dialog] { return &dialog.Edited().route; };
    owner.routeName = [&dialog] { return dialog.Edited().IsNew() ? std::string() : dialog.Edited().key.name.GetText(); };
    owner.showOnMap = [&dialog] { return dialog.ShowOnMapBox().isChecked(); };
    owner.centreMap = [&dialog](const geo::Position_t& place, unsigned zoomIndex) {
        if (dialog.MainMap() == nullptr) return;
        CentreMap(dialog.MainMap(), place, zoomIndex);
        // Cancel puts the map back where it was.
        dialog.MarkMapMoved();
    };
    owner.database = &dialog.Edited().Database();
    return owner;
}

} // namespace

RouteDirectionsTab_t::RouteDirectionsTab_t(RouteDialog_t& dialog, QWidget* parent)
    : QWidget(parent), dialog_(dialog), page_(DialogOwner(dialog), &host_)
{
    setObjectName("DirectionsTab");
    // The tab's window object is the one the page tells to fit it (FitPage does the fitting).
    host_.Attach(this);
    page_.CreateModeless(&host_);
    RouteDialog_t::PageHooks_t& hooks = dialog_.DirectionsHooks();
    hooks.routeChanged = [this] { RouteChanged(); };
    hooks.showOnMap = [this] { page_.ShowSelectedOnMap(); };
}

RouteDirectionsTab_t::~RouteDirectionsTab_t()
{
    dialog_.DirectionsHooks() = {};
    page_.Destroy();
}

void RouteDirectionsTab_t::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (active_) return;
    active_ = true;
    page_.OnSetActive();
    FitPage();
}

void RouteDirectionsTab_t::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FitPage();
}

void RouteDirectionsTab_t::FitPage()
{
    // The page fills the tab; its controls follow their anchors.
    QWidget* widget = page_.GetWidget();
    if (widget == nullptr) return;
    widget->setGeometry(rect());
    page_.OnResize(width(), height());
}

void RouteDirectionsTab_t::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Hidden with the whole dialog the page stays the active one.
    if (!active_ || !isHidden()) return;
    active_ = false;
    page_.OnKillActive();
}

void RouteDirectionsTab_t::RouteChanged()
{
    if (!active_) return;
    // Leaving and entering again keeps the selected row and reads the route anew.
    page_.OnKillActive();
    page_.OnSetActive();
}

QWidget* MakeRouteDirectionsTab(RouteDialog_t& dialog, QWidget* parent) { return new RouteDirectionsTab_t(dialog, parent); }

void ConnectRouteDirections() { RouteDialog_t::SetDirectionsPageFactory(&MakeRouteDirectionsTab); }

} // namespace app
