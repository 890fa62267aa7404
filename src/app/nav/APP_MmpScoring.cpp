// APP_MmpScoring.cpp - the rating of candidate road lines against a fix, the history of the
// lines of recent searches with its smoothing, and the choice of the best line.

#include "app/nav/APP_MmpMapMatcher.h"

#include "mapengine/reading/MDB_Geometry.h"

#include <cstdlib>

namespace app {

namespace {

// Rates candidate road lines by how well their bearing and distance agree with a fix, smooths the
// ratings per link over successive searches and picks the line to match. RateCandidates fills
// scores_ in the order of the candidates, UpdateHistory folds the scores into history_, whose
// entries refer back to the candidates by index, and ScoreCandidates weighs that history against
// the current match and the guidance legs. These three must run in that order on the same list of
// candidates. UpdateConnections adds which links of the history meet a given line. Angles are
// 32-bit integers with 2^32 for the full circle, so they wrap by themselves.
constexpr std::uint32_t kDeg15 = 0x0AAAAAAA;
constexpr std::uint32_t kDeg45 = 0x20000000;
// This is 67.5 degrees, three sixteenths of the circle.
constexpr std::uint32_t kDeg67 = 0x30000000;
constexpr std::uint32_t kDeg90 = 0x40000000;
constexpr std::uint32_t kDeg180 = 0x80000000u;
constexpr std::uint8_t kRoundabout = 14;

// The probability that a standard normal value's magnitude lies between k/2 and (k+1)/2.
constexpr float kNormal[8] = {0.38292494f, 0.29976454f, 0.18369606f, 0.088114336f,
                              0.033080764f, 0.009719425f, 0.0022345879f, 0.000401975f};

// One row per speed range: the faster the vehicle, the smaller the heading deviation allowed and
// the less the distance counts. The first row's deviation comes to about 57 degrees, the last
// one's to about 4.6.
struct SpeedRow_t {
    std::uint32_t below;     // whole m/s
    std::uint32_t deviation; // heading deviation in units of 256 semicircles
    double divisor;          // of the distance term
};
constexpr SpeedRow_t kSpeedRows[] = {{5, 2646704, 1},   {10, 1323353, 1}, {15, 882236, 1.5}, {20, 661677, 2},
                                     {30, 485230, 3},   {40, 354470, 4},  {50, 279374, 4.5}, {0xFFFFFFFFu, 213453, 5}};

const SpeedRow_t& MmpSpeedRow(std::uint32_t v)
{
    for (const SpeedRow_t& row : kSpeedRows)
        if (v < row.below) return row;
    // Reached for v = 0xFFFFFFFF alone, which is not below the last row's limit.
    return kSpeedRows[7];
}

// Adds in unsigned arithmetic, where passing half a circle wraps; a signed overflow would be
// undefined.
std::int32_t MmpAdd(std::int32_t a, std::uint32_t b)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + b);
}

} // namespace

// Gives the bearing of the line's nearest segment and its angle to the heading, 0 to 180 degrees.
// A line that may be followed both ways is turned round when that fits the heading better.
MmpMapMatcher_t::Bearing_t MmpMapMatcher_t::SegmentBearing(const MatchedLine_t& line, std::int32_t heading)
{
    const std::int32_t lat1 = line.segmentStart.GetLatitude(), lon1 = line.segmentStart.GetLongitude();
    const std::int32_t lat2 = line.segmentEnd.GetLatitude(), lon2 = line.segmentEnd.GetLongitude();
    // The cosine of the segment's middle latitude shrinks the longitude difference to the same
    // scale as the latitude one. The 64-bit sum keeps two large latitudes from overflowing.
    const std::int32_t c = MDB_fx_cos(static_cast<std::int32_t>((std::int64_t{lat1} + lat2) >> 1));
    // The unsigned subtraction wraps, so a segment across the 180 degree meridian gets its short
    // difference and not nearly a full circle.
    const auto dLon = static_cast<std::int32_t>(static_cast<std::uint32_t>(lon2) - static_cast<std::uint32_t>(lon1));
    const auto e = static_cast<std::int32_t>((std::int64_t{c} * dLon) >> 31);
    const auto dLat = static_cast<std::int32_t>(static_cast<std::uint32_t>(lat2) - static_cast<std::uint32_t>(lat1));
    const auto negE = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(e));
    Bearing_t b;
    b.bearing = MmpAdd(MDB_fx_atan2(negE, dLat), 0u - kDeg90);
    if (heading == INT32_MIN && b.bearing == INT32_MIN) {
        b.difference = 0;
    } else {
        // The difference wraps too: heading 170 and bearing -170 degrees give 340, which wraps to
        // -20 and counts as 20.
        const auto d = static_cast<std::int32_t>(static_cast<std::uint32_t>(heading) - static_cast<std::uint32_t>(b.bearing));
        // std::abs has no valid result for INT32_MIN, so exactly half a circle is handled on its
        // own.
        b.difference = d == INT32_MIN ? kDeg180 : static_cast<std::uint32_t>(std::abs(d));
    }
    // With oneWay 10 the direction of the points does not bind: a difference of 150 degrees
    // becomes 30, the bearing turns by 180 and reversed records it. Other lines keep the large
    // difference and so get no heading score at most speeds.
    if (line.oneWay == 10 && b.difference > kDeg90) {
        b.difference = kDeg180 - b.difference;
        b.bearing = MmpAdd(b.bearing, kDeg180);
        b.reversed = true;
    }
    // Moves the bearing by one unit, so that callers do not receive the one value that cannot be
    // negated.
    if (b.bearing == INT32_MIN) b.bearing = INT32_MIN + 1;
    return b;
}

