// APP_MapView.cpp - the map display's window inside the frame's pane, with the vessel and the
// user's data over it.

#include "APP_MapView.h"

#include "map/MAP_Constants.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_Window.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_Utilities.h"

#include <QPainter>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

constexpr double kMapViewSemicirclesPerDegree = 11930464.711111112;
constexpr double kMapViewMetresPerDegree = 111320.0;

// The projector's scale (semicircles of latitude per pixel) of metres per pixel.
double MapViewScaleOfMetresPerPixel(double metres)
{
    return metres * 4294967296.0 / 40007863.0;
}

} // namespace

// The map display's window with the shell's overlays.
class MapView_t::Window_t : public map::Window_t {
public:
    explicit Window_t(MapView_t& owner) : map::Window_t(false), owner_(owner) {}
    void DrawWindowOverlays(pal::gui::Dc_t& target) override
    {
        map::Window_t::DrawWindowOverlays(target);
        owner_.DrawOverlays(target.Painter());
    }
    // Routes and waypoints lie over the map's labels, under the vessel and the cross hair.
    void DrawOverlaysOverLabels(pal::gui::Dc_t& dc) override
    {
        if (owner_.drawUserData) owner_.drawUserData(dc, GetProjector());
    }
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override
    {
        map::Window_t::OnPaint(dc, update);
        owner_.AfterPaint();
    }

private:
    MapView_t& owner_;
};

MapView_t::MapView_t(QWidget* parent) : QWidget(parent)
{
    setObjectName("MapView");
    setMinimumSize(200, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    host_ = std::make_unique<pal::gui::Window_t>();
    host_->Attach(this);
    window_ = std::make_unique<Window_t>(*this);
    if (!window_->CreateMapWindow(host_.get(), {0, 0, 640, 400})) throw glo::Exception_t(__FILE__, __LINE__, "the map window cannot be made", {});
    layout->addWidget(window_->GetWidget());
    hand_ = std::make_unique<map::HandTool_t>(*window_);
    window_->AddTool(hand_.get());
    window_->SetTool(hand_.get());
    window_->GetWidget()->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(window_->GetWidget());
}

MapView_t::~MapView_t()
{
    window_->SetTool(nullptr);
    hand_.reset();
    window_.reset();
    host_.reset();
}

void MapView_t::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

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
    window_->GetScale().SetScale(MapViewScaleOfMetresPerPixel(ZoomLevels()[static_cast<std::size_t>(zoom_)] / 100.0));
    Changed();
}

void MapView_t::SetDetail(int detail)
{
    detail_ = std::clamp(detail, -3, 3);
    window_->GetProjector().SetDetailOffset(detail_);
    window_->InvalidateMaps();
    window_->Invalidate(false);
}

double MapView_t::DegreesPerPixel() const
{
    return window_->GetProjector().GetScale() / kMapViewSemicirclesPerDegree;
}

double MapView_t::CentreLatitude() const noexcept
{
    return window_->GetProjector().GetCenter().GetLatitudeDegrees();
}

double MapView_t::CentreLongitude() const noexcept
{
    return window_->GetProjector().GetCenter().GetLongitudeDegrees();
}

void MapView_t::SetCentre(double latitude, double longitude)
{
    geo::Position_t centre;
    centre.SetLatitudeDegrees(std::clamp(latitude, -85.0, 85.0));
    centre.SetLongitudeDegrees(longitude);
    window_->SetCenter(centre);
    Changed();
}

void MapView_t::Changed()
{
    window_->Invalidate(false);
    if (viewChanged) viewChanged();
}

QPointF MapView_t::ToScreen(const QPointF& lonLat) const
{
    geo::Position_t p;
    p.SetLatitudeDegrees(std::clamp(lonLat.y(), -90.0, 90.0));
    p.SetLongitudeDegrees(lonLat.x());
    const map::IntPoint_t s = window_->GetProjector().PositionToScreen(p);
    return QPointF(s.x, s.y);
}

void MapView_t::SelectBaseMap()
{
    shapes_.clear();
    points_.clear();
    copyrights_.clear();
    productCode_ = 0;
    window_->InvalidateMaps();
    window_->Invalidate(false);
}

void MapView_t::LoadRoads(const tdb::Product_t& product)
{
    // The roads only: the simulator's tour follows them.
    std::vector<Shape_t> shapes;
    std::vector<std::uint32_t> numbers;
    tdb::FindAvailableMaps(product, numbers);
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
            for (const mpl::Line_t& l : map.SearchLines(criteria)) {
                if (l.line.shape.type < 0x01 || l.line.shape.type > 0x0C) continue;
                Shape_t s;
                s.type = l.line.shape.type;
                for (const MDB_position_type& p : l.line.shape.points)
                    s.points << QPointF(p.lon / kMapViewSemicirclesPerDegree, p.lat / kMapViewSemicirclesPerDegree);
                s.bounds = s.points.boundingRect();
                shapes.push_back(std::move(s));
            }
        }
    }
    shapes_ = std::move(shapes);
}

