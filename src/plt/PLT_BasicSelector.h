#ifndef PLT_BASICSELECTOR_H
#define PLT_BASICSELECTOR_H
// PLT_BasicSelector.h - the measuring markers A and B of a plot: points of the curve, drawn with
// crosshairs and value labels and, when both are set, dimension lines with the distance and the
// height between them. The mouse handling belongs to the derived selector.

#include "plt/PLT_Layers.h"

#include <optional>
#include <string>
#include <vector>

namespace plt {

class BasicSelector_t : public SelectorIntf_t {
public:
    BasicSelector_t(const SelectorSettings_t& settings, const ProjectorIntf_t& projector, const SeriesIntf_t& xs,
                    const SeriesIntf_t& ys, const Rect_t& plot);

    void Resize(std::int32_t width, std::int32_t height) override;
    void Draw(Dc_t& dc) override;

    // Markers in display units, always points of the curve.
    const std::optional<DataPoint_t>& MarkerA() const noexcept { return markerA_; }
    const std::optional<DataPoint_t>& MarkerB() const noexcept { return markerB_; }
    void SetMarkerA(std::optional<DataPoint_t> p) { markerA_ = p; }
    void SetMarkerB(std::optional<DataPoint_t> p) { markerB_ = p; }
    // The texts of the markers' labels and of the dimensions between them.
    std::string MarkerLabel(const DataPoint_t& p) const;
    std::string DistanceText() const;
    std::string HeightText() const;

protected:
    virtual void DrawCrosshair(Dc_t& dc, pal::gui::Point_t p, std::vector<Rect_t>& occupied, bool isA);
    virtual void DrawMarker(Dc_t& dc, pal::gui::Point_t p, std::vector<Rect_t>& occupied, bool isA);
    virtual void DrawDimensions(Dc_t& dc, pal::gui::Point_t a, pal::gui::Point_t b, const std::string& distance,
                                const std::string& height, std::vector<Rect_t>& occupied);
    virtual void DrawExtra(Dc_t&) {}
    // Inside the plot inflated by 5 pixels left and right and 3 above and below.
    bool InHitRect(std::int32_t x, std::int32_t y) const;
    std::int32_t ClampX(std::int32_t x) const;

    const ProjectorIntf_t* projector_;
    const SeriesIntf_t* xs_;
    const SeriesIntf_t* ys_;
    const Rect_t* plot_;
    std::optional<DataPoint_t> markerA_, markerB_;
    pal::gui::Font_t labelFont_;
    pal::gui::Pen_t crosshairPen_;
    pal::gui::Pen_t crossPen_;

private:
    void DrawHorizontalDimension(Dc_t& dc, std::int32_t lo, std::int32_t hi, const std::string& text,
                                 std::vector<Rect_t>& occupied);
    void DrawVerticalDimension(Dc_t& dc, std::int32_t lo, std::int32_t hi, const std::string& text,
                               std::vector<Rect_t>& occupied);
    // A text in a box of its size plus 4 on each side, centred on the point (the box's left kept
    // within [minLeft, maxRight - width] when given); returns the box.
    Rect_t DrawBoxedText(Dc_t& dc, pal::gui::Point_t centre, const std::string& text, std::int32_t minLeft,
                         std::int32_t maxRight);
};

} // namespace plt

#endif
