#ifndef APP_MMPMAPCACHE_H
#define APP_MMPMAPCACHE_H
// APP_MmpMapCache.h - the maps around the vehicle, kept open for map matching. A fill opens the
// routable detailed maps that the base map's coverage areas name within the fill radius (8000 m
// at least) and stays valid while the vehicle remains within two thirds of it; afterwards each
// fix costs only box tests. OpenMapCache_t is the bounded store of opened maps behind it, keyed
// by map id, the earliest added dropped first. User-interface thread only.

#include "geo/GEO_Box.h"
#include "geo/GEO_Position.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mpl/MPL_Map.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace app {

class OpenMapCache_t {
public:
    struct Entry_t {
        std::uint32_t mapId = 0;
        std::uint32_t sequence = 0;
        std::unique_ptr<mpl::Map_t> map;
        // The map's road lines as the nearest-road search reads them, its lines as the search
        // for the cross road ahead reads them (both emptied before the map closes), and its
        // background areas once read.
        MDB_line_cache_type lines;
        MDB_line_cache_type junctions;
        bool backgroundRead = false;
        std::vector<MDB_area_type> background;
        ~Entry_t()
        {
            MDB_line_cache_clear(&lines);
            MDB_line_cache_clear(&junctions);
        }
    };

    explicit OpenMapCache_t(std::size_t capacity);
    ~OpenMapCache_t() { Clear(); }
    OpenMapCache_t(const OpenMapCache_t&) = delete;
    OpenMapCache_t& operator=(const OpenMapCache_t&) = delete;

    // A copy of the map under the id; when full, the earliest added goes first. An id already
    // held keeps its entry (one copy per map).
    Entry_t& Add(std::uint32_t mapId, const mpl::Map_t& map);
    Entry_t* Find(std::uint32_t mapId);
    void Clear();
    std::size_t Size() const noexcept { return byId_.size(); }
    // The entries, the most recently added first.
    std::vector<Entry_t*> NewestFirst() const;

private:
    std::size_t capacity_;
    std::uint32_t next_ = 0;
    std::map<std::uint32_t, std::unique_ptr<Entry_t>> byId_;
    std::map<std::uint32_t, Entry_t*> bySequence_;
};

class MmpMapCache_t {
public:
    // The main map window's base map of the selected product (null or closed: none). The cache
    // works on its own copy, taken anew when the window's map changes.
    using BaseMap_t = std::function<const mpl::Map_t*()>;
    static constexpr std::uint32_t kStartRadius = 857385;  // 8000 m in units
    static constexpr std::size_t kCapacity = 300;

    explicit MmpMapCache_t(BaseMap_t baseMap = {});
    MmpMapCache_t(const MmpMapCache_t&) = delete;
    MmpMapCache_t& operator=(const MmpMapCache_t&) = delete;

    void SetBaseMap(BaseMap_t baseMap) { baseMap_ = std::move(baseMap); }
    // The base map when it is open, else null.
    mpl::Map_t* GetBaseMap();
    // Takes a copy of the window's base map when it changed (another product or map) and
    // then closes the cached maps: true when so.
    bool SyncBaseMap();

    // The cached maps whose box meets the square position +- radius (units), the most recently
    // added first, refilling first when the position left the valid box or a larger radius is
    // asked for. A map library error of the fill is passed over (the maps cached are used).
    std::vector<OpenMapCache_t::Entry_t*> Refresh(const geo::Position_t& position, std::uint32_t radius);
    // Whether a background area of a cached map holds the position.
    bool IsCovered(const geo::Position_t& position);
    // The cached map of the id, else the base map (null when that is closed too).
    mpl::Map_t* GetMap(std::uint32_t mapId);
    // Closes every map, the radius back to its start, the valid box emptied.
    void Reset();
    void Fill(const geo::Position_t& position, std::uint32_t radius);

    std::uint32_t GetRadius() const noexcept { return radius_; }
    const geo::Box_t& GetValidBox() const noexcept { return validBox_; }
    std::size_t CachedMaps() const noexcept { return open_.Size(); }
    std::uint32_t Fills() const noexcept { return fills_; }

private:
    void FillFromArea(const mpl::Map_t& base, const std::string& name, bool fromCatalogue);
    bool InsideValidBox(const geo::Position_t& position) const;

    OpenMapCache_t open_{kCapacity};
    std::uint32_t radius_ = kStartRadius;
    geo::Box_t validBox_;
    BaseMap_t baseMap_;
    mpl::Map_t base_;
    std::uint32_t fills_ = 0;
};

// A latitude clamped to the poles; a value wrapped to 32 bits (longitudes, angles).
std::int32_t MmpClampLatitude(std::int64_t latitude);
std::int32_t MmpWrap(std::int64_t value);
// The square centre +- radius (units) with its latitudes clamped to the poles.
geo::Box_t MmpSquare(const geo::Position_t& centre, std::uint32_t radius);

} // namespace app

#endif
