#ifndef APP_VERTICALTRACKPROFILEDIALOG_H
#define APP_VERTICALTRACKPROFILEDIALOG_H
// APP_VerticalTrackProfileDialog.h - the elevation profile of a track from the altitudes its
// points recorded: distance along the track against altitude, points without one filled in
// (between two known ones by distance) and drawn red. Zooming clips the stored profile; the
// markers box draws every point as a small circle. The track is read once, at construction.

#include "app/track/APP_ProfileDialog.h"

#include "pal/gui/PAL_Controls.h"
#include "udb/UDB_Track.h"

namespace app {

// Distances from the first point (metres, gaps between points counted) and altitudes, with the
// missing ones filled in: between two known points in proportion to the distance (by index when
// they lie at one place), before the first and after the last known point with its altitude, and
// 0 m when none is known. At least two points.
void TrackProfile(const udb::Track_t& track, std::vector<double>& distances, std::vector<ElevationSample_t>& elevations);

class VerticalTrackProfileDialog_t : public ProfileDialogBase_t {
public:
    explicit VerticalTrackProfileDialog_t(const udb::Track_t& track, pal::gui::Window_t* parent = nullptr);

    // Rebuilds the plot for [from, to] metres of the track.
    void SetVisibleRange(double from, double to);
    const std::vector<double>& TrackDistances() const noexcept { return trackDistances_; }
    const std::vector<ElevationSample_t>& TrackElevations() const noexcept { return trackElevations_; }
    const plt::CurveSeries_t& Distances() const noexcept { return distances_; }
    const plt::CurveSeries_t& Elevations() const noexcept { return elevations_; }
    // The markers box: every point drawn as a circle, or none.
    void ShowPointMarkers(bool show);

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void ShowRange(double from, double to) override { SetVisibleRange(from, to); }

private:
    std::vector<double> trackDistances_;
    std::vector<ElevationSample_t> trackElevations_;
    pal::gui::Button_t markers_;
};

} // namespace app

#endif
