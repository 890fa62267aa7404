// APP_MmpMapMatcher.cpp - one fix to a map-matched position: accuracy, movement, the nearest
// roads and the offset filter. The scoring of the candidates is in APP_MmpScoring.cpp.

#include "app/nav/APP_MmpMapMatcher.h"

#include "app/nav/APP_NavPreferences.h"
#include "geo/GEO_Vector.h"
#include "glo/GLO_Exception.h"
#include "map/MAP_Nearest.h"
#include "map/draw/MAP_MplNearestMap.h"
#include "mapengine/objects/MDB_Label.h"

#include <algorithm>
#include <cmath>

namespace app {

namespace {

constexpr double kSemicirclesPerDegree = 11930464.711111112;
constexpr std::uint32_t k100Metres = 10717;
constexpr int kMaxCandidates = 25;
constexpr double kMovingMph = 3.0;


// A position moved by a latitude and longitude offset (the longitude wraps).
geo::Position_t MmpMoved(const geo::Position_t& p, std::int64_t dLat, std::int64_t dLon,
                         const glo::Optional_t<double>& elevation = {})
{
    return geo::Position_t(MmpClampLatitude(p.GetLatitude() + dLat), MmpWrap(std::int64_t{p.GetLongitude()} + dLon),
                           elevation);
}

// The fix's horizontal speed and error, as finite numbers within reason.
double MmpFinite(double value, double limit)
{
    if (!std::isfinite(value)) return limit;
    return std::clamp(value, 0.0, limit);
}

} // namespace

std::int32_t MmpDegreesToSemicircles(double degrees)
{
    if (!std::isfinite(degrees)) return 0;
    const double wrapped = std::fmod(degrees, 360.0);
    return MmpWrap(static_cast<std::int64_t>(wrapped * kSemicirclesPerDegree));
}

MmpMapMatcher_t::MmpMapMatcher_t(double heading, NavPreferences_t* preferences)
    : heading_(heading), preferences_(preferences)
{
    if (preferences_ != nullptr) {
        const glo::Optional_t<geo::Position_t> last = preferences_->GetLastPosition();
        if (last.IsSet()) matchedPosition_ = last.Get();
    }
    referencePosition_ = matchedPosition_;
    referenceHeading_ = heading_;
}

MmpData_t MmpMapMatcher_t::Result() const
{
    return MmpData_t(matchedLine_, description_, matchedPosition_, heading_, speed_, fixTime_, unmatched_);
}

MmpData_t MmpMapMatcher_t::Match(const ioa::PvtData_t& fix, double heading)
{
    MatchFix(fix, heading);
    if (unmatched_ && fix.HasFix()) heading_ = heading;
    return Result();
}

glo::Optional_t<MmpData_t> MmpMapMatcher_t::GetInitialData() const
{
    if (preferences_ == nullptr || !preferences_->GetLastPosition().IsSet() || !preferences_->GetLastBearing().IsSet())
        return {};
    return Result();
}

void MmpMapMatcher_t::ClearBaseLines()
{
    MDB_line_cache_clear(&baseLines_);
    MDB_line_cache_clear(&baseJunctions_);
}

void MmpMapMatcher_t::Reset()
{
    described_.Reset();
    cache_.Reset();
    ClearBaseLines();
    unmatched_ = true;
    scores_.clear();
    history_.clear();
    offset_ = geo::Position_t();
    lastFix_.Reset();
    referencePosition_ = matchedPosition_;
    referenceHeading_ = heading_;
}

void MmpMapMatcher_t::SetPosition(const geo::Position_t& position)
{
    matchedPosition_ = position;
    Reset();
}

void MmpMapMatcher_t::LoseMatch(const char* why)
{
    Trace("RH( ", std::int64_t(scores_.size()), ",", std::int64_t(history_.size()), " ),");
    Trace(why);
    unmatched_ = true;
}

void MmpMapMatcher_t::MatchFix(const ioa::PvtData_t& fix, double serverHeading)
{
    std::uint32_t speed = 0;
    if (AcceptFix(fix, serverHeading, speed)) SearchAndPlace(fix, speed);
}

// Good accuracy (twice the error estimate below 100 m) until it exceeds 120 m, and back.
void MmpMapMatcher_t::AccuracyHysteresis()
{
    if (accuracyGood_ && accuracy_ > 25720) accuracyGood_ = false;
    else if (!accuracyGood_ && accuracy_ < 21434) accuracyGood_ = true;
}

// The fix's accuracy, speed and movement; false when it ends there (no fix, poor accuracy, too
// fast, or standing still).
bool MmpMapMatcher_t::AcceptFix(const ioa::PvtData_t& fix, double serverHeading, std::uint32_t& speed)
{
    if (firstCall_) {
        accuracy_ = 13396;
        firstCall_ = false;
    }
    if (!fix.HasFix()) {
        history_.clear();
        offset_ = geo::Position_t();
        lastFix_.Reset();
        AccuracyHysteresis();
        LoseMatch("No fix :-\n");
        return false;
    }
    const geo::Position_t at = fix.GetPosition();
    if (!validFixSeen_) {
        referencePosition_ = at;
        referenceHeading_ = serverHeading;
        validFixSeen_ = true;
    }
    const double eph = MmpFinite(fix.horizontalError, 1.0e7);
    Trace(" Epe=", eph * 0.5);
    // Twice the error estimate in units; it rises slowly and falls at once.
    const auto a = static_cast<std::int32_t>(eph * 214.34637593279427);
    if (a > accuracy_) accuracy_ += static_cast<std::int32_t>((a - accuracy_) * 0.125);
    else accuracy_ = a;
    AccuracyHysteresis();

    fixTime_ = fix.GetTime();
    speed_ = MmpFinite(std::hypot(double(fix.eastVelocity), double(fix.northVelocity)), 1.0e6);
    mph_ = speed_ * 2.2369;
    if (mph_ > 180.0 || !accuracyGood_) {
        history_.clear();
        offset_ = geo::Position_t();
        matchedPosition_ = at;
        if (mph_ >= 3.0) heading_ = serverHeading;
        lastFix_ = fix;
        Trace("RH( ", std::int64_t(scores_.size()), ",", std::int64_t(history_.size()));
        Trace(" ), speed=", mph_, " :-\n");
        unmatched_ = true;
        return false;
    }
    if (!lastFix_.IsSet()) {
        Trace("Pvt is just becoming active\n");
        if (geo::ArcDistance(at, matchedPosition_) > k100Metres) matchedPosition_ = at;
    }
    lastFix_ = fix;
    return HandleMovement(at, serverHeading, speed);
}

// The roads near the fix scored and the best taken; the offset filter.
void MmpMapMatcher_t::SearchAndPlace(const ioa::PvtData_t& fix, std::uint32_t speed)
{
    if (geometryFills_ != cache_.Fills() || geometries_.size() > 2000) {
        geometries_.clear();
        connections_.clear();
        geometryFills_ = cache_.Fills();
    }
    // Another product or base map in the window: the match starts afresh.
    if (cache_.SyncBaseMap()) {
        ClearBaseLines();
        history_.clear();
        scores_.clear();
        unmatched_ = true;
    }
    std::vector<MmpSearchMap_t> maps = MmpSearchMaps(cache_, referencePosition_, 26792);
    const bool outside = !cache_.IsCovered(referencePosition_);
    // The base map's roads where no detailed map covers the vehicle.
    if (mpl::Map_t* base = cache_.GetBaseMap(); base != nullptr && (outside || maps.empty())) {
        const bool cached = std::any_of(maps.begin(), maps.end(), [base](const MmpSearchMap_t& m) { return m.mapId == base->GetMapId(); });
        if (!cached) maps.push_back({base, &baseLines_, base->GetMapId(), &baseJunctions_});
    }
    if (maps.empty()) {
        unmatched_ = true;
        return;
    }
    const std::uint32_t R = outside ? 26792 : 13396;
    const geo::Position_t centre = MmpMoved(referencePosition_, offset_.GetLatitude(), offset_.GetLongitude());
    searchCircle_ = geo::Circle_t(centre, R);
    std::vector<MatchedLine_t> candidates = MmpNearestRoads(maps, searchCircle_);
    const std::uint32_t T = outside ? R : (accuracy_ < 2613.3427936209982 ? 7513u : std::uint32_t(accuracy_) + 4900u);
    const std::int32_t H = MmpDegreesToSemicircles(referenceHeading_);

    RateCandidates(candidates, speed, H, T);
    UpdateHistory(candidates, speed);
    if (!unmatched_) UpdateConnections(candidates, matchedLine_);
    bool unambiguous = false;
    const glo::Optional_t<MatchedLine_t> best = ScoreCandidates(candidates, speed, T, unambiguous);
    if (outside) unambiguous = false;

    geo::Position_t O;
    if (best.IsSet()) {
        TakeBest(candidates, best.Get(), unambiguous, fix, maps, O);
    } else {
        unmatched_ = true;
        Trace("LRH( ", std::int64_t(candidates.size()), ",", std::int64_t(scores_.size()));
        Trace(",", std::int64_t(history_.size()), " ), falied :-\n");
    }
    // The offset learns from unambiguous matches and decays by 1/16 per fix otherwise.
    Trace(" refoffset=(", std::int64_t(O.GetLatitude()), ", ", std::int64_t(O.GetLongitude()), " )");
    const auto filter = [](std::int32_t kept, std::int32_t learned) {
        return static_cast<std::int32_t>((std::int64_t{15} * kept + learned) >> 4);
    };
    offset_ = geo::Position_t(MmpClampLatitude(filter(offset_.GetLatitude(), O.GetLatitude())),
                              filter(offset_.GetLongitude(), O.GetLongitude()));
    Trace(" fltroffset=(", std::int64_t(offset_.GetLatitude()), ", ");
    Trace(std::int64_t(offset_.GetLongitude()), " )\n");
}

// Moving at 3 mph or more, the reference follows the fix; slower, nothing changes until the fix
// has wandered 100 m from it. False: the fix ends here.
bool MmpMapMatcher_t::HandleMovement(const geo::Position_t& at, double serverHeading, std::uint32_t& speed)
{
    if (mph_ >= 3.0) {
        if (movingSeen_) {
            matchedPosition_ = at;
            heading_ = serverHeading;
        }
        movingSeen_ = true;
        referencePosition_ = at;
        referenceHeading_ = serverHeading;
    } else if (geo::ArcDistance(at, referencePosition_) <= k100Metres) {
        Trace("RH( ", std::int64_t(scores_.size()), ",", std::int64_t(history_.size()));
        Trace(" ), slow or stopped :-\n");
        return false;
    } else {
        Trace(" wandering");
        referencePosition_ = at;
    }
    speed = static_cast<std::uint32_t>(speed_);
    return true;
}

void MmpMapMatcher_t::TakeBest(const std::vector<MatchedLine_t>& candidates, const MatchedLine_t& best,
                               bool unambiguous, const ioa::PvtData_t& fix,
                               const std::vector<MmpSearchMap_t>& maps, geo::Position_t& O)
{
    if (best.linkId != matchedLine_.linkId) {
        for (HistoryType_t& e : history_) e.connected = false;
        UpdateConnections(candidates, best);
        Trace(" newmatch=", std::int64_t(best.linkId));
        if (HistoryType_t* previous = FindHistory(matchedLine_.linkId)) {
            previous->ignoreCountdown = 3;
            previous->nextLegCountdown = 0;
            Trace(" ignorelast");
        }
    }
    // Once lost (or at the start), the match is taken up again as soon as the vehicle moves:
    // a car in a living street or a queue at walking pace is on a road, and guidance must know
    // which. Slower than that no search is made at all.
    if (unmatched_) {
        if (mph_ < kMovingMph) return;
        unmatched_ = false;
    }
    const bool sameLine = best.lineId == matchedLine_.lineId && best.mapId == matchedLine_.mapId && !matchedLine_.name.empty();
    std::string name = sameLine ? matchedLine_.name : std::string();
    if (!sameLine)
        if (mpl::Map_t* map = cache_.GetMap(best.mapId)) {
            // A road line's name is its road's first label. A line whose road record the map
            // does not hold stays without a name: the match itself stands.
            try {
                const mpl::Line_t line = map->GetLine(best.lineId);
                std::int32_t label = line.line.shape.label;
                if (label <= 0 && line.line.net_road >= 0) label = map->GetRoad(line.line.net_road).labels[0];
                // In the program's UTF-8, as every text it shows (the map's own code page is not).
                if (label > 0) name = map->GetLabel(static_cast<std::uint32_t>(label), MDB_LBLF_UI_TEXT);
            } catch (const glo::Exception_t&) {
                Trace(" noname");
            }
        }
    matchedLine_ = best;
    matchedLine_.name = name;
    matchedPosition_ = geo::Position_t(best.nearest.GetLatitude(), best.nearest.GetLongitude(), fix.GetPosition().GetElevation());
    if (const HistoryType_t* entry = FindHistory(best.linkId)) {
        heading_ = entry->bearing / kSemicirclesPerDegree;
        matchReversed_ = entry->reversed;
    }
    const std::int64_t d = best.type == 1 ? 107173 : 21434;
    const double h = heading_ / 57.29577951308239;
    searchCircle_ = geo::Circle_t(MmpMoved(matchedPosition_, static_cast<std::int64_t>(d * std::cos(h)),
                                           static_cast<std::int64_t>(d * std::sin(h))),
                                  static_cast<std::uint32_t>(d));
    DescribeRoad(maps);
    Trace("LRH( ", std::int64_t(candidates.size()), ",", std::int64_t(scores_.size()), ",");
    Trace(std::int64_t(history_.size()), " ), success id=", std::int64_t(matchedLine_.lineId), ":+\n");
    if (unambiguous)
        O = geo::Position_t(MmpClampLatitude(std::int64_t{matchedPosition_.GetLatitude()} - referencePosition_.GetLatitude()),
                            MmpWrap(std::int64_t{matchedPosition_.GetLongitude()} - referencePosition_.GetLongitude()));
}

// The road at the match: the sign texts of the road ahead on the main roads (type 1), the
// nearest cross road ahead on the others.
void MmpMapMatcher_t::DescribeRoad(const std::vector<MmpSearchMap_t>& maps)
{
    // The search for what lies ahead costs more than all the rest of a fix: it is made again
    // when the road changes or the look-ahead point has moved a quarter of its radius.
    if (described_.IsSet() && described_.Get().first.lineId == matchedLine_.lineId &&
        described_.Get().first.mapId == matchedLine_.mapId &&
        geo::ArcDistance(described_.Get().second, searchCircle_.GetCentre()) <= searchCircle_.GetRadius() / 4)
        return;
    described_ = std::make_pair(matchedLine_, searchCircle_.GetCentre());
    mpl::Map_t* map = cache_.GetMap(matchedLine_.mapId);
    if (matchedLine_.type == 1) {
        glo::Assert(map != nullptr && map->IsOpen(), "MmpMapMatcher", 444);
        description_.texts.clear();
        description_.described = false;
        std::string exits, destinations, others;
        bool ramp = false;
        const MDB_position_type at{matchedPosition_.GetLatitude(), matchedPosition_.GetLongitude()};
        if (map->DescribeRoadAt(at, heading_, exits, destinations, others, ramp) && (ramp || !exits.empty() || !destinations.empty())) {
            description_.described = true;
            description_.texts = {exits, destinations, others};
        }
        return;
    }
    map::Nearest_t nearest;
    for (const MmpSearchMap_t& entry : maps)
        nearest.maps.push_back({std::make_shared<map::MplNearestMap_t>(*entry.map, entry.junctions), false, true, false});
    if (nearest.maps.empty() && map != nullptr)
        nearest.maps.push_back({std::make_shared<map::MplNearestMap_t>(*map), false, true, false});
    nearest.centre = searchCircle_.GetCentre();
    nearest.radius = static_cast<std::uint32_t>(searchCircle_.GetRadius() / kMmpUnitsPerMetre);
    nearest.level = 24;
    map::Nearest_t::NearestLine_t current;
    current.objectId = matchedLine_.lineId;
    current.type = matchedLine_.type;
    const map::Nearest_t::NearestIntersection_t ahead = nearest.FindCrossRoadAhead(current, matchedPosition_, heading_);
    description_.texts = ahead.names;
    description_.described.reset();
}

std::vector<MmpSearchMap_t> MmpSearchMaps(MmpMapCache_t& cache, const geo::Position_t& position, std::uint32_t radius)
{
    std::vector<MmpSearchMap_t> maps;
    for (OpenMapCache_t::Entry_t* entry : cache.Refresh(position, radius))
        maps.push_back({entry->map.get(), &entry->lines, entry->mapId, &entry->junctions});
    return maps;
}

std::vector<MatchedLine_t> MmpNearestRoads(const std::vector<MmpSearchMap_t>& maps, const geo::Circle_t& circle)
{
    std::vector<MatchedLine_t> found;
    const geo::Position_t& c = circle.GetCentre();
    const MDB_position_type at{c.GetLatitude(), c.GetLongitude()};
    // The square of the circle, its longitudes widened by the latitude's cosine.
    const double cosine = std::max(0.01, std::cos(c.GetLatitudeDegrees() / 57.29577951308239));
    const auto r = static_cast<std::int64_t>(circle.GetRadius());
    const auto rl = static_cast<std::int64_t>(circle.GetRadius() / cosine);
    const geo::Box_t box(MmpClampLatitude(c.GetLatitude() + r), MmpClampLatitude(c.GetLatitude() - r),
                         MmpWrap(std::int64_t{c.GetLongitude()} + rl), MmpWrap(std::int64_t{c.GetLongitude()} - rl));
    for (const MmpSearchMap_t& entry : maps) {
        mpl::Map_t& map = *entry.map;
        if (!map.IsOpen()) continue;
        // The maps are the cache's own copies: set up for the road search once, when the kept
        // lines are not yet this map's (every other search on them restores what it changes).
        if (entry.lines->map != map.Record() || entry.lines->level != 24) {
            map.SelectLevel(24);
            map.SetTypeFilter(mpl::ObjectKind_t::kLines, mpl::RoadTypesCriteria());
        }
        map.SetQueryArea(box);
        MDB_line_match_type matches[kMaxCandidates];
        const int status = MDB_find_near_lines_kept(map.Record(), &at, entry.lines, mpl::Map_t::kFullDetail, matches,
                                                    kMaxCandidates);
        if (status != MDB_OK) continue;
        for (const MDB_line_match_type& m : matches) {
            if (m.id == 0 && m.distance == 0xFFFFFFFFu) break;
            if (m.distance > circle.GetRadius()) break;
            MatchedLine_t line;
            line.type = m.type;
            line.lineId = m.id;
            // Lines outside the road network are links of their own.
            line.linkId = m.net_road >= 0 ? m.net_road : static_cast<std::int32_t>(0x40000000u | (m.id & 0x3FFFFFFFu));
            line.segmentStart = geo::Position_t(MmpClampLatitude(m.seg_start.lat), m.seg_start.lon);
            line.segmentEnd = geo::Position_t(MmpClampLatitude(m.seg_end.lat), m.seg_end.lon);
            line.segment = m.seg_index;
            line.oneWay = m.compass == 10 ? 10 : 1;
            line.positionCode = m.position;
            line.distance = m.distance;
            line.nearest = geo::Position_t(MmpClampLatitude(m.projection.lat), m.projection.lon);
            line.mapId = entry.mapId;
            found.push_back(line);
        }
    }
    if (maps.size() > 1) {
        std::stable_sort(found.begin(), found.end(),
                         [](const MatchedLine_t& x, const MatchedLine_t& y) { return x.distance < y.distance; });
        if (found.size() > std::size_t(kMaxCandidates)) found.resize(kMaxCandidates);
    }
    return found;
}

} // namespace app
