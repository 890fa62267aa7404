// MAP_MplNearestMap.cpp - the nearest searches over a product library map.

#include "map/draw/MAP_MplNearestMap.h"

#include "mapengine/queries/MDB_AddrPos.h"
#include "mapengine/queries/MDB_Nearest.h"
#include "mpl/MPL_Exception.h"

#include <algorithm>
#include <cmath>

namespace map {

namespace {

// Dividing metres by this gives map units: 1000 m is about 107173 units along a meridian.
constexpr double kMplMetresPerUnit = 0.009330691929342794;  // a 2^32-th of the circumference
constexpr int kMplLineCandidates = 25;

// A filter without rows gets mode 0 whatever its own mode says. If a type occurs in more than one
// row, the bits of the last one stand.
mpl::TypeFilter_t MplFilterOf(const CategoryFilter_t& f)
{
    mpl::TypeFilter_t t;
    t.mode = f.Rows().empty() ? 0 : f.Mode();
    for (const auto& [type, bits] : f.Rows()) t.types[type] = bits;
    return t;
}

MDB_position_type MplPos(const geo::Position_t& p) { return {p.GetLatitude(), p.GetLongitude()}; }

// Latitudes are signed 32-bit angles in which 2^31 stands for 180 degrees, so 2^30 is a pole
// (cosine 0) and 715827883, about 60 degrees, gives 0.5.
double MplCosOf(std::int32_t latitude) { return std::cos(latitude * (M_PI / 2147483648.0)); }

NearestAux_t MplAuxOf(const MDB_obj_info_type& info)
{
    NearestAux_t a;
    a.kind = info.kind;
    a.value = info.value;
    a.value2 = info.value2;
    // The same rule as for point labels: unit codes 0 to 4 pass, a higher one becomes 2.
    a.unitCode = info.unit <= 4 ? info.unit : 2;
    return a;
}

} // namespace

// junctions may be null; FindLinesNear then uses the search that takes no kept lines.
MplNearestMap_t::MplNearestMap_t(mpl::Map_t& map, MDB_line_cache_type* junctions) : map_(map), junctions_(junctions) {}
MplNearestMap_t::~MplNearestMap_t() = default;

std::string MplNearestMap_t::Name() const { return std::to_string(map_.GetMapKey()); }

// Saved states form a stack, so saves and restores may nest; each RestoreState undoes the latest
// save still open.
void MplNearestMap_t::SaveState() { saved_.push_back(std::make_unique<mpl::MapStateSaver_t>(map_)); }

void MplNearestMap_t::RestoreState()
{
    // Dropping the saver is all that happens here: putting the map's state back is left to its
    // destructor. A call with nothing saved does nothing.
    if (!saved_.empty()) saved_.pop_back();
}

void MplNearestMap_t::SelectLevel(std::uint8_t level) { map_.SelectLevel(level); }

// The box encloses the circle, so its corners reach about 1.4 times the radius. A degree of
// longitude shrinks with the cosine of the latitude, hence the wider east-west half: at 60
// degrees, 1000 m gives about 107173 units north and south but 214346 east and west.
geo::Box_t MplNearestMap_t::BoxOf(const geo::Position_t& c, std::uint32_t metres)
{
    const double dLat = std::min(metres / kMplMetresPerUnit, 1.0e9);
    // The floor keeps the division below from blowing up at the poles, where the cosine reaches 0;
    // the half width is then at most 100 times the half height. The cap of 2.0e9 on dLon stays
    // under 2^31, so the box never closes round the whole globe.
    const double cosLat = std::max(MplCosOf(c.GetLatitude()), 0.01);
    const double dLon = std::min(dLat / cosLat, 2.0e9);
    // Latitudes do not wrap: a box reaching past a pole is cut off at 90 degrees, which is 2^30
    // units.
    const auto lat = [](double v) { return std::int32_t(std::clamp(v, -1073741824.0, 1073741824.0)); };
    // The value goes through 64 bits because casting an out-of-range double straight to 32 bits is
    // undefined. The unsigned step then drops the whole turns: 2147483647 + 1000 becomes
    // -2147482649, just east of the meridian.
    const auto lon = [](double v) {
        // Longitudes wrap at the 180-degree meridian.
        return std::int32_t(std::uint32_t(std::int64_t(std::llround(v))));
    };
    return geo::Box_t(lat(c.GetLatitude() + dLat), lat(c.GetLatitude() - dLat), lon(c.GetLongitude() + dLon),
                      lon(c.GetLongitude() - dLon));
}

// Measures on a flat plane, with the east-west part scaled by the cosine of the middle latitude:
// good for the short distances of a search, rougher over long ones. The result is cut to whole
// metres and capped at 4.0e9 to fit 32 bits.
std::uint32_t MplNearestMap_t::MetresBetween(const geo::Position_t& a, const geo::Position_t& b)
{
    const double dy = double(b.GetLatitude()) - a.GetLatitude();
    // Subtracting as unsigned takes the short way over the 180-degree meridian: from 2147483600 to
    // -2147483600 is 96 units, not nearly a full turn. The latitudes are added in 64 bits since
    // their sum may not fit in 32.
    const double dx = double(std::int32_t(std::uint32_t(b.GetLongitude()) - std::uint32_t(a.GetLongitude()))) *
                      MplCosOf(std::int32_t((std::int64_t(a.GetLatitude()) + b.GetLatitude()) / 2));
    return std::uint32_t(std::min(std::sqrt(dx * dx + dy * dy) * kMplMetresPerUnit, 4.0e9));
}

void MplNearestMap_t::SetQueryCircle(const geo::Position_t& centre, std::uint32_t radius)
{
    query_ = BoxOf(centre, radius);
    map_.SetQueryArea(query_);
}

void MplNearestMap_t::SetSecondaryCircle(const std::optional<std::pair<geo::Position_t, std::uint32_t>>& circle)
{
    // The map is called in both cases, so that a missing circle is passed on as an empty value
    // instead of being skipped.
    if (circle) map_.SetSecondaryQueryArea(BoxOf(circle->first, circle->second));
    else map_.SetSecondaryQueryArea({});
}

void MplNearestMap_t::SetFilter(NearestSort_e sort, const CategoryFilter_t& filter)
{
    // Any sort other than areas and lines sets the filter of the points.
    const mpl::ObjectKind_t kind = sort == NearestSort_e::kAreas   ? mpl::ObjectKind_t::kAreas
                                   : sort == NearestSort_e::kLines ? mpl::ObjectKind_t::kLines
                                                                   : mpl::ObjectKind_t::kPoints;
    map_.SetTypeFilter(kind, MplFilterOf(filter));
}

std::vector<NearestPointResult_t> MplNearestMap_t::FindNearestPoints(const geo::Position_t& centre, std::size_t room)
{
    std::vector<NearestPointResult_t> out;
    std::vector<MDB_near_point_type> found;
    // The limit of 1000 is applied before the cast, as a very large room would not fit an int.
    if (room == 0 || !map_.FindNearestPoints(MplPos(centre), found, int(std::min<std::size_t>(room, 1000)))) return out;
    for (const MDB_near_point_type& p : found) {
        // An id of 0 marks the end of the hits, not a gap between them.
        if (p.id == 0) break;
        out.push_back({p.id, MetresBetween(centre, geo::Position_t(p.lat, p.lon))});
    }
    return out;
}

NearestPointRecord_t MplNearestMap_t::GetPoint(std::uint32_t id)
{
    const mpl::Point_t p = map_.GetPoint(id);
    NearestPointRecord_t r;
    r.id = id;
    r.type = p.point.type;
    r.subtype = p.point.subtype;
    r.latitude = p.point.latitude;
    r.longitude = p.point.longitude;
    r.aux = MplAuxOf(p.info);
    return r;
}

std::string MplNearestMap_t::GetPointLabel(const NearestPointRecord_t& point, std::uint32_t options)
{
    // The record carries no label number, so the point is read again by its id.
    const mpl::Point_t p = map_.GetPoint(point.id);
    return map_.GetPointLabel(p.point, options);
}

std::vector<NearestLineCandidate_t> MplNearestMap_t::NearestLines(const geo::Position_t& centre)
{
    std::vector<NearestLineCandidate_t> out;
    if (!map_.IsOpen()) return out;
    MDB_position_type at = MplPos(centre);
    MDB_line_type line;
    // The engine writes into this array, so its size and the count passed below must stay the
    // same.
    std::vector<MDB_line_match_type> matches(kMplLineCandidates);
    const int status = MDB_nearest_line(map_.Record(), &at, &line, mpl::Map_t::kFullDetail, matches.data(),
                                        kMplLineCandidates, nullptr);
    if (status != 0) return out;
    for (const MDB_line_match_type& m : matches) {
        // The first unused entry, with id 0 or the largest distance, ends the list.
        if (m.id == 0 || m.distance == 0xFFFFFFFFu) break;
        NearestLineCandidate_t c;
        c.lineId = std::int32_t(m.id);
        // word2 and word3 carry the road number and the label on to LineInfoAt and LineDetails; a
        // word2 of -1 makes both skip the road data.
        c.word2 = m.net_road;
        c.word3 = m.label;
        c.segment = m.seg_index;
        c.type = m.type;
        c.subtype = m.subtype;
        c.side = m.side;
        c.nearest = geo::Position_t(m.projection.lat, m.projection.lon);
        // In metres, as the search's radius and the point hits are (the engine's distance is in
        // its own fine units).
        c.distance = MetresBetween(centre, c.nearest);
        out.push_back(c);
    }
    return out;
}

std::optional<geo::Position_t> MplNearestMap_t::LineInfoAt(const NearestLineCandidate_t& candidate)
{
    if (candidate.word2 == -1 || !map_.IsOpen()) return std::nullopt;
    mpl::Line_t line;
    MDB_line_match_type match;
    // The road number is the one thing given in match; the foot returned below is what the map
    // wrote into its projection.
    match.net_road = candidate.word2;
    try {
        if (!map_.LineInfoAt(MplPos(candidate.nearest), line, match)) return std::nullopt;
    } catch (const mpl::MdbException_t&) {
        return std::nullopt;  // the hit keeps the foot on the shape it was found on
    }
    return geo::Position_t(match.projection.lat, match.projection.lon);
}

NearestLineDetails_t MplNearestMap_t::LineDetails(const NearestLineCandidate_t& candidate)
{
    NearestLineDetails_t d;
    // Set first, so that every early return below still names the line by the candidate's own
    // label.
    d.labelId = candidate.word3;
    // A road's address data: the numbers on both sides of the road at the candidate's foot,
    // with the label of the street they belong to.
    if (candidate.word2 == -1 || !map_.IsOpen()) return d;
    MDB_line_match_type match;
    match.id = std::uint32_t(candidate.lineId);
    match.net_road = candidate.word2;
    match.label = candidate.word3;
    match.seg_index = candidate.segment;
    match.type = candidate.type;
    match.subtype = candidate.subtype;
    match.side = candidate.side;
    match.distance = candidate.distance;
    match.projection = MplPos(candidate.nearest);
    mpl::Line_t line;
    line.line.net_road = candidate.word2;
    MDB_addr_pos_type found;
    try {
        // A node of 0x7FFF is treated like a failed search: the details keep the candidate's label
        // and no house numbers.
        if (!map_.NearestLineInfo(line, match, found) || found.node == 0x7FFF) return d;
    } catch (const mpl::MdbException_t&) {
        return d;  // a road whose address data cannot be read is still named by its label
    }
    // The street's label replaces the candidate's unless it is -1.
    if (found.label != -1) d.labelId = found.label;
    for (int i = 0; i < 2; ++i) {
        const MDB_addr_side_type& side = found.side[i];
        // A side with number 0 is left as it was constructed, so one side may be filled without
        // the other.
        if (side.number == 0) continue;
        d.sides[i].first = 1;
        d.sides[i].number = std::uint32_t(side.number);
        d.sides[i].numberType = side.format;
        d.sides[i].cityRef = side.city;
        d.sides[i].postalCodeRef = side.postal;
    }
    return d;
}

std::string MplNearestMap_t::GetLineLabel(std::int32_t lineId, std::uint32_t options)
{
    // The roads of the last junction carry their labels: no need to read those lines again.
    const auto known = std::find_if(junctionLabels_.begin(), junctionLabels_.end(),
                                    [lineId](const std::pair<std::int32_t, std::int32_t>& e) { return e.first == lineId; });
    const std::int32_t label = known != junctionLabels_.end() ? known->second : map_.GetLine(std::uint32_t(lineId)).line.shape.label;
    // Applies to remembered and freshly read labels alike: zero or less gives an empty text.
    if (label <= 0) return {};
    return map_.GetLabel(std::uint32_t(label), options);
}

std::string MplNearestMap_t::GetLabel(std::int32_t labelId, std::uint32_t options)
{
    return labelId < 0 ? std::string() : map_.GetLabel(std::uint32_t(labelId), options);
}

std::string MplNearestMap_t::FormatAddress(const NearestAddress_t& address, const std::string& road)
{
    const std::string number = std::to_string(address.number);
    // With number 12 and road "Main St" this gives "Main St 12" or "12 Main St", as the map
    // prescribes.
    return map_.StreetBeforeNumber() ? road + " " + number : number + " " + road;
}

std::optional<NearestJunctionRecord_t> MplNearestMap_t::FindLinesNear(const geo::Position_t& at, std::uint32_t,
                                                                      std::uint32_t)
{
    if (!map_.IsOpen()) return std::nullopt;
    MDB_position_type p = MplPos(at);
    MDB_line_type line, other;
    MDB_junction_type j;
    const int status =
        junctions_ ? MDB_find_lines_near_kept(map_.Record(), &p, junctions_, mpl::Map_t::kFullDetail, &j, MDB_JUNCTION_ENTRIES)
                   : MDB_find_lines_near(map_.Record(), &p, &line, &other, mpl::Map_t::kFullDetail, &j, MDB_JUNCTION_ENTRIES,
                                         false);
    // Cleared before the result is checked, so a search that finds no junction does not leave the
    // labels of an earlier one for GetLineLabel.
    junctionLabels_.clear();
    // A single line does not make a junction: at least two are needed.
    if (status != 0 || j.count < 2) return std::nullopt;
    NearestJunctionRecord_t r;
    r.position = geo::Position_t(j.point.lat, j.point.lon);
    r.distance = MetresBetween(at, r.position);
    // The count is held to the size of the entries array, should the engine report more lines than
    // it could store.
    for (int i = 0; i < std::min<int>(j.count, MDB_JUNCTION_ENTRIES); ++i) {
        const MDB_line_match_type& e = j.entries[i];
        NearestJunctionRoad_t road;
        road.lineId = std::int32_t(e.id);
        road.type = e.type;
        road.subtype = e.subtype;
        road.ends[0] = {e.seg_start.lat, e.seg_start.lon};
        road.ends[1] = {e.seg_end.lat, e.seg_end.lon};
        r.roads.push_back(road);
        // Kept beside the result for GetLineLabel, as the road record itself has no label.
        junctionLabels_.emplace_back(road.lineId, e.label);
    }
    return r;
}

std::optional<NearestAreaRecord_t> MplNearestMap_t::FindAreaAt(const geo::Position_t& centre)
{
    mpl::Area_t a;
    if (!map_.FindAreaAt(MplPos(centre), a)) return std::nullopt;
    return NearestAreaRecord_t{a.Id(), a.area.type, a.area.subtype, MplAuxOf(a.info)};
}

std::vector<NearestAreaRecord_t> MplNearestMap_t::NearestAreas(const geo::Position_t& centre, std::uint32_t radius,
                                                               const CategoryFilter_t& filter)
{
    std::vector<NearestAreaRecord_t> out;
    if (!map_.IsOpen()) return out;
    mpl::NrstCriteria_t criteria;
    // The search takes the level from the map's current state, so SelectLevel must come first; box
    // and filter are its own and leave those set by SetQueryCircle and SetFilter alone.
    criteria.criteria.bits = map_.GetLevelBits();
    criteria.criteria.box = BoxOf(centre, radius);
    criteria.criteria.filter = MplFilterOf(filter);
    criteria.position = MplPos(centre);
    for (const mpl::Area_t& a : map_.NearestAreaSearch(criteria))
        out.push_back({a.Id(), a.area.type, a.area.subtype, MplAuxOf(a.info)});
    return out;
}

std::string MplNearestMap_t::GetAreaLabel(const NearestAreaRecord_t& area, std::uint32_t options)
{
    const mpl::Area_t a = map_.GetArea(area.id);
    if (a.area.label <= 0) return {};
    return map_.GetLabel(std::uint32_t(a.area.label), options);
}

} // namespace map
