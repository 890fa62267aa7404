#ifndef APP_MMPMAPMATCHER_H
#define APP_MMPMAPMATCHER_H
// APP_MmpMapMatcher.h - turns each fix of the receiver into a map-matched position. It follows
// the receiver's accuracy, decides whether a fix can be matched at all (a fix, good accuracy, a
// plausible speed, movement), gathers the road lines near the fix from the cached maps, rates
// them against the heading and the distance, smooths the ratings over recent fixes, picks the
// best line (favouring the current match, lines joined to it and the active route's legs),
// places the vehicle on it and learns a slowly filtered offset between the receiver and the
// roads. Units: semicircle units for positions, distances and offsets (1 m = 107.17 units),
// 32-bit semicircles for angles inside the scoring. User-interface thread only.

#include "app/nav/APP_MmpData.h"
#include "app/nav/APP_MmpMapCache.h"
#include "app/shell/APP_DebugServer.h"
#include "geo/GEO_Polyline.h"
#include "glo/GLO_Optional.h"
#include "ioa/IOA_Pvt.h"
#include "win/WIN_DebugServer.h"

#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace app {

class NavPreferences_t;

// A map the road lines are searched on, with its kept road lines and the lines kept for the
// cross road ahead (null: that search reads the map).
struct MmpSearchMap_t {
    mpl::Map_t* map = nullptr;
    MDB_line_cache_type* lines = nullptr;
    std::uint32_t mapId = 0;
    MDB_line_cache_type* junctions = nullptr;
};
// The road lines within the circle on the maps, nearest first (at most 25 in all), with their
// nearest segments.
std::vector<MatchedLine_t> MmpNearestRoads(const std::vector<MmpSearchMap_t>& maps, const geo::Circle_t& circle);
// The maps of the cache near a position (radius in units), kept road lines included.
std::vector<MmpSearchMap_t> MmpSearchMaps(MmpMapCache_t& cache, const geo::Position_t& position, std::uint32_t radius);

class MmpMapMatcher_t {
public:
    // The scoring of one candidate of the current search.
    struct ScoreEntry_t {
        bool claim = false;
        bool reversed = false;
        std::uint32_t difference = 0;  // heading difference, 0 to 2^31
        std::int32_t bearing = 0;      // of the nearest segment in the direction of travel
        double score = 0.0;
    };

    // One road link seen in recent searches.
    struct HistoryType_t {
        bool connected = false;
        bool seen = false;  // also the scored flag of ScoreCandidates
        bool reversed = false;
        std::uint32_t age = 0;
        std::uint32_t ignoreCountdown = 0;
        std::uint32_t nextLegCountdown = 0;
        std::int32_t candidateIndex = 0;
        double smoothedScore = 0.0;
        double currentScore = 0.0;
        std::int32_t linkId = -1;
        std::int32_t bearing = 0;
    };

    // A leg of the active route: its link and the manoeuvre byte of its route point.
    using LegInfo_t = NavLegInfo_t;
    // The current leg and the leg of the next manoeuvre (both {-1, 0} while not guiding).
    using LegSource_t = std::function<std::pair<LegInfo_t, LegInfo_t>()>;

    // A line's points and box.
    struct Geometry_t {
        std::int32_t id = -1;
        MDB_box_type box{0, 0, 0, 0};
        std::vector<MDB_position_type> points;
    };

    // Starts at the stored last position when there is one, heading as given.
    MmpMapMatcher_t(double heading = 0.0, NavPreferences_t* preferences = nullptr);
    virtual ~MmpMapMatcher_t() { ClearBaseLines(); }
    MmpMapMatcher_t(const MmpMapMatcher_t&) = delete;
    MmpMapMatcher_t& operator=(const MmpMapMatcher_t&) = delete;

    // The map-matched position for a fix; heading: the position server's.
    virtual MmpData_t Match(const ioa::PvtData_t& fix, double heading);
    // Forgets the match (and closes the cached maps); the matched position and heading stay.
    virtual void Reset();
    // The simulator's jump: the position taken, the match forgotten.
    void SetPosition(const geo::Position_t& position);
    // The remembered position and heading as a first result (unmatched), when both are stored.
    glo::Optional_t<MmpData_t> GetInitialData() const;
    const geo::Circle_t& GetSearchCircle() const noexcept { return searchCircle_; }
    MmpMapCache_t& GetMapCache() noexcept { return cache_; }
    void SetLegSource(LegSource_t legs) { legs_ = std::move(legs); }

    // What the scoring keeps (tests and the debug log).
    const std::list<HistoryType_t>& GetHistory() const noexcept { return history_; }
    const geo::Position_t& GetFilteredOffset() const noexcept { return offset_; }
    std::int32_t GetAccuracy() const noexcept { return accuracy_; }
    bool IsAccuracyGood() const noexcept { return accuracyGood_; }
    bool IsUnmatched() const noexcept { return unmatched_; }
    const MatchedLine_t& GetMatchedLine() const noexcept { return matchedLine_; }

