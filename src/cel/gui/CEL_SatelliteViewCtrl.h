#ifndef CEL_SATELLITEVIEWCTRL_H
#define CEL_SATELLITEVIEWCTRL_H
// CEL_SatelliteViewCtrl.h - the sky plot of the GPS satellites (window class "SatelliteViewCtrl"):
// the sky seen from above as a disc, north up, the horizon as its rim and the zenith in its centre,
// with rings at 30 and 60 degrees of elevation and the four compass points; each satellite of the
// last report is a numbered disc at its azimuth and elevation, filled when the unit tracks it.
// The colours follow the day/night scheme.

#include "ioa/IOA_Pvt.h"
#include "pal/gui/PAL_Window.h"

#include <map>
#include <string>

namespace cel {

class SatelliteViewCtrl_t : public pal::gui::Window_t {
public:
    static constexpr const char* kClassName = "SatelliteViewCtrl";

    struct Colors_t {
        pal::gui::Color_t background, sky, grid, text, tracked, untracked;
    };

    // Where a satellite lies in a disc of the given centre and radius (pixels): its distance from
    // the centre grows from 0 at the zenith to the radius at the horizon, its direction turns
    // clockwise from north (up) with the azimuth in degrees.
    struct PlotPoint_t {
        double x, y;
    };
    static PlotPoint_t PlotPosition(double azimuth, double elevation, double centreX, double centreY, double radius);

    SatelliteViewCtrl_t();
    ~SatelliteViewCtrl_t() override;

    // Keeps the report's satellites that are above the horizon and have a number (a later entry
    // with a number replaces an earlier one) and redraws.
    void SetSatData(const ioa::SatDataMsg_t& report);
    // Drops the satellites and redraws the empty sky.
    void Clear();
    // 0 day, any other value night.
    void SetColorScheme(int scheme);
    const Colors_t& GetColors() const noexcept { return colors_; }

    const std::map<unsigned, ioa::SatEntry_t>& GetSatellites() const noexcept { return satellites_; }

    // The label of a satellite number as the signal bars show it: "01" to "50".
    static std::string LabelOf(unsigned number);

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }

private:
    void Changed();

    Colors_t colors_{};
    std::map<unsigned, ioa::SatEntry_t> satellites_;
};

} // namespace cel

#endif
