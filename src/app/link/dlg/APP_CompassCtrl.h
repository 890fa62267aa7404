#ifndef APP_COMPASSCTRL_H
#define APP_COMPASSCTRL_H
// APP_CompassCtrl.h - the compass rose (window class "CompassCtrl"), turned so that the heading
// points up: ten-degree marks, labels every 30 degrees, a lubber line at the top, and an arrow
// to the next route point while a bearing is known. Pens and brushes are shared by every
// compass and follow the day/night scheme.

#include "glo/GLO_Optional.h"
#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <array>
#include <string>

namespace app {

class CompassCtrl_t : public pal::gui::Window_t {
public:
    static constexpr const char* kClassName = "CompassCtrl";

    struct Colors_t {
        pal::gui::Color_t foreground, background, north, lubber;
    };

    CompassCtrl_t();
    ~CompassCtrl_t() override;

    // Degrees; empty when unknown. An unchanged value draws nothing, a changed one at once.
    void SetHeading(const glo::Optional_t<double>& heading);
    void SetBearing(const glo::Optional_t<double>& bearing);
    const glo::Optional_t<double>& GetHeading() const noexcept { return heading_; }
    const glo::Optional_t<double>& GetBearing() const noexcept { return bearing_; }
    // 0 day, any other value night; changes the colours of every compass.
    void SetColorScheme(int scheme);
    static const Colors_t& GetColors() noexcept;

    // The rose labels in 30-degree steps from north.
    static const std::array<std::string, 12>& Labels();
    // The rose's turn in whole degrees for a heading (0 when unknown).
    static int Rotation(const glo::Optional_t<double>& heading);
    // The point at radius rho and screen angle theta (degrees clockwise from up) around a centre.
    static pal::gui::Point_t RadialPoint(pal::gui::Point_t centre, double rho, double theta);

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }

private:
    void Redraw();

    glo::Optional_t<double> heading_;
    glo::Optional_t<double> bearing_;
};

} // namespace app

#endif
