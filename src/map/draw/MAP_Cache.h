#ifndef MAP_CACHE_H
#define MAP_CACHE_H
// MAP_Cache.h - the map window's cache of opened maps: keeps the maps a view needs open between
// redraws, opens new ones and closes those no longer needed, orders them for drawing, picks the
// level each is drawn at, and works out the screen region each map covers and the region no map
// covers. The maps come through a source (the selected product), so the cache can be fed from
// the map product library or from a test.

#include "geo/GEO_Position.h"
#include "map/MAP_Projector.h"
#include "pal/gui/PAL_Dc.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace map {

// What the cache reads of a map's information record.
struct CacheMapInfo_t {
    std::uint8_t layer = 0;               // drawn underneath first
    std::vector<std::uint8_t> levels;     // resolution values, most detailed first
    std::uint16_t chartDate = 0;          // marine charts: newer drawn later
    std::uint32_t engineNumber = 0;
    int reportedLevel = 0;                // the level value the map reports for outline products
};

// One opened map.
class CacheMap_t {
public:
    virtual ~CacheMap_t() = default;
    virtual const CacheMapInfo_t& Info() const = 0;
    // The coverage areas of the map; empty when the map's coverage search yields nothing.
    virtual std::vector<std::vector<geo::Position_t>> CoverageAreas() = 0;
};

// The selected product the maps are opened from.
class CacheSource_t {
public:
    virtual ~CacheSource_t() = default;
    // Opens a map by name: null for a map that cannot be opened (the map product library's
    // failure); throws tdb::NoProductSelected_t without a product, win::FileNotFound_t for a
    // missing file and dsk::MediaUnavailable_t when the user declines to supply a removable
    // medium.
    virtual std::unique_ptr<CacheMap_t> Open(const std::string& name) = 0;
    virtual bool OverlayProduct() const = 0;
    virtual bool OutlineProduct() const = 0;
    // The map's outline from the product's coverage lookup; empty when the lookup lacks it.
    virtual std::vector<geo::Position_t> Outline(int mapId) const = 0;
};

class Cache_t {
public:
    struct Entry_t {
        std::unique_ptr<CacheMap_t> map;
        int mapId = 0;
        std::uint8_t level = 0;
        pal::gui::Region_t visible;
        pal::gui::Region_t coverage;
        bool shown = true;
        std::optional<pal::gui::Region_t> exposed;
    };

    // The warning of a missing map file, given the text of string 4402 with the program's name
    // and the failure; by default a warning message box.
    using Warn_t = std::function<void(const std::string& text)>;

    explicit Cache_t(CacheSource_t& source, Warn_t warn = {});

    void Update(const std::set<int>& wanted, const Projector_t& projector);
    void AddMap(int mapId, const Projector_t& projector, int levelValue);
    void UpdateRegions(const Projector_t& projector, int levelValue);

    void SetFrozen(bool frozen) noexcept { frozen_ = frozen; }
    bool IsFrozen() const noexcept { return frozen_; }
    // In drawing order.
    const std::vector<std::unique_ptr<Entry_t>>& Entries() const noexcept { return entries_; }
    const pal::gui::Region_t& Uncovered() const noexcept { return uncovered_; }

    // The first level whose resolution value is at most the level value, else the last.
    static std::uint8_t ChooseLevel(const std::vector<std::uint8_t>& levels, int levelValue);
    // "00000012" for 12.
    static std::string MapName(int mapId);

private:
    void Sort();

    CacheSource_t& source_;
    Warn_t warn_;
    bool frozen_ = false;
    std::vector<std::unique_ptr<Entry_t>> entries_;
    pal::gui::Region_t uncovered_;
};

} // namespace map

#endif
