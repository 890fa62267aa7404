// APP_MapView.cpp - the map display's window inside the frame's pane, with the vessel and the
// user's data over it.

#include "APP_MapView.h"

#include "app/shell/APP_Text.h"
#include "map/MAP_Constants.h"
#include "map/MAP_ZoomScale.h"
#include "map/gui/MAP_Tool.h"
#include "map/gui/MAP_MapPrint.h"
#include "map/gui/MAP_Window.h"
#include "mat/MAT_UnitConverter.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Utilities.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace app {

namespace {

// 180 degrees are 2^31 semicircles, so this is 2^31 / 180; for example, 536870912 semicircles
// divided by it give 45 degrees.
constexpr double kMapViewSemicirclesPerDegree = 11930464.711111112;
} // namespace

// The host is attached to this widget before the map window is created inside it. The closing zoom
// call runs Changed, which only invalidates here, as no owner has had a chance to set viewChanged.
MapView_t::MapView_t(QWidget* parent) : QWidget(parent)
{
    setObjectName("MapView");
    setMinimumSize(200, 150);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    host_ = std::make_unique<pal::gui::Window_t>();
    host_->Attach(this);
    window_ = std::make_unique<MapWindow_t>();
    window_->Create(host_.get(), 1);
    // Hover popups and the status panes come with the program's idle processing.
    window_->ListenForIdle();
    window_->afterPaint = [this] { AfterPaint(); };
    // A product the window cannot draw gives way to the base map.
    window_->selectBaseMap = [this](const std::string&) { FollowBaseMap(); };
    layout->addWidget(window_->GetWidget());
    window_->GetWidget()->setFocusPolicy(Qt::StrongFocus);
    // Focus given to the view lands on the map widget, which is the one that takes the keys.
    setFocusProxy(window_->GetWidget());
    SetZoomLevel(LevelNearest(kStartMetresPerPixel));
}

// The paint callback holds this view, so it is cleared before anything is torn down. The window
// goes before the host it was created in.
MapView_t::~MapView_t()
{
    window_->afterPaint = nullptr;
    window_.reset();
    host_.reset();
}

void MapView_t::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
}

int MapView_t::ZoomLevelCount() const
{
    return static_cast<int>(window_->GetScale().GetTable().GetLevelCount());
}

int MapView_t::GetZoomLevel() const
{
    return static_cast<int>(window_->GetScale().GetLevel());
}

// Levels and zoom indexes count in opposite directions: with 20 levels, level 0 is index 19 and
// level 19 is index 0. A level out of range is clamped, which needs a table of at least one level.
void MapView_t::SetZoomLevel(int level)
{
    const int count = ZoomLevelCount();
    const int clamped = std::clamp(level, 0, count - 1);
    window_->GetScale().SetZoomIndex(static_cast<unsigned>(count - 1 - clamped));
    Changed();
}

// The level goes to the table unclamped, so it must lie between 0 and ZoomLevelCount() - 1.
std::string MapView_t::ZoomLevelName(int level) const
{
    const mat::UnitEntry_t& units = mat::UnitConverterTable_t::Instance().GetDistanceConverter(zoomUnits_);
    return window_->GetScale().GetTable().FormatLevelName(static_cast<unsigned>(level), units);
}

void MapView_t::LoadZoomUnits(mat::DistUnitsTypes_t system)
{
    // From the level's ground distance, not the projector's scale: a window that was never
    // given its size has none yet.
    const map::DistanceZoomScale_t& table = window_->GetScale().GetTable();
    // Read before the new table is loaded, because the same level number may stand for another
    // distance there. A level value of 0.2 with 1000 metres to the large unit gives 200 metres.
    const double metres = table.GetLevelValue(window_->GetScale().GetLevel()) * table.GetMetresPerLargeUnit();
    window_->GetScale().LoadUnitsTable(system);
    // Set before the zoom call, whose viewChanged handler may ask for level names in the new
    // units.
    zoomUnits_ = system;
    SetZoomLevel(LevelNearest(metres));
    window_->Invalidate(true);
}

// Compares by ratio, not by difference: for a target of 100, level 180 (log ratio 0.59) beats
// level 50 (0.69), though 50 is nearer by subtraction. On a tie the lower level number wins. The
// target must be positive.
int MapView_t::LevelNearest(double metresPerPixel) const
{
    const map::DistanceZoomScale_t& table = window_->GetScale().GetTable();
    int best = 0;
    double bestRatio = INFINITY;
    for (unsigned level = 0; level < table.GetLevelCount(); ++level) {
        const double ratio = std::fabs(std::log(table.GetLevelValue(level) * table.GetMetresPerLargeUnit() / metresPerPixel));
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = static_cast<int>(level);
        }
    }
    return best;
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

