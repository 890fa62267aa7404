// APP_MmpData.cpp - the map-matched position and its description.

#include "app/nav/APP_MmpData.h"

#include "geo/GEO_CardinalDirections.h"
#include "glo/GLO_Exception.h"

#include <utility>

namespace app {

namespace {

// A resource string with "%0" and "%1" filled in.
std::string MmpDataText(std::uint32_t id, const std::string& first = {}, const std::string& second = {})
{
    std::string text = glo::LoadString(id);
    const std::pair<const char*, const std::string*> marks[] = {{"%0", &first}, {"%1", &second}};
    // The search resumes behind the inserted value, so a value that holds its own mark cannot keep
    // the loop going: "A%0" put in at 3 moves the search to 6.
    for (const auto& [mark, value] : marks)
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + value->size()))
            text.replace(at, 2, *value);
    return text;
}

std::string MmpDataCardinal(double heading)
{
    return geo::CardinalDirection_t(heading).GetName();
}

} // namespace

MmpData_t::MmpData_t(MatchedLine_t matchedLine, RoadDescription_t description, const geo::Position_t& position,
                     double heading, double speed, const glo::Time_t& time, bool unmatched)
    : position(position),
      heading(heading),
      speed(speed),
      time(time),
      matchedLine_(std::move(matchedLine)),
      description_(std::move(description)),
      unmatched_(unmatched)
{
}

const MatchedLine_t& MmpData_t::GetMatchedLine() const
{
    glo::Assert(!unmatched_, "MmpData", __LINE__);
    return matchedLine_;
}

std::string MmpData_t::GetRoadName() const
{
    if (unmatched_) return {};
    // A label that is present wins even when it is empty; only a missing one gives way to the
    // name.
    return matchedLine_.label ? *matchedLine_.label : matchedLine_.name;
}

std::string MmpData_t::Describe() const
{
    // Off the road there is only the direction of travel to tell, and only above 0.2 m/s; at 0.2
    // or slower the text is empty.
    if (unmatched_) return speed > 0.2 ? MmpDataText(540, MmpDataCardinal(heading)) : std::string();
    const std::vector<std::string>& texts = description_.texts;
    if (matchedLine_.type == 1) {
        // A line of type 1 must come with the flag set either way, since the next line reads it
        // unchecked.
        glo::Assert(description_.described.has_value(), "MmpData", __LINE__);
        if (*description_.described) {
            // The list may hold fewer than three texts; those lacking read as empty.
            auto text = [&texts](std::size_t i) { return i < texts.size() ? texts[i] : std::string(); };
            const std::string t1 = text(0), t2 = text(1), t3 = text(2);
            if (!t1.empty()) {
                // With a first text the others are appended as pieces of their own. Without it one
                // string takes what is there: {"", "B"} gives string 542 with B.
                std::string line = MmpDataText(544, t1);
                if (!t2.empty()) line += MmpDataText(545, t2);
                if (!t3.empty()) line += MmpDataText(546, t3);
                return line;
            }
            if (!t2.empty() && !t3.empty()) return MmpDataText(543, t2, t3);
            if (!t2.empty()) return MmpDataText(542, t2);
            if (!t3.empty()) return MmpDataText(541, t3);
        }
    }
    // Lines of type 1 whose flag is false come here too.
    if (!texts.empty()) return MmpDataText(547, texts.front());
    return MmpDataText(548, MmpDataCardinal(heading), GetRoadName());
}

} // namespace app
