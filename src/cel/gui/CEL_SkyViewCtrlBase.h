#ifndef CEL_SKYVIEWCTRLBASE_H
#define CEL_SKYVIEWCTRLBASE_H
// CEL_SkyViewCtrlBase.h - the polar plot of the sky seen from below: north up, east to the
// right, the horizon as the outer circle, a circle at 45 degrees of elevation and a mark at the
// zenith, with the four compass points on the horizon. The plot sits in the top-left square of
// the control. Derived views draw their bodies over it. Colours by the day/night scheme.

#include "pal/gui/PAL_Dc.h"
#include "pal/gui/PAL_Window.h"

#include <string>

namespace cel {

class SkyViewCtrlBase_t : public pal::gui::Window_t {
public:
    struct Colors_t {
        pal::gui::Color_t pen, brush, text;
    };

    // 0 day, any other value night.
    explicit SkyViewCtrlBase_t(int scheme);
    ~SkyViewCtrlBase_t() override;

    // The scheme's colours; repaints when the window exists.
    void CreateDrawingObjects(int scheme);
    const Colors_t& GetColors() const noexcept { return colors_; }
    void Refresh();

    // Pixel of an azimuth and elevation (radians) in the plot of the last drawing.
    pal::gui::Point_t PolarToPoint(double azimuth, double elevation) const;
    // Lays the plot out for a client rectangle (done by each drawing).
    void PlaceIn(const pal::gui::Rect_t& client);
    int GetDiameter() const noexcept { return diameter_; }
    pal::gui::Point_t GetCentre() const noexcept { return {centreX_, centreY_}; }

    virtual void Draw(pal::gui::Dc_t& dc);

protected:
    void DrawLabel(pal::gui::Dc_t& dc, double azimuth, double elevation, const std::string& text) const;
    void OnPaint(pal::gui::Dc_t& dc, const pal::gui::Rect_t& update) override;
    bool OnEraseBackground(pal::gui::Dc_t&) override { return true; }

private:
    int centreX_ = 0, centreY_ = 0, diameter_ = 0;
    Colors_t colors_{};
};

} // namespace cel

#endif
