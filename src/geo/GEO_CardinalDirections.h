#ifndef GEO_CARDINALDIRECTIONS_H
#define GEO_CARDINALDIRECTIONS_H
// GEO_CardinalDirections.h - the eight points of the compass, 45 degrees apart, with their names
// and abbreviations from the language resource file.

#include "glo/GLO_Exception.h"
#include "glo/GLO_TwoWayLookupTable.h"

#include <cstdint>
#include <map>
#include <string>

namespace geo {

class CardinalDirectionsNameNotFound_t : public glo::OutOfRange_t {
public:
    CardinalDirectionsNameNotFound_t(const char* sourceFile, unsigned line) : glo::OutOfRange_t(sourceFile, line) {}
};

class CardinalDirectionsAbbreviationNotFound_t : public glo::OutOfRange_t {
public:
    CardinalDirectionsAbbreviationNotFound_t(const char* sourceFile, unsigned line)
        : glo::OutOfRange_t(sourceFile, line)
    {
    }
};

class CardinalDirection_t {
public:
    enum CardinalDirections_t : std::int32_t {
        North = 0,
        NorthEast = 1,
        East = 2,
        SouthEast = 3,
        South = 4,
        SouthWest = 5,
        West = 6,
        NorthWest = 7,
    };

    // The sector holding the bearing; sectors start at 45k - 23 degrees and include that degree.
    // Any real bearing is folded first; one that is not a number gives north.
    explicit CardinalDirection_t(double bearing);
    // CardinalDirectionsAbbreviationNotFound_t outside 0 to 7.
    explicit CardinalDirection_t(std::int32_t index);

    CardinalDirections_t GetDirection() const noexcept { return direction_; }
    std::int32_t GetIndex() const noexcept { return direction_; }

    const std::string& GetName() const;
    const std::string& GetAbbreviation() const;

private:
    CardinalDirections_t direction_;
};

using CardinalNameTable_t = glo::TwoWayLookupTable_t<CardinalDirection_t::CardinalDirections_t, std::string>;
// Names in value order, loaded from the string table on first use.
const CardinalNameTable_t& CardinalDirectionNames();
const std::map<CardinalDirection_t::CardinalDirections_t, std::string>& CardinalDirectionAbbreviations();

} // namespace geo

#endif