// The score is a heading term plus a distance term, each read from kNormal by how many half
// deviations the candidate is off. It is at most about 0.77, for a candidate straight under the
// fix and in line with it at low speed.
void MmpMapMatcher_t::RateCandidates(std::vector<MatchedLine_t>& candidates, std::uint32_t v, std::int32_t heading,
                                     std::uint32_t tolerance)
{
    const SpeedRow_t& row = MmpSpeedRow(v);
    const std::uint32_t quarter = tolerance >> 2;
    scores_.clear();
    scores_.shrink_to_fit();
    for (MatchedLine_t& candidate : candidates) {
        double score = 0.0;
        Bearing_t b = SegmentBearing(candidate, heading);
        // May replace the candidate's segment and b, so it has to come before both terms are
        // worked out.
        ReprojectSameLine(candidate, v, heading, b);
        // Example: at 12 m/s the deviation is 882236; 15 degrees off gives 699050 * 2 / 882236 =
        // 1, hence 0.2998. From eight half deviations on, nothing is added.
        const std::uint32_t k = ((b.difference >> 8) * 2) / row.deviation;
        if (k < 8) score += kNormal[k];
        // A quarter of the tolerance is the deviation for distance, so a candidate at half the
        // tolerance falls in step 4 and one at the full tolerance scores nothing. A tolerance
        // below 4 would divide by zero and skips the term.
        if (quarter != 0) {
            const std::uint64_t kd = (std::uint64_t{candidate.distance} * 2) / quarter;
            if (kd < 8) score += kNormal[kd] / row.divisor;
        }
        scores_.push_back({false, b.reversed, b.difference, b.bearing, score});
    }
}

