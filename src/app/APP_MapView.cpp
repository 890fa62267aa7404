// APP_MapView.cpp - reading the product's maps once and drawing them in an equirectangular view
// scaled by the cosine of the centre's latitude.

#include "APP_MapView.h"

#include "mapengine/core/MDB_Label.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_LabelUtils.h"
#include "mpl/MPL_Map.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_Utilities.h"
#include "tdb/TDB_MapAvailability.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

constexpr double kMapViewSemicirclesPerDegree = 11930464.711111112;
constexpr double kMapViewMetresPerDegree = 111320.0;

QPointF MapViewDegrees(const MDB_position_type& p)
{
    return QPointF(p.lon / kMapViewSemicirclesPerDegree, p.lat / kMapViewSemicirclesPerDegree);
}

struct MapViewPalette_t {
    QColor background, land, water, park, building, road, majorRoad, rail, waterLine, text, user, track, vessel;
};

MapViewPalette_t MapViewColours(bool night)
{
    if (night)
        return {QColor(18, 22, 30), QColor(34, 38, 44), QColor(20, 40, 70), QColor(28, 52, 34), QColor(60, 52, 48),
                QColor(140, 140, 150), QColor(200, 150, 60), QColor(120, 120, 120), QColor(50, 90, 150),
                QColor(210, 210, 210), QColor(230, 120, 230), QColor(240, 90, 90), QColor(255, 220, 60)};
    return {QColor(242, 239, 233), QColor(238, 236, 228), QColor(160, 200, 240), QColor(200, 230, 190), QColor(215, 200, 190),
            QColor(255, 255, 255), QColor(250, 200, 90), QColor(110, 110, 110), QColor(100, 150, 220),
            QColor(40, 40, 40), QColor(150, 20, 150), QColor(200, 30, 30), QColor(230, 40, 40)};
}

// Rough classes of the common object types: water areas 0x28-0x49, parks and woods 0x14-0x20,
// buildings 0x13; roads 0x01-0x0C (0x01-0x04 major), railways 0x14, water lines 0x18 and 0x1F.
QColor MapViewAreaColour(std::uint16_t type, const MapViewPalette_t& c)
{
    if (type >= 0x28 && type <= 0x49) return c.water;
    if (type >= 0x14 && type <= 0x20) return c.park;
    if (type == 0x13 || (type >= 0x01 && type <= 0x0C)) return c.building;
    return c.land;
}

} // namespace

MapView_t::MapView_t(QWidget* parent) : QWidget(parent)
{
    setObjectName("MapView");
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setMinimumSize(200, 150);
}

MapView_t::~MapView_t() = default;

const std::vector<double>& MapView_t::ZoomLevels()
{
    // Metres across 100 pixels, finest first.
    static const std::vector<double> levels = {5,     8,     12,    20,     30,     50,     80,     120,    200,
                                               300,   500,   800,   1200,   2000,   3000,   5000,   8000,   12000,
                                               20000, 30000, 50000, 80000,  120000, 200000, 300000, 500000, 800000,
                                               1200000, 2000000, 3000000, 5000000};
    return levels;
}

void MapView_t::SetZoomLevel(int level)
{
    const int last = static_cast<int>(ZoomLevels().size()) - 1;
    zoom_ = std::clamp(level, 0, last);
    Changed();
}

void MapView_t::SetDetail(int detail)
{
    detail_ = std::clamp(detail, -3, 3);
    update();
}

double MapView_t::DegreesPerPixel() const
{
    return ZoomLevels()[static_cast<std::size_t>(zoom_)] / 100.0 / kMapViewMetresPerDegree;
}

void MapView_t::SetCentre(double latitude, double longitude)
{
    centreLat_ = std::clamp(latitude, -85.0, 85.0);
    centreLon_ = longitude;
    Changed();
}

void MapView_t::Changed()
{
    update();
    if (viewChanged) viewChanged();
}

QPointF MapView_t::ToScreen(const QPointF& lonLat) const
{
    const double dpp = DegreesPerPixel();
    const double k = std::cos(centreLat_ * M_PI / 180.0);
    return QPointF(width() / 2.0 + (lonLat.x() - centreLon_) * k / dpp, height() / 2.0 - (lonLat.y() - centreLat_) / dpp);
}

