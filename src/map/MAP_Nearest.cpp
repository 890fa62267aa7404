// MAP_Nearest.cpp - the nearest-feature searches.

#include "map/MAP_Nearest.h"

#include "glo/GLO_Exception.h"
#include "map/MAP_Constants.h"
#include "map/MAP_FeatureTypeTable.h"
#include "mat/MAT_NumberText.h"
#include "mat/MAT_UnitConverterTable.h"
#include "utl/UTL_Trig.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace map {

namespace {

// Searches the maps of a Nearest_t around its centre and turns raw map records into hits whose
// texts use the chosen units. The searches share maps, level, centre, radius and units, and visit
// the maps in list order. Per map they open an NrstStateScope_t before changing level, circle or
// filter, so the map gets its own state back. Point, line and area searches append to the caller's
// list, while the two junction searches return one result, whose empty names mean that nothing was
// found.
constexpr std::uint32_t kNrstStringPrefix22 = 4436;
constexpr std::uint32_t kNrstStringBadHeight = 6188;
constexpr std::uint32_t kNrstStringBadDepth = 6189;
constexpr std::uint32_t kNrstStringLandContour = 6510;
constexpr std::uint32_t kNrstStringDepthContour = 6513;
constexpr std::uint32_t kNrstStringDepthKind2 = 4434;
constexpr std::uint32_t kNrstStringDepthKind3 = 4435;
constexpr std::uint32_t kNrstStringChart = 4432;
constexpr std::uint32_t kNrstStringDepthArea = 4433;
constexpr std::uint32_t kNrstLineLabelOptions = 0x886C;
// Numeric labels are in feet while the unit formatters take metres, so a label "100" is passed on
// as 30.48. Values from MdbUnitsToMetres are metres already and must not get this factor.
constexpr double kNrstFeet = 0.3048;

// Restores a map's level, query rectangles and filters on leaving, also by exception.
class NrstStateScope_t {
public:
    explicit NrstStateScope_t(NearestMap_t& map) : map_(map) { map_.SaveState(); }
    // Runs on continue, on return and when an abort throws out of a search, so no exit needs its
    // own restore.
    ~NrstStateScope_t() { map_.RestoreState(); }
    // A copy would restore the same saved state a second time.
    NrstStateScope_t(const NrstStateScope_t&) = delete;
    NrstStateScope_t& operator=(const NrstStateScope_t&) = delete;

private:
    NearestMap_t& map_;
};

const mat::UnitEntry_t& NrstDepthUnit(const Nearest_t::Units_t& u)
{
    return mat::UnitConverterTable_t::Instance().GetDepthConverter(u.depth);
}
const mat::UnitEntry_t& NrstElevationUnit(const Nearest_t::Units_t& u)
{
    return mat::UnitConverterTable_t::Instance().GetElevationConverter(u.elevation);
}

// Returns false for text that is no number and for infinite or NaN results. The value may have
// been overwritten even then, so callers use it only after true.
bool NrstParse(const std::string& text, double& value)
{
    try {
        value = mat::ParseNumber(text);
        return std::isfinite(value);
    } catch (const glo::Exception_t&) {
        return false;
    }
}

// Substitutes %0 of a resource string.
std::string NrstFormat1(std::uint32_t id, const std::string& arg)
{
    std::string text = glo::LoadString(id);
    const auto at = text.find("%0");
    // Only the first "%0" is replaced; a string without one is returned as it is and the argument
    // is dropped.
    if (at != std::string::npos) text.replace(at, 2, arg);
    return text;
}

// Call it only under an NrstStateScope_t, since it changes the map's level and circle. A map that
// is closed or has no levels skips the level but still gets the circle.
void NrstPrepare(NearestMap_t& map, std::uint8_t level, const geo::Position_t& centre, std::uint32_t radius)
{
    if (map.HasLevels() && map.IsOpen()) map.SelectLevel(level);
    map.SetQueryCircle(centre, radius);
}

} // namespace

