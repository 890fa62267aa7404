/*
 * Checks geo::Settings_t against a registry key in a temporary directory. A test seeds values
 * through the Put helpers, constructs Settings_t, which loads them and writes corrected or
 * converted values back, and then compares the objects with the stored bytes. Values are read at
 * construction only, so seeding must come first and a later change needs a new object. The setters
 * work the other way, updating the current objects and the registry together. The last test sends
 * positions and headings through the chosen grid, datum and heading.
 */
#include "geo/GEO_Settings.h"

#include "geo/GEO_Constants.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using win::RegKey_t;

class GeoSettings : public ::testing::Test {
protected:
    // The order of these members matters: each initializer uses the one before it, and destruction
    // in reverse releases the keys and the store before the directory goes.
    support::TempDir_t dir_;
    std::shared_ptr<pal::Registry_t> store_ = std::make_shared<pal::Registry_t>(dir_ / "user-registry.db");
    RegKey_t root_{store_, "HKEY_CURRENT_USER"};
    RegKey_t key_{root_, "Software\\Velmor\\Tarvik", RegKey_t::KeyCreator_t()};

    // Creates the subkey where needed, so a test can fill it before any Settings_t exists.
    RegKey_t Sub(const std::string& name) { return RegKey_t(key_, name, RegKey_t::KeyCreator_t()); }

    static void PutInt(const RegKey_t& key, const std::string& name, std::int32_t value)
    {
        std::uint8_t bytes[4];
        // Integers are stored as four binary bytes, lowest first: 124 becomes 7C 00 00 00. The
        // cast to unsigned keeps the shifts well defined for negative values such as -1.
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i));
        key.SetValue(name, win::kRegBinary, bytes, 4);
    }
    static std::int32_t GetInt(const RegKey_t& key, const std::string& name)
    {
        std::uint8_t bytes[4];
        key.QueryValue(name, win::kRegBinary, bytes, 4);
        // The bytes are promoted to int before shifting. The top one is made unsigned first,
        // because a value of 0x80 or more shifted by 24 would not fit an int.
        return static_cast<std::int32_t>(bytes[0] | bytes[1] << 8 | bytes[2] << 16 |
                                         static_cast<std::uint32_t>(bytes[3]) << 24);
    }
    static void PutDouble(const RegKey_t& key, const std::string& name, double value)
    {
        std::uint8_t bytes[8];
        std::uint64_t bits;
        // Copying the bits avoids reading a double through a pointer of another type; the shifts
        // then fix the byte order whatever the machine uses.
        std::memcpy(&bits, &value, 8);
        for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(bits >> (8 * i));
        key.SetValue(name, win::kRegBinary, bytes, 8);
    }
    static double GetDouble(const RegKey_t& key, const std::string& name)
    {
        std::uint8_t bytes[8];
        key.QueryValue(name, win::kRegBinary, bytes, 8);
        std::uint64_t bits = 0;
        for (int i = 7; i >= 0; --i) bits = bits << 8 | bytes[i];
        double value;
        std::memcpy(&value, &bits, 8);
        return value;
    }
};

TEST_F(GeoSettings, EmptyKeyGetsEveryDefault)
{
    const geo::Settings_t s(key_);
    EXPECT_EQ(s.GetGrid().GetId(), geo::kLatLonDegMinsGrid);
    EXPECT_EQ(s.GetDatum().id, geo::kWgs84);
    EXPECT_EQ(s.GetHeading().GetId(), geo::kTrueHeading);
    // Loading alone has written the defaults, under the ids of the objects checked above.
    EXPECT_EQ(GetInt(key_, "DatumId"), 124);
    EXPECT_EQ(GetInt(key_, "GridId"), 16);
    EXPECT_EQ(GetInt(key_, "HeadingType"), 2);
    EXPECT_EQ(GetDouble(key_, "UserMagVar"), 0.0);
    const RegKey_t grid = Sub("User Grid");
    EXPECT_EQ(GetDouble(grid, "Lon0"), 0.0);
    EXPECT_EQ(GetDouble(grid, "Scale"), 1.0);
    EXPECT_EQ(GetDouble(grid, "FalseEasting"), 0.0);
    EXPECT_EQ(GetDouble(grid, "FalseNorthing"), 0.0);
    const RegKey_t datum = Sub("User Datum");
    EXPECT_EQ(GetDouble(datum, "SemiMajorAxis"), 6378137.0);
    EXPECT_EQ(GetDouble(datum, "Flatness"), geo::kWgs84F);
    std::uint8_t geoid = 0;
    datum.QueryValue("Geoid", win::kRegBinary, &geoid, 1);
    EXPECT_EQ(geoid, 1);
    // The stored Geoid flag is the inverse of shiftsElevation: 1 means that the user datum does
    // not shift elevations.
    EXPECT_FALSE(s.GetUserDatum().shiftsElevation);
    const RegKey_t loran = Sub("Loran TD");
    EXPECT_EQ(GetInt(loran, "Chain"), 22);
    EXPECT_EQ(GetInt(loran, "Station1"), 1);
    EXPECT_EQ(GetInt(loran, "Station2"), 3);
    EXPECT_EQ(GetDouble(loran, "Offset1"), 0.0);
}

