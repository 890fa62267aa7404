#ifndef APP_SIGNALSTRCTRL_H
#define APP_SIGNALSTRCTRL_H
// APP_SignalStrCtrl.h - the bar chart of satellite signal strengths (window class
// "SignalStrCtrl"): up to twelve columns, one per satellite in ascending number, each a bar
// scaled from 3000 (1 %) to 4800 (full) over a two-digit label, under five grid lines. The
// colours are shared by every such control and follow the day/night scheme.

#include "ioa/IOA_Pvt.h"
#include "pal/gui/PAL_Window.h"

#include <cstdint>
#include <map>
#include <string>

namespace app {

class SignalStrCtrl_t : public pal::gui::Window_t {
public:
    static constexpr const char* kClassName = "SignalStrCtrl";
    static constexpr int kColumns = 12;

    struct Colors_t {
        pal::gui::Color_t background, text, grid, trackedBar, otherBar;
    };

    SignalStrCtrl_t();
    ~SignalStrCtrl_t() override;

    // 0 day, any other value night; changes the colours of every signal control.
    void SetColorScheme(int scheme);
    static const Colors_t& GetColors() noexcept;

    // Replaces the satellites by the report's entries numbered 1 to 49 or 121 to 138 (a later
    // entry with a number replaces an earlier one).
    void SetSatData(const ioa::SatDataMsg_t& report);
    // Likewise from the unit's monitor report: its signal and elevation, azimuth 0, status 1.
    void SetMonitorData(const ioa::SvMonitorMsg_t& report);
    void Clear();
    const std::map<unsigned, ioa::SatEntry_t>& GetSatellites() const noexcept { return satellites_; }

    // The column label of a satellite number: "01" to "50", or "--"; the same as the sky plot's.
    static std::string LabelOf(unsigned number);
    // The share of the bar area a signal strength fills: 0.01 to 1.
    static double BarFraction(std::int32_t signalStrength);

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }

private:
    void Changed();

    std::map<unsigned, ioa::SatEntry_t> satellites_;
};

} // namespace app

#endif
