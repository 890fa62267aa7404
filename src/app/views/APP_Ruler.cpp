// APP_Ruler.cpp - the ruler tool: the clicked path, its length, area and bearing.
//
// The area is that of the polygon through the points in a plane of latitude and longitude scaled
// by the cosine of the middle latitude. Longitudes are taken relative to the first point and
// followed across the 180-degree meridian (each step wrapped to the shorter way round), so a path
// that crosses it measures as it lies; the middle latitude is summed in 64 bits, so the poles do
// not overflow it.

#include "app/views/APP_Ruler.h"

#include "app/views/APP_MapWindow.h"
#include "gdi/GDI_Selectors.h"
#include "geo/GEO_Settings.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "glo/GLO_String.h"
#include "map/MAP_NrstFeature.h"
#include "map/MAP_Registry.h"
#include "map/draw/MAP_Popup.h"
#include "mat/MAT_UnitConverterTable.h"
#include "pal/gui/PAL_Dc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace app {

namespace {

// Turns mouse events on the map into a measured path and its status text. A click goes through
// AddPoint, which snaps it, stores the position and has Recompute refresh the totals; a cursor
// move reaches UpdateStatus, which adds the stretch from the last point to the cursor without
// storing it. state_ decides how an event is handled, and band_ is the rubber line to the cursor,
// dropped before the map is painted and made again by EnsureBand. After a point is added,
// Recompute has to run before UpdateStatus, because the cursor figures build on its sums.
constexpr double kRulerMetresPerSemicircle = 0.009330691929342794;  // pi * 6378137 / 2^31
constexpr double kRulerSemicirclesPerRadian = 683565275.5764323;    // 2^31 / pi
constexpr std::uint32_t kRulerCursorName = 9115;
constexpr std::uint32_t kRulerStatus = 9116;
constexpr std::uint32_t kRulerStartName = 9117;
constexpr std::uint32_t kRulerPointName = 9118;

// The shorter way from a to b in semicircles (across the 180-degree meridian when that is
// shorter).
std::int64_t RulerLongitudeStep(std::int32_t a, std::int32_t b)
{
    // The unsigned subtraction wraps modulo 2^32 and the cast reads the result as a signed step.
    // From 2147483000 to -2147483000 the plain difference is -4294966000, which wraps to 1296, a
    // short step east across the meridian.
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
}

// The middle of two latitudes, truncated toward zero, without overflow at the poles.
std::int64_t RulerMiddle(std::int64_t low, std::int64_t high) { return (low + high) / 2; }

// crossSum is twice the signed area in square semicircles, hence the factor 0.5 and the metre
// scale applied twice. The cosine shrinks the east-west extent at the middle latitude. fabs makes
// clockwise and anticlockwise paths equal; loops of opposite direction in one path cancel each
// other.
double RulerAreaOf(double crossSum, std::int64_t middle)
{
    return std::fabs(crossSum * kRulerMetresPerSemicircle * kRulerMetresPerSemicircle *
                     std::cos(static_cast<double>(middle) / kRulerSemicirclesPerRadian) * 0.5);
}

double RulerDistance(const geo::Position_t& a, const geo::Position_t& b)
{
    return geo::Vector_t(geo::PositionPair_t(a, b)).GetDistance();
}

// Plane coordinates relative to the first point: y latitude, x longitude followed along the path.
struct RulerPlane_t {
    std::vector<double> x, y;
};

RulerPlane_t RulerPlaneOf(const std::vector<geo::Position_t>& points)
{
    RulerPlane_t plane;
    if (points.empty()) return plane;
    // Steps are summed in 64 bits because a path that keeps going the same way round can leave the
    // 32-bit longitude range.
    std::int64_t x = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) x += RulerLongitudeStep(points[i - 1].GetLongitude(), points[i].GetLongitude());
        plane.x.push_back(static_cast<double>(x));
        // Widened before subtracting: from pole to pole the difference is 2147483648, one more
        // than a signed 32-bit value holds.
        plane.y.push_back(static_cast<double>(std::int64_t(points[i].GetLatitude()) - points[0].GetLatitude()));
    }
    return plane;
}

pal::gui::Point_t RulerScreenPoint(const map::Projector_t& projector, const geo::Position_t& position)
{
    const map::IntPoint_t p = projector.PositionToScreen(position);
    return {p.x, p.y};
}

} // namespace