QPointF MapView_t::ToLonLat(const QPointF& screen) const
{
    const double dpp = DegreesPerPixel();
    const double k = std::max(1e-6, std::cos(centreLat_ * M_PI / 180.0));
    return QPointF(centreLon_ + (screen.x() - width() / 2.0) * dpp / k, centreLat_ - (screen.y() - height() / 2.0) * dpp);
}

void MapView_t::SelectBaseMap()
{
    shapes_.clear();
    points_.clear();
    copyrights_.clear();
    productCode_ = 0;
    update();
}

void MapView_t::SelectProduct(const tdb::Product_t& product)
{
    static const bool textServices = [] {
        mpl::InstallEngineTextServices();
        return true;
    }();
    (void)textServices;
    std::vector<Shape_t> shapes;
    std::vector<Spot_t> points;
    std::vector<std::uint32_t> numbers;
    tdb::FindAvailableMaps(product, numbers);
    QRectF all;
    for (std::uint32_t number : numbers) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(number));
        const mpl::ImageLocation_t image(product.GetMapImageFolder() + "/" + digits + ".img", true, "", nullptr);
        std::uint32_t index = 0;
        for (const std::string& name : image.MapNames()) {
            mpl::Map_t map;
            map.Open(product.GetCode() << 16 | (++index & 0xFFFF), image, name);
            mpl::Criteria_t criteria;
            criteria.bits = 24;
            criteria.box = map.GetBoundingBox();
            for (const mpl::Area_t& a : map.SearchAreas(criteria)) {
                Shape_t s;
                s.area = true;
                s.type = a.area.type;
                for (const MDB_position_type& p : a.area.points) s.points << MapViewDegrees(p);
                s.bounds = s.points.boundingRect();
                shapes.push_back(std::move(s));
            }
            for (const mpl::Line_t& l : map.SearchLines(criteria)) {
                Shape_t s;
                s.type = l.line.shape.type;
                for (const MDB_position_type& p : l.line.shape.points) s.points << MapViewDegrees(p);
                s.bounds = s.points.boundingRect();
                shapes.push_back(std::move(s));
            }
            for (const mpl::Point_t& p : map.SearchPoints(criteria)) {
                Spot_t spot;
                spot.type = p.point.type;
                spot.at = MapViewDegrees(MDB_position_type{p.point.latitude, p.point.longitude});
                try {
                    spot.label = map.GetPointLabel(p.point, MDB_LBLF_UI_TEXT);
                } catch (const std::exception&) {
                }
                points.push_back(std::move(spot));
            }
            const geo::Box_t b = map.GetBoundingBox();
            all |= QRectF(QPointF(b.West() / kMapViewSemicirclesPerDegree, b.South() / kMapViewSemicirclesPerDegree),
                          QPointF(b.East() / kMapViewSemicirclesPerDegree, b.North() / kMapViewSemicirclesPerDegree));
        }
    }
    // Areas first (largest first, so that small ones stay visible), then lines.
    std::stable_sort(shapes.begin(), shapes.end(), [](const Shape_t& a, const Shape_t& b) {
        if (a.area != b.area) return a.area;
        if (a.area) return a.bounds.width() * a.bounds.height() > b.bounds.width() * b.bounds.height();
        return false;
    });
    shapes_ = std::move(shapes);
    points_ = std::move(points);
    copyrights_.clear();
    for (const tdb::CopyrightEntry_t& c : product.GetCopyright()) copyrights_.push_back(c.text);
    productCode_ = product.GetCode();
    if (!hasVessel_ && all.isValid()) SetCentre(all.center().y(), all.center().x());
    update();
}

void MapView_t::SetVessel(const geo::Position_t& position, double headingDegrees)
{
    hasVessel_ = true;
    vesselLat_ = position.GetLatitudeDegrees();
    vesselLon_ = position.GetLongitudeDegrees();
    heading_ = headingDegrees;
    if (follow_) {
        // Keep the vessel in the middle third of the view.
        const QPointF at = ToScreen(QPointF(vesselLon_, vesselLat_));
        if (at.x() < width() / 3.0 || at.x() > 2 * width() / 3.0 || at.y() < height() / 3.0 || at.y() > 2 * height() / 3.0)
            CenterOnVessel();
    }
    update();
}

