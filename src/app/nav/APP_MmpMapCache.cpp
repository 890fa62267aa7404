// APP_MmpMapCache.cpp - the opened maps around the vehicle.

#include "app/nav/APP_MmpMapCache.h"

#include "glo/GLO_Exception.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_Utilities.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Region.h"

#include <algorithm>
#include <sstream>

namespace app {

// Keeps the detailed maps around a position open, so that repeated searches nearby need not open
// them again. Refresh calls Fill when the position leaves validBox_ or the search radius outgrows
// radius_; Fill brings the base map up to date, gathers map names from it or from the catalogue,
// and FillFromArea opens the maps and stores the fitting ones in open_. IsCovered and GetMap work
// on what is stored then. Entry and map pointers handed out belong to the cache and end with the
// next fill, eviction or Reset.
std::int32_t MmpClampLatitude(std::int64_t latitude)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(latitude, -0x40000000, 0x40000000));
}

// Keeps the low 32 bits, so a longitude pushed past 180 degrees comes out on the other side:
// 0x7FFFFFFF + 2 becomes -0x7FFFFFFF.
std::int32_t MmpWrap(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

namespace {

// Whether a search of the map for the area types finds one (over the whole map).
bool MmpHasArea(mpl::Map_t& map, const mpl::TypeFilter_t& filter)
{
    mpl::Criteria_t criteria;
    criteria.bits = 24;
    criteria.box = map.GetBoundingBox();
    criteria.filter = filter;
    for (const mpl::Area_t& area : map.SearchAreas(criteria)) {
        static_cast<void>(area);
        return true;
    }
    return false;
}

// The image names of the product's leaf regions whose boxes meet the box.
std::vector<std::string> CatalogueMapsIn(std::uint32_t productKey, const geo::Box_t& box)
{
    std::vector<std::string> names;
    const tdb::Product_t* product = tdb::ProductDir_t::Instance().FindProduct(productKey);
    if (product == nullptr) return names;
    for (const auto& [id, region] : product->GetRegions()) {
        if (!region || !dynamic_cast<const tdb::LeafRegion_t*>(region)) continue;
        const tdb::BoundingBox_t& b = region->GetBoundingBox();
        // A region with its north below its south has no usable box and is passed over.
        if (b.GetNorth() < b.GetSouth()) continue;
        const geo::Box_t rb(MmpClampLatitude(b.GetNorth()), MmpClampLatitude(b.GetSouth()), b.GetEast(), b.GetWest());
        if (rb.Intersects(box)) names.push_back(mpl::ImageFileName(id));
    }
    return names;
}

} // namespace

// The sums are made in 64 bits, so they cannot overflow before they are clamped or wrapped:
// latitude 0x3FFFFF00 with radius 0x200 gives 0x40000100, which is held at 0x40000000.
geo::Box_t MmpSquare(const geo::Position_t& centre, std::uint32_t radius)
{
    const std::int64_t r = radius;
    return geo::Box_t(MmpClampLatitude(centre.GetLatitude() + r), MmpClampLatitude(centre.GetLatitude() - r),
                      MmpWrap(std::int64_t{centre.GetLongitude()} + r), MmpWrap(std::int64_t{centre.GetLongitude()} - r));
}

// --- the store of opened maps

OpenMapCache_t::OpenMapCache_t(std::size_t capacity) : capacity_(std::max<std::size_t>(capacity, 1)) {}

// An id already held returns its entry unchanged, and the map passed in is ignored. When the store
// is full, the entry added earliest goes, however recently it was used, because Find does not
// renew the sequence.
OpenMapCache_t::Entry_t& OpenMapCache_t::Add(std::uint32_t mapId, const mpl::Map_t& map)
{
    if (Entry_t* held = Find(mapId)) return *held;
    if (byId_.size() >= capacity_) {
        const auto earliest = bySequence_.begin();
        // The id is read through the iterator, so the sequence index must be erased second.
        byId_.erase(earliest->second->mapId);
        bySequence_.erase(earliest);
    }
    auto entry = std::make_unique<Entry_t>();
    entry->mapId = mapId;
    entry->sequence = next_++;
    entry->map = std::make_unique<mpl::Map_t>(map);
    Entry_t& added = *entry;
    // byId_ owns the entry; bySequence_ only points to it, so both must change together. The entry
    // itself stays in place while other entries come and go.
    bySequence_[added.sequence] = &added;
    byId_[mapId] = std::move(entry);
    return added;
}

OpenMapCache_t::Entry_t* OpenMapCache_t::Find(std::uint32_t mapId)
{
    const auto found = byId_.find(mapId);
    return found == byId_.end() ? nullptr : found->second.get();
}

void OpenMapCache_t::Clear()
{
    bySequence_.clear();
    byId_.clear();
}

std::vector<OpenMapCache_t::Entry_t*> OpenMapCache_t::NewestFirst() const
{
    std::vector<Entry_t*> entries;
    entries.reserve(bySequence_.size());
    for (auto it = bySequence_.rbegin(); it != bySequence_.rend(); ++it) entries.push_back(it->second);
    return entries;
}

// --- the map cache

MmpMapCache_t::MmpMapCache_t(BaseMap_t baseMap) : baseMap_(std::move(baseMap)) {}

mpl::Map_t* MmpMapCache_t::GetBaseMap()
{
    return base_.IsOpen() ? &base_ : nullptr;
}

// Returns true when the base map was replaced, which also empties the cache. Maps are compared by
// key and id, so another object for the same map changes nothing, and two closed maps count as
// equal.
bool MmpMapCache_t::SyncBaseMap()
{
    const mpl::Map_t* window = baseMap_ ? baseMap_() : nullptr;
    const bool open = window != nullptr && window->IsOpen();
    if (open == base_.IsOpen() && (!open || (window->GetMapKey() == base_.GetMapKey() && window->GetMapId() == base_.GetMapId())))
        return false;
    Reset();
    base_ = open ? *window : mpl::Map_t();
    return true;
}

bool MmpMapCache_t::InsideValidBox(const geo::Position_t& position) const
{
    if (validBox_.IsEmpty()) return false;
    return position.GetLatitude() <= validBox_.North() && position.GetLatitude() >= validBox_.South() &&
           validBox_.ContainsLongitude(position.GetLongitude());
}

std::vector<OpenMapCache_t::Entry_t*> MmpMapCache_t::Refresh(const geo::Position_t& position, std::uint32_t radius)
{
    // Three times the radius is compared in 64 bits, because a large radius would overflow 32.
    if (!InsideValidBox(position) || std::uint64_t{3} * radius > radius_) {
        try {
            Fill(position, radius);
        } catch (const mpl::Exception_t&) {
            // The maps already cached serve.
        }
    }
    const geo::Box_t square = MmpSquare(position, radius);
    std::vector<OpenMapCache_t::Entry_t*> near;
    for (OpenMapCache_t::Entry_t* entry : open_.NewestFirst())
        if (entry->map->GetBoundingBox().Intersects(square)) near.push_back(entry);
    return near;
}

void MmpMapCache_t::Fill(const geo::Position_t& position, std::uint32_t radius)
{
    ++fills_;
    // The entries go first, so pointers from an earlier Refresh must not be used after this.
    open_.Clear();
    // This must come before the radius and the valid box are set, since a changed base map resets
    // both.
    SyncBaseMap();
    if (std::uint64_t{3} * radius > radius_) radius_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(std::uint64_t{3} * radius, 0xFFFFFFFFu));
    // The valid box reaches two thirds of the filled radius and a search at most one third, so a
    // search from its very edge stays within the filled square. With radius_ 3000 the box reaches
    // 2000 and a search of 1000 ends at 3000.
    validBox_ = MmpSquare(position, static_cast<std::uint32_t>(radius_ * 2.0 / 3.0));
    mpl::Map_t* base = GetBaseMap();
    // The valid box stands even without a base map, so Refresh does not fill again at each
    // position; SyncBaseMap empties it when it finds one open.
    if (base == nullptr) return;

    mpl::Criteria_t criteria;
    criteria.bits = 24;
    criteria.box = MmpSquare(position, radius_);
    criteria.filter = mpl::BoundaryAreaCriteria();
    std::vector<std::string> names;
    const auto search = base->SearchAreas(criteria);
    // The lambda lets the iterator be initialised in one step while a failure of begin() still
    // gets its own message.
    auto area = [&search] {
        try {
            return search.begin();
        } catch (mpl::MdbException_t& e) {
            e.AppendMessage("Error finding first map bounding poly\n");
            throw;
        }
    }();
    // The loop is written out because reading a label and stepping to the next area can each fail
    // and report differently.
    while (area != search.end()) {
        try {
            names.push_back(base->GetLabel(static_cast<std::uint32_t>(area->area.label), 16));
        } catch (mpl::MdbException_t& e) {
            e.AppendMessage("Error finding map label for id " + std::to_string(area->area.label) + "\n");
            throw;
        }
        try {
            ++area;
        } catch (mpl::MdbException_t& e) {
            e.AppendMessage("Error finding map bounding polys\n");
            throw;
        }
    }
    // A product whose base map names no detailed maps by coverage areas: the maps of its
    // catalogue whose regions meet the square.
    bool fromCatalogue = false;
    if (names.empty()) {
        names = CatalogueMapsIn(base->GetMapKey(), criteria.box);
        fromCatalogue = true;
    }
    // A map missing or unreadable ends only the work on its area; any other failure ends the
    // fill, saying where it was asked for.
    for (const std::string& name : names) {
        try {
            FillFromArea(*base, name, fromCatalogue);
        } catch (const mpl::MapException_t&) {
        } catch (glo::Exception_t& e) {
            std::ostringstream where;
            where.precision(9);
            where << "Filling map cache for (lat,lon): " << position.GetLatitudeDegrees() << ", "
                  << position.GetLongitudeDegrees() << "\nRoad Search Radius: " << radius << "\n";
            e.AppendMessage(where.str());
            // The same exception goes on with its type kept, so Refresh still catches an
            // mpl::Exception_t while other kinds reach its caller.
            throw;
        }
    }
}

