#ifndef CEL_SATELLITEVIEWCTRL_H
#define CEL_SATELLITEVIEWCTRL_H
// CEL_SatelliteViewCtrl.h - the GPS satellites of the last satellite report in the sky plot
// (window class "SatelliteViewCtrl"): each an icon of its state (weak signal, tracked, tracked
// and used) with its number over it, at its azimuth and elevation.

#include "cel/gui/CEL_SkyViewCtrlBase.h"
#include "ioa/IOA_Pvt.h"

#include <optional>
#include <string>
#include <vector>

namespace cel {

class SatelliteViewCtrl_t : public SkyViewCtrlBase_t {
public:
    static constexpr const char* kClassName = "SatelliteViewCtrl";
    enum : std::uint32_t { kBitmapIcons = 10347 };
    // Cells of the icon strip (24 pixels wide).
    enum : int { kWeak = 0, kTrackedFlagged = 1, kTracked = 2 };
    static constexpr int kIconWidth = 24;

    // 0 day, any other value night.
    explicit SatelliteViewCtrl_t(int scheme = 0);

    // Keeps a copy of the report (none: an empty sky) and repaints.
    void SetSatData(const std::optional<ioa::SatDataMsg_t>& report);
    void Clear() { SetSatData(std::nullopt); }
    void SetColorScheme(int scheme) { CreateDrawingObjects(scheme); }

    // The satellites drawn, in the report's order: numbers 1 to 49 and 121 to 138 with an
    // elevation the sky has (a unit without the satellite's place may report more than 90).
    std::vector<ioa::SatEntry_t> GetSatellites() const;
    static bool Shows(const ioa::SatEntry_t& entry);
    // The numbers a satellite is shown by: 1 to 49 (GPS) and 121 to 138 (augmentation).
    static bool IsShownNumber(unsigned number);
    // The cell of a satellite's state: a signal under 3000 is weak; otherwise status bit 0.
    static int CellOf(const ioa::SatEntry_t& entry);
    // "01" to "49" for 1 to 49, "34" to "50" for 121 to 137 (an augmentation satellite by its
    // NMEA number, its PRN less 87), "--" for any other number.
    static std::string LabelOf(unsigned number);

    // Where a satellite is drawn: the icon's top-left corner for a label of the given height,
    // and the label's centre. The plot must be placed.
    struct Mark_t {
        pal::gui::Point_t icon, label;
        int cell;
        std::string text;
    };
    Mark_t MarkOf(const ioa::SatEntry_t& entry, int labelHeight) const;

    void Draw(pal::gui::Dc_t& dc) override;

private:
    std::optional<ioa::SatDataMsg_t> satData_;
    pal::gui::ImageList_t images_;
};

} // namespace cel

#endif