// Latitude is held within 85 degrees of the equator, so 89 becomes 85; longitude is passed on as
// given.
void MapView_t::SetCentre(double latitude, double longitude)
{
    geo::Position_t centre;
    centre.SetLatitudeDegrees(std::clamp(latitude, -85.0, 85.0));
    centre.SetLongitudeDegrees(longitude);
    window_->CenterKeepingFollow(centre);
    Changed();
}

// Tells the owner at once. The paint that follows may report the same change again through
// AfterPaint, so a viewChanged handler must bear being called twice.
void MapView_t::Changed()
{
    window_->Invalidate(false);
    if (viewChanged) viewChanged();
}

// The point carries longitude in x and latitude in y, as the stored road shapes do.
QPointF MapView_t::ToScreen(const QPointF& lonLat) const
{
    geo::Position_t p;
    p.SetLatitudeDegrees(std::clamp(lonLat.y(), -90.0, 90.0));
    p.SetLongitudeDegrees(lonLat.x());
    const map::IntPoint_t s = window_->GetProjector().PositionToScreen(p);
    return QPointF(s.x, s.y);
}

void MapView_t::FollowBaseMap()
{
    const tdb::Product_t* base = tdb::ProductDir_t::Instance().FindProduct(tdb::ProductDir_t::kBuiltInCode);
    // With no built-in map, with the window not showing it, or with the view already on it when
    // the window gave up, there is nothing to fall back to and the view ends with product code 0.
    if (base == nullptr || !window_->HasProduct() || window_->GetProduct().GetCode() != base->GetCode() ||
        productCode_ == base->GetCode()) {
        SelectBaseMap();
        if (fellBackToBaseMap) fellBackToBaseMap();
        return;
    }
    // The window shows the built-in base map now: the view's product is that one.
    productCode_ = base->GetCode();
    // The base map counts as a new product: its first complete paint is reported again, and its
    // roads are read when next needed.
    drawnOnce_ = false;
    shapes_.clear();
    roadsRead_ = false;
    if (fellBackToBaseMap) fellBackToBaseMap();
}

void MapView_t::SelectBaseMap()
{
    shapes_.clear();
    // Marked as read so that EnsureRoads does not look up a product under code 0.
    roadsRead_ = true;
    points_.clear();
    copyrights_.clear();
    productCode_ = 0;
    window_->InvalidateMaps();
    window_->Invalidate(false);
}

// The first call after a product change may read the product's map images, so it can be slow.
std::size_t MapView_t::ObjectCount() const
{
    EnsureRoads();
    return shapes_.size() + points_.size();
}

void MapView_t::EnsureRoads() const
{
    if (roadsRead_) return;
    // Set before reading, so a failed read is not tried again until another product is taken up.
    roadsRead_ = true;
    try {
        LoadRoads(tdb::ProductDir_t::Instance().GetProduct(productCode_));
    } catch (const std::exception&) {
        shapes_.clear();  // no tour; the map itself is drawn by the window
    }
}

