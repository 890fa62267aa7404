#ifndef MAP_PROJECTOR_H
#define MAP_PROJECTOR_H
// MAP_Projector.h - conversion between map positions and window pixels for one map view: north
// up (CosProjector_t) or turned by an angle (AngledProjector_t); polylines projected and clipped.

#include "geo/GEO_Box.h"
#include "geo/GEO_Polyline.h"
#include "geo/GEO_Position.h"
#include "map/MAP_GenericBox.h"
#include "map/MAP_Geometry.h"
#include "map/MAP_ProductSelection.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace map {

using ScrnPolyline_t = std::vector<ScrnPoint_t>;
using ScrnPolylines_t = std::vector<ScrnPolyline_t>;

struct ProjectorState_t {
    double scale = 0;
    geo::Position_t centre;
    ScrnRect_t screenRect;
    double angle = 0;
};

// One piece of a window region: the window rectangle `rect` (right and bottom edges outside, as
// a window rectangle's), or, when not a rectangle, a convex polygon inside the clipping
// rectangle it was cut to (alternate filling).
struct RegionPiece_t {
    bool isRect = false;
    IntRect_t rect;
    std::vector<IntPoint_t> polygon;
};
// A window region as the union of its pieces; no piece is the empty region. The map display's
// drawing side turns it into a drawing region.
using RegionShape_t = std::vector<RegionPiece_t>;

// Appends the part of clip that the quadrilateral (corners in order around it) covers: nothing,
// the rectangle itself, or the quadrilateral cut to it. Corners that are not numbers give
// nothing.
void AppendQuadRegion(const ScrnPoint_t (&quad)[4], const ScrnRect_t& clip, RegionShape_t& out);

struct PixelSize_t {
    std::int64_t width = 0;
    std::int64_t height = 0;
};

// Degrees normalised into [0, 360), also for an angle so slightly negative that adding 360
// rounds to 360.
double NormalizeDegrees(double degrees) noexcept;

// Appends the pieces of line inside rect (edges included) to out.
void ClipScrnPolyline(const ScrnPolyline_t& line, const ScrnRect_t& rect, ScrnPolylines_t& out);

// The scale is semicircles of latitude per pixel.
class Projector_t {
public:
    virtual ~Projector_t() = default;
    virtual void SetScale(double scale) = 0;
    virtual double GetScale() const = 0;
    virtual double GetLongitudeScale() const = 0;
    virtual int GetDetailBits() const = 0;
    virtual int GetAdjustedDetailBits() const = 0;
    virtual void SetAngle(double degrees) = 0;
    virtual double GetAngle() const = 0;
    virtual void SetCenter(const geo::Position_t& centre) = 0;
    virtual geo::Position_t GetCenter() const = 0;
    virtual geo::Box_t GetScreenBox() const = 0;
    virtual geo::Box_t GetVisibleBox() const = 0;
    virtual IntPoint_t GetCenterPoint() const = 0;
    virtual void SetScreenRect(const IntRect_t& rect) = 0;
    virtual IntRect_t GetScreenRect() const = 0;
    // The part of the window rectangle that the world covers.
    virtual RegionShape_t GetScreenMapRegion() const = 0;
    virtual IntRect_t GetVisibleRect() const = 0;
    // The same within the visible rectangle.
    virtual RegionShape_t GetVisibleMapRegion() const = 0;
    virtual int PixelsToUnits(unsigned pixels) const = 0;
    virtual geo::Position_t ScreenToPosition(const IntPoint_t& point) const = 0;
    virtual geo::Box_t RectToBox(const IntRect_t& rect) const = 0;
    // The map area under a window rectangle, turned with the projector and marked when it
    // crosses the 180-degree meridian.
    virtual GenericMapBox_t RectToMapBox(const IntRect_t& rect) const = 0;
    virtual geo::Circle_t CircleAt(const IntPoint_t& point, unsigned radius) const = 0;
    virtual IntPoint_t PositionToScreen(const geo::Position_t& position) const = 0;
    // The part of the window rectangle that the box covers; a box across the meridian opposite
    // the centre gives both of its pieces.
    virtual RegionShape_t BoxToRegion(const geo::Box_t& box) const = 0;
    virtual void ProjectPolyline(const std::vector<geo::Position_t>& line, const geo::Box_t& box,
                                 ScrnPolylines_t& out) const = 0;
    virtual PixelSize_t ExtentToPixelSize(std::uint32_t latSpan, std::uint32_t lonSpan) const = 0;
    virtual PixelSize_t DeltaToPixelOffset(std::uint32_t latSpan, std::uint32_t lonSpan) const = 0;
    virtual void SetDetailOffset(int offset) = 0;
    virtual int GetDetailOffset() const = 0;
    virtual bool TakeChanged() = 0;
    virtual void CopyFrom(const Projector_t& other) = 0;
    virtual std::unique_ptr<Projector_t> Clone() const = 0;
    virtual ProjectorState_t GetState() const = 0;
    virtual ScrnPoint_t DeltaToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const = 0;
    virtual ScrnPoint_t PositionToScreenExact(const geo::Position_t& position) const = 0;
    virtual ScrnPoint_t ExtentToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const = 0;
    virtual const std::uint32_t* GetWrapLongitude() const = 0;
};

