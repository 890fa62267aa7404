#ifndef CEL_TIDEGRAPHCTRL_H
#define CEL_TIDEGRAPHCTRL_H
// CEL_TideGraphCtrl.h - the tide graph of the tide dialog (window class "TIDE_GRAPH_WND"): the
// predicted heights of one station over a day or a week as bars above (dark blue) and below
// (dark green) the zero line, a height axis in the user's depth unit, a time axis in the display
// zone, and the date, time and height under the last click. The horizontal scroll bar and the
// wheel move the period within the allowed range; every move posts command 32776 to the parent.
//
// The scale, the bars and the ticks are worked out by TideGraphLayout_t, which needs no window.

#include "afx/AFX_WindowUtilities.h"
#include "glo/GLO_Time.h"
#include "mpl/MPL_TideStats.h"
#include "pal/gui/PAL_Dc.h"

#include <ctime>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace mat {
class UnitEntry_t;
}

namespace cel {

// The depth unit of the map display settings (metres without settings): tide heights are shown in it.
const mat::UnitEntry_t& TideDepthUnit();
// A height in that unit rounded to hundredths, halves away from zero as the decimal text reads
// (1.005 gives 1.01), in fixed notation with two decimals.
std::string TideHeightDigits(double metres);

// Converts between x pixels of the plot and instants.
class PixelTimeCnvrt_t {
public:
    // The plot's width covers t0 to t1 from x0 on.
    PixelTimeCnvrt_t(glo::Time_t t0, glo::Time_t t1, int x0, int width);
    glo::Time_t TimeAt(int x) const;
    int XAt(glo::Time_t t) const;
    double PixelsPerHour() const noexcept { return pixelsPerHour_; }

private:
    glo::Time_t t0_;
    int x0_;
    double pixelsPerHour_;
};

// How instants are broken into calendar fields for the axis: the computer's zone, or UTC plus a
// fixed offset.
struct TideDisplayZone_t {
    bool localTime = false;
    glo::TimeSpan_t offset;
    std::tm Fields(glo::Time_t t) const;
};

struct TideBar_t {
    int x1, y1, x2, y2;
};

// Everything the graph draws, worked out from a prediction, the plot rectangle and the height
// of the label font.
struct TideGraphLayout_t {
    double axisMax = 0, axisMin = 0, axisRange = 0, pixelsPerUnit = 0, labelStep = 0.1;
    int zeroY = 0;
    std::vector<TideBar_t> bars;
    std::optional<PixelTimeCnvrt_t> converter;
    int tickCount = 0;
    glo::TimeSpan_t tickInterval;
    glo::Time_t firstTick = glo::Time_t::FromSeconds(0);
    std::string tickLabelFormat;

    struct Input_t {
        pal::gui::Rect_t plot;
        int textHeight = 15;               // of "0.0" in the label font
        double metresPerUnit = 1;          // of the depth unit shown
        bool weekView = false;
        int days = 1;
        TideDisplayZone_t zone;
        bool twelveHour = false;
        std::string timeSeparator = ":";
        std::string shortDatePattern = "M/d/yyyy";
    };
    static TideGraphLayout_t Make(const mpl::TideStats_t& stats, const Input_t& in);

    // The ticks of the time axis: x and the label (empty: a short tick without one).
    struct Tick_t {
        int x;
        std::string label;
    };
    std::vector<Tick_t> Ticks(const TideDisplayZone_t& zone, bool weekView) const;

    // The step between grid lines: the first of 0.1, 0.2, 0.5, 1, 2, 5, ... not below l.
    static double LabelStep(double l);
    // The strftime format of the week view's day labels from a short date pattern: month and
    // day in the pattern's order, joined by its separator, no year ("%-m/%-d", "%-d.%-m").
    static std::string DayFormat(const std::string& shortDatePattern);
    // Seconds from the first sample to the first tick: the next whole hour whose hour of the
    // day is a multiple of the step (in whole hours).
    static std::int64_t FirstTickOffset(const std::tm& first, int stepHours);
};

class TideGraphCtrl_t : public afx::WheelSupportWindow_t {
public:
    static constexpr const char* kClassName = "TIDE_GRAPH_WND";
    static constexpr std::int32_t kMovedCommand = 32776;
    enum : std::uint32_t {
        kStrRange = 10313, kStrWeekAxis = 10314, kStrDayAxis = 10315, kStrHeightAxis = 10316, kStrSelection = 10317,
    };

