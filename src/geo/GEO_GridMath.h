#ifndef GEO_GRIDMATH_H
#define GEO_GRIDMATH_H
// GEO_GridMath.h - helpers the grid implementations share: angle normalisation, rounding to
// whole metres, the classic-locale text reader, the datum steps of format and parse, and the
// message ids of grid text errors. Internal to the grids.

#include "geo/GEO_Constants.h"
#include "geo/GEO_Grid.h"
#include "geo/GEO_Position.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace geo {
namespace grid {

// Message ids of the language resource file.
enum Message_t : std::uint32_t {
    kLetterUnreadable = 5247,      // grid letters, zone or Lo could not be read
    kLetterCount = 5248,           // the letter word is not two characters
    kEastingUnreadable = 5249,
    kEastingNegative = 5250,
    kNorthingUnreadable = 5251,
    kNorthingNegative = 5252,
    kSquareEastingTooLarge = 5253,
    kSquareNorthingTooLarge = 5254,
    kFirstLetterUnknown = 5255,
    kSecondLetterUnknown = 5256,
    kGaussKruegerZone = 5257,
    kIrishFirstLetter = 5258,
    kZoneUnreadable = 5268,
    kMgrsZoneRange = 5269,
    kBandUnreadable = 5270,
    kMgrsBandNotLetter = 5271,
    kMgrsSquareUnreadable = 5272,
    kMgrsSquareNotLetter = 5273,
    kMgrsDigitsUnreadable = 5274,
    kMgrsDigitsOdd = 5275,
    kMgrsPolarColumn = 5276,
    kMgrsDigitNotDigit = 5277,
    kUpsLetterCount = 5282,
    kBritishFirstLetter = 5284,
    kUpsLetterRange = 5298,
    kUtmZoneRange = 5302,
    kUtmBandCount = 5303,
    kUtmBandRange = 5304,
    kNotInAlphabet = 5306,
    kMalaysianEastingTooLarge = 5308,
    kMalaysianNorthingTooLarge = 5309,
    kOutsideGrid = 5314,           // the coordinates lie outside the area the grid can express
    kSquareMismatch = 5315,        // MGRS square letters that do not fit the zone or band
    kLoranNoFix = 5316,            // no position gives the time differences
    kLoranChain = 5363,
    kLoranStations = 5364,
    kSouthAfricanLo = 5366,
    kSouthAfricanY = 5367,
    kSouthAfricanX = 5368,
    kSouthAfricanYWord = 5369,
    kSouthAfricanXWord = 5370,
};

[[noreturn]] void ThrowInvalid(std::uint32_t messageId, const char* sourceFile, unsigned line);

// x - 2 pi floor((x + pi) / 2 pi), in [-pi, pi).
inline double Normalize(double x) noexcept { return WrapRadians(x); }

inline double Radians(double degrees) noexcept { return degrees / kRadiansToDegrees; }

// Nearest whole number, halves away from zero, as a signed 32-bit value. A value that is not a
// finite number within the 32-bit range throws glo::OutOfRange_t with the caller's file and line.
std::int32_t Round(double value, const char* sourceFile, unsigned line);

// The e^2 = 2f - f^2 of an ellipsoid.
double EccentricitySquared(const Ellipsoid_t& ellipsoid) noexcept;

// Reads the fields of a grid text in the classic locale, one by one; every failed read throws
// glo::InvalidInput_t with the message given and the caller's file and line.
class TextReader_t {
public:
    TextReader_t(const std::string& text, const char* sourceFile);

    std::int32_t Integer(std::uint32_t messageId, unsigned line);
    double Double(std::uint32_t messageId, unsigned line);
    std::string Word(std::uint32_t messageId, unsigned line);
    char Character(std::uint32_t messageId, unsigned line);
    // Skips whitespace; true when nothing but whitespace is left.
    bool AtEnd();
    // The next character after whitespace, without taking it; 0 at the end.
    char Peek();

    // Easting and northing, each a number and zero or more (5249 to 5252).
    double Easting(unsigned line);
    double Northing(unsigned line);

    const char* SourceFile() const noexcept { return sourceFile_; }

private:
    std::istringstream in_;
    const char* sourceFile_;
};

// A stream for writing grid texts: classic locale, default flags.
class TextWriter_t : public std::ostringstream {
public:
    TextWriter_t();
    // n in exactly five digits with leading zeros.
    TextWriter_t& FiveDigits(std::int32_t n);
};

// Format's first two steps: the position in radians, shifted from WGS 84 to the datum.
RadianPosition_t ToDatum(const Position_t& position, const Datum_t& datum);
// Parse's last steps: the text's altitude, the shift to WGS 84, and the position. A latitude
// beyond +-90 degrees before the shift, or a coordinate that is not a finite number, is text
// the grid cannot express (glo::InvalidInput_t 5314).
Position_t FromDatum(RadianPosition_t position, const glo::Optional_t<double>& altitude, const Datum_t& datum,
                     const char* sourceFile, unsigned line);

// Refuses a parsed position whose projection back misses the coordinates of the text by more
// than tolerance metres: the series and iterations of the grids only invert inside their
// area, and far outside it they return a place that the text does not describe.
void CheckInverse(double easting, double northing, double backEasting, double backNorthing, double tolerance,
                  const char* sourceFile, unsigned line);

// The datum's ellipsoid.
const Ellipsoid_t& EllipsoidOf(const Datum_t& datum);

} // namespace grid
} // namespace geo

#endif
