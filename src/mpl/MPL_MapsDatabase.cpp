// MPL_MapsDatabase.cpp - which map of an image covers a position at a resolution.

#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"

namespace mpl {

namespace {

bool MapsDatabaseHolds(const geo::Box_t& box, const MDB_position_type& p)
{
    return !box.IsEmpty() && p.lat >= box.South() && p.lat <= box.North() && box.ContainsLongitude(p.lon);
}

} // namespace

// The first call builds the entry list and later calls reuse it, so mapKey matters only while the
// list is empty.
std::string ImageLocation_t::MapAt(std::uint32_t mapKey, const MDB_position_type& position,
                                   std::uint8_t resolution) const
{
    if (entries_.empty()) {
        const std::vector<std::string>& names = MapNames();
        std::vector<MapEntry_t> entries;
        // A single map is the answer for every position and resolution, so it is not opened; its
        // empty box and zero range are never looked at.
        if (names.size() == 1) {
            entries.push_back({names.front(), geo::Box_t(), 0, 0});
        } else {
            for (const std::string& name : names) {
                Map_t map;
                map.Open(mapKey, *this, name);
                const MDB_map_info_type& info = map.MapInfo();
                MapEntry_t entry{name, map.GetBoundingBox(), 0, 0};
                // Levels run from the finest: the last one's bits are the range's low end, the
                // first one's its high end.
                if (info.level_count > 0) {
                    entry.low = info.level_bits[info.level_count - 1];
                    entry.high = info.level_bits[0];
                }
                entries.push_back(entry);
                map.Close();
            }
        }
        // The list is built aside and stored only when complete: if opening a map throws, entries_
        // stays empty and the next call starts over.
        entries_ = std::move(entries);
    }
    if (entries_.size() == 1) return entries_.front().name;
    // The first map is the fallback when no box holds the position.
    const MapEntry_t* answer = &entries_.front();
    bool haveBest = false;
    LevelRange_t best;
    for (const MapEntry_t& entry : entries_) {
        if (!MapsDatabaseHolds(entry.bounds, position)) continue;
        const LevelRange_t range{entry.low, entry.high};
        if (!haveBest) {
            answer = &entry;
            best = range;
            haveBest = true;
            continue;
        }
        best = ChooseLevelRange(resolution, range, best);
        // Ranges are compared by value, so of two covering maps with equal ranges the later one
        // wins, provided ChooseLevelRange returns one of its two candidates.
        if (best == range) answer = &entry;
    }
    return answer->name;
}

} // namespace mpl