    TideGraphCtrl_t();
    ~TideGraphCtrl_t() override;

    // Binds the dialog's item (a "TIDE_GRAPH_WND" custom control) and sets it up.
    void Bind(pal::gui::Window_t& dialog, std::int32_t id);
    // For a window of its own: shows the scroll bar, works out the plot and makes the fonts.
    void SetUp();

    // Predicts and shows [start, start + days); earliest and latest bound the start. The user's
    // time and date formats are read here, once for the scroll steps that follow.
    void SetData(const mpl::TideStation_t& station, glo::Time_t start, glo::Time_t earliest, glo::Time_t latest,
                 int days, glo::TimeSpan_t utcOffset, bool useGivenOffset);
    bool HasData() const noexcept { return stats_.has_value(); }
    const mpl::TideStats_t& GetStats() const;
    void SetStart(glo::Time_t start);
    // Moves the period by seconds, clamped to the allowed range (with the range message).
    void ShiftStart(double seconds);
    void ShowRangeMessage() const;
    // The message of a start outside [earliest, latest], times written as FormatTideTime does.
    static void ShowRangeMessage(const pal::gui::Window_t* owner, glo::Time_t earliest, glo::Time_t latest,
                                 bool useGivenOffset, glo::TimeSpan_t offset);

    // The time text of an instant: with the given offset, its date and time there and
    // "(UTC+h)"; otherwise in the user's time settings.
    static std::string FormatTideTime(bool useGivenOffset, glo::Time_t time, glo::TimeSpan_t offset);

    const TideGraphLayout_t& GetLayout() const noexcept { return layout_; }
    const pal::gui::Rect_t& GetPlot() const noexcept { return plot_; }
    const std::string& GetSelectionText() const noexcept { return selectionText_; }
    glo::Time_t GetSelectedTime() const noexcept { return selectedTime_; }
    int GetHours() const noexcept { return hours_; }

    std::int32_t GetLineWidth() const override { return hours_ / 20; }
    std::int32_t GetPageWidth() const override { return hours_; }
    bool ScrollBy(std::int32_t dx, std::int32_t dy, pal::gui::Point_t point) override;

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }
    bool OnMouse(const pal::gui::MouseInput_t& mouse) override;
    void OnScroll(pal::gui::ScrollBar_t bar, pal::gui::ScrollCode_t code, std::int32_t position) override;
    void OnSize(std::int32_t width, std::int32_t height) override;
    void OnGetMinMaxInfo(pal::gui::MinMaxInfo_t& info) override;
    void OnSetFocus() override;
    void OnKillFocus() override;

private:
    void ComputePlot();
    void Layout(pal::gui::Dc_t& dc);
    void Select(pal::gui::Point_t point);
    TideDisplayZone_t DisplayZone() const;
    void DrawHeightAxis(pal::gui::Dc_t& dc, int lfHeight) const;
    int DrawTimeAxis(pal::gui::Dc_t& dc, int lfHeight) const;
    void DrawBars(pal::gui::Dc_t& dc) const;
    void DrawTitles(pal::gui::Dc_t& dc, int lfHeight, int lastLabelHeight) const;
    // The extent of an axis label in the label font, kept from one repaint to the next: the
    // labels mostly come again as the graph scrolls, and measuring one lays its text out.
    pal::gui::Size_t LabelExtent(pal::gui::Dc_t& dc, const std::string& label) const;
    void Load(const mpl::TideStation_t& station, glo::Time_t start, glo::Time_t earliest, glo::Time_t latest, int days,
              glo::TimeSpan_t utcOffset, bool useGivenOffset);

    std::optional<mpl::TideStats_t> stats_;
    bool weekView_ = false;
    std::string selectionText_;
    bool dragging_ = false;
    glo::Time_t selectedTime_;
    bool needsLayout_ = true;
    std::optional<glo::Time_t> earliest_, latest_;
    glo::TimeSpan_t utcOffset_;
    bool useGivenOffset_ = false;
    pal::gui::Rect_t plot_, client_;
    TideGraphLayout_t layout_;
    pal::gui::Font_t font_;
    pal::gui::Font_t verticalFont_;
    mutable std::map<std::string, pal::gui::Size_t> labelExtents_;
    // The user's formats as SetData read them (each reading opens the locale's formatters).
    bool twelveHour_ = false;
    std::string timeSeparator_ = ":", shortDatePattern_;
    pal::gui::Size_t minTrack_;
    int hours_ = 24;
    bool focused_ = false;
};

} // namespace cel

#endif