// A candidate on the matched line whose nearest segment runs the other way than the match (a
// bend or a loop of the line near the vehicle) is placed again on the segment one second ahead.
void MmpMapMatcher_t::ReprojectSameLine(MatchedLine_t& candidate, std::uint32_t v, std::int32_t heading, Bearing_t& b)
{
    // Without a current match, matchedLine_ gives nothing to compare with.
    if (unmatched_) {
        sameLineCount_ = 0;
        return;
    }
    if (candidate.lineId != matchedLine_.lineId || candidate.mapId != matchedLine_.mapId || b.reversed == matchReversed_ ||
        v <= 2 || sameLineCount_ >= 5) {
        // v is whole metres per second: above 2.2 means 3 or more.
        sameLineCount_ = 0;
        return;
    }
    // The distance covered in one second, in map units; twice this is also the limit of the search
    // below.
    const auto l = static_cast<std::int64_t>(v * kMmpUnitsPerMetre);
    const geo::Position_t& from = matchedLine_.nearest;
    const std::int64_t dLat = (std::int64_t{MDB_fx_cos(heading)} * l) >> 31;
    const std::int64_t dLon = (std::int64_t{MDB_fx_sin(heading)} * l) >> 31;
    // Latitude is held within 90 degrees either way, while longitude wraps round the globe.
    MDB_position_type p{static_cast<std::int32_t>(std::clamp<std::int64_t>(from.GetLatitude() + dLat, -0x40000000, 0x40000000)),
                        static_cast<std::int32_t>(static_cast<std::uint32_t>(from.GetLongitude()) + static_cast<std::uint32_t>(dLon))};
    const std::int32_t c = MDB_fx_cos(static_cast<std::int32_t>(
        (std::int64_t{matchedLine_.segmentStart.GetLatitude()} + matchedLine_.segmentEnd.GetLatitude()) >> 1));
    const Geometry_t& geometry = GetLineGeometry(matchedLine_);
    // Without a geometry the candidate and its bearing stay as they were, as they do when the
    // search below finds no match.
    if (geometry.id == -1) return;
    MDB_line_type line;
    line.direction = matchedLine_.oneWay == 10 ? 0 : 1;
    line.shape.points = geometry.points;
    MDB_line_match_type m;
    if (MDB_match_pos_to_line(&p, heading, c, static_cast<std::uint32_t>(2 * l), &line, &m) != 1) return;
    candidate.segmentStart = geo::Position_t(m.seg_start.lat, m.seg_start.lon);
    candidate.segmentEnd = geo::Position_t(m.seg_end.lat, m.seg_end.lon);
    candidate.segment = m.seg_index;
    candidate.positionCode = m.position;
    candidate.distance = m.distance;
    candidate.nearest = geo::Position_t(m.projection.lat, m.projection.lon);
    // The segment has changed, so the bearing is worked out again; the caller rates the candidate
    // by this one.
    b = SegmentBearing(candidate, heading);
    ++sameLineCount_;
}

MmpMapMatcher_t::HistoryType_t* MmpMapMatcher_t::FindHistory(std::int32_t linkId)
{
    for (HistoryType_t& e : history_)
        if (e.linkId == linkId) return &e;
    return nullptr;
}

// Keeps one entry per link. Links already known are served first, links absent from this search
// are dropped, and new ones are added last. After that every entry's candidateIndex refers to this
// list of candidates, which ScoreCandidates relies on.
void MmpMapMatcher_t::UpdateHistory(const std::vector<MatchedLine_t>& candidates, std::uint32_t v)
{
    // claim stays true for candidates whose link was not in the history before this search.
    for (ScoreEntry_t& s : scores_) s.claim = true;
    for (HistoryType_t& e : history_) e.seen = false;
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        HistoryType_t* e = FindHistory(candidates[i].linkId);
        if (e == nullptr) continue;
        scores_[i].claim = false;
        if (!e->seen) {
            e->seen = true;
            e->candidateIndex = static_cast<std::int32_t>(i);
            // The first candidate of a link takes the entry; a later one on the same link replaces
            // it with at least the same score and position code 1.
            e->currentScore = scores_[i].score;
        } else if (scores_[i].score >= e->currentScore && candidates[i].positionCode == 1) {
            e->candidateIndex = static_cast<std::int32_t>(i);
            e->currentScore = scores_[i].score;
        }
    }
    // One search without the link is enough to lose its smoothed score and age.
    history_.remove_if([](const HistoryType_t& e) { return !e.seen; });
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        if (!scores_[i].claim) continue;
        HistoryType_t* e = FindHistory(candidates[i].linkId);
        if (e == nullptr) {
            HistoryType_t added;
            added.candidateIndex = static_cast<std::int32_t>(i);
            added.currentScore = scores_[i].score;
            added.linkId = candidates[i].linkId;
            history_.push_back(added);
        } else if (scores_[i].score > e->currentScore) {
            e->candidateIndex = static_cast<std::int32_t>(i);
            e->currentScore = scores_[i].score;
        }
    }
    for (HistoryType_t& e : history_) {
        if (e.linkId == -1) continue;
        const ScoreEntry_t& s = scores_[static_cast<std::size_t>(e.candidateIndex)];
        e.bearing = s.bearing;
        e.reversed = s.reversed;
        if (e.age < 255) ++e.age;
        if (e.ignoreCountdown > 0) --e.ignoreCountdown;
        if (e.nextLegCountdown > 0) --e.nextLegCountdown;
        const double C = e.currentScore;
        double& S = e.smoothedScore;
        // A new entry, or one whose score has more than doubled, takes the score as it is.
        // Otherwise it is averaged, and the new score weighs more at higher speed: from S = 0.6
        // and C = 0.2, 10 m/s gives 0.5, 20 m/s gives 0.467 and 40 m/s gives 0.4.
        if (e.age == 1 || 2 * S < C) S = C;
        else if (v < 15) S = (3 * S + C) / 4;
        else if (v < 30) S = (2 * S + C) / 3;
        else S = (S + C) / 2;
    }
}

