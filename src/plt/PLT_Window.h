#ifndef PLT_WINDOW_H
#define PLT_WINDOW_H
// PLT_Window.h - the plot window the profile windows derive from: an x and a y scale fitted to
// its series, the series drawn as polylines inside the axes over a background colour, and a
// selected x position (the selector) set and dragged with the left mouse button.

#include "plt/PLT_Scale.h"
#include "plt/PLT_WindowBase.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace plt {

struct PlotPoint_t {
    double x = 0.0, y = 0.0;
};

// One curve; points that are not finite break it into pieces (a profile with missing elevations).
struct Series_t {
    std::vector<PlotPoint_t> points;
    pal::gui::Color_t color = 0;
};

class Window_t : public WindowBase_t {
public:
    // Pixels between the client edges and the plot area, where the axes lie.
    static constexpr std::int32_t kMarginLeft = 40, kMarginRight = 8, kMarginTop = 8, kMarginBottom = 20;

    // Adding or clearing series fits both scales to the data anew (shows all of it).
    std::size_t AddSeries(Series_t series);
    void ClearSeries();
    const std::vector<Series_t>& GetSeries() const noexcept { return series_; }

    void SetBackground(pal::gui::Color_t color);
    pal::gui::Color_t GetBackground() const noexcept { return background_; }

    // The selected x value, if any; setting one outside the data range clears it.
    const std::optional<double>& GetSelectedX() const noexcept { return selectedX_; }
    void SetSelectedX(std::optional<double> x);

    const LinearScale_t& GetXScale() const noexcept { return xScale_; }
    const LinearScale_t& GetYScale() const noexcept { return yScale_; }
    // The rectangle inside the axes where the series are drawn.
    Rect_t GetPlotArea() const noexcept { return area_; }

    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomAll() override;
    bool CanZoomIn() const override;
    bool CanZoomOut() const override;

protected:
    // Called after the user moved or cleared the selector.
    virtual void SelectorMoved() {}

    void Initialise() override;
    void Resize(std::int32_t width, std::int32_t height) override;
    void Draw(Dc_t& dc) override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnMouseMove(std::int32_t x, std::int32_t y, std::uint32_t flags) override;
    void OnRightDown(std::int32_t x, std::int32_t y) override;
    void OnRightUp(std::int32_t x, std::int32_t y) override;
    void SetCursorAt(std::int32_t x, std::int32_t y) override;
    // Line and page codes pan the shown range; top and bottom go to its ends.
    void OnVScroll(pal::gui::ScrollCode_t code, std::int32_t position, pal::gui::ScrollBar_t bar) override;
    void OnHScroll(pal::gui::ScrollCode_t code, std::int32_t position, pal::gui::ScrollBar_t bar) override;

    void DrawAxes(Dc_t& dc) const;
    void DrawSeries(Dc_t& dc, const Series_t& series) const;
    void DrawSelector(Dc_t& dc) const;
    pal::gui::Point_t ToPixel(const PlotPoint_t& p) const;

private:
    void FitScales();
    void MoveSelectorTo(std::int32_t x);
    static void Scroll(LinearScale_t& scale, pal::gui::ScrollCode_t code, double sign);

    std::vector<Series_t> series_;
    LinearScale_t xScale_, yScale_;
    Rect_t area_;
    pal::gui::Color_t background_ = pal::gui::Rgb(255, 255, 255);
    std::optional<double> selectedX_;
    bool dragging_ = false;
};

} // namespace plt

#endif