TEST_F(GeoSettings, StoredChoicesSelectTheMembers)
{
    PutInt(key_, "GridId", 27);
    PutInt(key_, "DatumId", 127);
    PutInt(key_, "HeadingType", 4);
    const RegKey_t datum = Sub("User Datum");
    PutDouble(datum, "DeltaX", 12.5);
    PutDouble(datum, "SemiMajorAxis", 6378388.0);
    const std::uint8_t no = 0;
    datum.SetValue("Geoid", win::kRegBinary, &no, 1);
    PutDouble(Sub("User Grid"), "Lon0", 9.0);
    {
        const geo::Settings_t s(key_);
        // Comparing addresses shows that the current grid is the user grid member itself and not a
        // copy that could fall behind.
        EXPECT_EQ(&s.GetGrid(), &s.GetUserGrid());
        // The registry holds degrees and the grid radians, so 9 becomes about 0.15708.
        EXPECT_NEAR(s.GetUserGrid().GetCentralMeridian(), 9.0 / geo::kRadiansToDegrees, 1e-15);
        EXPECT_EQ(s.GetDatum().id, geo::kUserDatum);
        EXPECT_EQ(s.GetDatum().dx, 12.5);
        EXPECT_EQ(s.GetDatum().ellipsoid.a, 6378388.0);
        EXPECT_TRUE(s.GetDatum().shiftsElevation);
        EXPECT_EQ(s.GetHeading().GetId(), geo::kCardinalHeading);
    }
    // The object above has already loaded its choices, so the new id takes effect only in a fresh
    // Settings_t.
    PutInt(key_, "GridId", 31);
    const geo::Settings_t s(key_);
    EXPECT_EQ(&s.GetGrid(), &s.GetLoranTD());
}

TEST_F(GeoSettings, ValuesOutOfRangeOrOfTheWrongTypeFallBackToTheirDefaults)
{
    PutInt(key_, "DatumId", 130);
    PutInt(key_, "GridId", -1);
    // Heading ids run from 0 to 4, so 5 is the first one past the end.
    PutInt(key_, "HeadingType", 5);
    key_.SetString("UserMagVar", "ten");  // a text where a double belongs
    const RegKey_t loran = Sub("Loran TD");
    PutInt(loran, "Chain", 30);
    PutInt(loran, "Station2", 7);
    const geo::Settings_t s(key_);
    // The defaults replace the unusable values in the registry too, not just in the loaded
    // objects.
    EXPECT_EQ(GetInt(key_, "DatumId"), 124);
    EXPECT_EQ(GetInt(key_, "GridId"), 16);
    EXPECT_EQ(GetInt(key_, "HeadingType"), 2);
    EXPECT_EQ(GetDouble(key_, "UserMagVar"), 0.0);
    EXPECT_EQ(GetInt(loran, "Chain"), 22);
    EXPECT_EQ(GetInt(loran, "Station2"), 3);
    EXPECT_EQ(s.GetLoranTD().GetChain(), 22);
}