    // The bearing of the candidate's nearest segment against the heading H (semicircles).
    struct Bearing_t {
        bool reversed = false;
        std::int32_t bearing = 0;
        std::uint32_t difference = 0;
    };
    static Bearing_t SegmentBearing(const MatchedLine_t& line, std::int32_t heading);
    static bool LinesConnect(const Geometry_t& a, const Geometry_t& b);

protected:
    void MatchFix(const ioa::PvtData_t& fix, double serverHeading);
    // The candidates' scores of one search (heading and distance terms), in candidate order: for
    // a caller that checks the scoring on candidates of its own.
    std::vector<double> RateForCheck(std::vector<MatchedLine_t> candidates, std::uint32_t v, std::int32_t heading,
                                     std::uint32_t tolerance)
    {
        RateCandidates(candidates, v, heading, tolerance);
        std::vector<double> out;
        for (const ScoreEntry_t& e : scores_) out.push_back(e.score);
        return out;
    }

private:
    MmpData_t Result() const;
    // Writes to the debug log, only while debug logging is on (nothing is formatted otherwise).
    template <class... Parts>
    void Trace(const Parts&... parts)
    {
        if (!win::DebugLoggingOn) return;
        (TracePart(parts), ...);
    }
    template <class T>
    void TracePart(const T& part)
    {
        if constexpr (std::is_floating_point_v<T>) log_.Write(static_cast<double>(part));
        else if constexpr (std::is_integral_v<T>) log_.Write(static_cast<std::int64_t>(part));
        else log_.Write(std::string(part));
    }
    void AccuracyHysteresis();
    bool AcceptFix(const ioa::PvtData_t& fix, double serverHeading, std::uint32_t& speed);
    void SearchAndPlace(const ioa::PvtData_t& fix, std::uint32_t speed);
    void LoseMatch(const char* why);
    bool HandleMovement(const geo::Position_t& at, double serverHeading, std::uint32_t& speed);
    void TakeBest(const std::vector<MatchedLine_t>& candidates, const MatchedLine_t& best, bool unambiguous,
                  const ioa::PvtData_t& fix, const std::vector<MmpSearchMap_t>& maps, geo::Position_t& O);
    void DescribeRoad(const std::vector<MmpSearchMap_t>& maps);
    void ClearBaseLines();

    // Scoring.
    void RateCandidates(std::vector<MatchedLine_t>& candidates, std::uint32_t v, std::int32_t heading,
                        std::uint32_t tolerance);
    void ReprojectSameLine(MatchedLine_t& candidate, std::uint32_t v, std::int32_t heading, Bearing_t& bearing);
    void UpdateHistory(const std::vector<MatchedLine_t>& candidates, std::uint32_t v);
    void UpdateConnections(const std::vector<MatchedLine_t>& candidates, const MatchedLine_t& line);
    glo::Optional_t<MatchedLine_t> ScoreCandidates(const std::vector<MatchedLine_t>& candidates, std::uint32_t v,
                                                   std::uint32_t tolerance, bool& unambiguous);
    const Geometry_t& GetLineGeometry(const MatchedLine_t& line);
    HistoryType_t* FindHistory(std::int32_t linkId);

    DebugServer_t log_{"MMP_debug.txt"};
    MmpMapCache_t cache_;
    // The base map's kept lines, for the road search and the cross road ahead.
    MDB_line_cache_type baseLines_;
    MDB_line_cache_type baseJunctions_;
    glo::Optional_t<ioa::PvtData_t> lastFix_;
    MatchedLine_t matchedLine_;
    geo::Position_t matchedPosition_;
    RoadDescription_t description_;
    // The line and look-ahead point the description was made for.
    glo::Optional_t<std::pair<MatchedLine_t, geo::Position_t>> described_;
    bool unmatched_ = true;
    double heading_ = 0.0;
    double speed_ = 0.0;
    glo::Time_t fixTime_;
    bool matchReversed_ = false;
    std::vector<ScoreEntry_t> scores_;
    std::list<HistoryType_t> history_;
    geo::Position_t offset_;
    geo::Position_t referencePosition_;
    double referenceHeading_ = 0.0;
    geo::Circle_t searchCircle_{geo::Position_t(), 0};
    std::map<std::pair<std::uint32_t, std::uint32_t>, Geometry_t> geometries_;  // by map and line
    std::uint32_t geometryFills_ = 0;
    // Whether the lines of the candidates meet the line connectionsOf_ (by map and line).
    std::map<std::pair<std::uint32_t, std::uint32_t>, bool> connections_;
    std::pair<std::uint32_t, std::uint32_t> connectionsOf_{0, 0xFFFFFFFFu};
    NavPreferences_t* preferences_;
    LegSource_t legs_;

    // Kept across resets (there is one matcher in the program).
    bool firstCall_ = true;
    std::int32_t accuracy_ = 13396;
    bool accuracyGood_ = false;
    bool validFixSeen_ = false;
    bool movingSeen_ = false;
    double mph_ = 0.0;
    std::uint32_t sameLineCount_ = 0;
};

// Degrees to 32-bit semicircles, wrapping (a value that is no number gives 0).
std::int32_t MmpDegreesToSemicircles(double degrees);

} // namespace app

#endif