// Shapes are gathered locally and handed over at the end, so an exception partway never leaves
// half a product in shapes_.
void MapView_t::LoadRoads(const tdb::Product_t& product) const
{
    // The roads only: the simulator's tour follows them.
    std::vector<Shape_t> shapes;
    std::vector<std::uint32_t> numbers;
    tdb::FindAvailableMaps(product, numbers);
    for (std::uint32_t number : numbers) {
        char digits[16];
        // Image files are named by the map number padded to eight digits: 1234 becomes
        // 00001234.img.
        std::snprintf(digits, sizeof digits, "%08u", static_cast<unsigned>(number));
        const mpl::ImageLocation_t image(product.GetMapImageFolder() + "/" + digits + ".img", true, "", nullptr);
        std::uint32_t index = 0;
        for (const std::string& name : image.MapNames()) {
            mpl::Map_t map;
            // The product code fills the upper 16 bits and the map's place in the image, from 1,
            // the lower: product 5, second map, gives 0x50002.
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

// The window changes first: if that throws, the view's own product code and roads are still the
// old ones, as SwitchProduct expects when the medium is not supplied.
void MapView_t::SelectProduct(const tdb::Product_t& product)
{
    // The first text is what the base map's medium is asked for with.
    window_->OnProductChanged(product, Text(8924, {product.GetName()}) + Text(8927), "");
    productCode_ = product.GetCode();
    drawnOnce_ = false;
    shapes_.clear();
    roadsRead_ = false;
    // With a vessel on the map the centre is left alone; otherwise the view moves to the middle of
    // the product's area.
    if (!HasVessel() && !product.GetBox().IsEmpty()) {
        const geo::Box_t& b = product.GetBox();
        // Each edge is halved as a double before adding, so no integer sum can overflow. Edges of
        // 600000000 and 500000000 give 550000000, about 46.1 degrees.
        SetCentre((b.North() / 2.0 + b.South() / 2.0) / kMapViewSemicirclesPerDegree, (b.East() / 2.0 + b.West() / 2.0) / kMapViewSemicirclesPerDegree);
    }
    // Applying the level again runs Changed, so the owner hears of the new product even when the
    // centre was not moved.
    SetZoomLevel(GetZoomLevel());
}

void MapView_t::SetVessel(const geo::Position_t& position, double headingDegrees)
{
    window_->UpdateVessel(position, headingDegrees);
}

bool MapView_t::HasVessel() const noexcept
{
    return window_->GetVesselMarker() != nullptr;
}

void MapView_t::CenterOnVessel()
{
    window_->CenterOnVessel();
    Changed();
}

void MapView_t::SetFollowVessel(bool follow) noexcept
{
    // The flags are read, altered and written back so that the other follow settings survive.
    MapWindow_t::FollowFlags_t flags = window_->GetFollowFlags();
    flags.follow = follow;
    window_->SetFollowFlags(flags);
}

void MapView_t::SetShowCrossHair(bool)
{
    window_->Redraw();
}

void MapView_t::AfterPaint()
{
    // A pan with the hand tool moves the view: the frame hears of it after the paint.
    const double lat = CentreLatitude(), lon = CentreLongitude(), scale = DegreesPerPixel();
    // The last values are stored before the owner is told, so a repaint caused by the handler does
    // not report the same view again.
    if (lat != lastLat_ || lon != lastLon_ || scale != lastScale_) {
        lastLat_ = lat;
        lastLon_ = lon;
        lastScale_ = scale;
        // Deferred to the event loop so the handler does not run inside the paint. The timer is
        // dropped if the view dies first, and the callback is tested again because it may have
        // been cleared meanwhile.
        if (viewChanged) QTimer::singleShot(0, this, [this] {
            if (viewChanged) viewChanged();
        });
    }
    // Waits for a paint with no redraw pending, then fires once for each product taken up.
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
    EnsureRoads();
    const Shape_t* longest = nullptr;
    double best = 0;
    for (const Shape_t& s : shapes_) {
        if (s.area || s.type < 0x01 || s.type > 0x0C || s.points.size() < 2) continue;
        double length = 0;
        for (int i = 1; i < s.points.size(); ++i) length += std::hypot(s.points[i].x() - s.points[i - 1].x(), s.points[i].y() - s.points[i - 1].y());
        // Lengths in degrees serve only to rank the roads. Starting from 0 with a strict
        // comparison leaves out roads whose points all coincide.
        if (length > best) {
            best = length;
            longest = &s;
        }
    }
    std::vector<std::vector<geo::Position_t>> legs;
    // Without a usable road the tour is empty, which callers must expect.
    if (!longest) return legs;
    std::vector<geo::Position_t> there;
    for (const QPointF& p : longest->points) {
        geo::Position_t g;
        g.SetLatitudeDegrees(p.y());
        g.SetLongitudeDegrees(p.x());
        there.push_back(g);
    }
    // The way back starts where the way there ends: A, B, C is followed by C, B, A.
    std::vector<geo::Position_t> back(there.rbegin(), there.rend());
    legs.push_back(there);
    legs.push_back(back);
    return legs;
}

void MapView_t::OnPreparePrinting(QPrintDialog& dialog)
{
    // The map prints as a single page, so the range is closed to one page, numbered at least 1.
    const int first = std::max(1, dialog.minPage());
    dialog.setMinMax(first, first);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
}

// Does not check for a product itself; the frame's PrintMap and PrintPreview turn away product
// code 0 beforehand.
bool MapView_t::OnPrint(QPrinter& printer)
{
    return map::PrintMap(*window_, printer, false);
}

} // namespace app
