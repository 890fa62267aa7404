/*
 * Checks geo::Position_t, which keeps latitude and longitude as signed 32-bit numbers with 2^31
 * for 180 degrees, plus an optional elevation. The first tests cover the setters, the limit of
 * 2^30 on latitudes, equality and offset arithmetic. The binary tests build streams byte by byte
 * and pass them through Read, which returns the position, the stream state and the offset reached.
 * The writer is then checked against the same reader and byte constants, so a change of layout
 * must be made in all of them.
 */
#include "geo/GEO_Position.h"
#include "bin/BIN_Stream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

using geo::Position_t;

TEST(GeoPosition, DegreeSettersWrapScaleAndRoundHalfAwayFromZero)
{
    struct Row_t {
        const char* label;
        double degrees;
        std::int32_t latitude;   // stored by SetLatitudeDegrees
        std::int32_t longitude;  // stored by SetLongitudeDegrees
    };
    // Expected values: degrees x 2^31/180, rounded half away from zero, after the wrap.
    const Row_t rows[] = {
        {"north pole", 90.0, 1073741824, 1073741824},
        {"south pole", -90.0, -1073741824, -1073741824},
        {"a full turn wraps to 0", 360.0, 0, 0},
        {"450 wraps to 90", 450.0, 1073741824, 1073741824},
        {"0.477 rounds down", 0.00000004, 0, 0},
        {"-0.597 rounds away from zero", -0.00000005, -1, -1},
        {"one degree", 1.0, 11930465, 11930465},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        Position_t p;
        EXPECT_EQ(p.SetLatitudeDegrees(row.degrees), row.latitude);
        EXPECT_EQ(p.GetLatitude(), row.latitude);
        EXPECT_EQ(p.SetLongitudeDegrees(row.degrees), row.longitude);
        EXPECT_EQ(p.GetLongitude(), row.longitude);
    }
    // 180 east and west are one meridian; a value that rounds up to 2^31 keeps its low 32 bits.
    for (double degrees : {180.0, -180.0, 179.99999999}) {
        // 179.99999999 degrees scales to about 2147483647.88 and rounds up to 2^31, which reads as
        // the smallest value in 32 signed bits.
        Position_t p;
        EXPECT_EQ(p.SetLongitudeDegrees(degrees), std::numeric_limits<std::int32_t>::min()) << degrees;
    }
}

