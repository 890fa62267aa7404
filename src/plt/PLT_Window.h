#ifndef PLT_WINDOW_H
#define PLT_WINDOW_H
// PLT_Window.h - the plot control of the elevation profiles: two scales, a projector, a
// background, plots drawn in order and at most one selector. It lays out the title, the axes and
// the plot rectangle, paints back to front into the base's off-screen image, forwards zoom and
// scroll to the scales and the mouse to the selector. A profile window derives from it and hands
// it each part, which the window owns from then on.

#include "plt/PLT_Layers.h"
#include "plt/PLT_WindowBase.h"

#include <memory>
#include <vector>

namespace plt {

class Window_t : public WindowBase_t {
public:
    explicit Window_t(const WindowSettings_t& settings);
    ~Window_t() override;

    void SetXScale(std::unique_ptr<ScaleIntf_t> scale) { xScale_ = std::move(scale); }
    void SetYScale(std::unique_ptr<ScaleIntf_t> scale) { yScale_ = std::move(scale); }
    void SetProjector(std::unique_ptr<ProjectorIntf_t> projector) { projector_ = std::move(projector); }
    void SetBackground(std::unique_ptr<BackgroundIntf_t> background) { background_ = std::move(background); }
    void AddPlot(std::unique_ptr<PlotIntf_t> plot) { plots_.push_back(std::move(plot)); }
    void SetSelector(std::unique_ptr<SelectorIntf_t> selector) { selector_ = std::move(selector); }

    ScaleIntf_t& GetXScale() { return *xScale_; }
    ScaleIntf_t& GetYScale() { return *yScale_; }
    const ProjectorIntf_t& GetProjector() const { return *projector_; }
    SelectorIntf_t* GetSelector() { return selector_.get(); }
    const WindowSettings_t& GetSettings() const noexcept { return settings_; }
    // The rectangles the last layout gave (client coordinates); parts keep pointers to them.
    const Rect_t& PlotRect() const noexcept { return plotRect_; }
    const Rect_t& XAxisRect() const noexcept { return xAxisRect_; }
    const Rect_t& YAxisRect() const noexcept { return yAxisRect_; }

    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomAll() override;
    bool CanZoomIn() const override;
    bool CanZoomOut() const override;

    // After the data of the series changed: the scales and layers start again (the next paint
    // zooms to the whole data).
    void Reset();
    // The whole picture into a context of the client size (also the paint of the window).
    void Paint(Dc_t& dc, std::int32_t width, std::int32_t height);
    // Places title, axes and plot for the client size; false when no room is left to plot.
    bool Layout(Dc_t& dc, std::int32_t width, std::int32_t height);

protected:
    void Initialise() override { Reset(); }
    void Resize(std::int32_t width, std::int32_t height) override;
    void Draw(Dc_t& dc) override;
    void OnLeftDown(std::int32_t x, std::int32_t y) override;
    void OnLeftUp(std::int32_t x, std::int32_t y) override;
    void OnMouseMove(std::int32_t x, std::int32_t y, std::uint32_t flags) override;
    void OnRightDown(std::int32_t x, std::int32_t y) override;
    void OnRightUp(std::int32_t x, std::int32_t y) override;
    void SetCursorAt(std::int32_t x, std::int32_t y) override;
    void OnVScroll(pal::gui::ScrollCode_t code, std::int32_t position, pal::gui::ScrollBar_t bar) override;
    void OnHScroll(pal::gui::ScrollCode_t code, std::int32_t position, pal::gui::ScrollBar_t bar) override;
    void DrawAxes(Dc_t& dc);

private:
    WindowSettings_t settings_;
    std::unique_ptr<ScaleIntf_t> xScale_, yScale_;
    std::unique_ptr<ProjectorIntf_t> projector_;
    std::unique_ptr<BackgroundIntf_t> background_;
    std::vector<std::unique_ptr<PlotIntf_t>> plots_;
    std::unique_ptr<SelectorIntf_t> selector_;
    Rect_t plotRect_, xAxisRect_, yAxisRect_;
    pal::gui::Font_t titleFont_;
};

} // namespace plt

#endif