void MapView_t::CenterOnVessel()
{
    if (hasVessel_) SetCentre(vesselLat_, vesselLon_);
}

void MapView_t::SetShowCrossHair(bool on)
{
    crossHair_ = on;
    update();
}

void MapView_t::SetUserData(UserData_t data)
{
    user_ = std::move(data);
    update();
}

void MapView_t::OnColorSchemeChanged(Scheme_t scheme)
{
    night_ = scheme == Scheme_t::Night;
    update();
}

void MapView_t::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const MapViewPalette_t c = MapViewColours(night_);
    painter.fillRect(rect(), c.background);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPointF topLeft = ToLonLat(QPointF(0, 0));
    const QPointF bottomRight = ToLonLat(QPointF(width(), height()));
    const QRectF visible = QRectF(topLeft, bottomRight).normalized();
    const double dpp = DegreesPerPixel();
    // Detail -3..+3 hides objects smaller than that many pixels, finer detail shows more.
    const double minPixels = 1.5 * std::pow(2.0, -detail_);
    for (const Shape_t& s : shapes_) {
        if (!s.bounds.intersects(visible) && !(s.bounds.width() == 0 || s.bounds.height() == 0)) continue;
        if (std::max(s.bounds.width(), s.bounds.height()) / dpp < minPixels && !s.area) continue;
        QPolygonF screen;
        screen.reserve(s.points.size());
        for (const QPointF& p : s.points) screen << ToScreen(p);
        if (s.area) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(MapViewAreaColour(s.type, c));
            painter.drawPolygon(screen);
        } else {
            const bool major = s.type >= 0x01 && s.type <= 0x04;
            const bool road = s.type >= 0x01 && s.type <= 0x0C;
            const bool water = s.type == 0x18 || s.type == 0x1F;
            const double metres = ZoomLevels()[static_cast<std::size_t>(zoom_)];
            const double w = road ? std::clamp((major ? 1200.0 : 600.0) / metres, 1.0, 10.0) : 1.5;
            if (road) {
                painter.setPen(QPen(c.text.darker(night_ ? 200 : 60), w + 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
                painter.drawPolyline(screen);
            }
            const QColor colour = major ? c.majorRoad : road ? c.road : water ? c.waterLine : c.rail;
            painter.setPen(QPen(colour, w, s.type == 0x14 ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPolyline(screen);
        }
    }
    painter.setPen(c.text);
    QFont small = font();
    if (small.pointSizeF() > 0) small.setPointSizeF(std::max(6.0, small.pointSizeF() - 1));
    painter.setFont(small);
    for (const Spot_t& p : points_) {
        if (!visible.contains(p.at)) continue;
        const QPointF at = ToScreen(p.at);
        painter.setBrush(c.text);
        painter.drawEllipse(at, 2.5, 2.5);
        if (zoom_ <= 10 && !p.label.empty()) painter.drawText(at + QPointF(5, -3), QString::fromStdString(p.label));
    }
    // The user's data.
    painter.setPen(QPen(c.track, 2));
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& t : user_.tracks) {
        QPolygonF screen;
        for (const QPointF& p : t) screen << ToScreen(p);
        painter.drawPolyline(screen);
    }
    painter.setBrush(c.user);
    painter.setPen(QPen(c.background, 1));
    for (const QPointF& w : user_.waypoints) painter.drawRect(QRectF(ToScreen(w) - QPointF(3, 3), QSizeF(6, 6)));
    // The vessel: a triangle pointing along its heading.
    if (hasVessel_) {
        const QPointF at = ToScreen(QPointF(vesselLon_, vesselLat_));
        painter.save();
        painter.translate(at);
        painter.rotate(heading_);
        QPolygonF tri;
        tri << QPointF(0, -11) << QPointF(7, 8) << QPointF(0, 4) << QPointF(-7, 8);
        painter.setPen(QPen(Qt::black, 1.2));
        painter.setBrush(c.vessel);
        painter.drawPolygon(tri);
        painter.restore();
    }
    if (crossHair_) {
        painter.setPen(QPen(c.text, 1));
        painter.drawLine(QPointF(width() / 2.0 - 10, height() / 2.0), QPointF(width() / 2.0 + 10, height() / 2.0));
        painter.drawLine(QPointF(width() / 2.0, height() / 2.0 - 10), QPointF(width() / 2.0, height() / 2.0 + 10));
    }
    // Scale bar: 100 pixels.
    painter.setFont(font());
    painter.setPen(QPen(c.text, 2));
    const double metres = ZoomLevels()[static_cast<std::size_t>(zoom_)];
    const QPointF s0(12, height() - 14);
    painter.drawLine(s0, s0 + QPointF(100, 0));
    painter.drawLine(s0, s0 + QPointF(0, -5));
    painter.drawLine(s0 + QPointF(100, 0), s0 + QPointF(100, -5));
    const QString scaleText = metres >= 1000 ? QString::number(metres / 1000.0) + " km" : QString::number(metres) + " m";
    painter.drawText(s0 + QPointF(0, -8), scaleText);
    // Copyright of the product, bottom right.
    if (!copyrights_.empty()) {
        QString text;
        for (const std::string& t : copyrights_) {
            // The product file's texts are in its code page (Windows-1252 for these products),
            // not always UTF-8.
            QString line = QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
            if (line.contains(QChar::ReplacementCharacter)) line = QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
            text += (text.isEmpty() ? "" : "  ") + line;
        }
        painter.setFont(small);
        const QRectF box(0, height() - 18, width() - 6, 16);
        painter.drawText(box, Qt::AlignRight | Qt::AlignVCenter, text);
    }
    painter.end();
    if (!drawnOnce_ && productCode_ != 0) {
        drawnOnce_ = true;
        if (firstMapDrawn) firstMapDrawn();
    }
}

void MapView_t::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        dragging_ = true;
        dragFrom_ = event->pos();
        follow_ = false;
    }
}

