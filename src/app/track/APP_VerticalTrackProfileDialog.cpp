// APP_VerticalTrackProfileDialog.cpp - the track elevation profile dialog.
#include "app/track/APP_VerticalTrackProfileDialog.h"

#include "afx/AFX_InitControlMember.h"
#include "geo/GEO_Vector.h"

namespace app {

namespace {

// Fills the estimated elevations from the known ones around them.
void FillGaps(const std::vector<double>& d, std::vector<ElevationSample_t>& e)
{
    // A single pass over runs, with d and e matched by index: k stands on the next sample not yet
    // handled, and seen tells whether a known sample lies before it.
    const std::size_t n = e.size();
    std::size_t k = 0;
    bool seen = false;
    while (k < n) {
        if (!e[k].estimated) {
            seen = true;
            ++k;
            continue;
        }
        // The run of estimated samples is [k, q); q equal to n means that no known sample follows
        // it.
        std::size_t q = k;
        while (q < n && e[q].estimated) ++q;
        for (std::size_t m = k; m < q; ++m) {
            double v = 0;
            if (seen && q < n) {
                // When seen is set, the sample just before a run is always a known one, so k - 1
                // is a valid index and never points at a filled value.
                const std::size_t j = k - 1;
                const double span = d[q] - d[j];
                // Points at one place share no distance: spread the change by index instead.
                const double share = span > 0 ? (d[m] - d[j]) / span : double(m - j) / double(q - j);
                // With 100 m known at distance 0 and 160 m at 300, a gap at distance 100 has share
                // 1/3 and gets 120 m.
                v = e[j].elevation + (e[q].elevation - e[j].elevation) * share;
            } else if (q < n) {
                v = e[q].elevation;
            } else if (seen) {
                v = e[k - 1].elevation;
            }
            // Only the elevation is written; the estimated flag stays set so that the plot can
            // still tell filled values from recorded ones.
            e[m].elevation = v;
        }
        k = q;
    }
}

// The 0.0 given to a point without altitude is a placeholder that FillGaps overwrites.
ElevationSample_t SampleOf(const udb::Trackpoint_t& p)
{
    const glo::Optional_t<double>& altitude = p.position.GetElevation();
    return altitude.IsSet() ? ElevationSample_t{altitude.Get(), false} : ElevationSample_t{0.0, true};
}

} // namespace

void TrackProfile(const udb::Track_t& track, std::vector<double>& distances, std::vector<ElevationSample_t>& elevations)
{
    glo::Assert(track.PointCount() > 1, "VerticalTrackProfileDialog", 418);
    distances.clear();
    elevations.clear();
    distances.reserve(track.PointCount());
    elevations.reserve(track.PointCount());
    double length = 0;
    const udb::Trackpoint_t* previous = nullptr;
    for (auto it = track.BeginPoints(); !it.IsEnd(); ++it) {
        // The first point has no predecessor and gets distance 0; each later one adds its leg, so
        // the distances never decrease, which SetVisibleRange relies on.
        if (previous != nullptr) length += geo::Vector_t(geo::PositionPair_t(previous->position, it->position)).GetDistance();
        distances.push_back(length);
        elevations.push_back(SampleOf(*it));
        previous = &*it;
    }
    FillGaps(distances, elevations);
}

VerticalTrackProfileDialog_t::VerticalTrackProfileDialog_t(const udb::Track_t& track, pal::gui::Window_t* parent)
    : ProfileDialogBase_t("VerticalTrackProfileDialog", parent)
{
    // The vectors and total_ are filled before the window is created, because OnInitDialog plots
    // from them.
    TrackProfile(track, trackDistances_, trackElevations_);
    total_ = visible_ = trackDistances_.back();
    CreateWindow(ProfileWindowSettings(0x00FFFF, nullptr), nullptr, nullptr);
}

void VerticalTrackProfileDialog_t::SetVisibleRange(double lo, double hi)
{
    const std::vector<double>& d = trackDistances_;
    const std::vector<ElevationSample_t>& e = trackElevations_;
    std::vector<double> xs;
    std::vector<ElevationSample_t> ys;
    const auto at = [&](std::size_t i, double x) {
        // Two points at one place would divide by zero; share 0 then takes the elevation of the
        // earlier one.
        const double share = d[i] > d[i - 1] ? (x - d[i - 1]) / (d[i] - d[i - 1]) : 0.0;
        xs.push_back(x);
        // An interpolated end counts as estimated as soon as either neighbour is.
        ys.push_back({e[i - 1].elevation + share * (e[i].elevation - e[i - 1].elevation),
                      e[i].estimated || e[i - 1].estimated});
    };
    // The loop starts at index 1 and cuts only where previous < lo, so a range from 0 needs the
    // first point added here. The exact comparison works because d[0] is exactly 0.
    if (lo == 0.0) {
        xs.push_back(0.0);
        ys.push_back(e[0]);
    }
    double previous = d[0];
    for (std::size_t i = 1; i < d.size(); ++i) {
        const double r = d[i];
        // The segment that crosses lo gives a cut point there, and a second one at hi if the range
        // ends inside the same segment. For points at 0, 100 and 200 and the range 50 to 150, the
        // series gets 50, 100 and 150.
        if (previous < lo && lo <= r) {
            at(i, lo);
            if (r <= hi)
                xs.push_back(r), ys.push_back(e[i]);
            else
                at(i, hi);
        } else if (lo <= r && r <= hi) {
            xs.push_back(r);
            ys.push_back(e[i]);
        } else if (previous <= hi && hi < r) {
            at(i, hi);
        }
        // Distances only grow, so nothing after the first point beyond hi can be in range.
        if (r > hi) break;
        previous = r;
    }
    RebuildSeries(xs, ys);
}

void VerticalTrackProfileDialog_t::ShowPointMarkers(bool show)
{
    Window().Area().SetMarkerRadius(show ? 3 : 0);
    Window().Invalidate(true);
}

bool VerticalTrackProfileDialog_t::OnInitDialog()
{
    const bool result = ProfileDialogBase_t::OnInitDialog();
    // The member must be attached to its control before Show and GetCheck use it, and the box's
    // initial state is then applied to the plot.
    afx::InitControlMember(*this, kProfileMarkers, markers_);
    AddAnchor(kProfileMarkers, afx::kAnchorFar, afx::kAnchorNear);
    markers_.Show(true);
    ShowPointMarkers(markers_.GetCheck() == pal::gui::kBstChecked);
    SetVisibleRange(0, total_);
    Refresh();
    return result;
}

bool VerticalTrackProfileDialog_t::OnCommand(std::int32_t sourceId, std::uint32_t code)
{
    if (sourceId == kProfileMarkers && code == pal::gui::kBnClicked) {
        ShowPointMarkers(markers_.GetCheck() == pal::gui::kBstChecked);
        return true;
    }
    return ProfileDialogBase_t::OnCommand(sourceId, code);
}

} // namespace app