RulerFigures_t MeasurePath(const std::vector<geo::Position_t>& points)
{
    RulerFigures_t figures;
    // With fewer than two points all figures stay 0, and the reads of points[0] below are valid.
    // Two points give a length but no area, since the first one is the origin and its cross term
    // is 0.
    if (points.size() < 2) return figures;
    const RulerPlane_t plane = RulerPlaneOf(points);
    double cross = 0;
    std::int32_t low = points[0].GetLatitude(), high = points[0].GetLatitude();
    for (std::size_t i = 1; i < points.size(); ++i) {
        figures.length += RulerDistance(points[i - 1], points[i]);
        cross += plane.y[i] * plane.x[i - 1] - plane.y[i - 1] * plane.x[i];
        low = std::min(low, points[i].GetLatitude());
        high = std::max(high, points[i].GetLatitude());
    }
    // The closing term from the last point back to the first is 0: the first is the origin.
    figures.area = RulerAreaOf(cross, RulerMiddle(low, high));
    return figures;
}

Ruler_t::Ruler_t(MapWindow_t& window) : map::AbstTool_t(kCursor), window_(&window) {}

Ruler_t::~Ruler_t()
{
    if (band_) band_->EraseNoThrow();
}

void Ruler_t::Activate()
{
    map::AbstTool_t::Activate();
    EnsureBand();
}

void Ruler_t::Deactivate()
{
    map::AbstTool_t::Deactivate();
    Reset();
}

void Ruler_t::OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point)
{
    map::AbstTool_t::OnRButtonUp(flags, point);
    // The band goes first and the state changes before DrawPath, because UpdateStatus then shows
    // the stored totals and endName_ instead of a tentative point under the cursor. With a single
    // point, or when the path is already finished, the click clears the measurement.
    if (state_ == kMeasuring && points_.size() >= 2) {
        if (band_) band_->EraseNoThrow();
        band_.reset();
        state_ = kFinished;
        DrawPath();
    } else {
        Reset();
    }
}

void Ruler_t::OnMouseEnter(std::uint32_t, pal::gui::Point_t point)
{
    if (!window_->GetMapRegion().Contains(point)) return;
    EnsureBand();
    switch (state_) {
    case kIdle:
        break;
    case kMeasuring:
        UpdateStatus(point);
        break;
    case kFinished:
        DrawPath();
        break;
    default:
        throw glo::Exception_t("Ruler", 358, {}, {});
    }
}

void Ruler_t::OnMouseMove(std::uint32_t flags, pal::gui::Point_t point)
{
    map::AbstTool_t::OnMouseMove(flags, point);
    if (window_->GetMapRegion().Contains(point)) {
        EnsureBand();
        if (state_ == kMeasuring) UpdateStatus(point);
    } else {
        // Leaving the map region inside the window counts as leaving the window, so the band is
        // not drawn over the area beside the map.
        OnMouseLeave();
    }
}

void Ruler_t::OnMouseLeave()
{
    // Only the band is dropped; points and state stay, so EnsureBand can resume from the last
    // point when the cursor comes back.
    if (state_ == kMeasuring && band_) {
        band_->EraseNoThrow();
        band_.reset();
    }
    map::AbstTool_t::OnMouseLeave();
}

void Ruler_t::PreDraw()
{
    // The band must be off the screen before the map is painted, as an XOR line is removed by
    // drawing it again over unchanged pixels. RedrawFeedback makes a new one afterwards.
    if (band_) band_->EraseNoThrow();
    band_.reset();
}

void Ruler_t::RedrawFeedback(pal::gui::Point_t point)
{
    EnsureBand();
    switch (state_) {
    case kIdle:
        break;
    case kMeasuring:
        // DrawPath ends by moving the band and the status to the last point, so the cursor update
        // has to follow it. With the cursor outside the map the figures stay those up to the last
        // point.
        DrawPath();
        if (window_->GetMapRegion().Contains(point)) UpdateStatus(point);
        break;
    case kFinished:
        DrawPath();
        break;
    default:
        throw glo::Exception_t("Ruler", 188, {}, {});
    }
}

void Ruler_t::Reset()
{
    if (band_) band_->EraseNoThrow();
    band_.reset();
    statusText_.clear();
    startName_.clear();
    endName_.clear();
    state_ = kIdle;
    points_.clear();
    length_ = area_ = areaSum_ = 0;
    // The limits start crossed over, lowest at +90 degrees and highest at -90 degrees (2^30
    // semicircles), so that any real latitude would replace both.
    lowestLatitude_ = 1073741824;
    highestLatitude_ = -1073741824;
    shown_ = {};
    // The path was painted straight onto the window, so a repaint is what removes it from view.
    if (window_->HasWindow()) window_->Invalidate(true);
}

