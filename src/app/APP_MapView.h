#ifndef APP_MAPVIEW_H
#define APP_MAPVIEW_H
// APP_MapView.h - the main frame's map pane: the selected product's maps drawn from the map
// library's searches (areas, lines, points), the user's waypoints and tracks, the vessel, the
// scale bar and the product's copyright line. Pans with the mouse, zooms with the wheel and the
// zoom-level table, follows the colour scheme.

#include "app/shell/APP_ColorSchemeMonitor.h"
#include "geo/GEO_Position.h"

#include <QElapsedTimer>
#include <QPolygonF>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tdb {
class Product_t;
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
    double CentreLatitude() const noexcept { return centreLat_; }
    double CentreLongitude() const noexcept { return centreLon_; }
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

    void OnColorSchemeChanged(Scheme_t scheme) override;
    bool IsNight() const noexcept { return night_; }

    // Called once, after the first paint that drew the product's maps.
    std::function<void()> firstMapDrawn;
    // The view moved (centre or scale): map synchronisation and the status bar.
    std::function<void()> viewChanged;
    // The pointer's position in degrees (status bar).
    std::function<void(double latitude, double longitude)> pointerMoved;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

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
    QPointF ToLonLat(const QPointF& screen) const;
    void Changed();

    std::vector<Shape_t> shapes_;
    std::vector<Spot_t> points_;
    std::vector<std::string> copyrights_;
    std::uint32_t productCode_ = 0;
    UserData_t user_;
    double centreLat_ = 0, centreLon_ = 0;
    int zoom_ = 8;
    int detail_ = 0;
    bool hasVessel_ = false, follow_ = true, crossHair_ = false, night_ = false;
    double vesselLat_ = 0, vesselLon_ = 0, heading_ = 0;
    bool drawnOnce_ = false;
    QPoint dragFrom_;
    bool dragging_ = false;
};

} // namespace app

#endif
