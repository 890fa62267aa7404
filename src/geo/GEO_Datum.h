#ifndef GEO_DATUM_H
#define GEO_DATUM_H
// GEO_Datum.h - geodetic datums: the datum record, the built-in table of 129 datums and the
// abridged Molodensky shift between a datum and WGS 84. Positions are kept on WGS 84 and shifted
// only for display and entry.

#include "geo/GEO_Ellipsoid.h"
#include "geo/GEO_Position.h"

#include <cstdint>
#include <map>

namespace geo {

// Ids 0 to 129 are defined.
enum Datums_t : std::int32_t {
    kFirstDatum = 0,
    kNad27Conus = 75,
    kWgs84 = 124,
    kUserDatum = 127,  // its parameters live in the position settings
    kLastDatum = 129,
};

struct Datum_t {
    Datums_t id = kWgs84;
    Ellipsoid_t ellipsoid;
    // Geocentric coordinates on this datum are the WGS 84 ones plus (dx, dy, dz), metres.
    double dx = 0;
    double dy = 0;
    double dz = 0;
    // The shift changes elevations too; false for every built-in datum.
    bool shiftsElevation = false;

    // In place, WGS 84 to this datum and back. Latitudes beyond a pole fold back over it and the
    // longitude is wrapped into [-pi, pi). The WGS 84 record itself changes nothing.
    void FromWgs84(RadianPosition_t& position) const;
    void ToWgs84(RadianPosition_t& position) const;
};

const Datum_t& Wgs84Datum();

// Ids 0 to 126, 128 and 129: the user datum (127) is not built in.
const std::map<Datums_t, Datum_t>& DatumTable();
// The built-in record of an id, or null.
const Datum_t* FindBuiltInDatum(Datums_t id);

// Rows east, north and up at (phi, lambda) radians; cos phi is clamped to stay finite at the poles.
struct EnuMatrix_t {
    double east[3];
    double north[3];
    double up[3];
};
EnuMatrix_t EnuMatrix(double latitude, double longitude);

} // namespace geo

#endif
