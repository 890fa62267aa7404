// APP_RouteEdit.cpp - route edits: straight legs first, then calculated again.

#include "APP_RouteEdit.h"

#include "APP_NavigationEntry.h"
#include "app/route/APP_AutoRouter.h"
#include "app/route/APP_RoutePrefs.h"

#include <vector>

namespace app {

namespace {

void RouteEditSetStraight(udb::RouteWaypoint_t& from, const udb::RouteWaypoint_t& to, const udb::Database_t& database)
{
    from.leg = udb::Path_t(from.id, to.id, database);
}

} // namespace

void CalculateLegs(udb::Route_t& route, const std::set<std::size_t>& legs, udb::Database_t& database)
{
    const NavigationEntry_t& entry = NavigationEntry_t::Instance();
    const mpl::Map_t* map = entry.routeMap ? entry.routeMap() : nullptr;
    if (map == nullptr || legs.empty() || route.points.empty()) return;
    AutoRouter_t router(AutoRouteRequest_t{RoutePreferences_t::Instance(), route, *map, database, false, {}, 0, false});
    const auto viaAt = [&route](std::size_t ordinal) {
        auto v = route.via_begin();
        for (std::size_t i = 0; i < ordinal && v != route.via_end(); ++i) ++v;
        return v;
    };
    // Runs of neighbouring legs go to one calculation; the last run first (ordinals stay valid
    // either way: a calculation changes only the generated points).
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (const std::size_t leg : legs) {
        if (!runs.empty() && runs.back().second + 1 == leg)
            runs.back().second = leg;
        else
            runs.emplace_back(leg, leg);
    }
    try {
        for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
            const auto first = viaAt(run->first);
            if (first == route.via_end()) continue;
            router.CalcVias(first, viaAt(run->second + 1));
        }
    } catch (const RouteAborted_t&) {
        // The legs not calculated keep their straight legs.
    }
}

std::size_t CountViaPoints(const udb::Route_t& route)
{
    std::size_t count = 0;
    for (const udb::RouteWaypoint_t& p : route.points)
        if (!p.id.IsRouteNode()) ++count;
    return count;
}

bool RemoveViaPoints(udb::Route_t& route, const std::function<bool(const udb::WaypointId_t&)>& remove,
                     udb::Database_t& database)
{
    std::set<std::size_t> joined;  // ordinals of the via points whose leg was joined
    std::size_t viasKept = 0;
    std::vector<udb::RouteWaypoint_t> kept;
    kept.reserve(route.points.size());
    bool removed = false;
    bool gapOpen = false;  // a via point was removed since the last one kept
    for (const udb::RouteWaypoint_t& p : route.points) {
        const bool via = !p.id.IsRouteNode();
        if (via && remove(p.id)) {
            removed = true;
            gapOpen = true;
            continue;
        }
        if (!via) {
            // A generated point belongs to the leg of the via point before it: it stays only
            // while that leg is untouched.
            if (!gapOpen && !kept.empty()) kept.push_back(p);
            continue;
        }
        if (gapOpen && !kept.empty()) {
            // Drop the generated points of the broken leg, then join straight.
            while (kept.back().id.IsRouteNode()) kept.pop_back();
            RouteEditSetStraight(kept.back(), p, database);
            joined.insert(viasKept - 1);
        }
        gapOpen = false;
        kept.push_back(p);
        ++viasKept;
    }
    if (!removed) return false;
    if (gapOpen) {
        while (!kept.empty() && kept.back().id.IsRouteNode()) kept.pop_back();
        if (!kept.empty()) kept.back().leg = udb::Path_t();
    }
    route.points = std::move(kept);
    route.UpdateBox();
    CalculateLegs(route, joined, database);
    return true;
}

bool StraightenLegsAround(udb::Route_t& route, const udb::WaypointId_t& key, udb::Database_t& database)
{
    // Via indices first, so that generated points of the touched legs can be dropped.
    std::vector<std::size_t> vias;
    for (std::size_t i = 0; i < route.points.size(); ++i)
        if (!route.points[i].id.IsRouteNode()) vias.push_back(i);
    std::vector<bool> straighten(vias.size(), false);  // the leg from via k to via k + 1
    bool uses = false;
    for (std::size_t k = 0; k < vias.size(); ++k) {
        if (udb::Name_t::IsDifferent(route.points[vias[k]].id.name, key.name)) continue;
        uses = true;
        if (k + 1 < vias.size()) straighten[k] = true;
        if (k > 0) straighten[k - 1] = true;
    }
    if (!uses) return false;
    udb::Route_t::Points_t points;
    for (std::size_t k = 0; k < vias.size(); ++k) {
        points.push_back(route.points[vias[k]]);
        const std::size_t end = k + 1 < vias.size() ? vias[k + 1] : route.points.size();
        if (k + 1 < vias.size() && straighten[k]) {
            RouteEditSetStraight(points.back(), route.points[vias[k + 1]], database);
            continue;
        }
        for (std::size_t i = vias[k] + 1; i < end; ++i) points.push_back(route.points[i]);
    }
    route.points = std::move(points);
    route.UpdateBox();
    std::set<std::size_t> legs;
    for (std::size_t k = 0; k < straighten.size(); ++k)
        if (straighten[k]) legs.insert(k);
    CalculateLegs(route, legs, database);
    return true;
}

void RecalculateLegsAround(udb::Database_t& database, const udb::WaypointId_t& key)
{
    for (udb::RouteId_t routeKey : database.RoutesUsingWaypoint(key)) {
        const auto found = database.GetRoutes().find(routeKey);
        if (found == database.GetRoutes().end()) continue;
        udb::Route_t copy = found->second;
        if (StraightenLegsAround(copy, key, database)) database.UpdateRoute(routeKey, copy);
    }
}

} // namespace app