void MapView_t::mouseMoveEvent(QMouseEvent* event)
{
    if (pointerMoved) {
        const QPointF at = ToLonLat(event->position());
        pointerMoved(at.y(), at.x());
    }
    if (!dragging_) return;
    const QPoint d = event->pos() - dragFrom_;
    dragFrom_ = event->pos();
    const double dpp = DegreesPerPixel();
    const double k = std::max(1e-6, std::cos(centreLat_ * M_PI / 180.0));
    SetCentre(centreLat_ + d.y() * dpp, centreLon_ - d.x() * dpp / k);
}

void MapView_t::mouseReleaseEvent(QMouseEvent*)
{
    dragging_ = false;
}

void MapView_t::wheelEvent(QWheelEvent* event)
{
    SetZoomLevel(zoom_ + (event->angleDelta().y() > 0 ? -1 : 1));
}

} // namespace app

namespace app {

std::vector<std::vector<geo::Position_t>> MapView_t::RoadTour() const
{
    // The longest road of the product, driven there and back.
    const Shape_t* longest = nullptr;
    double best = 0;
    for (const Shape_t& s : shapes_) {
        if (s.area || s.type < 0x01 || s.type > 0x0C || s.points.size() < 2) continue;
        double length = 0;
        for (int i = 1; i < s.points.size(); ++i) length += std::hypot(s.points[i].x() - s.points[i - 1].x(), s.points[i].y() - s.points[i - 1].y());
        if (length > best) {
            best = length;
            longest = &s;
        }
    }
    std::vector<std::vector<geo::Position_t>> legs;
    if (!longest) return legs;
    std::vector<geo::Position_t> there;
    for (const QPointF& p : longest->points) {
        geo::Position_t g;
        g.SetLatitudeDegrees(p.y());
        g.SetLongitudeDegrees(p.x());
        there.push_back(g);
    }
    std::vector<geo::Position_t> back(there.rbegin(), there.rend());
    legs.push_back(there);
    legs.push_back(back);
    return legs;
}

} // namespace app
