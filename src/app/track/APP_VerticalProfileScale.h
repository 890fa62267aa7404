#ifndef APP_VERTICALPROFILESCALE_H
#define APP_VERTICALPROFILESCALE_H
// APP_VerticalProfileScale.h - the elevation axis of the profiles, whose range the user can fix:
// a right click on the axis opens the scale settings (an automatic range, or a manual minimum and
// maximum at least 20 units apart). A fixed range is shown exactly, with ticks at its ends; the
// automatic one follows the data with 10 % margins.

#include "afx/AFX_Dialog.h"
#include "afx/AFX_EditCtrl.h"
#include "plt/PLT_LinearScale.h"

#include "pal/gui/PAL_Controls.h"

#include <functional>

namespace app {

class VerticalProfileScaleSettings_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t {
        kTemplate = 9298, kAutomatic = 9299, kManual = 9300, kMinimum = 9301, kMaximum = 9302,
        kMinimumUnit = 9303, kMaximumUnit = 9304,
    };
    VerticalProfileScaleSettings_t(bool automatic, const mat::UnitEntry_t& unit, plt::ConverterType_t type,
                                   double minimum, double maximum, pal::gui::Window_t* parent = nullptr);

    bool IsAutomatic() const noexcept { return automatic_; }
    double GetMinimum() const noexcept { return minimum_; }
    double GetMaximum() const noexcept { return maximum_; }

    // The entries' rules: a minimum stays 20 below the maximum (0 when it is no number), a
    // maximum 20 above the minimum (minimum + 20 when it is no number).
    void OnModeChanged();
    void OnMinimumDone();
    void OnMaximumDone();
    // A value as the edits show it, in the series' unit.
    std::string FormatValue(double value) const;

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;

private:
    const mat::UnitEntry_t* unit_;
    plt::ConverterType_t type_;
    bool automatic_;
    double minimum_, maximum_;
    afx::EditCtrl_t minimumEdit_{true, 1};
    afx::EditCtrl_t maximumEdit_{true, 1};
    pal::gui::Button_t automaticButton_;
};

class VerticalProfileScale_t : public plt::LinearYScale_t {
public:
    // Runs the settings dialog modally: true on OK. Tests put their own answer in.
    using RunDialog_t = std::function<bool(VerticalProfileScaleSettings_t&)>;

    VerticalProfileScale_t(const plt::ScaleSettings_t& settings, const plt::SeriesIntf_t& series,
                           const pal::gui::Rect_t& yAxis);

    double DataMin() const override;
    double DataMax() const override;
    void ZoomFull() override;
    bool MakeTicks() override;

    // A right click at (x, y): on the elevation axis the settings dialog opens; true when the
    // range was changed (the caller repaints).
    bool EditRange(std::int32_t x, std::int32_t y, pal::gui::Window_t* parent, const RunDialog_t& run = {});
    // Fixes the range, or with automatic lets it follow the data again; the next paint zooms.
    void SetRange(bool automatic, double minimum, double maximum);
    bool IsFixed() const noexcept { return fixedMin_.IsSet() && fixedMax_.IsSet(); }

private:
    const pal::gui::Rect_t* yAxis_;
    glo::Optional_t<double> fixedMin_, fixedMax_;
};

} // namespace app

#endif
