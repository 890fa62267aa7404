// APP_RoutePrefs.cpp - the route preferences and the engine configuration built from them.

#include "APP_RoutePrefs.h"

#include "APP_RouteAvoid.h"

#include "glo/GLO_Exception.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>

namespace app {

namespace {

// Factors on the default search speeds, one row per road preference from -3 to 3 (row = preference
// + 3) and one column per road class. Row 0 multiplies class 0 by 5.0 and class 7 by 0.1, row 6
// leans the other way, and row 3 changes nothing.
const double kPrefsRoadFactor[7][MDB_ROAD_CLASSES] = {
    {5.0, 4.0, 3.0, 2.0, 0.8, 0.5, 0.3, 0.1}, {2.1, 1.9, 1.7, 1.5, 0.9, 0.7, 0.5, 0.3},
    {1.4, 1.3, 1.2, 1.1, 1.0, 0.9, 0.8, 0.7}, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0},
    {0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2, 1.3}, {0.2, 0.3, 0.5, 0.7, 1.1, 1.5, 1.7, 1.9},
    {0.1, 0.1, 0.3, 0.5, 1.2, 2.0, 3.0, 4.0},
};

// Metres per second in one mile per hour, as the statute speed unit has it.
constexpr double kPrefsMph = 0.44704;

// Rounds into the 16-bit range: negative values and NaN give 0, since both fail the test for r >=
// 0, and values above 65535 give 65535. The limit comes before the cast because converting an
// out-of-range double to an integer is undefined.
std::uint16_t PrefsRound16(double value)
{
    const double r = std::round(value);  // halves away from zero
    if (!(r >= 0)) return 0;
    return static_cast<std::uint16_t>(std::min(r, 65535.0));
}

MDB_rte_cfg_type PrefsDefaults()
{
    MDB_rte_cfg_type cfg;
    MDB_rte_cfg_init(&cfg);
    return cfg;
}

// The engine's avoided links of one product's stored roads, with their index.
void PrefsMakeAvoidedLinks(const std::vector<RoadAvoidance_t>& roads, std::uint32_t productId, MDB_rte_cfg_type& cfg)
{
    // This total also counts links that the loop below skips, so it is an upper bound used only to
    // reserve space.
    std::size_t linkCount = 0;
    for (const RoadAvoidance_t& road : roads) linkCount += road.productId == productId ? road.links.size() : 0;
    cfg.avoided_links.clear();
    cfg.avoided_links.reserve(linkCount);
    for (const RoadAvoidance_t& road : roads) {
        if (road.productId != productId) continue;
        for (const AvoidedLink_t& link : road.links) {
            // A link with either end equal to 0xFFFFFFFF is left out, so each entry passed on has
            // two node ids other than that value.
            if (link.startNodeId == 0xFFFFFFFFu || link.stopNodeId == 0xFFFFFFFFu) continue;
            MDB_avoid_link_type avoided;
            avoided.map_id = link.mapId;
            avoided.road_id = link.linkId;
            avoided.node_a = link.startNodeId;
            avoided.node_b = link.stopNodeId;
            avoided.penalty = static_cast<std::int32_t>(link.penalty);
            avoided.length = link.length;
            // The engine locates the two ends itself; until then they are "not located".
            cfg.avoided_links.push_back(avoided);
        }
    }
    // The count field has 16 bits, so links beyond 65535 are dropped. The vector is cut to the
    // same length before the index is built, which keeps count, vector and index in agreement.
    cfg.avoided_link_count = static_cast<std::uint16_t>(std::min<std::size_t>(cfg.avoided_links.size(), 0xFFFF));
    cfg.avoided_links.resize(cfg.avoided_link_count);
    MDB_rte_cfg_index_avoided_links(&cfg);
}

// The avoided links as last made, kept while the stored roads are the same set (the reader
// shares one set until the store changes), so that calculations one after another make them
// once.
void PrefsTakeAvoidedLinks(const std::shared_ptr<const std::vector<RoadAvoidance_t>>& roads, std::uint32_t productId,
                           MDB_rte_cfg_type& cfg)
{
    static std::mutex mutex;
    // A weak pointer does not keep an old set alive, and once that set is gone lock() gives null,
    // so a new set at the same address is not mistaken for it.
    static std::weak_ptr<const std::vector<RoadAvoidance_t>> keptFrom;
    static std::uint32_t keptProduct = 0;
    static MDB_rte_cfg_type kept;
    // Held through the copying below as well, because another thread with a different set or
    // product may rebuild kept.
    const std::lock_guard<std::mutex> lock(mutex);
    // One product is kept at a time: calls that alternate between two products rebuild the links
    // on each switch.
    if (keptFrom.lock() != roads || keptProduct != productId) {
        PrefsMakeAvoidedLinks(*roads, productId, kept);
        keptFrom = roads;
        keptProduct = productId;
    }
    // Links, count and the three index fields belong together and are copied as a group; other
    // fields of cfg keep the caller's settings.
    cfg.avoided_links = kept.avoided_links;
    cfg.avoided_link_count = kept.avoided_link_count;
    cfg.avoided_link_index = kept.avoided_link_index;
    cfg.avoided_road_keys = kept.avoided_road_keys;
    cfg.avoided_road_begin = kept.avoided_road_begin;
}

// The configuration with the stored avoidances below roads and areas (keys, or keys just taken
// with their stamp): the roads' links and the areas.
template <class Roads_t, class Areas_t>
glo::Optional_t<MDB_rte_cfg_type> PrefsWithAvoidances(const MDB_rte_cfg_type& settings, const Roads_t& roads, const Areas_t& areas,
                                                      std::uint32_t productId)
{
    const auto roadSet = ReadRoadAvoidancesShared(roads);
    std::vector<AreaAvoidance_t> areaSet;
    ReadAreaAvoidances(areas, areaSet);
    // Made in its place: with many avoided links the configuration is large.
    glo::Optional_t<MDB_rte_cfg_type> result(settings);
    MDB_rte_cfg_type& cfg = result.Get();
    PrefsTakeAvoidedLinks(roadSet, productId, cfg);
    // Without stored areas the penalty and the area list stay as the settings have them.
    if (areaSet.empty()) return result;
    cfg.avoided_area_penalty = 3600;
    for (const AreaAvoidance_t& area : areaSet)
        cfg.avoided_areas.push_back(MDB_box_type{area.box.North(), area.box.East(), area.box.South(), area.box.West()});
    // Same 16-bit limit as for the links: the list is shortened to match its count.
    cfg.avoided_area_count = static_cast<std::uint16_t>(std::min<std::size_t>(cfg.avoided_areas.size(), 0xFFFF));
    cfg.avoided_areas.resize(cfg.avoided_area_count);
    return result;
}

} // namespace