// What both projectors share: the stored view, the product selection listener face, the
// detail level, the polyline projection and the integer conversions.
class AbstProjector_t : public Projector_t, public ProductSelectionListener_t {
public:
    AbstProjector_t(ProductSelection_t& selection, double scale, const geo::Position_t& centre,
                    const IntRect_t& screenRect, int detailOffset);
    AbstProjector_t(const AbstProjector_t& other);
    AbstProjector_t& operator=(const AbstProjector_t&) = delete;
    ~AbstProjector_t() override;

    void SetScale(double scale) override;
    int GetDetailBits() const override;
    int GetAdjustedDetailBits() const override;
    void SetCenter(const geo::Position_t& centre) override;
    geo::Position_t GetCenter() const override { return centre_; }
    geo::Box_t GetScreenBox() const override;
    geo::Box_t GetVisibleBox() const override;
    IntPoint_t GetCenterPoint() const override;
    void SetScreenRect(const IntRect_t& rect) override;
    IntRect_t GetScreenRect() const override { return screenRect_.Round(); }
    IntRect_t GetVisibleRect() const override { return visibleRect_.Round(); }
    RegionShape_t GetScreenMapRegion() const override { return WorldRegion(screenRect_); }
    RegionShape_t GetVisibleMapRegion() const override { return WorldRegion(visibleRect_); }
    RegionShape_t BoxToRegion(const geo::Box_t& box) const override;
    int PixelsToUnits(unsigned pixels) const override;
    geo::Position_t ScreenToPosition(const IntPoint_t& point) const override;
    geo::Box_t RectToBox(const IntRect_t& rect) const override;
    geo::Circle_t CircleAt(const IntPoint_t& point, unsigned radius) const override;
    IntPoint_t PositionToScreen(const geo::Position_t& position) const override;
    void ProjectPolyline(const std::vector<geo::Position_t>& line, const geo::Box_t& box,
                         ScrnPolylines_t& out) const override;
    PixelSize_t ExtentToPixelSize(std::uint32_t latSpan, std::uint32_t lonSpan) const override;
    void SetDetailOffset(int offset) override { detailOffset_ = offset; }
    int GetDetailOffset() const override { return detailOffset_; }
    bool TakeChanged() override;
    void CopyFrom(const Projector_t& other) override;
    ProjectorState_t GetState() const override;
    const std::uint32_t* GetWrapLongitude() const override { return &wrapLongitude_; }

