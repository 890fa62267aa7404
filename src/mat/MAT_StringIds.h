#ifndef MAT_STRINGIDS_H
#define MAT_STRINGIDS_H
// MAT_StringIds.h - the string-table ids of unit names and number messages in the language
// resource file. The ids are fixed; the texts belong to the resource file.

#include <cstdint>

namespace mat {
namespace ids {

enum : std::uint32_t {
    // Names of the units a quantity is shown in (preferences, chart data).
    kFeet = 8000,
    kMetres = 8001,
    kFathoms = 8002,
    kTenthsOfAFoot = 8003,
    kDecimetres = 8004,
    // Unit systems.
    kStatute = 8005,
    kMetric = 8006,
    kNautical = 8007,
    kNauticalMetric = 8038,
    // Numbers typed by the user.
    kNotANumber = 8008,
    kCharactersAfterNumber = 8009,
    // Area unit choices.
    kAreaSquareFeetMiles = 8010,
    kAreaSquareMetresKilometres = 8011,
    kAreaAcres = 8012,
    kAreaHectares = 8013,
    // Unit labels written after a number.
    kLabelFeet = 8014,
    kLabelMetres = 8015,
    kLabelFathoms = 8016,
    kLabelKilometres = 8017,
    kLabelKph = 8018,
    kLabelNauticalMiles = 8019,
    kLabelKnots = 8020,
    kLabelMiles = 8021,
    kLabelMph = 8022,
    kLabelSquareFeet = 8023,
    kLabelSquareMiles = 8024,
    kLabelSquareMetres = 8025,
    kLabelSquareKilometres = 8026,
    kLabelAcres = 8027,
    kLabelHectares = 8028,
    kLabelCelsius = 8029,
    kLabelFahrenheit = 8030,
    // Temperature unit choices.
    kCelsius = 8031,
    kFahrenheit = 8032,
};

} // namespace ids
} // namespace mat

#endif
