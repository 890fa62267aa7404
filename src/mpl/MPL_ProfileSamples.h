#ifndef MPL_PROFILESAMPLES_H
#define MPL_PROFILESAMPLES_H
// MPL_ProfileSamples.h - the raw elevation samples of a profile: the record the map engine's
// profile operation fills (evenly spaced samples in 1/256 m, or the no-data value), and their
// conversion into distances and elevations, where a gap without data is filled in and flagged.

#include "mapengine/network/MDB_DemProfile.h"

#include <cstdint>
#include <vector>

namespace mpl {

struct ProfileElevation_t {
    double elevation = 0;  // metres
    bool estimated = false;
    bool operator==(const ProfileElevation_t& o) const { return elevation == o.elevation && estimated == o.estimated; }
};

class ProfileSamples_t {
public:
    explicit ProfileSamples_t(std::uint32_t capacity);
    ProfileSamples_t(const ProfileSamples_t&) = delete;
    ProfileSamples_t& operator=(const ProfileSamples_t&) = delete;

    // What the engine reads and writes (its samples point into the storage here).
    MDB_elev_profile_type& Record() noexcept { return record_; }
    const MDB_elev_profile_type& Record() const noexcept { return record_; }

    // Sample k lies start + k x step metres from the start of the whole route or track. A run of
    // samples without data between two with data is interpolated by index; one at either end
    // repeats the nearest value; with no data at all every elevation is 0 m. The filled-in ones
    // are flagged estimated.
    void GetProfilePoints(double startDistance, std::vector<double>& distances,
                          std::vector<ProfileElevation_t>& elevations) const;

private:
    MDB_elev_profile_type record_;
    std::vector<std::int32_t> storage_;
};

// Metres of one semicircle along the equator.
constexpr double kMetresPerSemicircle = 0.009330691929342794;

} // namespace mpl

#endif
