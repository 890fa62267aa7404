#ifndef PLT_LINEARSCALE_H
#define PLT_LINEARSCALE_H
// PLT_LinearScale.h - the axes of a plot: the data range of its series, the range shown (zoomed
// and scrolled), the ticks at steps of 1, 2, 2.5 or 5 times a power of ten, the room the axis
// needs and its drawing. The X axis shows its exact ends with round steps between; the Y axis
// widens its range to whole steps and keeps 10 % of the data's height as margins.

#include "plt/PLT_Series.h"

#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <string>
#include <vector>

namespace plt {

struct Tick_t {
    double value = 0;      // display units
    std::int32_t length = 0;
};

struct ScaleSettings_t {
    std::string title;
    std::int32_t density = 0;
    std::int32_t tickLength = 5;
    std::int32_t lineWidth = 2;
    pal::gui::Color_t color = 0;  // of the solid axis pen
};

// Font heights of the axes and selector labels for a window of that size.
std::int32_t LabelFontHeight(std::int32_t width, std::int32_t height);

// The scroll bars' fixed logical range: positions 0 to 65534.
constexpr double kScrollUnits = 65535.0;

class ScaleDataIntf_t {
public:
    virtual ~ScaleDataIntf_t() = default;
    virtual const std::vector<Tick_t>& Ticks() const = 0;
    virtual bool HasNoTicks() const = 0;
    virtual const Tick_t& TickAt(std::size_t index) const = 0;
    virtual std::size_t TickCount() const = 0;
    virtual double DataMin() const = 0;
    virtual double DataMax() const = 0;
    virtual double RangeMin() const = 0;
    virtual double RangeMax() const = 0;
    virtual void SetEndLabelDigits() = 0;
    virtual void ClearEndLabelDigits() = 0;
    virtual std::int32_t ValueToPixel(std::int32_t length, double value) const = 0;
    virtual double PixelToValue(std::int32_t length, double pixel) const = 0;
    virtual double TickStep() const = 0;
    virtual bool MakeTicks() = 0;
};

class ScaleRenderingIntf_t {
public:
    virtual ~ScaleRenderingIntf_t() = default;
    virtual void Reset() = 0;
    virtual void Resize(std::int32_t width, std::int32_t height) = 0;
    virtual std::int32_t Measure(pal::gui::Dc_t& dc) = 0;
    virtual void Draw(pal::gui::Dc_t& dc, const pal::gui::Rect_t& axis) = 0;
    virtual void ZoomIn() = 0;
    virtual void ZoomOut() = 0;
    virtual void ZoomFull() = 0;
    virtual bool CanZoomIn() const = 0;
    virtual bool CanZoomOut() const = 0;
    virtual void Scroll(pal::gui::ScrollCode_t code, std::int32_t position) = 0;
    virtual pal::gui::ScrollInfo_t GetScrollInfo() const = 0;
};

class ScaleIntf_t : public ScaleDataIntf_t, public ScaleRenderingIntf_t {};

class Scale_t : public ScaleIntf_t {
public:
    explicit Scale_t(const SeriesIntf_t& series) : series_{&series} {}

    const std::vector<Tick_t>& Ticks() const override { return ticks_; }
    bool HasNoTicks() const override { return ticks_.empty(); }
    const Tick_t& TickAt(std::size_t index) const override { return ticks_.at(index); }
    std::size_t TickCount() const override { return ticks_.size(); }
    double DataMin() const override;
    double DataMax() const override;
    double RangeMin() const override { return rangeMin_; }
    double RangeMax() const override { return rangeMax_; }
    void SetEndLabelDigits() override { endLabelDigits_ = true; }
    void ClearEndLabelDigits() override { endLabelDigits_ = false; }

    double VisibleMin() const noexcept { return visibleMin_; }
    double VisibleMax() const noexcept { return visibleMax_; }
    const SeriesIntf_t& FirstSeries() const { return *series_.front(); }
    // True when the scale has no series or every one is empty.
    bool AllEmpty() const;

protected:
    std::vector<const SeriesIntf_t*> series_;
    double rangeMin_ = 0, rangeMax_ = 0;
    double visibleMin_ = 0, visibleMax_ = 0;
    std::vector<Tick_t> ticks_;
    bool endLabelDigits_ = false;
};

class LinearScale_t : public Scale_t {
public:
    LinearScale_t(const ScaleSettings_t& settings, const SeriesIntf_t& series);

    std::int32_t ValueToPixel(std::int32_t length, double value) const override;
    double PixelToValue(std::int32_t length, double pixel) const override;
    double TickStep() const override;

    void Reset() override;
    void ZoomIn() override;
    void ZoomOut() override;
    void ZoomFull() override;
    bool CanZoomIn() const override;
    bool CanZoomOut() const override;

    std::uint32_t Intervals() const noexcept { return intervals_; }
    bool TicksDirty() const noexcept { return ticksDirty_; }

protected:
    // 10 to the power minus the first series' precision: the smallest step shown.
    double Resolution() const;
    bool Degenerate() const;
    // The lists of ticks by the two rules (the visible range taken as the range first).
    bool BeginTicks();
    void MakeWidenedTicks();
    void MakeExactTicks();
    void SetIntervals(std::int32_t length);
    void MakeFonts(std::int32_t width, std::int32_t height, bool upwards);
    // Shifts the visible range by n ticks within [lower, upper].
    void ShiftTicks(double n, double lower, double upper);
    std::string AxisTitle() const;

    std::uint32_t intervals_ = 1;
    bool ticksDirty_ = true;
    bool resetPending_ = true;
    std::int32_t tickLength_;
    std::string title_;
    std::int32_t density_;
    std::int32_t lineWidth_;
    pal::gui::Font_t labelFont_;
    pal::gui::Font_t titleFont_;
    pal::gui::Pen_t axisPen_;
};

class LinearXScale_t : public LinearScale_t {
public:
    using LinearScale_t::LinearScale_t;

    bool MakeTicks() override;
    void Resize(std::int32_t width, std::int32_t height) override;
    std::int32_t Measure(pal::gui::Dc_t& dc) override;
    void Draw(pal::gui::Dc_t& dc, const pal::gui::Rect_t& axis) override;
    void Scroll(pal::gui::ScrollCode_t code, std::int32_t position) override;
    pal::gui::ScrollInfo_t GetScrollInfo() const override;

    double ScrollMin() const { return DataMin(); }
    double ScrollMax() const { return DataMax(); }
};

class LinearYScale_t : public LinearScale_t {
public:
    using LinearScale_t::LinearScale_t;

    bool MakeTicks() override;
    void Resize(std::int32_t width, std::int32_t height) override;
    std::int32_t Measure(pal::gui::Dc_t& dc) override;
    void Draw(pal::gui::Dc_t& dc, const pal::gui::Rect_t& axis) override;
    void Scroll(pal::gui::ScrollCode_t code, std::int32_t position) override;
    pal::gui::ScrollInfo_t GetScrollInfo() const override;
    // The forms with 10 % margins of the data's height.
    void ZoomOut() override;
    void ZoomFull() override;
    bool CanZoomOutWithMargin() const;

protected:
    double Margin() const;
    // The scroll limits: the margined range rounded out to whole tick steps.
    void ScrollLimits(double& lower, double& upper) const;
};

} // namespace plt

#endif
