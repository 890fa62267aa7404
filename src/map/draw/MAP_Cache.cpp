// MAP_Cache.cpp - opened maps, their order, levels and regions.

#include "map/draw/MAP_Cache.h"

#include "dsk/DSK_Exceptions.h"
#include "glo/GLO_Exception.h"
#include "pal/gui/PAL_CommonDialogs.h"
#include "win/WIN_AppMetaData.h"
#include "win/WIN_File.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <cstdio>

namespace map {

namespace {

// Keeps the opened maps of a view and works out where each appears on screen. Update closes maps
// no longer wanted, opens the missing ones and then has UpdateRegions choose levels, sort the
// entries into drawing order and build their regions. The order matters twice: regions are
// subtracted from the uncovered area as entries are visited, and for outline products a second
// pass from the topmost map down finds what is not hidden.
constexpr int kCacheClampLow = -8192;
constexpr int kCacheClampHigh = 8191;
constexpr std::uint32_t kCacheMissingMapString = 4402;

bool CacheBefore(const Cache_t::Entry_t& a, const Cache_t::Entry_t& b)
{
    const CacheMapInfo_t& x = a.map->Info();
    const CacheMapInfo_t& y = b.map->Info();
    // Layer decides first, then level, chart date and engine number; maps equal in all four keep
    // their present order through the stable sort.
    if (x.layer != y.layer) return x.layer < y.layer;
    if (a.level != b.level) return a.level < b.level;
    if (x.chartDate != y.chartDate) return x.chartDate < y.chartDate;
    return x.engineNumber < y.engineNumber;
}

pal::gui::Region_t CacheRect(const IntRect_t& r) { return pal::gui::Region_t(pal::gui::Rect_t{r.left, r.top, r.right, r.bottom}); }

pal::gui::Region_t CacheCombine(const pal::gui::Region_t& a, const pal::gui::Region_t& b, pal::gui::RegionOp_t op)
{
    pal::gui::Region_t r;
    r.Combine(a, b, op);
    return r;
}

void CacheWarnBox(const std::string& text)
{
    pal::gui::MessageBox(pal::gui::kNoWindow, text, win::GetAppMetaData().GetProductName(),
                         pal::gui::kMbOk | pal::gui::kMbIconWarning);
}

} // namespace

Cache_t::Cache_t(CacheSource_t& source, Warn_t warn) : source_(source), warn_(warn ? std::move(warn) : CacheWarnBox) {}

std::uint8_t Cache_t::ChooseLevel(const std::vector<std::uint8_t>& levels, int v)
{
    for (const std::uint8_t l : levels)
        if (l <= v) return l;
    return levels.empty() ? 0 : levels.back();
}

std::string Cache_t::MapName(int mapId)
{
    char name[24];
    // Eight digits is a minimum width; longer numbers are not cut, and the buffer holds any 32-bit
    // int.
    std::snprintf(name, sizeof name, "%08d", mapId);
    return name;
}

void Cache_t::Sort()
{
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const std::unique_ptr<Entry_t>& a, const std::unique_ptr<Entry_t>& b) { return CacheBefore(*a, *b); });
}

void Cache_t::AddMap(int mapId, const Projector_t&, int levelValue)
{
    // A map already open is left alone, so an id appears at most once.
    if (std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e->mapId == mapId; })) return;
    // A map that cannot be opened comes back empty and is left out without a message.
    std::unique_ptr<CacheMap_t> map = source_.Open(MapName(mapId));
    if (!map) return;
    auto entry = std::make_unique<Entry_t>();
    // Must read the levels before the next line moves the map away.
    entry->level = ChooseLevel(map->Info().levels, levelValue);
    entry->map = std::move(map);
    entry->mapId = mapId;
    entries_.push_back(std::move(entry));
    Sort();
}

void Cache_t::Update(const std::set<int>& wanted, const Projector_t& projector)
{
    if (frozen_) {
        // While frozen no map is opened or closed; only the regions follow the projector, at a
        // fixed level value of 24.
        UpdateRegions(projector, 24);
        return;
    }
    std::set<int> toAdd = wanted;
    // Unwanted maps are closed before new ones are opened, so both sets are not held at once.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const std::unique_ptr<Entry_t>& e) { return wanted.count(e->mapId) == 0; }),
                   entries_.end());
    for (const auto& e : entries_) toAdd.erase(e->mapId);
    const int v = projector.GetAdjustedDetailBits();
    try {
        for (const int id : toAdd) AddMap(id, projector, v);
    } catch (const dsk::MediaUnavailable_t&) {
        // The user declined the medium: draw what is open.
    } catch (const win::FileNotFound_t& e) {
        const std::string& program = win::GetAppMetaData().GetProductName();
        std::string text;
        try {
            text = win::LoadResourceString(kCacheMissingMapString, __FILE__, __LINE__).Format({program, e.what()}, __FILE__, __LINE__);
        } catch (const glo::Exception_t&) {
            // If the message text cannot be loaded or formatted, the failure's own text is shown
            // instead.
            text = e.what();
        }
        warn_(text);
        // Skips the region update, so the uncovered region stays as it was; maps opened before the
        // failure remain in the cache.
        return;
    }
    UpdateRegions(projector, v);
}

