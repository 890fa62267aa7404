#ifndef PLT_LAYERS_H
#define PLT_LAYERS_H
// PLT_Layers.h - what a plot window draws, back to front: a background striped between the Y
// ticks, plots (the curve with its fill above or below it, symbols standing on it), and the
// selector, the mouse tool on top. The settings records a profile window is built from.

#include "plt/PLT_LinearScale.h"
#include "plt/PLT_Series.h"

#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <string>

namespace gdi {
class ImageList_t;
}

namespace plt {

using pal::gui::Dc_t;
using pal::gui::Rect_t;

struct PenSettings_t {
    pal::gui::PenStyle_t style = pal::gui::PenStyle_t::kSolid;
    std::int32_t width = 1;
    pal::gui::Color_t color = 0;
    pal::gui::Pen_t Pen() const { return {style, width, color}; }
};

struct BackgroundSettings_t {
    pal::gui::Color_t color1 = 0, color2 = 0;
    PenSettings_t grid;
};

struct AreaPlotSettings_t {
    bool fillToBottom = false;
    std::int32_t markerRadius = 0;
    PenSettings_t markerPen;
    pal::gui::Color_t markerBrush = 0;
    pal::gui::PenStyle_t lineStyle = pal::gui::PenStyle_t::kSolid;
    std::int32_t lineWidth = 2;
    pal::gui::Color_t fill = 0;
};

struct OverlaySettings_t {
    const gdi::ImageList_t* images = nullptr;  // not owned; none: circles only
    PenSettings_t pen;
    pal::gui::Color_t brush = 0;
};

struct SelectorSettings_t {
    PenSettings_t crosshair;
    pal::gui::Color_t cross = 0;
};

struct WindowSettings_t {
    std::string title;
    PenSettings_t frame;
    pal::gui::Color_t background = 0xFFFFFF;
    ScaleSettings_t x, y;
    BackgroundSettings_t stripes;
    AreaPlotSettings_t area;
    OverlaySettings_t overlay;
    SelectorSettings_t selector;
};

class BackgroundIntf_t {
public:
    virtual ~BackgroundIntf_t() = default;
    virtual void Reset() = 0;
    virtual void Draw(pal::gui::Dc_t& dc, const pal::gui::Rect_t& plot) = 0;
};

class PlotIntf_t {
public:
    virtual ~PlotIntf_t() = default;
    virtual void Reset() = 0;
    virtual void Resize(std::int32_t width, std::int32_t height) = 0;
    virtual void Draw(pal::gui::Dc_t& dc, const pal::gui::Rect_t& plot) = 0;
};

class SelectorIntf_t {
public:
    virtual ~SelectorIntf_t() = default;
    virtual void Resize(std::int32_t width, std::int32_t height) = 0;
    virtual void Draw(pal::gui::Dc_t& dc) = 0;
    virtual void OnLButtonDown(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) = 0;
    virtual void OnLButtonUp(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) = 0;
    virtual void OnMouseMove(pal::gui::Window_t& window, std::int32_t x, std::int32_t y, std::uint32_t flags) = 0;
    virtual void OnRButtonDown(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) = 0;
    virtual void OnRButtonUp(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) = 0;
    // The cursor for a point of the client area.
    virtual void OnSetCursor(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) = 0;
};

// Bands between the Y ticks, alternately colour 1 (the lowest) and 2, with grid lines at the
// inner ticks.
class StripedBackground_t : public BackgroundIntf_t {
public:
    StripedBackground_t(const BackgroundSettings_t& settings, const ScaleIntf_t& y) : settings_(settings), y_(&y) {}
    void Reset() override {}
    void Draw(pal::gui::Dc_t& dc, const pal::gui::Rect_t& plot) override;

private:
    BackgroundSettings_t settings_;
    const ScaleIntf_t* y_;
};

// The curve, each segment in the colour of the Y tag where it ends, over a fill between the curve
// and the bottom (or the top) of the plot, with optional point markers.
class AreaPlot_t : public PlotIntf_t {
public:
    AreaPlot_t(const AreaPlotSettings_t& settings, const ProjectorIntf_t& projector, const SeriesIntf_t& xs,
               const SeriesIntf_t& ys)
        : settings_(settings), projector_(&projector), xs_(&xs), ys_(&ys)
    {
    }
    void Reset() override {}
    void Resize(std::int32_t, std::int32_t) override {}
    void Draw(pal::gui::Dc_t& dc, const pal::gui::Rect_t& plot) override;
    // 0: no point markers.
    void SetMarkerRadius(std::int32_t radius) { settings_.markerRadius = radius; }
    std::int32_t GetMarkerRadius() const noexcept { return settings_.markerRadius; }

private:
    AreaPlotSettings_t settings_;
    const ProjectorIntf_t* projector_;
    const SeriesIntf_t* xs_;
    const SeriesIntf_t* ys_;
};

// A circle and the image (Y tag: its index) at each symbol point inside the plot.
class SymbolOverlay_t : public PlotIntf_t {
public:
    SymbolOverlay_t(const OverlaySettings_t& settings, const ProjectorIntf_t& projector, const SeriesIntf_t& xs,
                    const SeriesIntf_t& ys)
        : settings_(settings), projector_(&projector), xs_(&xs), ys_(&ys)
    {
    }
    void Reset() override {}
    void Resize(std::int32_t, std::int32_t) override {}
    void Draw(pal::gui::Dc_t& dc, const pal::gui::Rect_t& plot) override;

private:
    OverlaySettings_t settings_;
    const ProjectorIntf_t* projector_;
    const SeriesIntf_t* xs_;
    const SeriesIntf_t* ys_;
};

} // namespace plt

#endif
