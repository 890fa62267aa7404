#ifndef CEL_SUNMOONVIEWCTRL_H
#define CEL_SUNMOONVIEWCTRL_H
// CEL_SunMoonViewCtrl.h - the sky plot with the sun and the moon for a position and a time
// (window class "SunMoonViewCtrl"); a body below the horizon is drawn pale at its mirrored
// place inside the circle (as if its elevation were positive). The moon covers the sun.

#include "cel/gui/CEL_SkyViewCtrlBase.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"

#include <optional>

namespace cel {

class SunMoonViewCtrl_t : public SkyViewCtrlBase_t {
public:
    static constexpr const char* kClassName = "SunMoonViewCtrl";
    enum : std::uint32_t { kBitmapIcons = 10345 };
    // Cells of the icon strip.
    enum : int { kMoonUp = 0, kMoonDown = 1, kSunUp = 2, kSunDown = 3 };

    explicit SunMoonViewCtrl_t(int scheme);

    void SetPositionAndTime(const geo::Position_t& position, glo::Time_t time);

    // Where a body is drawn (the icon's centre) and with which cell.
    struct Mark_t {
        pal::gui::Point_t centre;
        int cell;
    };
    // Sun first, then moon; none without position and time. The plot must be placed.
    std::vector<Mark_t> Marks() const;

    void Draw(pal::gui::Dc_t& dc) override;

private:
    std::optional<geo::Position_t> position_;
    std::optional<glo::Time_t> time_;
    pal::gui::ImageList_t images_;
};

} // namespace cel

#endif