void Cache_t::UpdateRegions(const Projector_t& projector, int v)
{
    const IntRect_t s = projector.GetScreenRect();
    const pal::gui::Region_t screen = CacheRect(s);
    // Coverage reaches 10 pixels beyond each screen edge, while the visible region stops at the
    // edge.
    const pal::gui::Region_t screen10 = CacheRect({s.left - 10, s.top - 10, s.right + 10, s.bottom + 10});
    const pal::gui::Region_t mapRect = CacheRect(projector.GetVisibleRect());
    uncovered_ = screen;
    const bool outline = source_.OutlineProduct();

    for (auto& e : entries_) {
        e->visible = {};
        e->coverage = {};
        // Every level has to be set before sorting, because the order depends on it.
        e->level = ChooseLevel(e->map->Info().levels, v);
    }
    Sort();
    for (auto& e : entries_) {
        std::vector<std::vector<geo::Position_t>> polygons;
        // For an outline product viewed below the map's reported level, the coverage areas are
        // skipped and the product's outline is used, as it is when a map has no coverage areas.
        if (!(outline && v < e->map->Info().reportedLevel)) polygons = e->map->CoverageAreas();
        if (polygons.empty()) {
            std::vector<geo::Position_t> o = source_.Outline(e->mapId);
            glo::Assert(!o.empty(), "MAP_Cache", 196);
            polygons.push_back(std::move(o));
        }
        for (const auto& polygon : polygons) {
            if (polygon.size() < 3) continue;
            std::vector<pal::gui::Point_t> points;
            points.reserve(polygon.size());
            for (const geo::Position_t& p : polygon) {
                const IntPoint_t q = projector.PositionToScreen(p);
                // Coordinates held within the range regions are made in.
                points.push_back({std::clamp(q.x, kCacheClampLow, kCacheClampHigh), std::clamp(q.y, kCacheClampLow, kCacheClampHigh)});
            }
            const pal::gui::Region_t part = pal::gui::Region_t::Polygon(points, false);
            const pal::gui::Rect_t box = part.GetBox();
            // A box that only touches a screen edge counts as outside.
            if (box.right <= s.left || box.left >= s.right || box.bottom <= s.top || box.top >= s.bottom) continue;
            e->visible = CacheCombine(e->visible, CacheCombine(part, screen, pal::gui::RegionOp_t::kAnd), pal::gui::RegionOp_t::kOr);
            e->coverage = CacheCombine(e->coverage, CacheCombine(part, screen10, pal::gui::RegionOp_t::kAnd), pal::gui::RegionOp_t::kOr);
        }
        // Overlay maps do not reduce the uncovered region, so it stays the whole screen. Otherwise
        // only coverage inside the projector's visible rectangle is taken off.
        if (!source_.OverlayProduct())
            uncovered_ = CacheCombine(uncovered_, CacheCombine(e->coverage, mapRect, pal::gui::RegionOp_t::kAnd),
                                      pal::gui::RegionOp_t::kDiff);
    }
    if (!outline) return;
    pal::gui::Region_t rest = screen;
    // Runs from the last drawn map down; rest is the part of the screen no higher map has claimed.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        Entry_t& e = **it;
        e.shown = false;
        e.exposed.reset();
        if (v < e.map->Info().reportedLevel || rest.IsEmpty()) continue;
        const pal::gui::Region_t x = CacheCombine(e.coverage, rest, pal::gui::RegionOp_t::kAnd);
        if (x.IsEmpty()) continue;
        e.shown = true;
        // Set only when a higher map hides part of this one. If the top map covers the left half
        // and a lower one the whole screen, the lower one's exposed region is the right half; the
        // top one's stays unset.
        if (x.GetQRegion() != CacheCombine(e.coverage, screen, pal::gui::RegionOp_t::kAnd).GetQRegion()) e.exposed = x;
        rest = CacheCombine(rest, x, pal::gui::RegionOp_t::kDiff);
    }
}

} // namespace map
