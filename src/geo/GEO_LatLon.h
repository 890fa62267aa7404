#ifndef GEO_LATLON_H
#define GEO_LATLON_H
// GEO_LatLon.h - latitude and longitude as text: decimal degrees, degrees and decimal minutes,
// or degrees, minutes and seconds, each coordinate led by its hemisphere letter
// ("N47 36.204 E8 32.118"). Any of the three notations reads any of them.

#include "geo/GEO_Grid.h"

#include <string>

namespace geo {

class LatLon_t : public Grid_t {
public:
    PositionText_t Format(const Position_t& position, const Datum_t& datum) const override;
    // glo::InvalidInput_t with a message id for text that is not a position or lies outside
    // +-90 degrees of latitude or +-180 degrees of longitude.
    Position_t Parse(const PositionText_t& text, const Datum_t& datum) const override;
    double GetConvergence(const Position_t&, const Datum_t&) const override { return 0.0; }

    // "N" or "S" (the equator is "S"), the latitude, " E" or " W" (0 and 180 are " W"), the
    // longitude, in the notation of the grid.
    virtual std::string FormatDegrees(double latitude, double longitude) const = 0;

    struct Coordinate_t {
        bool isLatitude = false;
        double degrees = 0;  // signed: south and west negative
        std::string rest;    // the text from the next hemisphere letter on
    };
    // One hemisphere letter (after leading blanks) and its number text, which runs to the next
    // hemisphere letter or the end.
    static Coordinate_t ParseCoordinate(const std::string& text);
    // Up to three blank-separated fields: degrees, minutes, seconds; only the last may hold a
    // decimal point. No sign: the hemisphere letter carries it.
    static double ParseAngle(const std::string& numberText);
};

class LatLonDegrees_t : public LatLon_t {
public:
    int GetId() const override { return 15; }
    std::string FormatDegrees(double latitude, double longitude) const override;
};

class LatLonDegMins_t : public LatLon_t {
public:
    int GetId() const override { return 16; }
    std::string FormatDegrees(double latitude, double longitude) const override;
    // "ddd mm.mmm" of a magnitude, rounded to a thousandth of a minute before it is split.
    static std::string WriteDegMins(double magnitude);
};

class LatLonDMS_t : public LatLon_t {
public:
    int GetId() const override { return 17; }
    std::string FormatDegrees(double latitude, double longitude) const override;
    // "ddd mm ss.s" of a magnitude, rounded to a tenth of a second before it is split.
    static std::string WriteDms(double magnitude);
};

} // namespace geo

#endif
