#ifndef CEL_MOONPHASESCTRL_H
#define CEL_MOONPHASESCTRL_H
// CEL_MoonPhasesCtrl.h - the moon as seen on a date (window class "MOON_PHASES_WND"): the
// picture of the full moon scaled to the control with its unlit part painted black up to an
// elliptical terminator, on the left of a waxing moon in the northern hemisphere (mirrored in
// the southern one); and the text about the nearest new or full moon.

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"
#include "pal/gui/PAL_Window.h"

#include <QImage>

#include <string>

namespace cel {

class MoonPhasesCtrl_t : public pal::gui::Window_t {
public:
    static constexpr const char* kClassName = "MOON_PHASES_WND";
    enum : std::uint32_t {
        kBitmapMoon = 10303, kStrDays = 10307, kStrFullToday = 10311, kStrOtherToday = 10312, kStrOneDay = 10324,
    };

    MoonPhasesCtrl_t(const geo::Position_t& position, glo::Time_t time);
    ~MoonPhasesCtrl_t() override;

    void SetData(const geo::Position_t& position, glo::Time_t time);
    // The day count to the nearest new or full moon from the control's local date.
    std::string GetPhaseText() const;

    // The width in pixels of the dark part for a control of that width (1 + cosine) / 2.
    static int DarkWidth(int width, double cosine);
    // The moon of a phase drawn into an image of the picture's size and the given size; the dark
    // part on the left when darkLeft.
    static QImage Paint(const QImage& picture, int width, int height, double cosine, bool darkLeft);

protected:
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }

private:
    geo::Position_t position_;
    glo::Time_t time_;
};

} // namespace cel

#endif
