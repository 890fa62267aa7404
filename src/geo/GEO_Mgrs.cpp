#include "geo/GEO_Mgrs.h"

#include "geo/GEO_Datum.h"
#include "geo/GEO_GridMath.h"
#include "glo/GLO_Exception.h"

#include <cctype>
#include <cmath>

namespace geo {

namespace {

bool IsLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool IsPolarBand(char c) { return c == 'A' || c == 'B' || c == 'Y' || c == 'Z'; }

// Southern and northern edge of a UTM band in degrees.
double BandSouth(char band) { return -80 + 8.0 * (UtmBase_t::LetterIndex(band) - 2); }
double BandNorth(char band) { return band == 'X' ? 84 : BandSouth(band) + 8; }

// The lowest 100 km row a band reaches, southern rows counted from the 10000 km false northing:
// the row of the band's southern edge on the central meridian in the north, and at the edge of a
// zone in the south, where the northings of a parallel are lowest. (Eight degrees as a flat
// 889.56 km puts the southern edge of bands W and X one row too high, and the first rows of
// those bands would read 2000 km further north.)
int LowestRow(const Ellipsoid_t& ellipsoid, char band)
{
    const double south = grid::Radians(BandSouth(band));
    if (band >= 'N')
        return static_cast<int>(std::floor(Utm_t::kScale * UtmBase_t::MeridianArc(ellipsoid, south) / 100000));
    const TransverseMercator_t edge = UtmBase_t::ToTransverseMercator(ellipsoid, Utm_t::kScale, south, grid::Radians(3));
    return static_cast<int>(std::floor((edge.y + 10000000) / 100000));
}

} // namespace

int Mgrs_t::RowLetterOffset(const Datum_t& datum, int zone)
{
    int offset = zone % 2 == 0 ? 5 : 0;
    const Ellipsoid_t& e = datum.ellipsoid;
    const bool older = (datum.id >= 69 && datum.id <= 79) ||
                       (e.a == 6378249.145 && e.f == 0.003407561378699334) ||
                       (e.a == 6377397.155 && e.f == 0.003342773182174806) ||
                       (e.a == 6377483.865 && e.f == 0.003342773182174806);
    if (older) offset += 10;
    return offset;
}

const std::string& Mgrs_t::PolarAlphabet()
{
    static const std::string alphabet = "ABCFGHJKLPQRSTUXYZ";
    return alphabet;
}

int Mgrs_t::PolarColumnIndex(char letter)
{
    const std::size_t at = PolarAlphabet().find(letter);
    if (at == std::string::npos || letter == '\0')
        throw glo::InvalidInput_t(grid::kMgrsPolarColumn, {std::string(1, letter)}, __FILE__, __LINE__);
    return static_cast<int>(at);
}

double Mgrs_t::DigitsToMetres(const std::string& digits)
{
    // Digits past the fifteenth lie below a ten-billionth of a metre: they are checked, not added.
    double value = 0;
    int used = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') grid::ThrowInvalid(grid::kMgrsDigitNotDigit, __FILE__, __LINE__);
        if (used < 15) {
            value = value * 10 + (c - '0');
            ++used;
        }
    }
    return used <= 5 ? value * std::pow(10.0, 5 - used) : value / std::pow(10.0, used - 5);
}

PositionText_t Mgrs_t::Format(const Position_t& position, const Datum_t& datum) const
{
    const RadianPosition_t radians = grid::ToDatum(position, datum);
    const double d = radians.latitude * kRadiansToDegrees;
    grid::TextWriter_t out;
    if (d >= 84 || d <= -80) {
        const UpsCoordinate_t ups = Ups_t::ToUps(radians);
        const std::int32_t eh = ups.easting - ups.easting % 100000;
        const std::int32_t nh = ups.northing - ups.northing % 100000;
        const bool south = ups.letter == 'A' || ups.letter == 'B';
        const int row = (nh - (south ? 800000 : 1300000)) / 100000;
        if (row < 0 || row > 23) throw glo::OutOfRange_t(__FILE__, __LINE__);
        int column = (eh - 2000000) / 100000;
        if (eh < 2000000) column += 18;
        glo::Assert(column >= 0 && column < 18, __FILE__, __LINE__);
        // Written without a zone, as polar references are.
        out << ups.letter << PolarAlphabet()[static_cast<std::size_t>(column)] << LetterAt(row + 1);
        out.FiveDigits(ups.easting % 100000).FiveDigits(ups.northing % 100000);
    } else {
        const UtmCoordinate_t utm = Utm_t::ToUtm(radians, datum.ellipsoid);
        const int column = utm.easting / 100000 - 1 + 8 * ((utm.zone - 1) % 3);
        const int row = (utm.northing / 100000 + RowLetterOffset(datum, utm.zone)) % 20;
        out << utm.zone << utm.band << LetterAt(column + 1) << LetterAt(row + 1);
        out.FiveDigits(utm.easting % 100000).FiveDigits(utm.northing % 100000);
    }
    return PositionText_t(out.str(), radians.elevation);
}