std::uint16_t CustomSpeedEntry(double stored, std::uint16_t fallback)
{
    // Infinity and NaN take the fallback; finite values are rounded and clamped, so 0.2 or -5
    // gives 1 and a speed of zero is never returned.
    if (!std::isfinite(stored)) return fallback;
    const double r = std::round(stored);
    return static_cast<std::uint16_t>(std::clamp(r, 1.0, 65535.0));
}

RoutePreferences_t& RoutePreferences_t::Instance()
{
    // Built on the first call. It uses the registry's own useAutoroute setting, so no private one
    // is created.
    static RoutePreferences_t prefs(Registry_t::Instance().routing, &Registry_t::Instance().useAutoroute);
    return prefs;
}

RoutePreferences_t::RoutePreferences_t(const win::RegKey_t& routing, Setting_t<bool>* shared)
    : key(routing),
      batch(routing),
      avoidTollRoads(key, "AvoidTollRoads", false),
      avoidUnpavedRoads(key, "AvoidUnpavedRoads", false),
      avoidUTurns(key, "AvoidUTurns", true),
      avoidCarpoolLanes(key, "AvoidCarpoolLanes", true),
      ownUseAutoroute_(shared ? nullptr : std::make_unique<Setting_t<bool>>(key, "UseAutoroute", true)),
      useAutoroute(shared ? *shared : *ownUseAutoroute_),
      calcType(key, "CalcType", CalcType_t::kFaster),
      vehicleType(key, "VehicleType", std::uint8_t(0)),
      roadsPref(key, "RoadsPref", RoadPref_t(0)),
      customSpeed{Setting_t<double>(key, "CustomSpeed1", double(PrefsDefaults().search_speed[2])),
                  Setting_t<double>(key, "CustomSpeed2", double(PrefsDefaults().search_speed[3])),
                  Setting_t<double>(key, "CustomSpeed3", double(PrefsDefaults().search_speed[4])),
                  Setting_t<double>(key, "CustomSpeed4", double(PrefsDefaults().search_speed[5])),
                  Setting_t<double>(key, "CustomSpeed5", double(PrefsDefaults().search_speed[6]))},
      defaults_(PrefsDefaults())
{
    // Stored values may lie outside the enum, so they are checked as integers. A bad calculation
    // type returns to its default and also switches useAutoroute off, in the shared setting if one
    // was passed.
    const std::int32_t calc = static_cast<std::int32_t>(calcType.Get());
    if (calc < 0 || calc > 1) {
        glo::Assert(calcType.GetDefault().IsSet(), "RoutePreferences", 43);
        calcType.Set(calcType.GetDefault().Get());
        useAutoroute.Set(false);
    }
    if (vehicleType.Get() > 9) {
        glo::Assert(vehicleType.GetDefault().IsSet(), "RoutePreferences", 51);
        vehicleType.Set(vehicleType.GetDefault().Get());
    }
    const std::int32_t pref = static_cast<std::int32_t>(roadsPref.Get());
    if (pref < -3 || pref > 3) {
        glo::Assert(roadsPref.GetDefault().IsSet(), "RoutePreferences", 58);
        roadsPref.Set(roadsPref.GetDefault().Get());
    }
    batch.Commit();
}

