#ifndef APP_VERTICALPROFILESELECTOR_H
#define APP_VERTICALPROFILESELECTOR_H
// APP_VerticalProfileSelector.h - the mouse tool of the elevation profiles, in one of three
// modes the dialog's toolbar chooses: place marker A (red), place marker B (blue), or zoom (a
// click zooms in there, a drag of ten pixels or more zooms to the range dragged over, a right
// click zooms out). The zooming itself is the listener's (the profile dialog's) work.

#include "plt/PLT_BasicSelector.h"

#include <optional>

namespace app {

class ProfileListenerIntf_t {
public:
    virtual void OnZoomInAt() = 0;
    virtual void OnZoomOutAt() = 0;
    virtual void OnZoomToRange() = 0;

protected:
    ~ProfileListenerIntf_t() = default;
};

class VerticalProfileSelector_t : public plt::BasicSelector_t {
public:
    enum Mode_t : int { kMarkerA = 0, kMarkerB = 1, kZoom = 2 };

    VerticalProfileSelector_t(const plt::SelectorSettings_t& settings, const plt::ProjectorIntf_t& projector,
                              const plt::SeriesIntf_t& xs, const plt::SeriesIntf_t& ys, const pal::gui::Rect_t& plot,
                              ProfileListenerIntf_t& listener);

    int GetMode() const noexcept { return mode_; }
    void SetMode(int mode) { mode_ = mode; }

    // The gesture's points as data in base units (each must be set).
    plt::DataPoint_t GetZoomStart() const;
    plt::DataPoint_t GetClickPoint() const;
    plt::DataPoint_t GetZoomEnd() const;
    // The middle of the data in base units.
    plt::DataPoint_t GetDataCentre() const;
    // After new data: markers within the new X range move onto the new curve, the others go;
    // the gesture is forgotten.
    void Revalidate();

    void OnLButtonDown(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) override;
    void OnLButtonUp(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) override;
    void OnMouseMove(pal::gui::Window_t& window, std::int32_t x, std::int32_t y, std::uint32_t flags) override;
    void OnRButtonDown(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) override;
    void OnRButtonUp(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) override;
    void OnSetCursor(pal::gui::Window_t& window, std::int32_t x, std::int32_t y) override;

protected:
    void DrawMarker(pal::gui::Dc_t& dc, pal::gui::Point_t p, std::vector<pal::gui::Rect_t>& occupied, bool isA) override;
    void DrawExtra(pal::gui::Dc_t& dc) override;

private:
    plt::DataPoint_t ToBase(const std::optional<pal::gui::Point_t>& p, unsigned line) const;
    void ClearGesture();
    std::optional<plt::DataPoint_t>& ModeMarker(unsigned line);
    // The mode's marker onto the curve at x, or away when (x, y) is off the plot.
    void PlaceMarker(std::int32_t x, std::int32_t y, unsigned line);

    int mode_ = kMarkerA;
    pal::gui::Pen_t penA_{pal::gui::PenStyle_t::kSolid, 1, 0x0000FF};
    pal::gui::Pen_t penB_{pal::gui::PenStyle_t::kSolid, 1, 0xFF0000};
    ProfileListenerIntf_t* listener_;
    std::optional<pal::gui::Point_t> zoomStart_, zoomClick_, zoomEnd_;
};

} // namespace app

#endif