// The class from the type table decides both how the label is read and whether it is then taken as
// a number. hit.map is left for the caller to set.
Nearest_t::NearestPoint_t Nearest_t::MakePointHit(NearestMap_t& map, const NearestPointRecord_t& point,
                                                  std::uint32_t distance) const
{
    NearestPoint_t hit;
    hit.distance = distance;
    hit.point = point;
    hit.objectId = point.id;
    hit.type = point.type;
    hit.subtype = point.subtype;
    const int c = GetFeatureTypeTable().Find(point.type, point.subtype);
    std::uint32_t options = 2058;
    if (c == 17 || c == 18 || c == 34 || c == 22) options = 10;
    else if (c == 35) options = point.subtype == 1 ? 26 : 2058;
    std::string label = map.GetPointLabel(point, options);
    if (c == 22) {
        static const std::string prefix = glo::LoadString(kNrstStringPrefix22);
        label = prefix + label;
    }
    hit.name = label;
    double v = 0;
    switch (c) {
    case 28:
        // A label "30" is 30 feet, so 9.144 metres go to the depth unit. If parsing fails, the
        // name becomes a fixed text and valueText stays empty, which tells a reader of the hit
        // that there is no number.
        if (NrstParse(label, v)) {
            hit.name = NrstDepthUnit(units).FormatWithUnit(v * kNrstFeet, true, 1);
            hit.valueText = NrstDepthUnit(units).FormatNumber(v * kNrstFeet, true, 1);
        } else {
            static const std::string bad = glo::LoadString(kNrstStringBadDepth);
            hit.name = bad;
        }
        break;
    case 29:
        if (NrstParse(label, v)) {
            hit.name = NrstElevationUnit(units).FormatWithUnit(v * kNrstFeet, true, 0);
            hit.valueText = NrstElevationUnit(units).FormatNumber(v * kNrstFeet, true, 0);
        } else {
            static const std::string bad = glo::LoadString(kNrstStringBadHeight);
            hit.name = bad;
        }
        break;
    case 30: {
        const std::string second = map.GetPointLabel(point, 1);
        // This class keeps its label as the name. The number stands behind the 0x1F mark of a
        // second label, and without the mark or a number only valueText stays empty.
        const auto mark = second.find('\x1F');
        if (mark != std::string::npos && NrstParse(second.substr(mark + 1), v))
            hit.valueText = NrstElevationUnit(units).FormatNumber(v * kNrstFeet, true, 0);
        break;
    }
    case 32:
        if (point.aux.valueKind == 5) {
            const double metres = MdbUnitsToMetres(point.aux.value, point.aux.unitCode);
            // Subtypes 8 and 12 hold heights and so take the elevation unit; the others are shown
            // as depths.
            const bool rising = point.subtype == 8 || point.subtype == 12;
            hit.name = label + " - " +
                       (rising ? NrstElevationUnit(units) : NrstDepthUnit(units)).FormatWithUnit(metres, true, 1);
        }
        break;
    default: break;
    }
    return hit;
}