void Ruler_t::OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) { AddPoint(flags, point); }

void Ruler_t::AddPoint(std::uint32_t flags, pal::gui::Point_t point)
{
    if (!IsActive() || !window_->GetMapRegion().Contains(point)) return;
    map::AbstTool_t::OnLButtonDown(flags, point);
    std::string name;
    pal::gui::Point_t snap = point;
    const map::NrstFeature_t& held = window_->GetFeatureUnderCursor();
    if (held.kind == map::NrstFeature_t::kNone) {
        std::tie(name, snap) = window_->NameAtPoint(point);
    } else {
        name = held.names.empty() ? std::string() : held.names.front();
        if (held.position) snap = RulerScreenPoint(window_->GetProjector(), *held.position);
    }
    // The snap point counts only together with a name: an object without one leaves the click
    // where it was. The position stored below is computed back from the screen pixel, also for a
    // snapped point.
    if (!name.empty()) point = snap;
    const geo::Position_t position = window_->GetProjector().ScreenToPosition({point.x, point.y});
    switch (state_) {
    case kFinished:
        // Reset empties the old path but not the locals, so the name and position of this click go
        // on to become the first point of the new path.
        Reset();
        [[fallthrough]];
    case kIdle:
        points_.push_back(position);
        band_ = std::make_unique<gdi::XorLine_t>(*window_, point, 2, true);
        state_ = kMeasuring;
        startName_ = name.empty() ? glo::LoadString(kRulerStartName) : name;
        endName_ = glo::LoadString(kRulerCursorName);
        lowestLatitude_ = highestLatitude_ = position.GetLatitude();
        break;
    case kMeasuring:
        points_.push_back(position);
        // Has to precede DrawPath, whose status update reads the length, area and sums set here.
        // endName_ is shown only once the path is finished; while measuring, UpdateStatus puts the
        // popup text or the cursor name in its place.
        Recompute();
        endName_ = name.empty() ? glo::LoadString(kRulerPointName) : name;
        if (band_) band_->EraseNoThrow();
        band_.reset();
        band_ = std::make_unique<gdi::XorLine_t>(*window_, point, 2, true);
        DrawPath();
        break;
    default:
        throw glo::Exception_t("Ruler", 324, {}, {});
    }
}

// Works everything out again from points_, which must not be empty. areaSum_ keeps the signed
// cross sum, neither halved nor scaled, so that UpdateStatus can extend it by one more point;
// area_ could not serve, having lost its sign.
void Ruler_t::Recompute()
{
    const RulerFigures_t figures = MeasurePath(points_);
    length_ = figures.length;
    area_ = figures.area;
    const RulerPlane_t plane = RulerPlaneOf(points_);
    areaSum_ = 0;
    lowestLatitude_ = highestLatitude_ = points_.front().GetLatitude();
    for (std::size_t i = 1; i < points_.size(); ++i) {
        areaSum_ += plane.y[i] * plane.x[i - 1] - plane.y[i - 1] * plane.x[i];
        lowestLatitude_ = std::min(lowestLatitude_, points_[i].GetLatitude());
        highestLatitude_ = std::max(highestLatitude_, points_[i].GetLatitude());
    }
}

