#ifndef APP_MAPVIEW_H
#define APP_MAPVIEW_H
// APP_MapView.h - the main frame's map pane: it owns the one main map window (app::MapWindow_t:
// the selected product's maps, the map tools, the vessel markers, following the vessel, the
// user's data over the map), creates it as its child and sizes it to its client area. Zooms
// through the frame's zoom-level table.

#include "app/shell/APP_ColorSchemeMonitor.h"
#include "app/views/APP_MapWindow.h"
#include "geo/GEO_Position.h"
#include "mat/MAT_UnitTypes.h"

#include <QElapsedTimer>
#include <QPolygonF>
#include <QWidget>

class QPrintDialog;
class QPrinter;

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pal::gui {
class Dc_t;
}
namespace map {
class Projector_t;
}

namespace tdb {
class Product_t;
}
namespace pal::gui {
class Window_t;
}

namespace app {

class MapView_t : public QWidget {
    Q_OBJECT
public:
    explicit MapView_t(QWidget* parent = nullptr);
    ~MapView_t() override;

    // Reads the product's installed maps at their finest level. Throws what the map library
    // throws (a missing medium, a damaged image); what was read before stays.
    void SelectProduct(const tdb::Product_t& product);
    // The built-in base map: nothing but the background and the user's data.
    void SelectBaseMap();
    // The window fell back to the built-in base map (its product's medium went away): that is
    // the view's product now; when the window could not show it, as SelectBaseMap.
    void FollowBaseMap();
    std::uint32_t GetProductCode() const noexcept { return productCode_; }
    // The roads of the product read for the simulator's tour (read on first use: the start does
    // not wait for them).
    std::size_t ObjectCount() const;
    // A drive for the position simulator: legs along the product's roads (empty without roads).
    std::vector<std::vector<geo::Position_t>> RoadTour() const;

    // The first view's ground distance per pixel: about 200 m across 100 pixels.
    static constexpr double kStartMetresPerPixel = 2.0;
    // The zoom levels are the map window's, of the distance unit system last loaded (metric at
    // first), finest first.
    int ZoomLevelCount() const;
    int GetZoomLevel() const;
    // Clamped to the table.
    void SetZoomLevel(int level);
    // The ground distance 100 pixels show at the level, in the units of the table.
    std::string ZoomLevelName(int level) const;
    // The table of another unit system, at the level nearest the present scale.
    void LoadZoomUnits(mat::DistUnitsTypes_t system);
    // The level whose ground distance per pixel is nearest the given one.
    int LevelNearest(double metresPerPixel) const;
    void SetDetail(int detail);
    int GetDetail() const noexcept { return detail_; }

    void SetCentre(double latitude, double longitude);
    double CentreLatitude() const noexcept;
    double CentreLongitude() const noexcept;
    // Degrees of latitude per pixel.
    double DegreesPerPixel() const;

    // The vessel at a position with a heading, as the vessel updater reports it.
    void SetVessel(const geo::Position_t& position, double headingDegrees);
    bool HasVessel() const noexcept;
    void CenterOnVessel();
    void SetFollowVessel(bool follow) noexcept;
    // Redraws after "ShowCrossHair" changed (the window reads the setting as it draws).
    void SetShowCrossHair(bool on);

    // The main map window.
    MapWindow_t& GetMapWindow() const noexcept { return *window_; }
    bool IsNight() const noexcept { return window_->GetColorScheme() == 1; }

    // Called once, after the first paint that drew the product's maps.
    std::function<void()> firstMapDrawn;
    // The view moved (centre or scale): map synchronisation and the status bar.
    std::function<void()> viewChanged;
    // The pointer's position in degrees (status bar).
    std::function<void(double latitude, double longitude)> pointerMoved;
    // The maps' medium went while they were drawn and the view shows the base map now (the
    // product list and the product pane no longer name the product).
    std::function<void()> fellBackToBaseMap;

    // After each paint of the map window.
    void AfterPaint();

    // Printing: the map is one page, so the print dialog offers no page range beyond it.
    void OnPreparePrinting(QPrintDialog& dialog);
    // The map window's picture on one page of the printer (a print preview's too); false when
    // nothing could be printed.
    bool OnPrint(QPrinter& printer);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Shape_t {
        bool area = false;
        std::uint16_t type = 0;
        QPolygonF points;  // x longitude, y latitude (degrees)
        QRectF bounds;
    };
    struct Spot_t {
        std::uint16_t type = 0;
        QPointF at;
        std::string label;
    };
    QPointF ToScreen(const QPointF& lonLat) const;
    void Changed();
    void LoadRoads(const tdb::Product_t& product) const;
    // Reads the roads of the shown product once.
    void EnsureRoads() const;

    mutable std::vector<Shape_t> shapes_;
    mutable bool roadsRead_ = true;
    std::vector<Spot_t> points_;
    std::vector<std::string> copyrights_;
    std::uint32_t productCode_ = 0;
    mat::DistUnitsTypes_t zoomUnits_ = mat::DistUnitsTypes_t::Metric;
    int detail_ = 0;
    bool drawnOnce_ = false;
    std::unique_ptr<pal::gui::Window_t> host_;
    std::unique_ptr<MapWindow_t> window_;

    double lastLat_ = 1e9, lastLon_ = 1e9, lastScale_ = -1;
};

} // namespace app

#endif
