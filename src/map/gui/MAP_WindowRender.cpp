// MAP_WindowRender.cpp - the render pipeline of a paint: buffers, hill shading, the maps of the
// visible box (split at the 180th meridian), the abort check and the progressive copies.

#include "map/gui/MAP_Window.h"

#include "map/MAP_SlaveModeManager.h"
#include "map/MAP_Dymo.h"
#include "map/draw/MAP_LabelDraw.h"
#include "map/draw/MAP_Popup.h"
#include "map/draw/MAP_Region.h"
#include "map/gui/MAP_DemShader.h"
#include "map/gui/MAP_InputProbe.h"
#include "map/gui/MAP_Tool.h"
#include "dsk/DSK_Exceptions.h"
#include "tdb/TDB_Region.h"
#include "tdb/TDB_RegionDir.h"

#include <QGuiApplication>
#include <QPainter>
#include <QWidget>

#include <cstdio>
#include <cstring>
#include <filesystem>

namespace map {

namespace {

// The wait cursor over the program while the maps of a full render are drawn.
class WindowRenderWaitCursor_t {
public:
    explicit WindowRenderWaitCursor_t(bool show) : shown_(show && qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    {
        if (shown_) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WindowRenderWaitCursor_t()
    {
        if (shown_) QGuiApplication::restoreOverrideCursor();
    }
    WindowRenderWaitCursor_t(const WindowRenderWaitCursor_t&) = delete;
    WindowRenderWaitCursor_t& operator=(const WindowRenderWaitCursor_t&) = delete;

private:
    bool shown_;
};

// Windows whose render was skipped because another one ran: painted again when it ends.
std::vector<pal::gui::WindowId_t>& RenderWaitingWindows()
{
    static std::vector<pal::gui::WindowId_t> waiting;
    return waiting;
}

struct RenderFlag_t {
    bool& flag;
    explicit RenderFlag_t(bool& f) : flag(f) { flag = true; }
    ~RenderFlag_t() { flag = false; }
};

constexpr std::int32_t kRenderMaxLat = 1 << 30;

} // namespace

std::uint32_t Window_t::Elapsed() const
{
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - renderStart_).count());
}

void Window_t::OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t&) { Draw(dc); }

void Window_t::OnSize(std::int32_t, std::int32_t)
{
    fullRenderNeeded_ = true;
    UpdateScreenSize();
    buffersInvalid_ = true;
    redrawPending_ = true;
    Invalidate(true);
}

void Window_t::CopyBuffer(pal::gui::Dc_t& from, pal::gui::Dc_t& to, const pal::gui::Rect_t& rect, unsigned)
{
    QImage* src = from.Target();
    QImage* dst = to.Target();
    if (!src || !dst || src == dst) return;
    if (&from == mapDc_.get()) paintStateValid_ = false;
    from.End();
    const QRect r = QRect(rect.left, rect.top, rect.Width(), rect.Height()) & src->rect() & dst->rect();
    if (r.isEmpty()) return;
    if (to.GetViewportOrg().x == 0 && to.GetViewportOrg().y == 0 && src->format() == dst->format() && src->depth() == 32 &&
        !to.GetClipRegion(clipScratch_)) {
        // Row by row: the buffers share their layout.
        to.End();
        for (int y = r.top(); y <= r.bottom(); ++y)
            std::memcpy(dst->scanLine(y) + r.left() * 4, src->constScanLine(y) + r.left() * 4, std::size_t(r.width()) * 4);
        return;
    }
    to.BitBlt({rect.left, rect.top}, {rect.Width(), rect.Height()}, from, {rect.left, rect.top});
}

