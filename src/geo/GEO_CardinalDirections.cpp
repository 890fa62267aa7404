/*
 * Turns a bearing, or an index from 0 to 7, into a compass point and finds its text. The stored
 * direction is the key into both text tables. These are filled from the string resources on first
 * use and then kept, so later calls see the text loaded at that time.
 */
#include "geo/GEO_CardinalDirections.h"

#include <cmath>

namespace geo {

namespace {

constexpr std::uint32_t kFirstName = 5372;
// Abbreviations: the cardinal points and the intercardinal points are two runs of the table.
constexpr std::uint32_t kAbbreviations[8] = {5310, 5318, 5311, 5319, 5312, 5320, 5313, 5321};

} // namespace

CardinalDirection_t::CardinalDirection_t(double bearing) : direction_(North)
{
    // Adding 23 moves the start of the north sector to 0. A bearing of 30 gives 53, index 1,
    // northeast; -30 gives -7, then 353, index 7, northwest. An infinite bearing makes fmod return
    // not a number.
    double a = std::fmod(bearing + 23.0, 360.0);
    if (a < 0) a += 360.0;
    // A tiny negative remainder plus 360 rounds to 360 itself: that is the start of the north
    // sector, not a ninth one. Not a number stays north.
    if (!(a >= 0 && a < 360.0)) return;
    const auto index = static_cast<std::uint16_t>(std::floor(a * 0.022222222222222223));
    if (index >= 8) throw CardinalDirectionsAbbreviationNotFound_t("GEO_CardinalDirections", 119);
    direction_ = static_cast<CardinalDirections_t>(index);
}

CardinalDirection_t::CardinalDirection_t(std::int32_t index) : direction_(North)
{
    if (index < 0 || index > 7) throw CardinalDirectionsAbbreviationNotFound_t("GEO_CardinalDirections", 183);
    direction_ = static_cast<CardinalDirections_t>(index);
}

const CardinalNameTable_t& CardinalDirectionNames()
{
    static const CardinalNameTable_t names = [] {
        CardinalNameTable_t table;
        for (std::int32_t i = 0; i < 8; ++i)
            table.Add(static_cast<CardinalDirection_t::CardinalDirections_t>(i),
                      glo::LoadString(kFirstName + static_cast<std::uint32_t>(i)));
        return table;
    }();
    return names;
}

// Entry i of kAbbreviations must belong to enumerator i: East (2) takes 5311 and SouthEast (3)
// takes 5319.
const std::map<CardinalDirection_t::CardinalDirections_t, std::string>& CardinalDirectionAbbreviations()
{
    static const std::map<CardinalDirection_t::CardinalDirections_t, std::string> abbreviations = [] {
        std::map<CardinalDirection_t::CardinalDirections_t, std::string> m;
        for (std::int32_t i = 0; i < 8; ++i)
            m.emplace(static_cast<CardinalDirection_t::CardinalDirections_t>(i), glo::LoadString(kAbbreviations[i]));
        return m;
    }();
    return abbreviations;
}

const std::string& CardinalDirection_t::GetName() const
{
    const auto& names = CardinalDirectionNames();
    const auto it = names.FindFirst(direction_);
    if (it == names.end()) throw CardinalDirectionsNameNotFound_t("GEO_CardinalDirections", 154);
    return it->second;
}

const std::string& CardinalDirection_t::GetAbbreviation() const
{
    const auto& abbreviations = CardinalDirectionAbbreviations();
    const auto it = abbreviations.find(direction_);
    // The table holds the eight values the constructors can store, so a miss means that the table
    // and the enum no longer agree.
    glo::Assert(it != abbreviations.end(), "GEO_CardinalDirections", 137);
    return it->second;
}

} // namespace geo