Position_t Mgrs_t::Parse(const PositionText_t& text, const Datum_t& datum) const
{
    grid::TextReader_t in(text.text, __FILE__);
    // Polar references come without a zone or with zone 0; a UTM one needs 1 to 60.
    int zone = 0;
    if (!IsLetter(in.Peek())) {
        zone = in.Integer(grid::kZoneUnreadable, __LINE__);
        if (zone < 0 || zone > 60) grid::ThrowInvalid(grid::kMgrsZoneRange, __FILE__, __LINE__);
    }
    const char band = in.Character(grid::kBandUnreadable, __LINE__);
    if (!IsLetter(band)) grid::ThrowInvalid(grid::kMgrsBandNotLetter, __FILE__, __LINE__);
    const char column = in.Character(grid::kMgrsSquareUnreadable, __LINE__);
    const char row = in.Character(grid::kMgrsSquareUnreadable, __LINE__);
    if (!IsLetter(column) || !IsLetter(row)) grid::ThrowInvalid(grid::kMgrsSquareNotLetter, __FILE__, __LINE__);
    std::string digits;
    if (!in.AtEnd()) digits = in.Word(grid::kMgrsDigitsUnreadable, __LINE__);
    if (digits.size() % 2 != 0) grid::ThrowInvalid(grid::kMgrsDigitsOdd, __FILE__, __LINE__);
    const double e = DigitsToMetres(digits.substr(0, digits.size() / 2));
    const double n = DigitsToMetres(digits.substr(digits.size() / 2));

    RadianPosition_t radians;
    if (band >= 'C' && band <= 'X') {
        if (zone == 0) grid::ThrowInvalid(grid::kMgrsZoneRange, __FILE__, __LINE__);
        const int g = LetterIndex(column);
        // Zones 1, 4, 7 ... use columns A to H, zones 2, 5, 8 ... J to R, zones 3, 6, 9 ... S to Z.
        if (g / 8 != (zone - 1) % 3) grid::ThrowInvalid(grid::kSquareMismatch, __FILE__, __LINE__);
        const double easting = (g % 8 + 1) * 100000.0 + e;

        const int o = LowestRow(datum.ellipsoid, band);
        const int r = LetterIndex(row);
        if (r >= 20) grid::ThrowInvalid(grid::kSquareMismatch, __FILE__, __LINE__);
        int u = r + o - o % 20 - RowLetterOffset(datum, zone);
        if (u < o) u = o - ((o - u - 1) % 20) + 19;
        const double northing = u * 100000.0 + n;

        radians = Utm_t::FromUtm(datum.ellipsoid, band, zone, easting, northing);
        const TransverseMercator_t back = Utm_t::ProjectInZone(radians, datum.ellipsoid, band, zone);
        grid::CheckInverse(easting, northing, back.x, back.y, 1.0, __FILE__, __LINE__);
        // The first matching row may lie far above the band: then the letters do not fit it. A
        // square that straddles the band's edge reaches up to 100 km past it.
        const double d = radians.latitude * kRadiansToDegrees;
        if (d < BandSouth(band) - 1 || d > BandNorth(band) + 1)
            grid::ThrowInvalid(grid::kSquareMismatch, __FILE__, __LINE__);
    } else {
        // The four UPS letters; a lower-case or other band letter is not in the alphabet.
        if (!IsPolarBand(band))
            throw glo::InvalidInput_t(grid::kNotInAlphabet, {std::string(1, band)}, __FILE__, __LINE__);
        const int g = PolarColumnIndex(column);
        const bool east = band == 'Z' || band == 'B';
        const double easting = (east ? 2000000.0 : 200000.0) + g * 100000.0 + e;
        const int l = LetterIndex(row);
        const double northing = (band >= 'Y' ? 1300000.0 : 800000.0) + l * 100000.0 + n;
        radians = Ups_t::FromUps(band, easting, northing);
        double backEasting = 0, backNorthing = 0;
        Ups_t::Project(radians, backEasting, backNorthing);
        grid::CheckInverse(easting, northing, backEasting, backNorthing, 1.0, __FILE__, __LINE__);
    }
    return grid::FromDatum(radians, text.altitude, datum, __FILE__, __LINE__);
}

double Mgrs_t::GetConvergence(const Position_t& position, const Datum_t& datum) const
{
    const double d = position.GetLatitudeDegrees();
    if (d > -80 && d < 84) return utm_.GetConvergence(position, datum);
    return ups_.GetConvergence(position, datum);
}

} // namespace geo