win::RegValue_t<double>& RoutePreferences_t::GetCustomSpeed(std::size_t index)
{
    // Index 0 stands for CustomSpeed1 and index 4 for CustomSpeed5.
    glo::Assert(index < 5, "RoutePreferences", 85);
    return customSpeed[index];
}

glo::Optional_t<MDB_rte_cfg_type> RoutePreferences_t::GetRouteConfig(std::uint32_t productId, bool useDefaults) const
{
    // The request for defaults is tested first, so it yields a configuration even with autorouting
    // off; that one carries neither user settings nor stored avoidances. Otherwise autorouting off
    // gives an empty result.
    if (useDefaults) return defaults_;
    if (!useAutoroute.Get()) return {};
    // One look at the store for the keys and both sets: the kept ones are taken at the
    // keys' stamp.
    const AvoidanceKeys_t keys = KeptAvoidanceKeys();
    return PrefsWithAvoidances(SettingsConfig(), keys, keys, productId);
}

glo::Optional_t<MDB_rte_cfg_type> RoutePreferences_t::GetRouteConfig(std::uint32_t productId, bool useDefaults,
                                                                     const win::RegKey_t& areas,
                                                                     const win::RegKey_t& roads) const
{
    if (useDefaults) return defaults_;
    if (!useAutoroute.Get()) return {};
    // The helper takes roads before areas, the reverse of this method's parameters.
    return PrefsWithAvoidances(SettingsConfig(), roads, areas, productId);
}

MDB_rte_cfg_type RoutePreferences_t::SettingsConfig() const
{
    MDB_rte_cfg_type cfg = defaults_;
    // These two lines only raise: a default already above the minimum is kept.
    cfg.level_table = std::max<std::uint8_t>(cfg.level_table, 3);
    cfg.max_maps = std::max<std::uint16_t>(cfg.max_maps, 255);
    cfg.avoid_carpool = avoidCarpoolLanes.Get() ? 1 : 0;
    cfg.allow_u_turns = avoidUTurns.Get() ? 0 : 1;
    cfg.vehicle_type = vehicleType.Get();
    cfg.toll_factor = avoidTollRoads.Get() ? 2 : 1;
    cfg.unpaved_factor = avoidUnpavedRoads.Get() ? 20 : 1;
    if (calcType.Get() == CalcType_t::kShorter) {
        cfg.fastest = 0;
        cfg.distance_class_costs = 0;
    } else {
        cfg.fastest = 1;
    }
    cfg.extra_steps = static_cast<std::uint16_t>(cfg.extra_steps * 2);
    // Reads allow_u_turns, so it must follow the line that sets it. The factor is 3 with U-turns
    // allowed and 2 without.
    cfg.max_meetings = static_cast<std::uint8_t>(cfg.max_meetings * (cfg.allow_u_turns ? 3 : 2));

    const std::int32_t pref = static_cast<std::int32_t>(roadsPref.Get());
    // Guards the table row below: pref + 3 must lie between 0 and 6.
    glo::Assert(pref >= -3 && pref <= 3, "RoutePreferences", 335);
    for (int i = 0; i < MDB_ROAD_CLASSES; ++i) {
        const double speed = defaults_.search_speed[i] * (pref == 0 ? 1.0 : kPrefsRoadFactor[pref + 3][i]);
        // The floor of 10 applies after scaling: a default of 60 with factor 0.1 gives 6 and is
        // stored as 10.
        cfg.search_speed[i] = PrefsRound16(std::max(speed, 10.0));
    }
    // Custom speeds 0 to 3 go to travel classes 2 to 5, and the last one serves both 6 and 7;
    // classes 0 and 1 keep their defaults.
    for (int i = 0; i < 4; ++i) cfg.travel_speed[2 + i] = CustomSpeedEntry(customSpeed[i].Get(), defaults_.travel_speed[2 + i]);
    cfg.travel_speed[6] = cfg.travel_speed[7] = CustomSpeedEntry(customSpeed[4].Get(), defaults_.travel_speed[6]);

    // Must come after the loops above, since it overrides their results. Speeds are in tenths of a
    // metre per second: 3 mph gives 13.41, stored as 13, for every class, whatever the road
    // preference or custom speeds.
    if (cfg.vehicle_type == 4) {
        const std::uint16_t walk = PrefsRound16(3 * kPrefsMph * 10);
        std::fill(std::begin(cfg.search_speed), std::end(cfg.search_speed), walk);
        std::fill(std::begin(cfg.travel_speed), std::end(cfg.travel_speed), walk);
    } else if (cfg.vehicle_type == 5) {
        // 12 mph gives 53.64, stored as 54. Both tables take the capped search speed, so custom
        // speeds have no effect here: a search speed of 100 becomes 54 in both, and one of 30
        // stays 30 in both.
        const std::uint16_t cap = PrefsRound16(12 * kPrefsMph * 10);
        for (int i = 0; i < MDB_ROAD_CLASSES; ++i)
            cfg.search_speed[i] = cfg.travel_speed[i] = std::min(cap, cfg.search_speed[i]);
    }

    return cfg;
}

} // namespace app