TEST(GeoPosition, RadianSettersUseTheSameWrap)
{
    Position_t p;
    EXPECT_EQ(p.SetLatitudeRadians(3.14159265358979 / 2), 1073741824);
    // The constant is slightly below pi, but the shortfall is a few millionths of a unit, so it
    // still rounds to 2^31.
    EXPECT_EQ(p.SetLongitudeRadians(3.14159265358979), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(p.SetLongitudeRadians(-3.14159265358979 / 2), -1073741824);
    EXPECT_EQ(p.SetLongitudeRadians(2 * 6.28318530717958 + 0.5), p.SetLongitudeRadians(0.5));
}

TEST(GeoPosition, LatitudeOutsideItsRangeIsRefusedAndChangesNothing)
{
    Position_t p(100, 200, 5.0);
    const Position_t before = p;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A millionth of a degree is about 12 units, enough to remain past the pole after rounding.
    EXPECT_THROW(p.SetLatitudeDegrees(90.000001), glo::OutOfRange_t);
    EXPECT_THROW(p.SetLatitudeDegrees(-90.000001), glo::OutOfRange_t);
    EXPECT_THROW(p.SetLatitudeDegrees(nan), glo::OutOfRange_t);
    EXPECT_THROW(p.SetLatitudeRadians(1.5708), glo::OutOfRange_t);
    EXPECT_THROW(p.SetLatitude((1 << 30) + 1), glo::OutOfRange_t);
    EXPECT_THROW(p.SetLatitude(std::numeric_limits<std::int32_t>::min()), glo::OutOfRange_t);
    // Longitudes wrap, but a value that is no number has no meridian.
    EXPECT_THROW(p.SetLongitudeDegrees(nan), glo::OutOfRange_t);
    EXPECT_THROW(p.SetLongitudeRadians(inf), glo::OutOfRange_t);
    // Equality covers all three parts, so this also catches a setter that stores a value before
    // checking it.
    EXPECT_EQ(p, before);

    EXPECT_THROW(Position_t((1 << 30) + 1, 0), glo::OutOfRange_t);
    EXPECT_THROW(Position_t(-(1 << 30) - 1, 0, 1.0), glo::OutOfRange_t);
    EXPECT_NO_THROW(Position_t(1 << 30, std::numeric_limits<std::int32_t>::min()));
}

TEST(GeoPosition, EqualityIncludesTheElevation)
{
    EXPECT_EQ(Position_t(1, 2), Position_t(1, 2));
    // An absent elevation is not the same as an elevation of zero.
    EXPECT_NE(Position_t(1, 2), Position_t(1, 2, 0.0));
    EXPECT_EQ(Position_t(1, 2, 3.0), Position_t(1, 2, 3.0));
    EXPECT_NE(Position_t(1, 2, 3.0), Position_t(1, 2, 4.0));
    EXPECT_NE(Position_t(1, 2), Position_t(1, 3));
}

TEST(GeoPosition, DifferenceAndOffsetWrapLongitudes)
{
    const Position_t east(10, 2147483000, 100.0);
    const Position_t west(-10, -2147483000, 40.0);
    const geo::PositionOffset_t d = geo::PositionDifference(west, east);
    EXPECT_EQ(d.latitude, -20);
    // Both longitudes are 648 units from the meridian. The plain difference, -4294966000, becomes
    // 1296 when 2^32 is added.
    EXPECT_EQ(d.longitude, 1296);  // across the 180-degree meridian, the short way
    ASSERT_TRUE(d.elevation.IsSet());
    EXPECT_DOUBLE_EQ(d.elevation.Get(), -60.0);
    EXPECT_EQ(geo::PositionPlusOffset(east, d), west);

    // An elevation difference needs both elevations.
    EXPECT_FALSE(geo::PositionDifference(Position_t(0, 0), east).elevation.IsSet());
    EXPECT_FALSE(geo::PositionPlusOffset(Position_t(0, 0), d).GetElevation().IsSet());
    geo::PositionOffset_t up;
    // Latitudes do not wrap: 2^30 - 1 plus 2 is one unit past the pole.
    up.latitude = 2;
    EXPECT_THROW(geo::PositionPlusOffset(Position_t((1 << 30) - 1, 0), up), glo::OutOfRange_t);
}

TEST(GeoPosition, FromRadiansCopiesTheElevation)
{
    const Position_t p = Position_t::FromRadians(geo::RadianPosition_t(0.5, -2.0, 12.5));
    EXPECT_EQ(p.GetLatitude(), geo::RadiansToSemicircles(0.5));
    EXPECT_EQ(p.GetLongitude(), geo::RadiansToSemicircles(-2.0));
    EXPECT_DOUBLE_EQ(p.GetElevation().Get(), 12.5);
    const geo::RadianPosition_t r(p);
    // One unit is about 1.46e-9 radians, so rounding to the nearest costs at most 0.73e-9.
    EXPECT_NEAR(r.latitude, 0.5, 1e-9);
    EXPECT_NEAR(r.longitude, -2.0, 1e-9);
    EXPECT_THROW(Position_t::FromRadians(geo::RadianPosition_t(2.0, 0)), glo::OutOfRange_t);
}

// --- binary form

std::string Bytes(std::initializer_list<int> bytes)
{
    std::string s;
    for (int b : bytes) s.push_back(static_cast<char>(b));
    return s;
}

// Numbers are stored low byte first, so the 0x40 in fourth place is the highest byte of the
// latitude.
const std::string kLatLon = Bytes({0x00, 0x00, 0x00, 0x40, 0xFF, 0xFF, 0xFF, 0xFF});  // 2^30, -1
const std::string kTwelve = Bytes({0, 0, 0, 0, 0, 0, 0x28, 0x40});                    // 12.0

struct ReadResult_t {
    Position_t position;
    bool good;
    bool bad;
    std::streampos next;
};

// The default start has an elevation, so a stream without one must clear it to give the right
// result.
ReadResult_t Read(const std::string& bytes, std::int32_t version, const Position_t& start = Position_t(7, 8, 9.0))
{
    std::stringbuf buffer(bytes);
    // Streams before version 102 carry the value bytes of an absent elevation.
    bin::basic_istream in(&buffer);
    ReadResult_t r{start, false, false, 0};
    Position_t::ReadBinary(in, r.position, version < 102);
    // The state has to be taken before clear(), and clear() is needed because tellg() gives -1 on
    // a failed stream.
    r.good = in.good();
    r.bad = in.bad();
    in.clear();
    r.next = in.tellg();
    return r;
}

TEST(GeoPositionBinary, ReadsBothElevationFormsOfEachDataVersion)
{
    struct Row_t {
        const char* label;
        std::string bytes;
        std::int32_t version;
        bool hasElevation;
        std::streamoff consumed;
    };
    // Latitude, longitude and presence byte take 9 bytes, and the elevation 8 more. The absent
    // rows still carry the bytes of 12.0: the old form must skip them and the new form must leave
    // them unread.
    const Row_t rows[] = {
        {"present, new", kLatLon + Bytes({1}) + kTwelve, 102, true, 17},
        {"present, old", kLatLon + Bytes({1}) + kTwelve, 101, true, 17},
        {"absent, new: presence byte only", kLatLon + Bytes({0}) + kTwelve, 102, false, 9},
        {"absent, old: eight bytes follow anyway", kLatLon + Bytes({0}) + kTwelve, 101, false, 17},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        const ReadResult_t r = Read(row.bytes, row.version);
        EXPECT_TRUE(r.good);
        EXPECT_EQ(r.position.GetLatitude(), 1 << 30);
        EXPECT_EQ(r.position.GetLongitude(), -1);
        ASSERT_EQ(r.position.GetElevation().IsSet(), row.hasElevation);
        if (row.hasElevation) {
            EXPECT_DOUBLE_EQ(r.position.GetElevation().Get(), 12.0);
        }
        EXPECT_EQ(static_cast<std::streamoff>(r.next), row.consumed);
    }
}

TEST(GeoPositionBinary, DamagedStreamsKeepThePreviousPosition)
{
    const Position_t start(7, 8, 9.0);
    struct Row_t {
        const char* label;
        std::string bytes;
        bool bad;
    };
    // Running out of bytes fails the stream without the bad bit, while a complete but impossible
    // latitude sets it. The row with a cut elevation has valid coordinates, so the reader may
    // change the position only once everything has been read.
    const Row_t rows[] = {
        {"nothing", "", false},
        {"latitude cut short", kLatLon.substr(0, 3), false},
        {"no presence byte", kLatLon, false},
        {"elevation cut short", kLatLon + Bytes({1, 0, 0}), false},
        {"latitude beyond the pole", Bytes({0x01, 0x00, 0x00, 0x40, 0, 0, 0, 0, 0}), true},
        {"latitude far out", Bytes({0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0, 0}), true},
    };
    for (const Row_t& row : rows) {
        SCOPED_TRACE(row.label);
        const ReadResult_t r = Read(row.bytes, 102, start);
        EXPECT_FALSE(r.good);
        EXPECT_EQ(r.bad, row.bad);
        EXPECT_EQ(r.position, start);
    }

    // A stream that already failed is not read at all.
    std::stringbuf buffer(kLatLon + Bytes({0}));
    bin::basic_istream in(&buffer);
    in.setstate(std::ios_base::failbit);
    Position_t p = start;
    Position_t::ReadBinary(in, p, false);
    EXPECT_EQ(p, start);
    in.clear();
    EXPECT_EQ(in.tellg(), std::streampos(0));
}

TEST(GeoPositionBinary, WriterMatchesTheReader)
{
    for (const Position_t& p : {Position_t(1 << 30, -1, 12.0), Position_t(-5, 2147483647)}) {
        for (const bool padded : {false, true}) {
            bin::basic_stringstream out;
            Position_t::WriteBinary(out, p, padded);
            const std::string bytes = out.str();
            // The condition groups as (set or padded), so only an absent elevation without padding
            // gives 9 bytes.
            EXPECT_EQ(bytes.size(), p.GetElevation().IsSet() || padded ? 17u : 9u);
            EXPECT_EQ(Read(bytes, padded ? 101 : 102).position, p);
        }
    }
    bin::basic_stringstream out;
    Position_t::WriteBinary(out, Position_t(1 << 30, -1, 12.0), false);
    EXPECT_EQ(out.str(), kLatLon + Bytes({1}) + kTwelve);
}

} // namespace
