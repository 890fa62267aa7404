#ifndef APP_MMPDATA_H
#define APP_MMPDATA_H
// APP_MmpData.h - a map-matched position: whether the vehicle is on a road, the road it is on,
// where and heading which way, and a one-line description of the place.

#include "geo/GEO_Position.h"
#include "glo/GLO_Time.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

// The road line of a match, as far as the displays read it.
struct MatchedLine_t {
    std::string name;
    // The label the map gives the line, when it has one (shown instead of the name).
    std::optional<std::string> label;
    std::uint16_t type = 0;
    // The road link (NET road) the line belongs to and the map it comes from.
    std::uint32_t linkId = 0;
    std::uint32_t mapId = 0;
};

// Texts describing the road at the match: for lines of type 1 up to three road texts with a
// described flag; for others the names of the nearest intersection ahead.
struct RoadDescription_t {
    std::vector<std::string> texts;
    std::optional<bool> described;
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
