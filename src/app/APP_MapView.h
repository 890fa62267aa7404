#ifndef APP_MAPVIEW_H
#define APP_MAPVIEW_H
// APP_MapView.h - the main frame's map pane: the map display's window (map::Window_t: the
// selected product's maps, labels, copyrights and scale bar, panned with the hand tool) with the
// user's waypoints and tracks and the vessel drawn over it. Zooms through the zoom-level table
// and follows the colour scheme.

#include "app/shell/APP_ColorSchemeMonitor.h"
#include "geo/GEO_Position.h"

#include <QElapsedTimer>
#include <QPolygonF>
#include <QWidget>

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
namespace map {
class HandTool_t;
}
namespace pal::gui {
class Window_t;
}

namespace app {

class MapView_t : public QWidget, public ColorSchemeListener_t {
    Q_OBJECT
public:
    explicit MapView_t(QWidget* parent = nullptr);
    ~MapView_t() override;

    // Reads the product's installed maps at their finest level. Throws what the map library
    // throws (a missing medium, a damaged image); what was read before stays.
    void SelectProduct(const tdb::Product_t& product);
    // The built-in base map: nothing but the background and the user's data.
    void SelectBaseMap();
    std::uint32_t GetProductCode() const noexcept { return productCode_; }
    std::size_t ObjectCount() const noexcept { return shapes_.size() + points_.size(); }
    // A drive for the position simulator: legs along the product's roads (empty without roads).
    std::vector<std::vector<geo::Position_t>> RoadTour() const;

    // The zoom levels, finest first: metres shown by 100 pixels.
    static const std::vector<double>& ZoomLevels();
    int GetZoomLevel() const noexcept { return zoom_; }
    void SetZoomLevel(int level);
    void SetDetail(int detail);
    int GetDetail() const noexcept { return detail_; }

    void SetCentre(double latitude, double longitude);
    double CentreLatitude() const noexcept;
    double CentreLongitude() const noexcept;
    // Degrees of latitude per pixel.
    double DegreesPerPixel() const;

    void SetVessel(const geo::Position_t& position, double headingDegrees);
    bool HasVessel() const noexcept { return hasVessel_; }
    void CenterOnVessel();
    void SetFollowVessel(bool follow) noexcept { follow_ = follow; }
    void SetShowCrossHair(bool on);
    // The user's data to draw (waypoints and track polylines in degrees).
    struct UserData_t {
        std::vector<QPointF> waypoints;  // x longitude, y latitude
        std::vector<QPolygonF> tracks;
    };
    void SetUserData(UserData_t data);
    // Draws the user data's routes and waypoints onto the map picture with the view's projector;
    // set by the frame, which owns the document.
    std::function<void(pal::gui::Dc_t&, const map::Projector_t&)> drawUserData;

    void OnColorSchemeChanged(Scheme_t scheme) override;
    bool IsNight() const noexcept { return night_; }

    // Called once, after the first paint that drew the product's maps.
    std::function<void()> firstMapDrawn;
    // The view moved (centre or scale): map synchronisation and the status bar.
    std::function<void()> viewChanged;
    // The pointer's position in degrees (status bar).
    std::function<void(double latitude, double longitude)> pointerMoved;

    // The overlays over the maps (called by the map window on each composition).
    void DrawOverlays(QPainter& painter);
    // After each paint of the map window.
    void AfterPaint();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Window_t;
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
    void LoadRoads(const tdb::Product_t& product);

    std::vector<Shape_t> shapes_;
    std::vector<Spot_t> points_;
    std::vector<std::string> copyrights_;
    std::uint32_t productCode_ = 0;
    UserData_t user_;
    int zoom_ = 8;
    int detail_ = 0;
    bool hasVessel_ = false, follow_ = true, crossHair_ = false, night_ = false;
    double vesselLat_ = 0, vesselLon_ = 0, heading_ = 0;
    bool drawnOnce_ = false;
    std::unique_ptr<pal::gui::Window_t> host_;
    std::unique_ptr<Window_t> window_;
    std::unique_ptr<map::HandTool_t> hand_;
    double lastLat_ = 1e9, lastLon_ = 1e9, lastScale_ = -1;
};

} // namespace app

#endif
