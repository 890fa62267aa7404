#ifndef APP_MMPDATA_H
#define APP_MMPDATA_H
// APP_MmpData.h - a map-matched position: whether the vehicle is on a road, the road it is on,
// where and heading which way, and a one-line description of the place.

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace app {

// Map-matching units: 2^32 per 40075016.68557844 m (1 m = 107.17318796639714 units).
constexpr double kMmpUnitsPerMetre = 107.17318796639714;

// The road line of a match: what the displays read (name, label, type) and the match record the
// matcher works with.
struct MatchedLine_t {
    MatchedLine_t() = default;
    MatchedLine_t(std::string lineName, std::optional<std::string> lineLabel, std::uint16_t lineType)
        : name(std::move(lineName)), label(std::move(lineLabel)), type(lineType)
    {
    }

    std::string name;
    // The label the map gives the line, when it has one (shown instead of the name).
    std::optional<std::string> label;
    std::uint16_t type = 0;
    std::uint32_t lineId = 0;   // the line's object id in its map
    std::int32_t linkId = -1;   // the road link the line belongs to; -1 none
    geo::Position_t segmentStart, segmentEnd;  // the nearest segment, in the line's own order
    std::uint16_t segment = 0;
    std::uint8_t oneWay = 10;   // 1 one-way (along the line's order), 10 two-way
    std::uint8_t positionCode = 1;  // 0 nearest the first point, 2 the last point, 1 elsewhere
    std::uint32_t distance = 0;     // units, from the search centre
    geo::Position_t nearest;        // the point of the line nearest to the search centre
    std::uint32_t mapId = 0;
};

// Texts describing the road at the match: for lines of type 1 up to three road texts with a
// described flag; for others the names of the nearest intersection ahead.
struct RoadDescription_t {
    std::vector<std::string> texts;
    std::optional<bool> described;
};

// A leg of the active route as map matching favours it: its road link (-1 none) and the
// manoeuvre byte of its route point (0 none).
struct NavLegInfo_t {
    std::int32_t linkId = -1;
    std::uint8_t maneuver = 0;
};

class MmpData_t {
public:
    MmpData_t() = default;
    MmpData_t(MatchedLine_t matchedLine, RoadDescription_t description, const geo::Position_t& position, double heading,
              double speed, const glo::Time_t& time, bool unmatched);
    virtual ~MmpData_t() = default;
    MmpData_t(const MmpData_t&) = default;
    MmpData_t& operator=(const MmpData_t&) = default;

    // The line of the match; only while matched (an internal error otherwise).
    const MatchedLine_t& GetMatchedLine() const;
    const RoadDescription_t& GetRoadDescription() const noexcept { return description_; }
    bool IsUnmatched() const noexcept { return unmatched_; }
    // The matched road's name: its label when it has one; empty while unmatched.
    std::string GetRoadName() const;
    // One line of text for the place: the road and what lies ahead, or the direction of travel.
    std::string Describe() const;

    geo::Position_t position;
    double heading = 0.0;  // degrees
    double speed = 0.0;    // m/s
    glo::Time_t time;

private:
    MatchedLine_t matchedLine_;
    RoadDescription_t description_;
    bool unmatched_ = true;
};

} // namespace app

#endif
