#ifndef APP_TRACKFILTERDIALOG_H
#define APP_TRACKFILTERDIALOG_H
// APP_TrackFilterDialog.h - how the points of a track are thinned: every point, by time, by
// distance, automatically, or (for a stored track) by Douglas-Peucker to a number of points,
// over the whole track or the selected points. In log mode the choice is the filter through which
// the track log records fixes. The thresholds are entered in whole seconds and in the small unit
// of the user's distance units.

#include "afx/AFX_Dialog.h"
#include "udb/UDB_TrackFilter.h"

#include <cstdint>
#include <memory>

namespace app {

// The filter choice with its thresholds, as the settings keep it.
struct TrackFilterChoice_t {
    std::int32_t method = udb::TrackFilterIntf_t::kAutomatic;
    double timeThreshold = 30.0;       // seconds
    double distanceThreshold = 100.0;  // metres
    std::int32_t autoLevel = 0;        // -2 to 2
    std::uint32_t douglasThreshold = 100;
};
constexpr std::int32_t kDouglasPeucker = 4;

// The choice the settings hold (their defaults where a value is missing); only the Douglas-Peucker
// target is written back by the track dialog.
TrackFilterChoice_t StoredTrackFilterChoice();
void StoreDouglasThreshold(std::uint32_t target);
// The filter a choice of method 0 to 3 makes.
std::unique_ptr<udb::TrackFilterIntf_t> MakeTrackFilter(const TrackFilterChoice_t& choice);

class TrackFilterDialog_t : public afx::NoRegDialog_t {
public:
    enum : std::int32_t {
        kTrackTemplate = 8739, kLogTemplate = 8735,
        kEveryPoint = 8855, kByTime = 8856, kByDistance = 8857, kAutomatic = 8858, kDouglas = 8877,
        kTime = 8859, kDistance = 8860, kUnit = 8862, kLevel = 8861, kTarget = 8878, kWholeTrack = 8899, kSelected = 8900,
    };
    enum : std::uint32_t { kStrLevel = 9140, kStrTarget = 9147, kStrTimeRange = 9141, kStrDistanceRange = 9142 };

    // Track mode: runCount points in the first run of selected points (0: none).
    TrackFilterDialog_t(const TrackFilterChoice_t& choice, std::uint32_t runCount, pal::gui::Window_t* parent = nullptr);
    // Log mode: no Douglas-Peucker, no range.
    explicit TrackFilterDialog_t(const TrackFilterChoice_t& choice, pal::gui::Window_t* parent = nullptr);

    const TrackFilterChoice_t& GetChoice() const noexcept { return choice_; }
    bool IsModified() const noexcept { return modified_; }
    // 0 the whole track, 1 the selected points.
    int GetRangeChoice() const noexcept { return rangeChoice_; }
    // The controls' values into the choice; false (a message shown) when one is out of range.
    bool Store();

protected:
    bool OnInitDialog() override;
    bool OnCommand(std::int32_t sourceId, std::uint32_t code) override;
    void OnOK() override;

private:
    double DistanceLimit() const;
    bool trackMode_;
    std::uint32_t runCount_ = 0;
    int rangeChoice_ = 0;
    bool modified_ = false;
    bool loading_ = false;
    TrackFilterChoice_t choice_;
};

// Thins the points [first, last] of the track through the filter (the points around stay).
void ApplyTrackFilter(udb::Track_t& track, std::size_t first, std::size_t last, const udb::TrackFilterIntf_t& filter);

} // namespace app

#endif