// Searches in growing circles, so that a dense area can be finished without querying the full
// radius. maxCount limits what is taken from one map in one pass, not the total; FindPointsSorted
// does the final cut.
void Nearest_t::FindPoints(std::vector<NearestPoint_t>& hits, const CategoryFilter_t& filter, std::uint16_t maxCount,
                           const Abort_t& abort)
{
    const auto poll = [&] {
        // The throw leaves the caller's list untouched, because hits are gathered in a local list
        // and appended only at the end.
        if (abort && abort()) throw glo::Terminate_t(__FILE__, __LINE__);
    };
    std::vector<NearestPoint_t> found;
    std::uint32_t r = std::min(kFirstRing, radius);
    std::optional<std::uint32_t> inner;
    bool extraRing = false;
    for (;;) {
        for (const MapEntry_t& entry : maps) {
            poll();
            if (!entry.points || !entry.map) continue;
            NearestMap_t& map = *entry.map;
            NrstStateScope_t scope(map);
            // The circle is the current ring, not the full radius, so this has to be repeated in
            // every pass.
            NrstPrepare(map, level, centre, r);
            // From the second pass on, the map also gets the circle of the pass before. The first
            // pass clears it, so that a circle set earlier on the map has no effect.
            if (inner) map.SetSecondaryCircle(std::make_pair(centre, *inner));
            else map.SetSecondaryCircle(std::nullopt);
            map.SetFilter(NearestSort_e::kPoints, filter);
            const auto results = map.FindNearestPoints(centre, maxCount);
            std::size_t taken = 0;
            for (const NearestPointResult_t& res : results) {
                // An id of 0 ends the list, even if fewer than maxCount results came before it.
                if (taken++ >= maxCount || res.objectId == 0) break;
                poll();
                // Leaving the loop here relies on results ordered by distance. The limit is the
                // full radius rather than the current ring.
                if (res.distance > radius) break;
                NearestPoint_t hit = MakePointHit(map, map.GetPoint(res.objectId), res.distance);
                // The id of the search result replaces the one MakePointHit took from the point
                // record.
                hit.objectId = res.objectId;
                hit.map = entry.map;
                found.push_back(std::move(hit));
            }
        }
        if (r >= radius) break;
        if (found.size() >= maxCount) {
            // Once enough points are held, exactly one more ring is searched. If the first ring
            // gives 30 hits for a maxCount of 25, the second still runs and the loop stops after
            // it.
            if (extraRing) break;
            extraRing = true;
        }
        inner = r;
        // Doubling in 64 bits can't wrap for a large radius, and the minimum makes the last ring
        // end exactly on the radius. With a first ring of 1000 and a radius of 3000, the circles
        // are 1000, 2000 and 3000.
        r = std::uint32_t(std::min<std::uint64_t>(std::uint64_t(r) * 2, radius));
    }
    hits.insert(hits.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

void Nearest_t::FindPointsSorted(std::vector<NearestPoint_t>& hits, const CategoryFilter_t& filter,
                                 std::uint16_t maxCount, const Abort_t& abort)
{
    // The first map must exist even if it is not searched for points, because its LabelLess orders
    // names from every map.
    glo::Assert(!maps.empty() && maps.front().map, "MAP_Nearest", 967);
    std::vector<NearestPoint_t> found;
    FindPoints(found, filter, maxCount, abort);
    const NearestMap_t& first = *maps.front().map;
    const auto less = [&first](const NearestPoint_t& a, const NearestPoint_t& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return first.LabelLess(a.name, b.name);
    };
    if (found.size() > maxCount) {
        // Only the nearest maxCount hits need an order, as the rest are cut off. The other branch
        // keeps the search order for hits equal in distance and name.
        std::partial_sort(found.begin(), found.begin() + maxCount, found.end(), less);
        found.resize(maxCount);
    } else {
        std::stable_sort(found.begin(), found.end(), less);
    }
    // Only the new hits are sorted among themselves; entries already in the list stay in front of
    // them.
    hits.insert(hits.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
}

// Makes one hit per line within the radius, named by address if that is wanted and possible,
// otherwise by label, contour value or depth.
void Nearest_t::Search(std::vector<NearestLine_t>& hits, bool withAddress, const CategoryFilter_t& filter)
{
    for (const MapEntry_t& entry : maps) {
        if (!entry.lines || !entry.map) continue;
        NearestMap_t& map = *entry.map;
        NrstStateScope_t scope(map);
        NrstPrepare(map, level, centre, radius);
        map.SetFilter(NearestSort_e::kLines, filter);
        const auto candidates = map.NearestLines(centre);
        std::size_t walked = 0;
        for (const NearestLineCandidate_t& c : candidates) {
            // Candidates beyond the radius count towards the 25 as well, so fewer hits may come
            // out.
            if (c.lineId == -1 || walked++ >= 25) break;
            glo::Assert(map.IsOpen(), "MPL_Map", 389);
            // Goes on instead of stopping, so the candidates need not be ordered by distance.
            if (c.distance > radius) continue;
            const NearestLineDetails_t details = map.LineDetails(c);
            NearestLine_t hit;
            hit.distance = c.distance;
            hit.candidate = c;
            hit.position = c.nearest;
            // The candidate's own nearest point stands unless LineInfoAt returns a better one; it
            // is not asked when word2 is -1.
            if (c.word2 != -1)
                if (const auto refined = map.LineInfoAt(c)) hit.position = *refined;
            hit.objectId = std::uint32_t(c.lineId);
            hit.map = entry.map;
            hit.type = c.type;
            hit.subtype = c.subtype;
            const NearestAddress_t* chosen = &details.sides[c.side == 0 ? 0 : 1];
            const NearestAddress_t* other = &details.sides[c.side == 0 ? 1 : 0];
            // The side the position lies on comes first; the opposite side is used only when that
            // one has no address.
            if (chosen->Empty() && !other->Empty()) chosen = other;
            // An address needs the road's label to be formatted, so without a label id the line
            // falls through to the plain label. Only this branch sets byAddress, roadName and
            // address.
            if (withAddress && !chosen->Empty() && details.labelId != -1) {
                const std::string road = map.GetLabel(details.labelId, kNrstLineLabelOptions);
                hit.name = map.FormatAddress(*chosen, road);
                hit.roadName = road;
                hit.address = *chosen;
                hit.byAddress = true;
            } else {
                const std::string label = map.GetLineLabel(c.lineId, kNrstLineLabelOptions);
                hit.name = label;
                const int cls = GetLineTypeTable().Find(c.type, c.subtype);
                double v = 0;
                // Land contours carry their height as the label. Unlike in MakePointHit, an empty
                // label gets its own text here rather than the one for an unreadable number.
                if (cls >= 20 && cls <= 22) {
                    if (label.empty()) {
                        static const std::string unnamed = glo::LoadString(kNrstStringLandContour);
                        hit.name = unnamed;
                    } else if (NrstParse(label, v)) {
                        hit.name = NrstElevationUnit(units).FormatWithUnit(v * kNrstFeet, true, 0);
                        hit.valueText = NrstElevationUnit(units).FormatNumber(v * kNrstFeet, true, 0);
                    } else {
                        static const std::string bad = glo::LoadString(kNrstStringBadHeight);
                        hit.name = bad;
                    }
                } else if (cls >= 23 && cls <= 25) {
                    // Depth contours follow the same three cases, with the depth unit and one
                    // decimal instead of none.
                    if (label.empty()) {
                        static const std::string unnamed = glo::LoadString(kNrstStringDepthContour);
                        hit.name = unnamed;
                    } else if (NrstParse(label, v)) {
                        hit.name = NrstDepthUnit(units).FormatWithUnit(v * kNrstFeet, true, 1);
                        hit.valueText = NrstDepthUnit(units).FormatNumber(v * kNrstFeet, true, 1);
                    } else {
                        static const std::string bad = glo::LoadString(kNrstStringBadDepth);
                        hit.name = bad;
                    }
                } else if (details.aux.kind == 2 || details.aux.kind == 3) {
                    // Reached only by lines outside the contour classes. The depth replaces the
                    // label read above, and the value is already in metres after the conversion.
                    const double metres = MdbUnitsToMetres(details.aux.value, details.aux.unitCode);
                    hit.name = NrstFormat1(details.aux.kind == 2 ? kNrstStringDepthKind2 : kNrstStringDepthKind3,
                                           NrstDepthUnit(units).FormatWithUnit(metres, true, 1));
                    hit.valueText = NrstDepthUnit(units).FormatNumber(metres, true, 1);
                }
            }
            hits.push_back(std::move(hit));
        }
    }
}

// The first road gives the junction its map, line and type, so a caller who wants a certain road
// must move it to index 0 beforehand. Unnamed roads add one empty string, so names is empty only
// if there are no roads.
Nearest_t::NearestIntersection_t Nearest_t::MakeJunction(const std::shared_ptr<NearestMap_t>& map,
                                                         const NearestJunctionRecord_t& j)
{
    NearestIntersection_t result;
    result.position = j.position;
    result.distance = j.distance;
    for (std::size_t i = 0; i < j.roads.size(); ++i) {
        const NearestJunctionRoad_t& road = j.roads[i];
        if (i == 0) {
            result.map = map;
            result.lineId = road.lineId;
            result.type = road.type;
            result.subtype = road.subtype;
            // With both ends present, atEnd keeps its default.
            if (road.FirstEndAbsent()) result.atEnd = true;
            else if (road.SecondEndAbsent()) result.atEnd = false;
        }
        const std::string label = map->GetLineLabel(road.lineId, kNrstLineLabelOptions);
        if (std::find(result.names.begin(), result.names.end(), label) == result.names.end()) result.names.push_back(label);
    }
    return result;
}

Nearest_t::NearestIntersection_t Nearest_t::FindJunction()
{
    NearestIntersection_t best;
    // Starting at the radius rules out junctions farther away. If nothing is found, the result
    // still carries this distance, so callers must test names instead.
    best.distance = radius;
    for (const MapEntry_t& entry : maps) {
        if (!entry.lines || !entry.map) continue;
        NearestMap_t& map = *entry.map;
        NrstStateScope_t scope(map);
        NrstPrepare(map, level, centre, radius);
        map.SetFilter(NearestSort_e::kLines, NearestCategoriesForGuidance());
        const auto j = map.FindLinesNear(centre, radius, 0x8005);
        // On equal distance the later map wins: with 40 from the first map and 40 from the second,
        // the second is returned.
        if (j && best.distance >= j->distance) {
            NearestIntersection_t made = MakeJunction(entry.map, *j);
            if (!made.names.empty()) best = std::move(made);
        }
    }
    return best;
}

// Tells how far the road from junction j to far end f is from crossing heading h at a right angle,
// in radians; smaller is better. Roads to the left get a bonus of 15 degrees, so the result can be
// negative. With h at 90 degrees, a road leading north gives -15 degrees and one leading south
// gives 0.
double Nearest_t::CrossingAngle(double h, const geo::Position_t& j, const geo::Position_t& f)
{
    constexpr double kPi = 3.14159265358979;
    constexpr double kTwoPi = 6.28318530717958;
    const std::int64_t dy = std::int64_t(f.GetLatitude()) - j.GetLatitude();
    const std::int32_t meanLat = std::int32_t((std::int64_t(f.GetLatitude()) + j.GetLatitude()) / 2);
    // The unsigned difference read back as signed takes the short way round, so a road across the
    // 180 degree meridian keeps its small width.
    const std::int64_t rawDx = std::int64_t(std::int32_t(std::uint32_t(f.GetLongitude()) - std::uint32_t(j.GetLongitude())));
    // Longitude steps shrink with the cosine of the latitude, which comes as a fixed-point factor
    // scaled by 2^31; the shift removes that scale.
    const std::int64_t dx = (rawDx * utl::CosSemicircle(meanLat)) >> 31;
    const auto clamp32 = [](std::int64_t v) {
        return std::int32_t(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min() + 1,
                                                     std::numeric_limits<std::int32_t>::max()));
    };
    // 0x40000000 is a quarter turn in semicircles. The subtraction is unsigned because it may
    // wrap, which would be undefined for signed numbers.
    const std::int32_t bearing = std::int32_t(std::uint32_t(utl::Atan2Semicircle(clamp32(-dx), clamp32(dy))) - 0x40000000u);
    // The factor is pi / 2^31, from semicircles to radians.
    double b = bearing * 1.4629180792671582e-9;
    if (b < 0) b += kTwoPi;
    // One turn is added at most, so h must not lie below -2 pi.
    if (h < 0) h += kTwoPi;
    const double m = std::fabs(b - h);
    // Above half a turn, subtracting pi gives the supplement of the true angle, which is equally
    // far from 90 degrees. For 350 degrees, d is 170 and the next line gives 80, the same as for
    // the true 10.
    const double d = m <= kPi ? m : m - kPi;
    double result = std::fabs(1.570796326794895 - d);
    // Both cases mean that the road lies left of the heading, the second one across north: heading
    // 10 and bearing 350 differ by 340. A road straight ahead falls under the first case too.
    if ((h >= b && m <= kPi) || (h < b && m > kPi)) result -= 0.261799;
    return result;
}

// Picks the labelled road at the junction near the fix that crosses the heading most squarely.
// Maps are not compared by distance: a later map with a match replaces the result of an earlier
// one.
Nearest_t::NearestIntersection_t Nearest_t::FindCrossRoadAhead(const NearestLine_t& current, const geo::Position_t& fix,
                                                               double heading)
{
    // The heading comes in degrees, while CrossingAngle works in radians.
    const double h = heading / 57.29577951308239;
    NearestIntersection_t result;
    for (const MapEntry_t& entry : maps) {
        if (!entry.lines || !entry.map) continue;
        NearestMap_t& map = *entry.map;
        NrstStateScope_t scope(map);
        NrstPrepare(map, level, centre, radius);
        map.SetFilter(NearestSort_e::kLines, NearestCategoriesForGuidance());
        auto j = map.FindLinesNear(fix, radius, 0x8005);
        // The limit is twice the radius, computed in 64 bits so that a large radius can't
        // overflow.
        if (!j || std::uint64_t(j->distance) > std::uint64_t(radius) * 2) continue;
        // CrossingAngle gives at most pi / 2, so the first road that passes the tests is accepted.
        double bestAngle = 3.14159265358979;
        std::optional<std::size_t> kept;
        for (std::size_t i = 0; i < j->roads.size(); ++i) {
            const NearestJunctionRoad_t& road = j->roads[i];
            if (road.FirstEndAbsent() && road.SecondEndAbsent()) break;
            // The road being travelled is not a crossing. The cast matches Search, which stores
            // the line id as unsigned.
            if (std::uint32_t(road.lineId) == current.objectId) continue;
            const NearestJunctionRoad_t::End_t& far = road.FirstEndAbsent() ? road.ends[1] : road.ends[0];
            const double angle = CrossingAngle(h, j->position, geo::Position_t(far.latitude, far.longitude));
            // A road without a label can't be announced, so it is passed over even if its angle is
            // the best.
            if (map.GetLineLabel(road.lineId, 0x86C).empty()) continue;
            if (angle < bestAngle) {
                bestAngle = angle;
                kept = i;
            }
        }
        if (!kept) continue;
        // MakeJunction takes the line and type from the first road and also lists its name first,
        // so the chosen road has to stand there.
        std::swap(j->roads[0], j->roads[*kept]);
        NearestIntersection_t made = MakeJunction(entry.map, *j);
        if (!made.names.empty()) result = std::move(made);
    }
    return result;
}

// Areas of the listed kinds are named by their chart or depth data; the rest use the map's label.
std::string Nearest_t::AreaText(const NearestAreaRecord_t& area, NearestMap_t& map) const
{
    const auto depth = [&](double metres) { return NrstDepthUnit(units).FormatWithUnit(metres, true, 1); };
    switch (area.aux.kind) {
    case 11: return NrstFormat1(kNrstStringChart, map.GetChartLabel(area.aux.auxValue, 2048));
    case 2: return NrstFormat1(kNrstStringDepthArea, depth(MdbUnitsToMetres(area.aux.value, area.aux.unitCode)));
    case 3: return depth(MdbUnitsToMetres(area.aux.value, area.aux.unitCode));
    case 13:
        // The two limits are read as unsigned, so a value with the top bit set doesn't turn
        // negative. Depths of 5 and 10 metres give a text with both, joined by " - ".
        return depth(MdbUnitsToMetres(double(std::uint32_t(area.aux.value)), area.aux.unitCode)) + " - " +
               depth(MdbUnitsToMetres(double(std::uint32_t(area.aux.value2)), area.aux.unitCode));
    default: return map.GetAreaLabel(area, 2056);
    }
}

// Runs two passes: first the single best area under the centre, then the areas near it from the
// maps searched. If the first pass finds one, it stands ahead of the others added here.
void Nearest_t::FindAreas(std::vector<NearestArea_t>& hits)
{
    const auto makeHit = [&](const MapEntry_t& entry, const NearestAreaRecord_t& a) {
        NearestArea_t hit;
        hit.name = AreaText(a, *entry.map);
        hit.objectId = a.id;
        hit.map = entry.map;
        hit.type = a.type;
        hit.subtype = a.subtype;
        return hit;
    };
    bool found = false;
    for (const MapEntry_t& entry : maps) {
        // The order of the maps outweighs the priority: a match for the last filter on the first
        // map beats a match for the first filter on the second.
        if (found) break;
        if (!entry.areas || !entry.map) continue;
        NearestMap_t& map = *entry.map;
        NrstStateScope_t scope(map);
        NrstPrepare(map, level, centre, radius);
        const CategoryOrder_t priority = NearestAreaPriority();
        for (std::size_t i = 0; i < priority.count && !found; ++i) {
            // Each round replaces the filter of the round before, so the filters are tried from
            // highest to lowest priority until one matches.
            if (map.IsOpen()) map.SetFilter(NearestSort_e::kAreas, priority.filters[i]);
            if (const auto a = map.FindAreaAt(centre)) {
                hits.push_back(makeHit(entry, *a));
                found = true;
            }
        }
    }
    for (const MapEntry_t& entry : maps) {
        if (!entry.areas || !entry.map) continue;
        NrstStateScope_t scope(*entry.map);
        // Centre, radius and filter are passed in the call, so this pass needs no NrstPrepare and
        // selects no level.
        for (const NearestAreaRecord_t& a : entry.map->NearestAreas(centre, radius, NearestAreaFilter()))
            hits.push_back(makeHit(entry, a));
    }
}

} // namespace map
