#ifndef APP_VERTICALPROFILER_H
#define APP_VERTICALPROFILER_H
// APP_VerticalProfiler.h - elevations along a polyline (a route or a piece of it): 400 samples
// spread evenly along it, read by the map engine from the DEMs and elevation features of the
// installed maps of the base map's product. The profiler chooses and opens the maps the engine
// asks for (at most 8 stay open), gives it a work space of 1 MB that doubles up to 8 MB, and
// turns the samples into distances and elevations with an estimated flag. User-interface thread.

#include "app/nav/APP_MmpMapCache.h"
#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "glo/GLO_Exception.h"
#include "mpl/MPL_Map.h"
#include "mpl/MPL_ProfileSamples.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace app {

using ElevationSample_t = mpl::ProfileElevation_t;

// No map of the product and not the base map holds elevation data along the polyline.
class NoElevationMaps_t : public glo::Exception_t {
public:
    NoElevationMaps_t(const char* sourceFile, unsigned line) : glo::Exception_t(sourceFile, line, "", "") {}
};

class VerticalProfiler_t {
public:
    static constexpr std::uint32_t kSamples = 400;
    static constexpr std::size_t kOpenMaps = 8;

    // The base map must be open whenever Profile runs; the profiler works on its own copy.
    explicit VerticalProfiler_t(const mpl::Map_t& baseMap);
    VerticalProfiler_t(const VerticalProfiler_t&) = delete;
    VerticalProfiler_t& operator=(const VerticalProfiler_t&) = delete;
    ~VerticalProfiler_t();

    // The profile of the polyline (at least two positions) whose first position lies start
    // metres from the start of the whole route. On success both outputs are replaced; when the
    // engine finds no map or an 8 MB work space is still too small they stay as they were. A
    // polyline of length 0 gives empty outputs. Throws NoElevationMaps_t before the engine runs,
    // mpl::MdbException_t on an engine failure.
    void Profile(const std::vector<geo::Position_t>& polyline, double start, std::vector<double>& distances,
                 std::vector<ElevationSample_t>& elevations);

    // The candidate maps (catalogue map id to box) and how many maps are open: for tests.
    const std::map<std::uint32_t, MDB_box_type>& Candidates() const noexcept { return candidates_; }
    std::size_t OpenMaps() const noexcept { return open_.Size(); }

    // The engine's callbacks (the profiler is the user data).
    static int MapAtPoint(void* user, std::uint32_t previous, const MDB_box_type* box, MDB_map_type** map);
    static int MapById(void* user, std::uint32_t id, MDB_map_type** map);
    static int BaseMap(void* user, MDB_map_type** map);

private:
    void CollectCandidateMaps(const std::vector<geo::Position_t>& polyline);
    // Opens (or finds open) the catalogue map; with dataOnly a map without elevation data is
    // dropped from the candidates and null returned.
    MDB_map_type* OpenCandidate(std::uint32_t mapId, bool dataOnly);
    void FillSettings(MDB_elev_profile_cfg_type& cfg) const;

    mpl::Map_t base_;
    std::map<std::uint32_t, MDB_box_type> candidates_;
    std::map<std::uint32_t, std::uint32_t> idIndex_;  // engine map identifier -> catalogue map id
    OpenMapCache_t open_{kOpenMaps};
    std::unique_ptr<mpl::ProfileSamples_t> result_;
};

// Whether the base map or a map of its product holds elevation data within the box (a map
// that cannot be opened is passed over).
bool HasElevationData(const mpl::Map_t& baseMap, const geo::Box_t& box);

// The elevation at a distance along the profile, linearly between the samples (at least one).
double ProfileElevationAt(const std::vector<double>& distances, const std::vector<ElevationSample_t>& elevations,
                          double distance);

// Metres to the engine's planar semicircles, rounded.
std::int32_t MetresToSemicircles(double metres);

} // namespace app

#endif