    void OnProductSelectionChanged() override { Update(); }
    // Windows whose drawing calls take 16-bit coordinates; never the case on this platform, so
    // only tests turn it on.
    void SetSixteenBitCoordinates(bool on) noexcept { sixteenBit_ = on; }

protected:
    void Update();
    // The conversion in doubles, before rounding; x is not clamped.
    virtual ScrnPoint_t MapToScreen(double longitude, double latitude) const = 0;
    virtual Point_t ScreenToMap(double x, double y) const = 0;
    virtual void Rebuild(double sx) = 0;
    virtual geo::Box_t CornersToBox(const ScrnRect_t& rect) const = 0;
    double Unwrap(double longitude) const noexcept;
    RegionShape_t WorldRegion(const ScrnRect_t& clip) const;
    geo::Position_t ScreenToPositionExact(double x, double y) const;

    ProductSelection_t& selection_;
    double scale_;
    geo::Position_t centre_;
    ScrnRect_t screenRect_;
    ScrnRect_t visibleRect_;
    bool changed_ = false;
    int detailOffset_;
    std::uint32_t wrapLongitude_ = 0;
    bool sixteenBit_ = false;
    double lonLow_ = 0;
    double lonHigh_ = 0;
    double xMin_ = 0;
    double xMax_ = 0;
};

class CosProjector_t : public AbstProjector_t {
public:
    using AbstProjector_t::AbstProjector_t;

    double GetScale() const override { return ay_ == 0 ? 0 : -1 / ay_; }
    double GetLongitudeScale() const override { return ax_ == 0 ? 0 : 1 / ax_; }
    void SetAngle(double) override {}
    double GetAngle() const override { return 0; }
    GenericMapBox_t RectToMapBox(const IntRect_t& rect) const override { return GenericMapBox_t(RectToBox(rect)); }
    PixelSize_t DeltaToPixelOffset(std::uint32_t latSpan, std::uint32_t lonSpan) const override;
    std::unique_ptr<Projector_t> Clone() const override;
    ScrnPoint_t DeltaToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const override;
    ScrnPoint_t PositionToScreenExact(const geo::Position_t& position) const override;
    ScrnPoint_t ExtentToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const override;

protected:
    ScrnPoint_t MapToScreen(double longitude, double latitude) const override;
    Point_t ScreenToMap(double x, double y) const override;
    void Rebuild(double sx) override;
    geo::Box_t CornersToBox(const ScrnRect_t& rect) const override;

private:
    double east_ = 0, north_ = 0, west_ = 0, south_ = 0;
    double ax_ = 0, bx_ = 0, ay_ = 0, by_ = 0;
};

class AngledProjector_t : public AbstProjector_t {
public:
    AngledProjector_t(ProductSelection_t& selection, double angle, double scale, const geo::Position_t& centre,
                      const IntRect_t& screenRect, int detailOffset);

    double GetScale() const override { return scale_; }
    double GetLongitudeScale() const override { return sx_; }
    void SetAngle(double degrees) override;
    double GetAngle() const override { return angle_; }
    GenericMapBox_t RectToMapBox(const IntRect_t& rect) const override;
    PixelSize_t DeltaToPixelOffset(std::uint32_t latSpan, std::uint32_t lonSpan) const override;
    std::unique_ptr<Projector_t> Clone() const override;
    ScrnPoint_t DeltaToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const override;
    ScrnPoint_t PositionToScreenExact(const geo::Position_t& position) const override;
    ScrnPoint_t ExtentToPixels(std::uint32_t latSpan, std::uint32_t lonSpan) const override;

protected:
    ScrnPoint_t MapToScreen(double longitude, double latitude) const override;
    Point_t ScreenToMap(double x, double y) const override;
    void Rebuild(double sx) override;
    geo::Box_t CornersToBox(const ScrnRect_t& rect) const override;

private:
    double angle_;
    double normAngle_ = 0;
    double sx_ = 0, px_ = 0, py_ = 0, ox_ = 0, oy_ = 0, s_ = 0, c_ = 1;
};

} // namespace map

#endif