TEST_F(GeoSettings, OlderTextSettingsAreConvertedOnce)
{
    key_.SetString("Heading", "User Magnetic Variation");
    key_.SetString("Datum", "NAD27 CONUS");
    // Taking the first entry of the table keeps the test independent of particular grid names and
    // ids.
    const auto english = geo::EnglishGridNames().begin();
    key_.SetString("Grid", english->first);
    {
        const geo::Settings_t s(key_);
        EXPECT_EQ(GetInt(key_, "HeadingType"), 3);
        EXPECT_EQ(GetInt(key_, "DatumId"), 75);
        EXPECT_EQ(GetInt(key_, "GridId"), english->second);
        EXPECT_EQ(s.GetHeading().GetId(), geo::kUserMagHeading);
        EXPECT_EQ(s.GetDatum().id, geo::kNad27Conus);
        // The old values must go after conversion, or the next start would convert them again over
        // newer choices.
        for (const char* name : {"Heading", "Datum", "Grid"}) EXPECT_FALSE(key_.HasValue(name)) << name;
    }
    // Unknown names give the defaults and go too.
    key_.SetString("Heading", "user magnetic variation");
    key_.SetString("Datum", "Atlantis 1900");
    key_.SetString("Grid", "");
    const geo::Settings_t s(key_);
    // The first load left 3 and 75 in the registry. Getting the defaults here shows that an old
    // name, even an unknown one, takes precedence over the stored id. Names must also match in
    // case, as the lower-case heading shows.
    EXPECT_EQ(GetInt(key_, "HeadingType"), 2);
    EXPECT_EQ(GetInt(key_, "DatumId"), 124);
    EXPECT_EQ(GetInt(key_, "GridId"), 16);
    for (const char* name : {"Heading", "Datum", "Grid"}) EXPECT_FALSE(key_.HasValue(name)) << name;
}

TEST_F(GeoSettings, OlderSettingOfTheWrongTypeDoesNotStopTheSettings)
{
    PutInt(key_, "Heading", 3);
    key_.SetValue("Datum", win::kRegBinary, "x", 1);
    // A valid current id does not help: the old value of the wrong type still leads to the default
    // datum.
    PutInt(key_, "DatumId", 75);
    PutDouble(key_, "Grid", 25.0);
    std::unique_ptr<geo::Settings_t> s;
    ASSERT_NO_THROW(s = std::make_unique<geo::Settings_t>(key_));
    EXPECT_EQ(s->GetHeading().GetId(), geo::kTrueHeading);
    EXPECT_EQ(s->GetDatum().id, geo::kWgs84);
    EXPECT_EQ(s->GetGrid().GetId(), geo::kLatLonDegMinsGrid);
    for (const char* name : {"Heading", "Datum", "Grid"}) EXPECT_FALSE(key_.HasValue(name)) << name;
}

TEST_F(GeoSettings, OlderWholeMetreOffsetsOfTheUserGrid)
{
    const RegKey_t grid = Sub("User Grid");
    // The older names contain a space and hold whole metres as integers; the current names have
    // none and hold doubles.
    PutInt(grid, "False Easting", 500000);
    PutInt(grid, "False Northing", -100000);
    {
        const geo::Settings_t s(key_);
        EXPECT_EQ(GetDouble(grid, "FalseEasting"), 500000.0);
        EXPECT_EQ(GetDouble(grid, "FalseNorthing"), -100000.0);
        EXPECT_EQ(s.GetUserGrid().GetFalseEasting(), 500000.0);
        EXPECT_FALSE(grid.HasValue("False Easting"));
        EXPECT_FALSE(grid.HasValue("False Northing"));
    }
    // Not the older form: kept as it is, and the current value stays.
    grid.SetString("False Easting", "500000");
    const geo::Settings_t s(key_);
    // This differs from Heading, Datum and Grid, which are removed even when their type is wrong.
    EXPECT_TRUE(grid.HasValue("False Easting"));
    EXPECT_EQ(GetDouble(grid, "FalseEasting"), 500000.0);
}