void Window_t::PaintMask(const std::vector<QPolygon>& pieces, bool water)
{
    if (!demShader_ || demShader_->Mask().isNull() || (!water && !maskHasWater_)) return;
    if (!maskPainter_) maskPainter_ = std::make_unique<QPainter>(&demShader_->Mask());
    QPainter& painter = *maskPainter_;
    if (currentClip_) painter.setClipRegion(currentClip_->GetQRegion());
    else painter.setClipping(false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(water ? Qt::black : Qt::white);
    for (const QPolygon& piece : pieces)
        if (piece.size() >= 3) painter.drawPolygon(piece, Qt::OddEvenFill);
    if (water) demShader_->NoteMaskHoles();
    maskHasWater_ = maskHasWater_ || water;
}

void Window_t::EndMaskPainting() { maskPainter_.reset(); }

void Window_t::CopyMapPicture(pal::gui::Dc_t& to, const pal::gui::Rect_t& rect, unsigned line)
{
    // The mask is read as the relief is laid on: what was drawn into it goes in first.
    EndMaskPainting();
    QImage* src = mapDc_->Target();
    QImage* dst = to.Target();
    if (!shadingReady_ || !demShader_ || !src || !dst || src == dst) {
        CopyBuffer(*mapDc_, to, rect, line);
        return;
    }
    paintStateValid_ = false;
    mapDc_->End();
    if (to.GetViewportOrg().x == 0 && to.GetViewportOrg().y == 0 && src->format() == dst->format() && src->depth() == 32 &&
        !to.GetClipRegion(clipScratch_)) {
        to.End();
        demShader_->CopyShaded(*src, *dst, rect);
        return;
    }
    // Another kind of target: the picture goes over as it is and is darkened there.
    CopyBuffer(*mapDc_, to, rect, line);
    if (dst->depth() == 32 && to.GetViewportOrg().x == 0 && to.GetViewportOrg().y == 0) {
        to.End();
        demShader_->ApplyToImage(*dst, rect);
    }
}

void Window_t::ShadeView()
{
    // The maps shaded are those the view draws: the base map where it shows, and the detailed
    // maps with elevations.
    demShader_->ClearShading();
    const bool detailed = DrawsDetailedMaps();
    if (!detailed || !uncovered_.IsEmpty() || detailMaps_.empty()) demShader_->ShadeMap(baseMap_, GetProjector());
    if (detailed && !detailMaps_.empty())
        for (auto& [id, entry] : detailMaps_)
            if (entry.usable && entry.map.HasDem()) demShader_->ShadeMap(entry.map, GetProjector());
    shadingReady_ = true;
}

void Window_t::Draw(pal::gui::Dc_t& target)
{
    if (rendering_) {
        // A paint that arrives while this window renders (from the input look of the abort check)
        // shows the buffers as they are and paints again afterwards.
        renderAgain_ = true;
        if (mapDc_ && !buffersInvalid_) {
            const IntRect_t r = GetProjector().GetScreenRect();
            CopyMapPicture(target, {0, 0, r.right - r.left, r.bottom - r.top}, __LINE__);
        }
        return;
    }
    SlaveModeManager_t& slave = GetSlaveModeManager();
    if (std::unique_ptr<ProjectorState_t> view = slave.TakePendingView()) {
        slave.SetApplying(true);
        try {
            GetProjector().SetCenter(view->centre);
            scale_->Notify();
            scale_->SetScale(view->scale);
        } catch (...) {
            slave.SetApplying(false);
            throw;
        }
        slave.SetApplying(false);
    }
    viewChanged_ = GetProjector().TakeChanged();
    // The picture under the popups changes: they go (their saved pixels are stale).
    const bool dropPopups = viewChanged_ || redrawPending_ || PopupsNeedErase() || buffersInvalid_;
    if (dropPopups && popups_) popups_->DeleteAll();
    ToolPreDraw(target);
    RenderToWindow(target);
    UpdateToolFeedback(target);
    if (!dropPopups && popups_) popups_->Redraw(target, *popupHost_);
    if (HasPopupRequest()) popupRequest_.Draw(target);
}

void Window_t::ToolPreDraw(pal::gui::Dc_t&)
{
    if (isActive_ && currentTool_) currentTool_->PreDraw();
}

void Window_t::UpdateToolFeedback(pal::gui::Dc_t& target)
{
    if (!isActive_ || !currentTool_) return;
    // The tool draws its feedback through a client context on the same picture: the paint's
    // painter steps aside first (it begins again at its next use).
    target.End();
    pal::gui::Point_t p;
    if (contextPoint_) {
        p = *contextPoint_;
    } else if (QWidget* w = GetWidget()) {
        const QPoint c = w->mapFromGlobal(QCursor::pos());
        p = {c.x(), c.y()};
    }
    currentTool_->RedrawFeedback(p);
}

void Window_t::RenderToWindow(pal::gui::Dc_t& target)
{
    renderStart_ = std::chrono::steady_clock::now();
    lastProbe_ = renderStart_;
    const IntRect_t sr = GetProjector().GetScreenRect();
    const std::int32_t width = std::max(sr.right - sr.left, 1), height = std::max(sr.bottom - sr.top, 1);

    bool changed = false;
    const bool wanted = DemWanted() && HasProduct() && baseMap_.IsOpen() &&
                        (GetProduct().GetDisplayFlag2() != 0 || baseMap_.HasDem());
    if (wanted != demShadingOn_) {
        demShadingOn_ = wanted;
        fullRenderNeeded_ = true;
        changed = true;
    }
    if (!demShadingOn_) {
        EndMaskPainting();
        demShader_.reset();
    }
    const bool shadingPass = demShadingOn_ && (changed || buffersInvalid_);

    if (buffersInvalid_ || !mapBitmap_ || mapBitmap_->GetSize().cx != width || mapBitmap_->GetSize().cy != height) {
        mapDc_.reset();
        composeDc_.reset();
        mapBitmap_ = std::make_unique<pal::gui::Bitmap_t>(width, height);
        composeBitmap_ = std::make_unique<pal::gui::Bitmap_t>(width, height);
        mapDc_ = std::make_unique<pal::gui::Dc_t>();
        mapDc_->SelectBitmap(mapBitmap_.get());
        composeDc_ = std::make_unique<pal::gui::Dc_t>();
        composeDc_->SelectBitmap(composeBitmap_.get());
        redrawPending_ = true;
        fullRenderNeeded_ = true;
        buffersInvalid_ = false;
    }
    if (shadingPass || (demShadingOn_ && !demShader_)) {
        EndMaskPainting();
        demShader_ = std::make_unique<DemShader_t>();
        demShader_->Prepare(width, height);
    }
    mapDc_->EnableBounds(true);
    mapDc_->ResetBounds();
    if (baseMap_.IsOpen()) ChooseBaseMap();

    const pal::gui::Rect_t whole{0, 0, width, height};
    bool skipped = false;
    try {
        InputProbe_t::Scope_t probe;
        bool drawn = false;
        {
            ReentryGuard_t guard(__FILE__, __LINE__);
            if (guard.WasPresent()) {
                // Another render runs: this one waits for it and keeps its redraw pending.
                skipped = redrawPending_ || viewChanged_;
                if (skipped) RenderWaitingWindows().push_back(Id());
            } else {
                drawn = RenderMaps(target);
            }
        }
        if (!skipped) redrawPending_ = false;
        lastRenderAborted_ = false;
        if (drawn || OverlaysChanged()) {
            CopyMapPicture(*composeDc_, whole, __LINE__);
            DrawOverlaysUnderLabels(*composeDc_);
            if (labels_) {
                static const MapPalette_t palette = [] {
                    std::vector<pal::gui::Color_t> entries;
                    for (unsigned i = 0; i < kMapPaletteSize; ++i) entries.push_back(PaletteColor(i));
                    return PaletteFrom(entries);
                }();
                DrawLabels(*composeDc_, *labels_, GetLabelShieldImages(), whole, palette);
                composeDc_->End();
            }
            DrawOverlaysOverLabels(*composeDc_);
            OnOverlaysComposed();
        }
        CopyBuffer(*composeDc_, target, whole, __LINE__);
        DrawWindowOverlays(target);
    } catch (const RenderAborted_t&) {
        lastRenderAborted_ = true;
        CopyMapPicture(target, whole, __LINE__);
        // The copyright notices stand on every picture, an aborted one too.
        DrawCopyrights(target);
        redrawPending_ = true;
        if (HasWindow()) Invalidate(false);
    }
    mapDc_->EnableBounds(false);
    if (renderAgain_) {
        renderAgain_ = false;
        if (HasWindow()) Invalidate(false);
    }
    if (mediaLost_) {
        // Outside the render: the product change closes the maps it was drawing. The change
        // asks for the next render (the aborted one left the redraw pending).
        mediaLost_ = false;
        UseBaseMap();
    }
    if (!skipped) {
        std::vector<pal::gui::WindowId_t> waiting;
        waiting.swap(RenderWaitingWindows());
        for (pal::gui::WindowId_t id : waiting)
            if (pal::gui::Window_t* w = pal::gui::Window_t::FromId(id)) w->Invalidate(false);
    }
}

void Window_t::ClipMap(const pal::gui::Region_t* region)
{
    paintStateValid_ = false;
    if (!renderClip_) {
        mapDc_->SelectClipRegion(region);
        currentClip_ = region ? std::optional<pal::gui::Region_t>(*region) : std::nullopt;
        return;
    }
    pal::gui::Region_t r = *renderClip_;
    if (region) r.Combine(r, *region, pal::gui::RegionOp_t::kAnd);
    mapDc_->SelectClipRegion(&r);
    currentClip_ = r;
}

void Window_t::ShiftPicture(QImage& image, std::int32_t dx, std::int32_t dy)
{
    // In place, row by row, in the order that reads every row before it is overwritten.
    const int w = image.width(), h = image.height();
    if (image.depth() != 32 || std::abs(dx) >= w || std::abs(dy) >= h) return;
    const std::size_t bytes = std::size_t(w - std::abs(dx)) * 4;
    const int toX = std::max(dx, 0), fromX = std::max(-dx, 0);
    const auto move = [&](int y) {
        std::memmove(image.scanLine(y) + toX * 4, image.constScanLine(y - dy) + fromX * 4, bytes);
    };
    if (dy > 0)
        for (int y = h - 1; y >= dy; --y) move(y);
    else
        for (int y = 0; y < h + dy; ++y) move(y);
}

std::optional<pal::gui::Point_t> Window_t::PanOffset() const
{
    // The shift of the picture when only the centre moved since the last complete render: the
    // pixel where the last view's top left corner lies now, when it is whole.
    if (!lastRendered_ || fullRenderNeeded_ || isPrinting_) return std::nullopt;
    // A drag's quick picture lacks the lines and labels: the first render after it draws it all.
    if (lastRenderQuick_ && !IsQuickDrawing()) return std::nullopt;
    const Projector_t& p = GetProjector();
    const ProjectorState_t now = p.GetState();
    if (now.scale != lastRendered_->scale || now.angle != 0 || lastRendered_->angle != 0 ||
        !(now.screenRect.Round() == lastRendered_->screenRect.Round()))
        return std::nullopt;
    const ScrnPoint_t corner = p.PositionToScreenExact(lastCorner_);
    const double ox = std::round(corner.x), oy = std::round(corner.y);
    if (std::abs(corner.x - ox) > 0.05 || std::abs(corner.y - oy) > 0.05) return std::nullopt;
    const IntRect_t r = p.GetScreenRect();
    if (std::abs(ox) >= (r.right - r.left) / 2 || std::abs(oy) >= (r.bottom - r.top) / 2) return std::nullopt;
    const geo::Box_t v = p.GetVisibleBox();
    if (v.IsEmpty() || v.East() < v.West()) return std::nullopt;
    return pal::gui::Point_t{static_cast<std::int32_t>(ox), static_cast<std::int32_t>(oy)};
}

bool Window_t::RenderStateChanged() const
{
    if (buffersInvalid_ || colorScheme_ != renderScheme_ || baseMapFile_ != renderBaseMap_ ||
        baseMap_.IsOpen() != renderBaseOpen_)
        return true;
    const ProjectorState_t now = GetProjector().GetState();
    return now.scale != renderView_.scale || now.centre.GetLatitude() != renderView_.centre.GetLatitude() ||
           now.centre.GetLongitude() != renderView_.centre.GetLongitude() || now.angle != renderView_.angle ||
           !(now.screenRect.Round() == renderView_.screenRect.Round());
}

bool Window_t::RenderMaps(pal::gui::Dc_t& target)
{
    if (!viewChanged_ && !redrawPending_ && !isPrinting_) return false;
    RenderFlag_t flag(rendering_);
    // The map buffer changes: its relief is worked out again once the maps are drawn.
    shadingReady_ = false;
    renderView_ = GetProjector().GetState();
    renderBaseMap_ = baseMapFile_;
    renderBaseOpen_ = baseMap_.IsOpen();
    renderScheme_ = colorScheme_;
    const IntRect_t sr = GetProjector().GetScreenRect();
    const std::int32_t width = sr.right - sr.left, height = sr.bottom - sr.top;
    // A pan keeps the picture: it moves with the map and only the uncovered strips are drawn.
    std::vector<pal::gui::Rect_t> parts;
    const std::optional<pal::gui::Point_t> pan = PanOffset();
    if (pan && baseMap_.IsOpen()) {
        lastPanStep_ = true;
        hatchOrigin_ += QPoint(pan->x, pan->y);
        if (pan->x != 0 || pan->y != 0) {
            mapDc_->End();
            paintStateValid_ = false;
            ShiftPicture(mapBitmap_->Image(), pan->x, pan->y);
            if (demShader_ && demShader_->MaskHasHoles()) ShiftPicture(demShader_->Mask(), pan->x, pan->y);
        }
        if (pan->x > 0) parts.push_back({0, 0, pan->x, height});
        if (pan->x < 0) parts.push_back({width + pan->x, 0, width, height});
        const std::int32_t left = std::max(pan->x, 0), right = std::min(width + pan->x, width);
        if (pan->y > 0) parts.push_back({left, 0, right, pan->y});
        if (pan->y < 0) parts.push_back({left, height + pan->y, right, height});
    } else {
        lastPanStep_ = false;
        hatchOrigin_ = QPoint(0, 0);
        parts.push_back({0, 0, width, height});
    }
    levelBitsDrawn_ = baseMap_.IsOpen() ? baseMap_.GetLevelBits() : 0;
    detailMapsDrawn_ = false;
    labels_.reset();
    roadLabels_.clear();
    const bool wholeView = parts.size() == 1 && parts[0].Width() == width && parts[0].Height() == height;
    const auto newLabels = [&] {
        if (!IsQuickDrawing())
            labels_ = std::make_unique<Dymo_t>(GetProjector().GetScreenRect(), GetLabelMetrics(), LabelUnits_t{});
    };
    // The labels come in the order of a full render: with the whole view, or by a pass of their own.
    if (wholeView) newLabels();
    // Until this render ends complete, the next one draws everything.
    lastRendered_.reset();
    // The relief goes with the picture from the first copy on: it depends on the view alone, and
    // what the last view shares with this one is kept. Land is shaded until water is drawn.
    maskHasWater_ = false;
    if (demShadingOn_ && demShader_ && baseMap_.IsOpen()) {
        for (const pal::gui::Rect_t& part : parts) demShader_->AllowRelief(part);
        baseMap_.SelectLevel(DrawingLevelBits());
        ShadeView();
    }
    // The searches keep the named features for the labels of the next pan step: a whole view's
    // anew, a pan step's strips added to the last view's.
    struct LabelRecording_t {
        LabelRecord_t& record;
        ~LabelRecording_t() { record = LabelRecord_t::kNone; }
    } recording{labelRecord_};
    if (wholeView || IsQuickDrawing()) labelFeatures_.Clear();
    if (!IsQuickDrawing()) labelRecord_ = wholeView ? LabelRecord_t::kView : LabelRecord_t::kStrip;
    for (const pal::gui::Rect_t& part : parts) {
        if (part.Width() <= 0 || part.Height() <= 0) continue;
        renderClip_ = pal::gui::Region_t(part);
        const bool whole = part.Width() == width && part.Height() == height;
        RenderPart(target, whole ? GetProjector().GetVisibleBox() : GetProjector().RectToBox({part.left, part.top, part.right, part.bottom}));
    }
    if (!wholeView && !IsQuickDrawing()) {
        // A pan step drew the strips; the labels of the whole view are collected again, from
        // the named features kept of the last view and its strips.
        renderClip_.reset();
        newLabels();
        labelsOnly_ = true;
        labelRecord_ = LabelRecord_t::kView;
        try {
            RenderPart(target, GetProjector().GetVisibleBox());
        } catch (...) {
            labelsOnly_ = false;
            throw;
        }
        labelsOnly_ = false;
    }
    renderClip_.reset();
    mapDc_->SelectClipRegion(nullptr);
    // The detailed maps drawn may not be those the relief was worked out for.
    EndMaskPainting();
    if (demShadingOn_ && demShader_ && baseMap_.IsOpen()) ShadeView();
    ++renderCount_;
    CheckRenderAbort(target);
    lastRendered_ = GetProjector().GetState();
    lastCorner_ = GetProjector().ScreenToPosition({0, 0});
    lastRenderQuick_ = IsQuickDrawing();
    fullRenderNeeded_ = false;
    return true;
}

void Window_t::RenderPart(pal::gui::Dc_t& target, const geo::Box_t& v)
{
    const IntRect_t sr = GetProjector().GetScreenRect();
    const MapStyles_t& styles = CurrentStyles();
    ClipMap(nullptr);
    if (!labelsOnly_) {
        mapDc_->FillRect({0, 0, sr.right - sr.left, sr.bottom - sr.top}, styles.Background());
        DrawGraticule(*mapDc_);
    }
    if (!baseMap_.IsOpen()) return;
    const WindowRenderWaitCursor_t waitCursor(!labelsOnly_ && !IsQuickDrawing());
    if (!labelsOnly_) {
        const pal::gui::Region_t productRegion = BoxRegion(GetProductBox());
        const bool marine = GetProduct().GetDisplayFlag1() != 0;
        const pal::gui::Brush_t& land = marine ? styles.MarineLand() : styles.Land();
        mapDc_->FillRegion(productRegion, land);
    }

    const geo::Box_t saveArea = baseMap_.GetQueryArea();
    baseMap_.SelectLevel(DrawingLevelBits());
    levelBitsDrawn_ = std::max(levelBitsDrawn_, baseMap_.GetLevelBits());
    coverageAreas_.clear();
    const geo::Box_t d = v;
    if (!v.IsEmpty() && v.East() < v.West()) {
        const geo::Box_t v1(v.North(), v.South(), INT32_MAX, v.West());
        const geo::Box_t v2(v.North(), v.South(), v.East(), INT32_MIN);
        geo::Box_t d1, d2;
        if (!d.IsEmpty() && d.East() < d.West()) {
            d1 = v1;
            d2 = v2;
        } else if (!d.IsEmpty()) {
            (d.Center().GetLongitude() > 0 ? d1 : d2) = d;
        }
        // Two searches of one map: what they found is not one view's (and such a view is never
        // a pan step's).
        labelRecord_ = LabelRecord_t::kNone;
        labelFeatures_.Clear();
        CollectCoverage(v1);
        CollectCoverage(v2);
        if (DrawsDetailedMaps()) UpdateDetailMaps();
        DrawMapsInBox(target, v1, d1);
        DrawMapsInBox(target, v2, d2);
    } else {
        CollectCoverage(v);
        if (DrawsDetailedMaps()) UpdateDetailMaps();
        DrawMapsInBox(target, v, d);
    }
    baseMap_.SetQueryArea(saveArea);
    if (DrawsDetailedMaps() && WantsAreaFrame()) DrawAreaFrame();
}

void Window_t::CollectCoverage(const geo::Box_t& box)
{
    // The product's single maps that meet the box, each with its box as its coverage polygon.
    if (!baseMap_.IsOpen() || box.IsEmpty()) return;
    const tdb::Product_t& product = GetProduct();
    for (const auto& [id, region] : product.GetRegions()) {
        if (!region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
        const tdb::BoundingBox_t& b = region->GetBoundingBox();
        if (b.GetNorth() < b.GetSouth()) continue;
        const geo::Box_t rb(std::clamp(b.GetNorth(), -kRenderMaxLat, kRenderMaxLat),
                            std::clamp(b.GetSouth(), -kRenderMaxLat, kRenderMaxLat), b.GetEast(), b.GetWest());
        if (!rb.Intersects(box)) continue;
        std::vector<MDB_position_type> polygon{{b.GetNorth(), b.GetWest()}, {b.GetNorth(), b.GetEast()},
                                                {b.GetSouth(), b.GetEast()}, {b.GetSouth(), b.GetWest()}};
        auto it = coverageAreas_.find(id);
        if (it == coverageAreas_.end() || it->second.size() < polygon.size()) coverageAreas_[id] = std::move(polygon);
    }
}

bool Window_t::DrawsDetailedMaps() const
{
    if (!baseMap_.IsOpen() || !HasProduct()) return false;
    const int wanted = GetProjector().GetAdjustedDetailBits();
    return wanted > baseMap_.FinestLevelBits() || wanted >= GetProduct().GetDetailThreshold();
}

std::uint8_t Window_t::DrawingLevelBitsFor(int adjustedDetailBits)
{
    return static_cast<std::uint8_t>(std::clamp(adjustedDetailBits + 2, 0, 32));
}

std::uint8_t Window_t::DrawingLevelBits() const { return DrawingLevelBitsFor(GetProjector().GetAdjustedDetailBits()); }

IntRect_t Window_t::LimitedRect() const
{
    const IntRect_t screen = GetProjector().GetScreenRect();
    if (!HasProduct()) return screen;
    const tdb::RestrictionPair_t& limits = GetProduct().GetSecondRestrictionPair();
    if (!limits.IsComplete()) return screen;
    const std::int64_t width = std::int64_t(screen.right) - screen.left;
    const std::int64_t height = std::int64_t(screen.bottom) - screen.top;
    const std::int64_t w = std::min<std::int64_t>(width, limits.a.Get());
    const std::int64_t h = std::min<std::int64_t>(height, limits.b.Get());
    const auto left = static_cast<std::int32_t>(screen.left + (width - w) / 2);
    const auto top = static_cast<std::int32_t>(screen.top + (height - h) / 2);
    return {left, top, static_cast<std::int32_t>(left + w), static_cast<std::int32_t>(top + h)};
}

bool Window_t::WantsAreaFrame() const
{
    if (!HasProduct() || !GetProduct().GetSecondRestrictionPair().IsComplete()) return false;
    const IntRect_t limited = LimitedRect(), screen = GetProjector().GetScreenRect();
    return limited.left != screen.left || limited.top != screen.top || limited.right != screen.right ||
           limited.bottom != screen.bottom;
}

pal::gui::Region_t Window_t::BoundedRegion() const
{
    const IntRect_t r = LimitedRect();
    pal::gui::Region_t region(pal::gui::Rect_t{r.left, r.top, r.right, r.bottom});
    region.Combine(region, MapRegion(), pal::gui::RegionOp_t::kAnd);
    return region;
}

bool Window_t::BaseMapIsTile(std::uint32_t id) const
{
    // An overview base map's region holds those of the maps drawn over it; a tile's does not.
    const tdb::RegionDir_t& regions = GetProduct().GetRegions();
    const tdb::Region_t* own = regions.FindRegion(id);
    if (!own) return false;
    const tdb::BoundingBox_t& b = own->GetBoundingBox();
    for (const auto& [other, region] : regions) {
        if (other == id || !region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
        const tdb::BoundingBox_t& r = region->GetBoundingBox();
        if (r.GetNorth() <= b.GetNorth() && r.GetSouth() >= b.GetSouth() && r.GetEast() <= b.GetEast() && r.GetWest() >= b.GetWest())
            return false;
    }
    return true;
}

void Window_t::UpdateDetailMaps()
{
    // One opened map per coverage id; the others are closed. The base map's own image is drawn as
    // the base map, never twice, unless it is one tile among the product's maps (a product with no
    // overview map of its own): that map is drawn as the detailed map it is, clipped to its region
    // like the others, and the base map no more; else every other map would cut it where their
    // regions meet it.
    const tdb::Product_t& product = GetProduct();
    for (auto it = detailMaps_.begin(); it != detailMaps_.end();)
        it = coverageAreas_.count(it->first) ? std::next(it) : detailMaps_.erase(it);
    const pal::gui::Region_t productArea = GetProductBox().IsEmpty() ? pal::gui::Region_t() : BoxRegion(GetProductBox());
    for (const auto& [id, polygon] : coverageAreas_) {
        DetailMap_t& entry = detailMaps_[id];
        if (entry.image.empty()) {
            entry.image = ProductMapImage(id);
            std::error_code ec;
            const bool same = std::filesystem::equivalent(entry.image, baseMapFile_, ec);
            entry.usable = false;
            entry.base = same;
            if ((!same || BaseMapIsTile(id)) && std::filesystem::exists(entry.image, ec)) {
                try {
                    const mpl::ImageLocation_t image(entry.image, true, "", nullptr);
                    if (!image.MapNames().empty()) {
                        entry.map.Open(product.GetCode(), image, image.MapNames().front());
                        entry.usable = true;
                    }
                } catch (const glo::Exception_t&) {
                    entry.usable = false;
                }
            }
        }
        std::vector<pal::gui::Point_t> pts;
        for (const MDB_position_type& p : polygon) {
            const IntPoint_t s = GetProjector().PositionToScreen(geo::Position_t(p.lat, p.lon));
            pts.push_back({s.x, s.y});
        }
        entry.coverage = pal::gui::Region_t::Polygon(pts);
        // Nothing of a map is drawn past the product's area.
        if (!productArea.IsEmpty()) entry.coverage.Combine(entry.coverage, productArea, pal::gui::RegionOp_t::kAnd);
    }
    uncovered_ = ScreenRegion();
    baseIsDetail_ = false;
    for (const auto& [id, entry] : detailMaps_)
        if (entry.usable) {
            uncovered_.Combine(uncovered_, entry.coverage, pal::gui::RegionOp_t::kDiff);
            baseIsDetail_ = baseIsDetail_ || entry.base;
        }
}

void Window_t::DrawMapsInBox(pal::gui::Dc_t& target, const geo::Box_t& visible, const geo::Box_t& detail)
{
    if (!baseMap_.IsOpen() || visible.IsEmpty()) return;
    const geo::Box_t saveArea = baseMap_.GetQueryArea();
    baseMap_.SetQueryArea(visible);
    const bool detailed = DrawsDetailedMaps();
    // Copies go out while detailed maps are drawn, or the base map when it is all there is.
    progressiveCopy_ = !detailed || detailMaps_.empty();
    try {
        if (!detailed || ((!uncovered_.IsEmpty() || detailMaps_.empty()) && !baseIsDetail_)) DrawBaseMap(target, visible);
        if (detailed && !detail.IsEmpty() && !detailMaps_.empty()) {
            const pal::gui::Region_t bounded = WantsAreaFrame() ? BoundedRegion() : ScreenRegion();
            ClipMap(&bounded);
            if (!labelsOnly_) FillDetailMapBackgrounds(target, detail);
            progressiveCopy_ = true;
            DrawDetailMaps(target, detail);
            ClipMap(nullptr);
        }
    } catch (const dsk::MediaUnavailable_t&) {
        // A medium of the product's maps went away and was not put back: the render ends, and
        // once it has, the window switches to a product whose maps are there.
        ClipMap(nullptr);
        if (baseMap_.IsOpen()) baseMap_.SetQueryArea(saveArea);
        mediaLost_ = true;
        throw RenderAborted_t(__FILE__, __LINE__);
    }
    baseMap_.SetQueryArea(saveArea);
}

void Window_t::FillDetailMapBackgrounds(pal::gui::Dc_t& target, const geo::Box_t& detail)
{
    const MapStyles_t& styles = CurrentStyles();
    const pal::gui::Brush_t& land = GetProduct().GetDisplayFlag1() != 0 ? styles.MarineLand() : styles.Land();
    for (auto& [id, entry] : detailMaps_) {
        if (!entry.usable || !entry.map.GetBoundingBox().Intersects(detail)) continue;
        mapDc_->FillRegion(entry.coverage, land);
        CheckRenderAbort(target);
    }
}

void Window_t::CheckRenderAbort(pal::gui::Dc_t& target)
{
    // One clock read per call (a call per feature drawn; the clock costs ~90 ns on a virtual machine).
    const auto now = std::chrono::steady_clock::now();
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - renderStart_).count();
    if (elapsed <= std::int64_t(abortDelay_) && !(abortDelay_ == 0)) return;
    // The window system's queue is looked at every 2 ms at most: a look costs more than a feature.
    if (now - lastProbe_ >= std::chrono::milliseconds(2) || abortDelay_ == 0) {
        lastProbe_ = now;
        const std::vector<HeldInput_t>& held = InputProbe_t::Peek();
        // Handling the other waiting events may have changed what this render draws (another
        // product, view, size or scheme): the render ends at once, before it touches anything.
        if (RenderStateChanged()) throw RenderAborted_t(__FILE__, __LINE__);
        const QWidget* widget = GetWidget();
        using Kind_t = HeldInput_t::Kind_t;
        for (std::size_t i = 0; i < held.size(); ++i) {
            const HeldInput_t& in = held[i];
            if (!InputProbe_t::IsFor(in, widget)) continue;
            if (currentTool_ && currentTool_->InterruptsDrawing()) {
                if (in.kind == Kind_t::kLeftDown)
                    for (std::size_t j = i + 1; j < held.size(); ++j)
                        if (held[j].kind == Kind_t::kLeftUp && InputProbe_t::IsFor(held[j], widget) && held[j].time >= in.time)
                            throw RenderAborted_t(__FILE__, __LINE__);
                if (in.kind == Kind_t::kRightDown && scale_->GetLevel() + 1 < scale_->GetTable().GetLevelCount())
                    throw RenderAborted_t(__FILE__, __LINE__);
            }
            if (in.kind == Kind_t::kWheel) throw RenderAborted_t(__FILE__, __LINE__);
            if (in.kind != Kind_t::kKeyDown) continue;
            switch (in.key) {
            case pal::gui::kVkControl:
                break;
            case 'G':
                if (in.control) throw RenderAborted_t(__FILE__, __LINE__);
                break;
            case pal::gui::kVkUp: case pal::gui::kVkDown: case pal::gui::kVkRight: case pal::gui::kVkLeft:
            case pal::gui::kVkPrior: case pal::gui::kVkNext: case pal::gui::kVkHome: case pal::gui::kVkEnd:
                throw RenderAborted_t(__FILE__, __LINE__);
            case pal::gui::kVkAdd: case pal::gui::kVkOemPlus:
                if (scale_->GetLevel() != 0) throw RenderAborted_t(__FILE__, __LINE__);
                break;
            case pal::gui::kVkSubtract: case pal::gui::kVkOemMinus:
                if (scale_->GetLevel() + 1 < scale_->GetTable().GetLevelCount()) throw RenderAborted_t(__FILE__, __LINE__);
                break;
            default:
                break;
            }
        }
    }
    if (progressiveCopy_ && elapsed > std::int64_t(abortDelay_)) {
        pal::gui::Rect_t bounds = mapDc_->GetBounds();
        mapDc_->ResetBounds();
        if (!drawnBounds_.isNull()) {
            const pal::gui::Rect_t d = pal::gui::FromQRect(drawnBounds_ & QRect(0, 0, mapBitmap_->GetSize().cx, mapBitmap_->GetSize().cy));
            bounds = bounds.Width() > 0 && bounds.Height() > 0
                         ? pal::gui::Rect_t{std::min(bounds.left, d.left), std::min(bounds.top, d.top), std::max(bounds.right, d.right),
                                            std::max(bounds.bottom, d.bottom)}
                         : d;
            drawnBounds_ = QRect();
        }
        if (bounds.Width() > 0 && bounds.Height() > 0) {
            CopyMapPicture(target, bounds, __LINE__);
            if (HasWindow() && &target != mapDc_.get()) Flush(bounds);
        }
        if (progressListener_) progressListener_();
        renderStart_ = std::chrono::steady_clock::now();
    }
}

pal::gui::Region_t Window_t::ScreenRegion() const
{
    const IntRect_t r = GetProjector().GetScreenRect();
    return pal::gui::Region_t(pal::gui::Rect_t{r.left, r.top, r.right, r.bottom});
}

pal::gui::Region_t Window_t::BoxRegion(const geo::Box_t& box) const { return MakeRegion(GetProjector().BoxToRegion(box)); }

pal::gui::Region_t Window_t::MapRegion() const { return MakeRegion(GetProjector().GetScreenMapRegion()); }

QImage Window_t::RenderImage()
{
    // The picture goes to a kept image of the window's size, as a paint goes to the window's own.
    const IntRect_t sr = GetProjector().GetScreenRect();
    const QSize size(std::max(sr.right - sr.left, 1), std::max(sr.bottom - sr.top, 1));
    if (renderTarget_.size() != size) renderTarget_ = QImage(size, QImage::Format_RGB32);
    {
        pal::gui::Dc_t dc(&renderTarget_);
        redrawPending_ = true;
        Draw(dc);
        dc.End();
    }
    return renderTarget_;
}

} // namespace map