void MapView_t::SelectProduct(const tdb::Product_t& product)
{
    window_->OnProductChanged(product, product.GetName(), "");
    productCode_ = product.GetCode();
    drawnOnce_ = false;
    try {
        LoadRoads(product);
    } catch (const std::exception&) {
        shapes_.clear();  // no tour; the map itself is drawn by the window
    }
    if (!hasVessel_ && !product.GetBox().IsEmpty()) {
        const geo::Box_t& b = product.GetBox();
        SetCentre((b.North() / 2.0 + b.South() / 2.0) / kMapViewSemicirclesPerDegree, (b.East() / 2.0 + b.West() / 2.0) / kMapViewSemicirclesPerDegree);
    }
    SetZoomLevel(zoom_);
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
        if (at.x() < width() / 3.0 || at.x() > 2 * width() / 3.0 || at.y() < height() / 3.0 || at.y() > 2 * height() / 3.0) {
            CenterOnVessel();
            return;
        }
    }
    window_->Redraw();
}

void MapView_t::CenterOnVessel()
{
    if (hasVessel_) SetCentre(vesselLat_, vesselLon_);
}

void MapView_t::SetShowCrossHair(bool on)
{
    crossHair_ = on;
    window_->Redraw();
}

void MapView_t::SetUserData(UserData_t data)
{
    user_ = std::move(data);
    window_->Redraw();
}

void MapView_t::OnColorSchemeChanged(Scheme_t scheme)
{
    night_ = scheme == Scheme_t::Night;
    window_->ApplyColorScheme(night_ ? 1 : 0);
}

void MapView_t::DrawOverlays(QPainter& painter)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor track = night_ ? QColor(240, 90, 90) : QColor(200, 30, 30);
    const QColor user = night_ ? QColor(230, 120, 230) : QColor(150, 20, 150);
    painter.setPen(QPen(track, 2));
    painter.setBrush(Qt::NoBrush);
    for (const QPolygonF& t : user_.tracks) {
        QPolygonF screen;
        for (const QPointF& p : t) screen << ToScreen(p);
        painter.drawPolyline(screen);
    }
    // Without the user-data drawing (a view on its own), waypoints are marked as small squares.
    if (!drawUserData) {
        painter.setBrush(user);
        painter.setPen(QPen(Qt::white, 1));
        for (const QPointF& w : user_.waypoints) painter.drawRect(QRectF(ToScreen(w) - QPointF(3, 3), QSizeF(6, 6)));
    }
    if (hasVessel_) {
        const QPointF at = ToScreen(QPointF(vesselLon_, vesselLat_));
        painter.translate(at);
        painter.rotate(heading_);
        QPolygonF tri;
        tri << QPointF(0, -11) << QPointF(7, 8) << QPointF(0, 4) << QPointF(-7, 8);
        painter.setPen(QPen(Qt::black, 1.2));
        painter.setBrush(night_ ? QColor(255, 220, 60) : QColor(230, 40, 40));
        painter.drawPolygon(tri);
        painter.resetTransform();
    }
    if (crossHair_) {
        const QPointF c(window_->GetWidget()->width() / 2.0, window_->GetWidget()->height() / 2.0);
        painter.setPen(QPen(night_ ? Qt::white : Qt::black, 1));
        painter.drawLine(c - QPointF(10, 0), c + QPointF(10, 0));
        painter.drawLine(c - QPointF(0, 10), c + QPointF(0, 10));
    }
    painter.restore();
}

void MapView_t::AfterPaint()
{
    // A pan with the hand tool moves the view: the frame hears of it after the paint.
    const double lat = CentreLatitude(), lon = CentreLongitude(), scale = DegreesPerPixel();
    if (lat != lastLat_ || lon != lastLon_ || scale != lastScale_) {
        lastLat_ = lat;
        lastLon_ = lon;
        lastScale_ = scale;
        if (viewChanged) QTimer::singleShot(0, this, [this] {
            if (viewChanged) viewChanged();
        });
    }
    if (!drawnOnce_ && productCode_ != 0 && !window_->IsRedrawPending()) {
        drawnOnce_ = true;
        if (firstMapDrawn) QTimer::singleShot(0, this, [this] {
            if (firstMapDrawn) firstMapDrawn();
        });
    }
}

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