void Ruler_t::UpdateStatus(pal::gui::Point_t point)
{
    if (state_ == kIdle || points_.empty()) return;
    const map::Projector_t& projector = window_->GetProjector();
    const geo::Position_t q = projector.ScreenToPosition({point.x, point.y});
    Shown_t shown{length_, area_, 0};
    // The presence of the band decides whether the cursor counts as a tentative point; without it
    // the stored totals are shown.
    if (band_) {
        band_->MoveEnd(point);
        shown.length += RulerDistance(points_.back(), q);
        if (points_.size() >= 2) {
            // The polygon closed through q, in the plane of the points (relative to the first).
            const geo::Position_t& first = points_.front();
            const geo::Position_t& last = points_.back();
            const RulerPlane_t plane = RulerPlaneOf(points_);
            const double xLast = plane.x.back(), yLast = plane.y.back();
            const double xq = xLast + static_cast<double>(RulerLongitudeStep(last.GetLongitude(), q.GetLongitude()));
            const double yq = static_cast<double>(std::int64_t(q.GetLatitude()) - first.GetLatitude());
            // Adds the term from the last point to q, giving what MeasurePath would sum with q
            // appended. With points at x 0 and x 100 on y 0, areaSum_ is 0; q at x 100, y 100
            // gives 100 * 100 - 0 * 100 = 10000, halved to 5000, the area of that triangle.
            const double cross = yq * xLast - yLast * xq + areaSum_;
            shown.area = RulerAreaOf(cross, RulerMiddle(std::min(q.GetLatitude(), lowestLatitude_),
                                                        std::max(q.GetLatitude(), highestLatitude_)));
        }
    }
    const geo::Vector_t bearing{geo::PositionPair_t(points_.front(), q)};
    shown.bearing = bearing.GetBearing();
    shown_ = shown;
    std::string endName = endName_;
    if (state_ == kMeasuring) {
        const std::string& popup = window_->GetPopups().Text();
        endName = popup.empty() ? glo::LoadString(kRulerCursorName) : popup;
    }
    map::Registry_t& settings = app::MapSettings();
    const mat::UnitConverterTable_t& units = mat::UnitConverterTable_t::Instance();
    const mat::UnitEntry_t& distanceUnit = units.GetDistanceConverter(settings.distanceUnitsType.Get());
    const mat::UnitEntry_t& areaUnit = units.GetAreaConverter(static_cast<mat::AreaUnits_t>(settings.areaUnits.Get()));
    // The texts fill the string by position: length, area, heading, start name, end name. Changing
    // this order changes what the language string shows.
    statusText_ = glo::StringReplace(glo::LoadString(kRulerStatus),
                                     {distanceUnit.FormatWithUnit(shown.length, true), areaUnit.FormatWithUnit(shown.area, true),
                                      geo::FormatHeading(bearing), startName_, endName},
                                     __FILE__, __LINE__);
}

void Ruler_t::DrawPath()
{
    if (state_ == kIdle) return;
    const map::Projector_t& projector = window_->GetProjector();
    // Painting is skipped while a redraw is pending, as RedrawFeedback calls here again; the
    // status below is updated in either case. Outside kIdle there is at least one point, which
    // back() relies on.
    if (points_.size() >= 2 && !window_->IsRedrawPending() && window_->HasWindow()) {
        std::vector<pal::gui::Point_t> line;
        line.reserve(points_.size());
        for (const geo::Position_t& p : points_) line.push_back(RulerScreenPoint(projector, p));
        pal::gui::ClientDc_t dc(*window_);
        {
            // A wide yellow line under a thin black one keeps the path visible on light and dark
            // maps. The separate blocks end the first pen before the second is selected.
            gdi::SmartPen_t wide(dc, pal::gui::PenStyle_t::kSolid, 3, pal::gui::Rgb(255, 255, 0));
            dc.Polyline(line);
        }
        {
            gdi::SmartPen_t thin(dc, pal::gui::PenStyle_t::kSolid, 1, pal::gui::Rgb(0, 0, 0));
            dc.Polyline(line);
        }
    }
    UpdateStatus(RulerScreenPoint(projector, points_.back()));
}

void Ruler_t::EnsureBand()
{
    switch (state_) {
    case kIdle:
    case kFinished:
        break;
    case kMeasuring:
        // An existing band is left alone, so handlers may call this freely. The start is projected
        // anew from the stored position and thus fits the current view.
        if (!band_ && !points_.empty() && window_->HasWindow()) {
            const pal::gui::Point_t last = RulerScreenPoint(window_->GetProjector(), points_.back());
            band_ = std::make_unique<gdi::XorLine_t>(*window_, last, 2, true);
        }
        break;
    default:
        throw glo::Exception_t("Ruler", 419, {}, {});
    }
}

// --- what a click snaps to

std::pair<std::string, pal::gui::Point_t> MapWindow_t::NameAtPoint(pal::gui::Point_t point)
{
    const map::PopupWindowList_t& popups = GetPopups();
    // An open popup wins over a search, so the name taken is the one the user is reading.
    if (popups.Anchor().has_value() && !popups.Text().empty())
        return {popups.Text(), {popups.Anchor()->x, popups.Anchor()->y}};
    const std::vector<map::NrstFeature_t> features = FindFeaturesAt(point, false);
    if (features.empty()) return {std::string(), point};
    static const std::string separator = glo::LoadString(4441);
    const map::NrstFeature_t& first = features.front();
    std::string name;
    // All names of the nearest feature are joined here, while AddPoint takes just the first name
    // of a held feature.
    for (const std::string& label : first.names) {
        if (!name.empty()) name += separator;
        name += label;
    }
    return {name, first.position ? RulerScreenPoint(GetProjector(), *first.position) : point};
}

} // namespace app
