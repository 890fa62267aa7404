// MAP_WindowNavigation.cpp - centring, zooming, the scroll bars and their keys, the elevation at a
// point of the window.

#include "map/gui/MAP_Window.h"

#include "map/gui/MAP_Tool.h"

#include <cmath>

namespace map {

// Splits an extent around zero so that the two ends lie exactly that far apart: 7 gives -4 to 3, 8
// gives -4 to 4. A negative extent counts as 0.
std::pair<std::int32_t, std::int32_t> Window_t::ScrollRange(std::int32_t extent)
{
    const std::int32_t e = std::max(extent, 0);
    return {-((e + 1) / 2), e / 2};
}

// The projector takes the new centre before Notify, so whoever is notified finds it in place.
// Without a window the redraw stays pending for the next Draw.
void Window_t::SetCenter(const geo::Position_t& centre)
{
    GetProjector().SetCenter(centre);
    scale_->Notify();
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

void Window_t::SetCenterIfChanged(pal::gui::Point_t point)
{
    const IntPoint_t c = GetProjector().GetCenterPoint();
    // Compared in whole pixels. An unchanged centre skips the notification but still asks for a
    // repaint, which the end of a thumb drag relies on.
    if (c.x == point.x && c.y == point.y) {
        redrawPending_ = true;
        if (HasWindow()) Invalidate(true);
        return;
    }
    geo::Position_t p = GetProjector().ScreenToPosition({point.x, point.y});
    // ScreenToPosition answers a longitude already wrapped into the signed range.
    SetCenter(geo::Position_t(p.GetLatitude(), p.GetLongitude()));
}

// Counts from the projector's centre point, where ScrollBy counts from the middle of the screen
// rectangle. A zero pan still repaints, while a zero ScrollBy returns false and does nothing.
void Window_t::PanBy(std::int32_t dx, std::int32_t dy)
{
    const IntPoint_t c = GetProjector().GetCenterPoint();
    SetCenterIfChanged({c.x + dx, c.y + dy});
}

bool Window_t::ScrollBy(std::int32_t dx, std::int32_t dy)
{
    if (dx == 0 && dy == 0) return false;
    const IntRect_t r = GetProjector().GetScreenRect();
    SetCenterIfChanged({r.left + (r.right - r.left) / 2 + dx, r.top + (r.bottom - r.top) / 2 + dy});
    return true;
}

void Window_t::CenterAndZoomIn(pal::gui::Point_t point)
{
    // Centring must come first: the point is a pixel of the present scale and would name another
    // place after the zoom. During a drag ZoomIn does nothing, so just the centre changes.
    SetCenterIfChanged(point);
    ZoomIn();
}

// A line step is a twentieth of the view and a page step nine tenths, so a page keeps a tenth of
// the old view in sight: a width of 800 gives 40 and 720.
std::int32_t Window_t::GetLineWidth() const
{
    const IntRect_t r = GetProjector().GetScreenRect();
    return (r.right - r.left) / 20;
}
std::int32_t Window_t::GetLineHeight() const
{
    const IntRect_t r = GetProjector().GetScreenRect();
    return (r.bottom - r.top) / 20;
}
std::int32_t Window_t::GetPageWidth() const
{
    const IntRect_t r = GetProjector().GetScreenRect();
    return (r.right - r.left) * 9 / 10;
}
std::int32_t Window_t::GetPageHeight() const
{
    const IntRect_t r = GetProjector().GetScreenRect();
    return (r.bottom - r.top) * 9 / 10;
}

void Window_t::ZoomIn()
{
    if (isDragging_) return;
    // Levels count from 0 for the most detailed, zoom indexes the other way: index = count - 1 -
    // level. With 10 levels at level 4 the index is 5, and 10 - 4 = 6 is one step in.
    if (scale_->GetLevel() != 0) scale_->SetZoomIndex(scale_->GetTable().GetLevelCount() - scale_->GetLevel());
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

void Window_t::ZoomOut()
{
    if (isDragging_) return;
    const unsigned count = scale_->GetTable().GetLevelCount();
    // With 10 levels at level 4, 10 - 2 - 4 = 4 is one below the present index 5. The test keeps
    // the unsigned subtraction from wrapping at the coarsest level, 9.
    if (scale_->GetLevel() + 1 < count) scale_->SetZoomIndex(count - 2 - scale_->GetLevel());
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

void Window_t::ZoomToMostDetailed()
{
    if (isDragging_) return;
    scale_->SetZoomIndex(scale_->GetTable().GetLevelCount() - 1);
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

// With a base map the view is fitted to the product's box and centred on it; without one the
// coarsest index is taken and the centre stays.
void Window_t::ZoomToFullExtent()
{
    if (isDragging_) return;
    if (baseMap_.IsOpen()) {
        ZoomToArea(GetProductBox());
        return;
    }
    scale_->SetZoomIndex(0);
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

// The argument is a zoom index, not a level as GetLevel counts it. Unlike the zoom steps above,
// this isn't held back by a drag.
void Window_t::SelectZoomLevel(unsigned level)
{
    scale_->SetZoomIndex(level);
    redrawPending_ = true;
    if (HasWindow()) Invalidate(true);
}

void Window_t::SetZoomLevel(unsigned level)
{
    const unsigned count = scale_->GetTable().GetLevelCount();
    // Zooms in but never out: at index 5 a request for 5 or 3 is ignored and 7 is taken.
    if (count - 1 - scale_->GetLevel() >= level) return;
    SelectZoomLevel(level);
}

unsigned Window_t::GetZoomLevelForBox(const geo::Box_t& box) const
{
    const unsigned count = scale_->GetTable().GetLevelCount();
    if (box.IsEmpty()) return count - 1 - scale_->GetLevel();
    // The fit is tried on a clone, so this window's view stays as it is. The answer is a zoom
    // index, the form SetZoomLevel takes; an empty box gives the present one.
    std::unique_ptr<Projector_t> copy = GetProjector().Clone();
    copy->SetCenter(box.Center());
    Scale_t temporary(std::move(copy), scale_->GetLevel(), mat::DistUnitsTypes_t::Metric);
    temporary.ZoomToBox(box);
    return count - 1 - temporary.GetLevel();
}

void Window_t::ZoomToArea(const geo::Box_t& box)
{
    if (box.IsEmpty()) return;
    scale_->ZoomToBox(box);
    // SetCenter comes last because its notification and repaint then serve the new scale too.
    SetCenter(box.Center());
}

void Window_t::ZoomToRect(const pal::gui::Rect_t& rect)
{
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) return;
    // Converted before the scale changes, since the rectangle's pixels belong to the present view.
    const geo::Box_t box = GetProjector().RectToBox({rect.left, rect.top, rect.right, rect.bottom});
    if (box.IsEmpty()) return;
    scale_->ZoomToBox(box);
    SetCenter(box.Center());
}

void Window_t::OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position)
{
    if (bar == pal::gui::ScrollBar_t::kHorizontal) OnHScroll(code, position);
    else OnVScroll(code, position);
}

namespace {

// One routine for both bars: last is the thumb position of the bar being moved, other that of the
// second bar, and dragging is the window's isDragging_.
void NavigationScroll(Window_t& w, bool horizontal, pal::gui::ScrollCode_t code, std::int32_t position, bool& dragging,
                      std::int32_t& last, std::int32_t& other)
{
    using Code_t = pal::gui::ScrollCode_t;
    const IntRect_t r = w.GetProjector().GetScreenRect();
    const pal::gui::Point_t c{r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2};
    const auto along = [&](std::int32_t d) {
        return horizontal ? pal::gui::Point_t{c.x + d, c.y} : pal::gui::Point_t{c.x, c.y + d};
    };
    const auto fromCentre = [&](std::int32_t d) {
        const IntPoint_t cp = w.GetProjector().GetCenterPoint();
        return horizontal ? pal::gui::Point_t{cp.x + d, cp.y} : pal::gui::Point_t{cp.x, cp.y + d};
    };
    const std::int32_t line = horizontal ? w.GetLineWidth() : w.GetLineHeight();
    const std::int32_t page = horizontal ? w.GetPageWidth() : w.GetPageHeight();
    switch (code) {
    case Code_t::kLineUp: w.SetCenterIfChanged(along(-line)); break;
    case Code_t::kLineDown: w.SetCenterIfChanged(along(line)); break;
    case Code_t::kPageUp: w.SetCenterIfChanged(along(-page)); break;
    case Code_t::kPageDown: w.SetCenterIfChanged(along(page)); break;
    case Code_t::kThumbTrack:
        // The first track message just records where the thumb is. After 100, a message of 130
        // moves the centre by 30 pixels and one of 125 moves it back by 5.
        if (!dragging) {
            dragging = true;
            last = position;
            other = 0;
        } else {
            const std::int32_t d = position - last;
            last = position;
            if (horizontal) w.OnHorzThumbTrack(position);
            else w.OnVertThumbTrack(position);
            w.SetCenterIfChanged(fromCentre(d));
        }
        break;
    case Code_t::kThumbPosition: {
        const std::int32_t d = position - last;
        dragging = false;
        last = position;
        w.SetCenterIfChanged(fromCentre(d));
        // c was taken before the switch. When the centre point already lies there, this moves
        // nothing and just asks for a repaint.
        w.SetCenterIfChanged(c);
        break;
    }
    default: break;
    }
}

} // namespace

void Window_t::OnHScroll(pal::gui::ScrollCode_t code, std::int32_t position)
{
    NavigationScroll(*this, true, code, position, isDragging_, lastHorzThumbPos_, lastVertThumbPos_);
}

void Window_t::OnVScroll(pal::gui::ScrollCode_t code, std::int32_t position)
{
    NavigationScroll(*this, false, code, position, isDragging_, lastVertThumbPos_, lastHorzThumbPos_);
}

glo::Optional_t<double> Window_t::DemElevationAt(pal::gui::Point_t point)
{
    if (!HasProduct() || !baseMap_.IsOpen()) return {};
    // A nonzero flag lets the detailed maps be asked even when the base map has no elevations.
    if (GetProduct().GetDisplayFlag2() == 0 && !baseMap_.HasDem()) return {};
    const geo::Position_t p = GetProjector().ScreenToPosition({point.x, point.y});
    const MDB_position_type at{p.GetLatitude(), p.GetLongitude()};
    // The first usable detailed map with a value wins, in the container's order; the base map
    // answers when none has one.
    for (auto& [id, entry] : detailMaps_) {
        if (!entry.usable) continue;
        const glo::Optional_t<double> e = entry.map.GetElevation(at);
        if (e.IsSet()) return e;
    }
    return baseMap_.GetElevation(at);
}

} // namespace map