TEST_F(GeoSettings, StationsTheChainLacksAreReplacedOnLoad)
{
    // A chain with fewer than five secondaries, and one of the slots it lacks.
    geo::LoranChainType_t chain = geo::kFirstLoranChain;
    geo::LoranStationType_t absent = geo::kLoranSlotV;
    bool found = false;
    // Both loops test the flag, so the search ends at the first slot a chain lacks.
    for (int c = geo::kFirstLoranChain; c <= geo::kLastLoranChain && !found; ++c)
        for (int slot = geo::kLoranSlotV; slot <= geo::kLoranSlotZ && !found; ++slot)
            if (!geo::LoranStationPresent(static_cast<geo::LoranChainType_t>(c), static_cast<geo::LoranStationType_t>(slot))) {
                chain = static_cast<geo::LoranChainType_t>(c);
                absent = static_cast<geo::LoranStationType_t>(slot);
                found = true;
            }
    // Without such a slot the rest would prove nothing, so the test stops here.
    ASSERT_TRUE(found);
    const RegKey_t loran = Sub("Loran TD");
    PutInt(loran, "Chain", chain);
    // Both stations get the same absent slot, so the replacements must be present in the chain and
    // also differ from each other.
    PutInt(loran, "Station1", absent);
    PutInt(loran, "Station2", absent);
    const geo::Settings_t s(key_);
    const geo::LoranTD_t& td = s.GetLoranTD();
    EXPECT_TRUE(geo::LoranStationPresent(chain, td.GetStation1()));
    EXPECT_TRUE(geo::LoranStationPresent(chain, td.GetStation2()));
    EXPECT_NE(td.GetStation1(), td.GetStation2());
    EXPECT_EQ(GetInt(loran, "Station1"), td.GetStation1());
    EXPECT_EQ(GetInt(loran, "Station2"), td.GetStation2());
}

TEST_F(GeoSettings, SettersKeepTheRegistryAndTheCurrentObjectsInStep)
{
    geo::Settings_t s(key_);
    struct Fold_t {
        double in, out;
    };
    // The variation is folded into the range from -180 up to but excluding 180: 190 becomes 190 -
    // 360 = -170, and 180 becomes -180.
    for (const Fold_t f : {Fold_t{190, -170}, Fold_t{-180, -180}, Fold_t{180, -180}, Fold_t{-10.5, -10.5}}) {
        s.SetUserMagVar(f.in);
        EXPECT_EQ(s.GetUserMagVar(), f.out) << f.in;
        EXPECT_EQ(GetDouble(key_, "UserMagVar"), f.out);
    }

    s.SetHeadingType(geo::kGridHeading);
    EXPECT_EQ(s.GetHeading().GetId(), geo::kGridHeading);
    EXPECT_EQ(GetInt(key_, "HeadingType"), 1);
    // With the value deleted, a write by the next call would show up as the value coming back.
    key_.DeleteValue("HeadingType");
    s.SetHeadingType(geo::kGridHeading);  // unchanged: nothing written
    EXPECT_FALSE(key_.HasValue("HeadingType"));
    EXPECT_THROW(s.SetHeadingType(static_cast<geo::Headings_t>(9)), glo::Assert_t);

    s.SetGrid(geo::kUtmGrid);
    EXPECT_EQ(s.GetGrid().GetId(), geo::kUtmGrid);
    EXPECT_EQ(GetInt(key_, "GridId"), 25);
    s.SetGrid(geo::kUserGrid);
    EXPECT_EQ(&s.GetGrid(), &s.GetUserGrid());
    s.SetUserGrid(geo::UserGrid_t(geo::kUserGrid, 15.0, 0.9996, 500000, 0));
    // Replacing the user grid while it is selected must leave the current grid pointing at the new
    // one.
    EXPECT_EQ(&s.GetGrid(), &s.GetUserGrid());
    // The meridian passes through radians on its way, so its last bits may change, while the scale
    // is stored as given.
    EXPECT_NEAR(GetDouble(Sub("User Grid"), "Lon0"), 15.0, 1e-12);
    EXPECT_EQ(GetDouble(Sub("User Grid"), "Scale"), 0.9996);
    s.SetLoranTD(geo::LoranTD_t(static_cast<geo::LoranChainType_t>(22), geo::kLoranSlotW, geo::kLoranSlotX, 1.5, -2.5));
    EXPECT_EQ(GetInt(Sub("Loran TD"), "Station2"), geo::kLoranSlotX);
    EXPECT_EQ(GetDouble(Sub("Loran TD"), "Offset2"), -2.5);
    s.SetGrid(geo::kLoranGrid);
    EXPECT_EQ(&s.GetGrid(), &s.GetLoranTD());
    EXPECT_THROW(s.SetGrid(36), glo::Assert_t);

    s.SetDatum(geo::kNad27Conus);
    EXPECT_EQ(s.GetDatum().id, geo::kNad27Conus);
    EXPECT_EQ(GetInt(key_, "DatumId"), 75);
    s.SetDatum(geo::kUserDatum);
    EXPECT_EQ(s.GetDatum().id, geo::kUserDatum);
    // The fields are id, ellipsoid axis and flattening, three shifts and shiftsElevation. The
    // final true is stored as Geoid 0.
    geo::Datum_t user{geo::kUserDatum, {6378200.0, 0.0033}, 1, 2, 3, true};
    s.SetUserDatum(user);
    EXPECT_EQ(s.GetDatum().ellipsoid.a, 6378200.0);
    EXPECT_EQ(s.GetDatum().dz, 3);
    // Starting from 1 ensures that the 0 expected below really comes from the registry.
    std::uint8_t geoid = 1;
    Sub("User Datum").QueryValue("Geoid", win::kRegBinary, &geoid, 1);
    EXPECT_EQ(geoid, 0);
    EXPECT_THROW(s.SetDatum(static_cast<geo::Datums_t>(130)), glo::Assert_t);

    // What was set is what the next start finds.
    const geo::Settings_t again(key_);
    // The first object is still alive here, so the setters must have written at once and not on
    // destruction.
    EXPECT_EQ(&again.GetGrid(), &again.GetLoranTD());
    EXPECT_EQ(again.GetLoranTD().GetOffset1(), 1.5);
    EXPECT_EQ(again.GetDatum().id, geo::kUserDatum);
    EXPECT_EQ(again.GetDatum().ellipsoid.a, 6378200.0);
    EXPECT_TRUE(again.GetDatum().shiftsElevation);
    EXPECT_EQ(again.GetHeading().GetId(), geo::kTrueHeading);  // HeadingType was deleted above
    EXPECT_EQ(again.GetUserMagVar(), -10.5);
}