void MmpMapMatcher_t::UpdateConnections(const std::vector<MatchedLine_t>& candidates, const MatchedLine_t& line)
{
    // Whether two lines meet does not change: the answers for this line are kept until another
    // line is asked about.
    const auto self = std::make_pair(line.mapId, line.lineId);
    if (connectionsOf_ != self) {
        connections_.clear();
        connectionsOf_ = self;
    }
    const Geometry_t* own = nullptr;
    for (HistoryType_t& e : history_) {
        // An entry once found connected is not asked about again.
        if (e.linkId == -1 || e.linkId == line.linkId || e.connected ||
            static_cast<std::size_t>(e.candidateIndex) >= candidates.size())
            continue;
        const MatchedLine_t& other = candidates[static_cast<std::size_t>(e.candidateIndex)];
        const auto key = std::make_pair(other.mapId, other.lineId);
        auto known = connections_.find(key);
        if (known == connections_.end()) {
            // Fetched when the first unknown pair turns up. The reference is held while further
            // geometries are inserted, so geometries_ must be a container that keeps its elements
            // in place.
            if (own == nullptr) own = &GetLineGeometry(line);
            known = connections_.emplace(key, LinesConnect(*own, GetLineGeometry(other))).first;
        }
        e.connected = known->second;
    }
}

// Lines connect when they share a point with exactly equal coordinates; lines that merely cross do
// not. The box test first spares comparing every pair of points.
bool MmpMapMatcher_t::LinesConnect(const Geometry_t& a, const Geometry_t& b)
{
    if (a.id == -1 || b.id == -1) return false;
    std::uint8_t overlap = 0;
    MDB_box_overlap(&a.box, &b.box, &overlap);
    if (overlap == 0) return false;
    for (const MDB_position_type& p : a.points)
        for (const MDB_position_type& q : b.points)
            if (p.lat == q.lat && p.lon == q.lon) return true;
    return false;
}

const MmpMapMatcher_t::Geometry_t& MmpMapMatcher_t::GetLineGeometry(const MatchedLine_t& line)
{
    // Kept while the cached maps stay the same (emptied at a fix after a fill, or when large).
    const auto key = std::make_pair(line.mapId, line.lineId);
    if (const auto found = geometries_.find(key); found != geometries_.end()) return found->second;
    Geometry_t g;
    mpl::Map_t* map = cache_.GetMap(line.mapId);
    // A failed lookup is stored as well, so the map is not asked for the same line again while the
    // entry lasts.
    if (map == nullptr || (map->GetMapId() != line.mapId && line.mapId != 0)) return geometries_.emplace(key, g).first->second;
    const mpl::Line_t found = map->GetLine(line.lineId);
    // Clearing the top bit keeps the id from being negative, so a geometry that was found cannot
    // be taken for the -1 that means none.
    g.id = static_cast<std::int32_t>(line.lineId & 0x7FFFFFFF);
    g.points = found.line.shape.points;
    g.box = {found.line.shape.north, found.line.shape.east, found.line.shape.south, found.line.shape.west};
    return geometries_.emplace(key, std::move(g)).first->second;
}

