#include "geo/GEO_Datum.h"

#include "geo/GEO_Constants.h"

#include <cmath>
#include <iterator>

namespace geo {

namespace {

struct DatumRow_t {
    std::int32_t id;
    int ellipsoid;  // BuiltInEllipsoid number
    double dx, dy, dz;
};

const DatumRow_t kDatumRows[] = {
    {0, 8, 162, 12, -206},  // "Adindan"
    {1, 18, 43, 163, -45},  // "Afgooye"
    {2, 17, 150, 251, 2},  // "AIN EL ABD 1970"
    {3, 4, 491, 22, -435},  // "Anna 1 Astro 1965"
    {4, 8, 143, 90, 294},  // "ARC 1950"
    {5, 8, 160, 8, 300},  // "ARC 1960"
    {6, 17, 207, -107, -52},  // "Ascension Island '58"
    {7, 17, -114, 116, 333},  // "Astro B4 Sorol Atoll"
    {8, 17, -145, -75, 272},  // "Astro Beacon \"E\""
    {9, 17, 320, -550, 494},  // "Astro Dos 71/4"
    {10, 17, -124, 234, 25},  // "Astronomic Stn '52"
    {11, 4, 133, 48, -148},  // "Australian Geod '66"
    {12, 4, 134, 48, -149},  // "Australian Geod '84"
    {13, 5, -594, -84, -471},  // "Austria NS"
    {14, 17, 55, -49, 158},  // "Belgium 1950"
    {15, 17, 127, 769, -472},  // "Bellevue (IGN)"
    {16, 7, 73, -213, -296},  // "Bermuda 1957"
    {17, 17, -307, -304, 318},  // "Bogota Obsrvatry"
    {18, 5, 384, -664, 48},  // "Bukit Rimpah"
    {19, 17, 104, 129, -239},  // "Camp Area Astro"
    {20, 17, 148, -136, -90},  // "Campo Inchauspe"
    {21, 17, -298, 304, 375},  // "Canton Astro 1966"
    {22, 8, 136, 108, 292},  // "Cape"
    {23, 7, 2, -150, -181},  // "Cape Canaveral"
    {24, 8, 263, -6, -431},  // "Carthage"
    {25, 5, -674, -15, -405},  // "CH-1903"
    {26, 17, -175, 38, -113},  // "Chatham 1971"
    {27, 17, 134, -229, 29},  // "Chua Astro"
    {28, 17, 206, -172, 6},  // "Corrego Alegre"
    {29, 9, -662, -18, -734},  // "Danish Gi 1934"
    {30, 5, 377, -681, 50},  // "Djakarta (Batavia)"
    {31, 17, -230, 199, 752},  // "Dos 1968"
    {32, 5, -593, -26, -478},  // "Dutch"
    {33, 17, -211, -147, -111},  // "Easter Island 1967"
    {34, 17, 87, 98, 121},  // "European 1950"
    {35, 17, 86, 98, 119},  // "European 1979"
    {36, 17, 78, 231, 97},  // "Finland Hayford"
    {37, 5, 403, -684, -41},  // "G. Segara"
    {38, 17, 133, 321, -50},  // "Gandajika Base"
    {39, 1, 0, 0, 0},  // "GDA"
    {40, 17, -84, 22, -209},  // "Geodetic Datum '49"
    {41, 14, -200, 75, 246},  // "GGRS 87"
    {42, 7, 100, 248, -259},  // "Guam 1963"
    {43, 17, -252, 209, 751},  // "Gux 1 Astro"
    {44, 17, 333, 222, -114},  // "Herat North"
    {45, 17, 73, -46, 86},  // "Hjorsey 1955"
    {46, 17, 156, 271, 189},  // "Hong Kong 1963"
    {47, 17, 637, 549, 203},  // "Hu-Tzu-Shan"
    {48, 10, -289, -734, -257},  // "Indian Bangladesh"
    {49, 10, -173, -750, -264},  // "Indian Mean Value"
    {50, 10, -214, -836, -303},  // "Indian Thailand"
    {51, 13, 3, -15, 0},  // "Indonesia 74"
    {52, 3, -506, 122, -611},  // "Ireland 1965"
    {53, 17, -208, 435, 229},  // "ISTS 073 Astro '69"
    {54, 17, -191, 77, 204},  // "Johnston Island"
    {55, 10, 97, -787, -86},  // "Kandawala"
    {56, 17, -145, 187, -103},  // "Kerguelen Island"
    {57, 11, 11, -851, -5},  // "Kertau 1948"
    {58, 7, -42, -124, -147},  // "L.C. 5 Astro"
    {59, 8, 90, -40, -88},  // "Liberia 1964"
    {60, 7, 133, 77, 54},  // "Luzon Mean Value"
    {61, 7, 133, 79, 72},  // "Luzon Mindanao"
    {62, 7, 133, 77, 51},  // "Luzon Philippines"
    {63, 8, -41, 220, 134},  // "Mahe 1971"
    {64, 17, 289, 124, -60},  // "Marco Astro"
    {65, 5, -639, -405, -60},  // "Massawa"
    {66, 8, -31, -146, -47},  // "Merchich"
    {67, 17, -912, 58, -1227},  // "Midway Astro 1961"
    {68, 8, 92, 93, -122},  // "Minna"
    {69, 7, 5, -135, -172},  // "NAD27 Alaska"
    {70, 7, 4, -154, -178},  // "NAD27 Bahamas"
    {71, 7, 10, -158, -187},  // "NAD27 Canada"
    {72, 7, 0, -125, -201},  // "NAD27 Canal Zone"
    {73, 7, 7, -152, -178},  // "NAD27 Caribbean"
    {74, 7, 0, -125, -194},  // "NAD27 Central"
    {75, 7, 8, -160, -176},  // "NAD27 CONUS"
    {76, 7, 9, -152, -178},  // "NAD27 Cuba"
    {77, 7, -11, -114, -195},  // "NAD27 Greenland"
    {78, 7, 12, -130, -190},  // "NAD27 Mexico"
    {79, 7, -1, -140, -165},  // "NAD27 San Salvadr"
    {80, 14, 0, 0, 0},  // "NAD83"
    {81, 8, 247, 148, -369},  // "Nahrwn Masirah Is"
    {82, 8, 231, 196, -482},  // "Nahrwn Saudi Arbia"
    {83, 8, 249, 156, -381},  // "Nahrwn United Arab"
    {84, 17, 2, -374, -172},  // "Naparima BWI"
    {85, 5, -578, -14, -459},  // "Netherland Tri 21"
    {86, 8, 168, 60, -320},  // "Nou Triag France"
    {87, 17, 262, -75, -25},  // "Nou Triag Luxemb"
    {88, 17, 425, 169, -81},  // "Observatorio 1966"
    {89, 15, 130, -110, 13},  // "Old Egyptian"
    {90, 17, -190, 230, 341},  // "Old Hawaii Kauai"
    {91, 17, -210, 230, 357},  // "Old Hawaii Maui"
    {92, 7, -61, 285, 181},  // "Old Hawaii Mean"
    {93, 17, -201, 224, 349},  // "Old Hawaii Oahu"
    {94, 8, 346, 1, -224},  // "Oman"
    {95, 2, -375, 111, -431},  // "Ord Srvy Grt Britn"
    {96, 17, 307, 92, -127},  // "Pico De Las Nieves"
    {97, 17, -185, -165, -42},  // "Pitcairn Astro 1967"
    {98, 17, 227, -98, -35},  // "Portuguese 1973"
    {99, 5, -587, -16, -393},  // "Potsdam"
    {100, 17, 288, -175, 376},  // "Prov So Amricn '56"
    {101, 17, -16, -196, -93},  // "Prov So Chilean '63"
    {102, 7, -11, -72, 101},  // "Puerto Rico"
    {103, 17, 128, 283, -22},  // "Qatar National"
    {104, 17, -164, -138, 189},  // "Qornoq"
    {105, 17, -94, 948, 1262},  // "Reunion"
    {106, 17, 225, 65, -9},  // "Rome 1940"
    {107, 5, -499, 37, -563},  // "RT 90"
    {108, 17, -170, -42, -84},  // "Santo (Dos)"
    {109, 17, 203, -141, -53},  // "Sao Braz"
    {110, 17, 355, -16, -74},  // "Sapper Hill 1943"
    {111, 6, -616, -97, 251},  // "Schwarzeck"
    {112, 4, 57, -1, 41},  // "South American '69"
    {113, 12, -7, 10, 26},  // "South Asia"
    {114, 17, 499, 249, -314},  // "Southeast Base"
    {115, 17, 104, -167, 38},  // "Southwest Base"
    {116, 21, 767, 358, 176},  // "Taiwan"
    {117, 17, 189, 242, 91},  // "Tananarive Obsv"
    {118, 10, 689, -691, 46},  // "Timbalai 1948"
    {119, 5, 128, -481, -664},  // "Tokyo"
    {120, 17, 632, -438, 609},  // "Tristan Astro 1968"
    {121, 8, -51, -391, 36},  // "Viti Levu 1916"
    {122, 16, -101, -52, 39},  // "Wake-Eniwetok '60"
    {123, 20, 0, 0, -5},  // "WGS 72"
    {124, 1, 0, 0, 0},  // "WGS 84"
    {125, 17, 155, -171, -37},  // "Yacare"
    {126, 17, 265, -120, 358},  // "Zanderij"
    {128, 5, -675, 205, -475},  // "Croatia"
    {129, 1, 0, 0, 0},  // (none)
};
static_assert(std::size(kDatumRows) == 129, "ids 0 to 126, 128 and 129");

double Dot3(const double (&row)[3], double x, double y, double z) { return row[0] * x + row[1] * y + row[2] * z; }

// Abridged Molodensky from the ellipsoid (aF, fF) by the shift v and the ellipsoid differences.
void Shift(RadianPosition_t& p, double aF, double fF, double da, double df, double vx, double vy, double vz,
           bool shiftsElevation)
{
    const EnuMatrix_t enu = EnuMatrix(p.latitude, p.longitude);
    const double cc = enu.north[2];  // cos phi, clamped at the poles
    const double s = enu.up[2];
    const double k = fF * da + aF * df;
    const double e2 = 2 * fF - fF * fF;
    const double w = 1 / (1 - e2 * s * s);
    const double m = aF * (1 - e2) * w * std::sqrt(w);
    const double n = aF * std::sqrt(w);
    double phi = p.latitude + (Dot3(enu.north, vx, vy, vz) + 2 * k * s * cc) / m;
    double lambda = p.longitude + Dot3(enu.east, vx, vy, vz) / (n * cc);
    if (shiftsElevation && p.elevation.IsSet()) p.elevation.Assign(p.elevation.Get() - (da + k * s * s));
    if (phi > kHalfPi) {
        phi = kPi - phi;
        lambda += kPi;
    } else if (phi < -kHalfPi) {
        phi = -kPi - phi;
        lambda += kPi;
    }
    p.latitude = phi;
    p.longitude = WrapRadians(lambda);
}

} // namespace

EnuMatrix_t EnuMatrix(double latitude, double longitude)
{
    const double c0 = std::cos(latitude);
    const double c = c0 < kTiny ? kTiny : c0;
    const double s = std::sin(latitude);
    const double sl = std::sin(longitude);
    const double cl = std::cos(longitude);
    return {{-sl, cl, 0}, {-s * cl, -s * sl, c}, {c * cl, c * sl, s}};
}

void Datum_t::FromWgs84(RadianPosition_t& position) const
{
    if (id == Wgs84Datum().id) return;
    Shift(position, kWgs84A, kWgs84F, ellipsoid.a - kWgs84A, ellipsoid.f - kWgs84F, dx, dy, dz, shiftsElevation);
}

void Datum_t::ToWgs84(RadianPosition_t& position) const
{
    if (id == Wgs84Datum().id) return;
    Shift(position, ellipsoid.a, ellipsoid.f, kWgs84A - ellipsoid.a, kWgs84F - ellipsoid.f, -dx, -dy, -dz,
          shiftsElevation);
}

const Datum_t& Wgs84Datum()
{
    static const Datum_t datum{kWgs84, {kWgs84A, kWgs84F}, 0, 0, 0, false};
    return datum;
}

const std::map<Datums_t, Datum_t>& DatumTable()
{
    static const std::map<Datums_t, Datum_t> table = [] {
        std::map<Datums_t, Datum_t> t;
        for (const DatumRow_t& row : kDatumRows) {
            const auto id = static_cast<Datums_t>(row.id);
            t.emplace(id, Datum_t{id, BuiltInEllipsoid(row.ellipsoid), row.dx, row.dy, row.dz, false});
        }
        return t;
    }();
    return table;
}

const Datum_t* FindBuiltInDatum(Datums_t id)
{
    const auto& table = DatumTable();
    const auto it = table.find(id);
    return it == table.end() ? nullptr : &it->second;
}

} // namespace geo
