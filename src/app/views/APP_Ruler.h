#ifndef APP_RULER_H
#define APP_RULER_H
// APP_Ruler.h - the map window's measuring tool: each left click adds a point, a right click
// finishes the path, the next left click starts a new one. The status text gives the length of
// the path (great circles), the area it encloses when closed, the bearing from the first point
// and the names of the first and the current point. A click on a named object snaps onto it.

#include "gdi/GDI_RubberBand.h"
#include "geo/GEO_Position.h"
#include "map/gui/MAP_Tool.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace app {

class MapWindow_t;

// The figures of a measured path, in metres and square metres; the pure arithmetic of the tool.
struct RulerFigures_t {
    double length = 0;
    double area = 0;
};
// Length (great circles) and enclosed area of the path closed back to its first point.
RulerFigures_t MeasurePath(const std::vector<geo::Position_t>& points);

class Ruler_t : public map::AbstTool_t {
public:
    enum State_t : int { kIdle = 0, kMeasuring = 2, kFinished = 3 };
    static constexpr int kCursor = 8713;

    explicit Ruler_t(MapWindow_t& window);
    ~Ruler_t() override;

    // map::Tool_t
    void Activate() override;
    void Deactivate() override;
    void OnLButtonDown(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnRButtonUp(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseEnter(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseMove(std::uint32_t flags, pal::gui::Point_t point) override;
    void OnMouseLeave() override;
    void PreDraw() override;
    void RedrawFeedback(pal::gui::Point_t point) override;
    // The map window's reset command (Escape): drops the measurement, as a right click does.
    void OnToolCommand() override { Reset(); }

    void Reset();
    int GetState() const noexcept { return state_; }
    std::string GetStatusText() const { return statusText_; }
    bool HasFeedback() const override { return band_ != nullptr; }

    const std::vector<geo::Position_t>& GetPoints() const noexcept { return points_; }
    double GetLength() const noexcept { return length_; }
    double GetArea() const noexcept { return area_; }
    // The figures the status text shows for the cursor at the point (length and area with the
    // cursor as a tentative last point while measuring; bearing from the first point).
    struct Shown_t {
        double length = 0, area = 0, bearing = 0;
    };
    const Shown_t& GetShown() const noexcept { return shown_; }

private:
    void AddPoint(std::uint32_t flags, pal::gui::Point_t point);
    void UpdateStatus(pal::gui::Point_t point);
    void DrawPath();
    void EnsureBand();
    void Recompute();

    MapWindow_t* window_;
    std::unique_ptr<gdi::XorLine_t> band_;
    int state_ = kIdle;
    std::string statusText_;
    std::string startName_;
    std::string endName_;
    std::vector<geo::Position_t> points_;
    double length_ = 0;
    double area_ = 0;
    double areaSum_ = 0;
    std::int32_t lowestLatitude_ = 1073741824;
    std::int32_t highestLatitude_ = -1073741824;
    Shown_t shown_;
};

} // namespace app

#endif