// Returns the candidate of the history entry with the highest weighted score, or nothing when no
// entry qualifies. The weights apply to a local value, so the smoothed scores carry over to the
// next search unchanged.
glo::Optional_t<MatchedLine_t> MmpMapMatcher_t::ScoreCandidates(const std::vector<MatchedLine_t>& candidates,
                                                                std::uint32_t v, std::uint32_t tolerance,
                                                                bool& unambiguous)
{
    // Starting below zero lets an entry with score 0 win when it is the sole one to qualify.
    double max = -1.0, factor = 1.0;
    bool boosted = false;
    HistoryType_t* best = nullptr;
    const auto legs = legs_ ? legs_() : std::pair<LegInfo_t, LegInfo_t>();
    const LegInfo_t& A = legs.first;
    const LegInfo_t& B = legs.second;
    const auto candidateOf = [&candidates](const HistoryType_t& e) -> const MatchedLine_t& {
        return candidates[static_cast<std::size_t>(e.candidateIndex)];
    };
    for (HistoryType_t& e : history_) {
        // From here on seen means that the entry took part in the choice; the test for ambiguity
        // below reads it.
        e.seen = false;
        if (e.linkId == -1) continue;
        const bool inRange = static_cast<std::size_t>(e.candidateIndex) < candidates.size();
        const std::uint32_t difference = inRange ? scores_[static_cast<std::size_t>(e.candidateIndex)].difference : kDeg180;
        // Normally a link must have been seen in two searches and lie within 67.5 degrees of the
        // heading. Both demands are dropped for a roundabout on the current leg, and for one on
        // the next leg from 7 m/s on.
        const bool eligible = (e.age > 1 && difference < kDeg67) || (e.linkId == B.linkId && v > 6.66 && B.maneuver == kRoundabout) ||
                              (e.linkId == A.linkId && A.maneuver == kRoundabout);
        if (!eligible || !inRange || candidateOf(e).distance >= tolerance || e.ignoreCountdown != 0) continue;
        const MatchedLine_t& c = candidateOf(e);
        double s = e.smoothedScore;
        e.seen = true;
        if (!unmatched_) {
            if (e.linkId == matchedLine_.linkId && c.positionCode == 1 && difference <= kDeg15) s *= 1.2f;
            if (e.nextLegCountdown != 0) {
                s *= 10;
                factor = 10;
            } else if (difference <= kDeg45 && best != nullptr && B.linkId != best->linkId && A.linkId == e.linkId) {
                s *= 5;
                factor = 5;
            }
            if (e.linkId != matchedLine_.linkId) {
                bool boost = false;
                // Leaving the matched link: the next leg can gain a factor of 10, another
                // connected link 1.1, and an unconnected one drops to 0.75. A connected next leg
                // that is still too far away keeps its score.
                if (e.connected && e.linkId == B.linkId) {
                    if (c.positionCode == 1) {
                        boost = true;
                    } else if (v > 6.66) {
                        // Milliseconds to reach it at this speed (v is at least 7 here).
                        const auto step = static_cast<std::uint64_t>(107.17318f * static_cast<float>(v));
                        // At 10 m/s step is 1071: a distance of 900 takes 840 ms and is boosted,
                        // 1100 takes 1027 ms and is not.
                        boost = step != 0 && std::uint64_t{c.distance} * 1000 / step < 1000;
                    }
                } else if (e.connected) {
                    s *= 1.1f;
                } else if (e.linkId == B.linkId && c.positionCode == 1) {
                    boost = true;
                } else {
                    s *= 0.75;
                }
                if (boost) {
                    boosted = true;
                    s *= 10;
                }
            }
        }
        // Takes the current leg's own factor back before the next leg is compared with it. If the
        // current leg leads with 0.5 * 5 = 2.5 and the next leg has 0.2 * 10 = 2, the comparison
        // is 2 against 0.5 and the next leg wins.
        if (boosted) {
            if (best != nullptr && best->linkId == A.linkId) max /= factor;
            else boosted = false;
        }
        if (s > max) {
            max = s;
            best = &e;
        }
        // The boosted entry lost, so the leader gets its factor back for the entries still to
        // come.
        if (boosted && best != nullptr && best != &e) {
            max *= factor;
            boosted = false;
        }
    }
    unambiguous = false;
    if (best != nullptr && static_cast<std::size_t>(best->candidateIndex) < candidates.size() &&
        candidateOf(*best).positionCode == 1) {
        // Ambiguity is judged on the plain smoothed scores: against 0.6, a rival with 0.35 makes
        // the match ambiguous and one with 0.3 does not. The winner's seen is cleared so that it
        // is not its own rival.
        max = best->smoothedScore;
        best->seen = false;
        unambiguous = true;
        for (const HistoryType_t& e : history_)
            if (e.seen && 2 * e.smoothedScore > max) unambiguous = false;
    }
    // Favours the link just entered for a while: UpdateHistory lowers the count first, so the
    // following scorings meet 3, 2 and 1. A count still running is not renewed.
    if (best != nullptr && best->linkId == B.linkId && best->nextLegCountdown == 0) best->nextLegCountdown = 4;
    if (best == nullptr || static_cast<std::size_t>(best->candidateIndex) >= candidates.size()) return {};
    Trace("  maxscore=", max);
    return candidateOf(*best);
}

} // namespace app