void MmpMapCache_t::FillFromArea(const mpl::Map_t& base, const std::string& name, bool fromCatalogue)
{
    const mpl::ImageLocation_t image = mpl::FindMapImage(base.GetMapKey(), name, "");
    std::vector<std::string> maps;
    try {
        maps = image.MapNames();
    } catch (mpl::MapException_t& e) {
        e.AppendMessage("Error finding all maps.\n");
        throw;
    }
    for (const std::string& mapName : maps) {
        mpl::Map_t map;
        map.Open(base.GetMapKey(), image, mapName);
        glo::Assert(map.IsOpen(), "MmpMapCache", __LINE__);
        // Areas may name the same map more than once; a map already stored skips the tests below.
        if (open_.Find(map.GetMapId()) != nullptr) continue;
        // A map marked for background areas serves only with some; the maps of the catalogue
        // are the product's own road maps.
        const bool needsBackground = !fromCatalogue && (map.MapInfo().flags & 0x20) != 0;
        // The area search comes last, so it runs only for a routable map that needs background
        // areas.
        if (map.IsRoutable() && (!needsBackground || MmpHasArea(map, mpl::BackgroundAreaCriteria())))
            open_.Add(map.GetMapId(), map);
    }
}

bool MmpMapCache_t::IsCovered(const geo::Position_t& position)
{
    const MDB_position_type at{position.GetLatitude(), position.GetLongitude()};
    for (OpenMapCache_t::Entry_t* entry : open_.NewestFirst()) {
        // A flag of its own marks the areas as read; an empty list could not, and a map without
        // background areas would be searched on every call.
        if (!entry->backgroundRead) {
            mpl::Criteria_t criteria;
            criteria.bits = 24;
            criteria.box = entry->map->GetBoundingBox();
            criteria.filter = mpl::BackgroundAreaCriteria();
            for (const mpl::Area_t& area : entry->map->SearchAreas(criteria)) entry->background.push_back(area.area);
            entry->backgroundRead = true;
        }
        for (const MDB_area_type& area : entry->background)
            if (MDB_point_in_polygon(area.points, area.east, area.west, &at) == 1) return true;
        // A map without background areas covers its whole box.
        if (entry->background.empty()) {
            const geo::Box_t box = entry->map->GetBoundingBox();
            if (!box.IsEmpty() && position.GetLatitude() <= box.North() && position.GetLatitude() >= box.South() &&
                box.ContainsLongitude(position.GetLongitude()))
                return true;
        }
    }
    return false;
}

// An id not in the store, an evicted one included, gives the base map without comparing ids, or
// null when no base map is open.
mpl::Map_t* MmpMapCache_t::GetMap(std::uint32_t mapId)
{
    if (OpenMapCache_t::Entry_t* entry = open_.Find(mapId)) return entry->map.get();
    return GetBaseMap();
}

// The base map stays. The empty valid box makes the next Refresh fill again, whatever the
// position.
void MmpMapCache_t::Reset()
{
    open_.Clear();
    radius_ = kStartRadius;
    validBox_ = geo::Box_t();
}

} // namespace app
