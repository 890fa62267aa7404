#ifndef MAP_MPLNEARESTMAP_H
#define MAP_MPLNEARESTMAP_H
// MAP_MplNearestMap.h - the nearest-feature searches over a map of the map product library:
// points, lines and the junction through the engine's nearest searches, areas at and around the
// centre, labels and the map's state scope. A road hit with address data gives the house
// numbers on both its sides at the hit, else it is named by its label.

#include "map/MAP_Nearest.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mpl/MPL_Map.h"

#include <memory>
#include <utility>
#include <vector>

namespace map {

class MplNearestMap_t : public NearestMap_t {
public:
    // The map must stay alive and open while the search uses it. With junctions, the cross-road
    // search reads the map's lines through that cache, which the caller keeps (and empties before
    // the map closes) so that later searches on the same map read no line again.
    explicit MplNearestMap_t(mpl::Map_t& map, MDB_line_cache_type* junctions = nullptr);
    ~MplNearestMap_t() override;

    mpl::Map_t& Map() noexcept { return map_; }

    std::string Name() const override;
    void SaveState() override;
    void RestoreState() override;
    bool IsOpen() const override { return map_.IsOpen(); }
    bool HasLevels() const override { return map_.IsOpen(); }
    void SelectLevel(std::uint8_t level) override;
    void SetQueryCircle(const geo::Position_t& centre, std::uint32_t radius) override;
    void SetSecondaryCircle(const std::optional<std::pair<geo::Position_t, std::uint32_t>>& circle) override;
    void SetFilter(NearestSort_e sort, const CategoryFilter_t& filter) override;

    std::vector<NearestPointResult_t> FindNearestPoints(const geo::Position_t& centre, std::size_t room) override;
    NearestPointRecord_t GetPoint(std::uint32_t id) override;
    std::string GetPointLabel(const NearestPointRecord_t& point, std::uint32_t options) override;
    std::vector<NearestLineCandidate_t> NearestLines(const geo::Position_t& centre) override;
    NearestLineDetails_t LineDetails(const NearestLineCandidate_t& candidate) override;
    // The candidate's foot placed on its road's routable pieces at the most detailed level: a
    // hit on a coarser level's shape lies on the road itself. None for a line without a road,
    // or when the road cannot be read.
    std::optional<geo::Position_t> LineInfoAt(const NearestLineCandidate_t& candidate) override;
    std::string GetLineLabel(std::int32_t lineId, std::uint32_t options) override;
    std::string GetLabel(std::int32_t labelId, std::uint32_t options) override;
    std::string FormatAddress(const NearestAddress_t& address, const std::string& roadLabel) override;
    std::optional<NearestJunctionRecord_t> FindLinesNear(const geo::Position_t& at, std::uint32_t radius,
                                                         std::uint32_t options) override;
    std::optional<NearestAreaRecord_t> FindAreaAt(const geo::Position_t& centre) override;
    std::vector<NearestAreaRecord_t> NearestAreas(const geo::Position_t& centre, std::uint32_t radius,
                                                  const CategoryFilter_t& filter) override;
    std::string GetAreaLabel(const NearestAreaRecord_t& area, std::uint32_t options) override;
    std::string GetChartLabel(std::uint32_t, std::uint32_t) override { return {}; }

    // The box of a circle whose radius is in metres.
    static geo::Box_t BoxOf(const geo::Position_t& centre, std::uint32_t radiusMetres);
    // Metres between two positions on a sphere of the map unit's earth.
    static std::uint32_t MetresBetween(const geo::Position_t& a, const geo::Position_t& b);

private:
    mpl::Map_t& map_;
    MDB_line_cache_type* junctions_;
    // The line ids and label ids of the last junction's roads.
    std::vector<std::pair<std::int32_t, std::int32_t>> junctionLabels_;
    std::vector<std::unique_ptr<mpl::MapStateSaver_t>> saved_;
    geo::Box_t query_;
};

} // namespace map

#endif