TEST_F(GeoSettings, FindDatumAndFindHeading)
{
    const auto user = geo::FindDatum(geo::kUserDatum);
    // The second member says whether the id was found among the built-in datums. For the user
    // datum it is false, and WGS 84 is returned in its place.
    EXPECT_FALSE(user.second);
    EXPECT_EQ(user.first.id, geo::kWgs84);
    const auto nad = geo::FindDatum(geo::kNad27Conus);
    EXPECT_TRUE(nad.second);
    EXPECT_EQ(nad.first.dx, 8);
    const geo::Settings_t s(key_);
    for (int id = 0; id < 5; ++id) {
        const geo::HeadingIntf_t* h = s.FindHeading(static_cast<geo::Headings_t>(id));
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(h->GetId(), id);
    }
    EXPECT_EQ(s.FindHeading(static_cast<geo::Headings_t>(5)), nullptr);
}

} // namespace

namespace {

TEST_F(GeoSettings, FormatAndParseThroughTheCurrentChoices)
{
    geo::Settings_t s(key_);
    const geo::Position_t p(geo::DegreesToSemicircles(47.5), geo::DegreesToSemicircles(8.25), 400.0);
    const geo::PositionText_t text = geo::FormatPosition(s, p);
    EXPECT_EQ(text.text, "N47 30.000 E8 15.000");
    // Equality includes the elevation, so the text object has to carry the 400 m that its visible
    // text lacks. The coordinates return exactly because both are whole thousandths of a minute;
    // that last digit is worth about 199 units, so finer detail would be lost.
    EXPECT_EQ(geo::ParsePosition(s, text), p);
    EXPECT_THROW(geo::ParsePosition(s, geo::PositionText_t("N47")), glo::InvalidInput_t);
    s.SetDatum(geo::kNad27Conus);
    EXPECT_EQ(geo::FormatPosition(s, p).text, s.GetGrid().Format(p, *geo::FindBuiltInDatum(geo::kNad27Conus)).text);
    EXPECT_NE(geo::FormatPosition(s, p).text, text.text);

    // A heading the grid cannot give here shows as no text.
    s.SetGrid(geo::kUtmGrid);
    s.SetHeadingType(geo::kGridHeading);
    // UTM ends at 84 degrees north, so this position has no grid heading. FormatHeading answers
    // with an empty string instead of passing an exception on.
    const geo::Position_t polar(geo::DegreesToSemicircles(88), 0);
    EXPECT_EQ(geo::FormatHeading(s, geo::Vector_t(polar, 10, 45)), "");
    EXPECT_FALSE(geo::FormatHeading(s, geo::Vector_t(p, 10, 45)).empty());
}

} // namespace
