/*
 * Follows a measured value from the conversion factors to the finished text. A lookup in the
 * shared UnitConverterTable_t gives a UnitEntry_t, which converts through its own copy of a
 * functor, chooses the small or the large unit by a threshold and asks NeedsDecimal whether to
 * write a decimal. Base values are metres, metres per second, square metres and degrees Celsius.
 * Unit names come from the test string table and are kept once the table is built, so the string
 * loader has to be in place before the first lookup.
 */
#include "mat/MAT_UnitConverterTable.h"

#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitConstants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace {

using mat::AreaUnits_t;
using mat::DepthUnits_t;
using mat::DistUnitsTypes_t;
using mat::ElevationUnits_t;
using mat::TemperatureUnits_t;
using mat::UnitEntry_t;

const mat::UnitConverterTable_t& Units() { return mat::UnitConverterTable_t::Instance(); }

// These helpers return references into the shared table, not copies, so that rows can keep an
// entry and a test can compare addresses.
const UnitEntry_t& Distance(DistUnitsTypes_t u) { return Units().GetDistanceConverter(u); }
const UnitEntry_t& Speed(DistUnitsTypes_t u) { return Units().GetSpeedConverter(u); }
const UnitEntry_t& Area(AreaUnits_t u) { return Units().GetAreaConverter(u); }
const UnitEntry_t& Depth(DepthUnits_t u) { return Units().GetDepthConverter(u); }
const UnitEntry_t& Elevation(ElevationUnits_t u) { return Units().GetElevationConverter(u); }
const UnitEntry_t& Temperature(TemperatureUnits_t u) { return Units().GetTemperatureConverter(u); }

// Base units per small and per large unit. Expected factors are those of GNU units 2.22
// ("units -t 'mph' 'm/s'" and the like, 15 significant digits), an independent source.
struct FactorCase_t {
    const char* label;
    // Rows with entries are built inside the tests and not at namespace scope, where a lookup
    // could build the table before the string loader is in place.
    const UnitEntry_t& entry;
    // A fixed abbreviation, separate from the loaded name: metric speed has "kph" here but "km/h"
    // in formatted text.
    const char* smallAbbreviation;
    const char* largeAbbreviation;
    double small;
    double large;
};

TEST(MatUnitConverterTable, FactorsAgreeWithGnuUnits)
{
    // A quantity with a single unit carries it as both small and large, hence the equal pairs.
    // Speeds are per second in base units: a knot is 1852 m / 3600 s = 0.514444 m/s.
    const FactorCase_t cases[] = {
        {"statute distance", Distance(DistUnitsTypes_t::Statute), "ft", "mi", 0.3048, 1609.344},
        {"metric distance", Distance(DistUnitsTypes_t::Metric), "m", "km", 1.0, 1000.0},
        {"nautical distance", Distance(DistUnitsTypes_t::Nautical), "ft", "nm", 0.3048, 1852.0},
        {"nautical distance in metres", Distance(DistUnitsTypes_t::NauticalMetric), "m", "nm", 1.0, 1852.0},
        {"mph", Speed(DistUnitsTypes_t::Statute), "mph", "mph", 0.44704, 0.44704},
        {"kph", Speed(DistUnitsTypes_t::Metric), "kph", "kph", 0.277777777777778, 0.277777777777778},
        {"knots", Speed(DistUnitsTypes_t::Nautical), "kt", "kt", 0.514444444444444, 0.514444444444444},
        {"square feet and miles", Area(AreaUnits_t::SquareFeetMiles), "sq ft", "sq mi", 0.09290304, 2589988.110336},
        {"square metres and km", Area(AreaUnits_t::SquareMetresKilometres), "sq m", "sq km", 1.0, 1e6},
        {"acres", Area(AreaUnits_t::Acres), "ac", "ac", 4046.8564224, 4046.8564224},
        {"hectares", Area(AreaUnits_t::Hectares), "ha", "ha", 10000.0, 10000.0},
        {"depth feet", Depth(DepthUnits_t::Feet), "ft", "ft", 0.3048, 0.3048},
        {"depth metres", Depth(DepthUnits_t::Metres), "m", "m", 1.0, 1.0},
        {"fathoms", Depth(DepthUnits_t::Fathoms), "fa", "fa", 1.8288, 1.8288},
        {"elevation feet", Elevation(ElevationUnits_t::Feet), "ft", "ft", 0.3048, 0.3048},
        {"elevation metres", Elevation(ElevationUnits_t::Metres), "m", "m", 1.0, 1.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.entry.GetSmallAbbreviation(), c.smallAbbreviation);
        EXPECT_EQ(c.entry.GetLargeAbbreviation(), c.largeAbbreviation);
        // The tolerance grows with the factor, as the rounding error of a double does. For square
        // miles it comes to about 2.6e-8, for feet to about 3e-15.
        EXPECT_NEAR(c.entry.SmallToBase(1.0), c.small, c.small * 1e-14);
        EXPECT_NEAR(c.entry.LargeToBase(1.0), c.large, c.large * 1e-14);
        // The way back starts from the expected factor and not from the result above, so two
        // errors that cancel each other cannot pass.
        EXPECT_NEAR(c.entry.BaseToSmall(c.small), 1.0, 1e-14);
        EXPECT_NEAR(c.entry.BaseToLarge(c.large), 1.0, 1e-14);
    }
}

TEST(MatUnitConverterTable, TemperaturesConvertWithOffset)
{
    // GNU units: tempF(212) is tempC(100), tempF(-40) is tempC(-40), tempF(32) is tempC(0).
    const UnitEntry_t& f = Temperature(TemperatureUnits_t::Fahrenheit);
    const UnitEntry_t& c = Temperature(TemperatureUnits_t::Celsius);
    // The abbreviation has no degree sign; that belongs to the loaded name, as in the formatted
    // texts further down.
    EXPECT_EQ(f.GetSmallAbbreviation(), "F");
    EXPECT_EQ(c.GetLargeAbbreviation(), "C");
    const struct {
        double celsius;
        double fahrenheit;
    } rows[] = {{100.0, 212.0}, {-40.0, -40.0}, {0.0, 32.0}, {37.0, 98.6}};
    for (const auto& r : rows) {
        // 37 degrees Celsius give 37 * 9/5 + 32 = 98.6. Neither 5/9 nor 98.6 has an exact binary
        // form, hence the small tolerance.
        EXPECT_NEAR(f.BaseToLarge(r.celsius), r.fahrenheit, 1e-12) << r.celsius;
        EXPECT_NEAR(f.BaseToSmall(r.celsius), r.fahrenheit, 1e-12) << r.celsius;
        EXPECT_NEAR(f.LargeToBase(r.fahrenheit), r.celsius, 1e-12) << r.fahrenheit;
        EXPECT_NEAR(f.SmallToBase(r.fahrenheit), r.celsius, 1e-12) << r.fahrenheit;
        // Celsius is the base unit, so converting must leave the value untouched, to the bit.
        EXPECT_EQ(c.BaseToLarge(r.celsius), r.celsius);
    }
}

TEST(MatUnitConverterTable, NauticalSystemsShareOneSpeedEntry)
{
    // Both nautical systems measure speed in knots and get the same object. Their distances need
    // two entries, because the small unit is feet in one and metres in the other.
    EXPECT_EQ(&Speed(DistUnitsTypes_t::Nautical), &Speed(DistUnitsTypes_t::NauticalMetric));
    EXPECT_NE(&Distance(DistUnitsTypes_t::Nautical), &Distance(DistUnitsTypes_t::NauticalMetric));
    EXPECT_EQ(&Units(), &mat::UnitConverterTable_t::Instance());
}

TEST(MatUnitConverterTable, UnknownUnitIsAnAssertion)
{
    // The casts make values just outside each enumeration: 4 follows the four unit systems, 3 the
    // three depth units, 2 the two elevation units, and -1 tries the lower end. A lookup has to
    // check its argument before it picks an entry.
    const std::function<void()> lookups[] = {
        [] { Distance(static_cast<DistUnitsTypes_t>(4)); },
        [] { Distance(static_cast<DistUnitsTypes_t>(-1)); },
        [] { Speed(static_cast<DistUnitsTypes_t>(4)); },
        [] { Area(static_cast<AreaUnits_t>(4)); },
        [] { Depth(static_cast<DepthUnits_t>(3)); },
        [] { Elevation(static_cast<ElevationUnits_t>(2)); },
        [] { Temperature(static_cast<TemperatureUnits_t>(2)); },
    };
    for (const auto& lookup : lookups) {
        try {
            lookup();
            ADD_FAILURE() << "no assertion";
        } catch (const glo::Assert_t& e) {
            // The file name shows that the table itself raised the assertion and not some code it
            // calls.
            EXPECT_NE(std::string(e.GetSourceFile()).find("MAT_UnitConverterTable"), std::string::npos);
        }
    }
}

// FormatWithUnit with the names of the test string table. Expected texts follow from the
// converter tables and their worked examples; "half" values are avoided where the stream's
// round-half-even would decide.
struct WithUnitCase_t {
    const char* label;
    const UnitEntry_t& entry;
    // In base units, whatever unit the expected text uses.
    double base;
    bool fixed;
    // Empty braces leave the number of decimals to the entry. A given count, zero included,
    // overrides that choice: 1400 m with 0 digits gives "1 km" instead of "1.4 km".
    mat::Digits_t digits;
    const char* expected;
};

TEST(MatUnitEntry, FormatWithUnitSwitchesUnitsAndDecimals)
{
    const UnitEntry_t& statute = Distance(DistUnitsTypes_t::Statute);
    const UnitEntry_t& metric = Distance(DistUnitsTypes_t::Metric);
    const UnitEntry_t& nautical = Distance(DistUnitsTypes_t::Nautical);
    const UnitEntry_t& nauticalMetric = Distance(DistUnitsTypes_t::NauticalMetric);
    // The decimal limit for speeds is 2. 0.3 m/s is 1.08 km/h, which rounds to 1 and keeps a
    // decimal; 0.5 m/s is 1.8 km/h, which rounds to 2 and is written as 2.
    const UnitEntry_t& kph = Speed(DistUnitsTypes_t::Metric);
    // Has to be computed as a product: the literal 185.2 is one step lower, still counts as below
    // the threshold and is written in feet, 185.2 / 0.3048 = 607.6, so 608 ft.
    const double nauticalSwitch = 1852.0 * 0.1;  // 185.20000000000002, just above 185.2
    // The unit is chosen from the unrounded magnitude and not reconsidered after rounding, so
    // 999.9 m reads 1000 m and not 1.0 km. In kilometres one decimal is kept while the value
    // rounds to less than 100: 99.449 gives 99.4, but 99.5 rounds to 100 and loses it.
    const WithUnitCase_t cases[] = {
        {"statute at a tenth of a mile", statute, 160.9344, true, {}, "0.1 mi"},
        {"statute below it", statute, 160.9, true, {}, "528 ft"},
        {"statute negative goes by magnitude", statute, -160.9344, true, {}, "-0.1 mi"},
        {"metric below 1 km rounds up in metres", metric, 999.9, true, {}, "1000 m"},
        {"metric at 1 km", metric, 1000.0, true, {}, "1.0 km"},
        {"metric rounding below 100", metric, 99449.0, true, {}, "99.4 km"},
        {"metric rounding to 100 drops the decimal", metric, 99500.0, true, {}, "100 km"},
        {"metric far", metric, 150000.0, true, {}, "150 km"},
        {"metric zero", metric, 0.0, true, {}, "0 m"},
        {"metric general notation", metric, 999.9, false, {}, "999.9 m"},
        {"general notation ignores digits", metric, 1234567.0, false, 1, "1234.57 km"},
        {"digits for the large unit", metric, 1234.0, true, 2, "1.23 km"},
        {"digits for the small unit", metric, 12.345, true, 1, "12.3 m"},
        {"no digits asked", metric, 1400.0, true, 0, "1 km"},
        {"nautical just below the switch", nautical, 185.2, true, {}, "608 ft"},
        {"nautical at the switch", nautical, nauticalSwitch, true, {}, "0.1 nm"},
        {"nautical in metres below the switch", nauticalMetric, 185.2, true, {}, "185 m"},
        {"nautical in metres at the switch", nauticalMetric, nauticalSwitch, true, {}, "0.1 nm"},
        {"kph 5.4", kph, 1.5, true, {}, "5 km/h"},
        {"kph 1.8 rounds to 2", kph, 0.5, true, {}, "2 km/h"},
        {"kph 1.08 keeps a decimal", kph, 0.3, true, {}, "1.1 km/h"},
        {"kph standing still", kph, 0.0, true, {}, "0 km/h"},
        {"mph", Speed(DistUnitsTypes_t::Statute), 0.44704, true, {}, "1.0 mph"},
        {"knots", Speed(DistUnitsTypes_t::Nautical), 5.144444444444445, true, {}, "10 kt"},
        {"square feet below a million", Area(AreaUnits_t::SquareFeetMiles), 92903.04, true, {}, "1000000 sq ft"},
        {"square miles", Area(AreaUnits_t::SquareFeetMiles), 2589988.110336, true, {}, "1.0 sq mi"},
        {"square metres below the switch", Area(AreaUnits_t::SquareMetresKilometres), 99999.0, true, {}, "99999 sq m"},
        {"square kilometres", Area(AreaUnits_t::SquareMetresKilometres), 100000.0, true, {}, "0.1 sq km"},
        {"acres", Area(AreaUnits_t::Acres), 4046.8564224, true, {}, "1.0 ac"},
        {"hectares", Area(AreaUnits_t::Hectares), 1e6, true, {}, "100 ha"},
        {"depth 9.2 ft", Depth(DepthUnits_t::Feet), 2.8, true, {}, "9.2 ft"},
        {"depth 9.5 ft rounds to 10", Depth(DepthUnits_t::Feet), 2.9, true, {}, "10 ft"},
        {"depth metres keep a decimal below 100", Depth(DepthUnits_t::Metres), 99.4, true, {}, "99.4 m"},
        {"fathoms", Depth(DepthUnits_t::Fathoms), 1.8288, true, {}, "1.0 fa"},
        {"elevation in feet", Elevation(ElevationUnits_t::Feet), 1000.0, true, {}, "3281 ft"},
        {"elevation never a decimal", Elevation(ElevationUnits_t::Metres), 0.4, true, {}, "0 m"},
        {"elevation with digits", Elevation(ElevationUnits_t::Metres), 8848.86, true, 1, "8848.9 m"},
        {"boiling point", Temperature(TemperatureUnits_t::Fahrenheit), 100.0, true, {}, "212 \xC2\xB0""F"},
        {"scales meet", Temperature(TemperatureUnits_t::Fahrenheit), -40.0, true, {}, "-40 \xC2\xB0""F"},
        {"freezing point", Temperature(TemperatureUnits_t::Fahrenheit), 0.0, true, {}, "32 \xC2\xB0""F"},
        {"body temperature", Temperature(TemperatureUnits_t::Fahrenheit), 36.6, true, 1, "97.9 \xC2\xB0""F"},
        {"celsius", Temperature(TemperatureUnits_t::Celsius), 21.4, true, {}, "21 \xC2\xB0""C"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.entry.FormatWithUnit(c.base, c.fixed, c.digits), c.expected) << c.label;
}

TEST(MatUnitEntry, ThresholdsSitExactlyWhereTheTablesPutThem)
{
    // The computed thresholds are one ulp above the decimal a reader would write for two of them.
    const UnitEntry_t& squareFeet = Area(AreaUnits_t::SquareFeetMiles);
    // Exact comparison is intended here, since a threshold one step off would move the switch for
    // a value lying right on it.
    EXPECT_EQ(Distance(DistUnitsTypes_t::Statute).GetThreshold(), 160.9344);
    EXPECT_EQ(Distance(DistUnitsTypes_t::Nautical).GetThreshold(), 185.20000000000002);
    EXPECT_EQ(squareFeet.GetThreshold(), 92903.04000000001);
    // A value equal to the threshold already takes the large unit. The double just below,
    // 92903.04, still reads 1000000 sq ft, while this one is 0.036 square miles and shows as 0.0.
    EXPECT_EQ(squareFeet.FormatWithUnit(92903.04000000001, true), "0.0 sq mi");
    // A threshold of 0 puts speeds into the large unit from standstill on. The largest double
    // keeps elevations and temperatures in the small unit, which gets no decimal by default.
    EXPECT_EQ(Speed(DistUnitsTypes_t::Statute).GetThreshold(), 0.0);
    EXPECT_EQ(Elevation(ElevationUnits_t::Feet).GetThreshold(), std::numeric_limits<double>::max());
    EXPECT_EQ(Temperature(TemperatureUnits_t::Celsius).GetThreshold(), std::numeric_limits<double>::max());
}

TEST(MatUnitEntry, FormatPartsTakeTheirOwnDefaults)
{
    const UnitEntry_t& metric = Distance(DistUnitsTypes_t::Metric);
    // The small unit gets no decimal by default, the large one by NeedsDecimal.
    EXPECT_EQ(metric.FormatNumber(1500.0, true), "1500");
    // The threshold plays no part in these calls. 1500 m lies above the 1000 m switch, yet
    // FormatNumber stays with metres and FormatLargeNumber with kilometres, and neither adds a
    // unit name.
    EXPECT_EQ(metric.FormatLargeNumber(1500.0, true), "1.5");
    EXPECT_EQ(metric.FormatLargeNumber(1500.0, true, 3), "1.500");
    // Without digits FormatValue follows NeedsDecimal: 42.26 rounds to 42, below the limit of 100,
    // and gets a decimal. FormatValueExact writes none unless a count is passed.
    EXPECT_EQ(metric.FormatValue(42.26, true), "42.3");
    EXPECT_EQ(metric.FormatValueExact(42.26, true), "42");
    EXPECT_EQ(metric.FormatValueExact(42.26, true, 2), "42.26");
    // General notation disregards the count; in fixed notation 0 digits would leave 42.
    EXPECT_EQ(metric.FormatValue(42.26, false, 0), "42.26");
}

struct DecimalCase_t {
    const char* label;
    const UnitEntry_t& entry;
    // In the unit that is written, not in base units: 1.49 is km/h in the speed row.
    double value;
    bool expected;
};

TEST(MatUnitEntry, NeedsDecimalRoundsHalfAwayFromZero)
{
    const UnitEntry_t& distance = Distance(DistUnitsTypes_t::Metric);  // limit 100
    const UnitEntry_t& speed = Speed(DistUnitsTypes_t::Metric);        // limit 2
    const UnitEntry_t& elevation = Elevation(ElevationUnits_t::Metres);  // limit 0
    const double inf = std::numeric_limits<double>::infinity();
    // The value is rounded first and its magnitude then compared with the limit, so 99.5 and -99.5
    // both reach 100 and need no decimal. Adding 0.5 and rounding down would turn -99.5 into -99
    // and keep one. Zero of either sign is an exception, so that it reads 0 and not 0.0. 1e300,
    // infinity and NaN fit no integer type, so the rounding must not pass through one unchecked.
    const DecimalCase_t cases[] = {
        {"zero", distance, 0.0, false},
        {"negative zero", distance, -0.0, false},
        {"small but not zero", distance, 0.01, true},
        {"99.49", distance, 99.49, true},
        {"99.5 rounds to 100", distance, 99.5, false},
        {"-99.4", distance, -99.4, true},
        {"-99.5 rounds away to -100", distance, -99.5, false},
        {"speed 1.49", speed, 1.49, true},
        {"speed 1.5 rounds to 2", speed, 1.5, false},
        {"elevation never", elevation, 0.3, false},
        {"huge", distance, 1e300, false},
        {"infinite", distance, inf, false},
        {"not a number", distance, std::nan(""), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.entry.NeedsDecimal(c.value), c.expected) << c.label;
}

TEST(MatConversionFunctor, CloneKeepsTheDynamicType)
{
    // The arguments are the small factor, the large factor and the offset: 212 F is (212 - 32) *
    // 5/9 = 100 C.
    const mat::TemperatureConversionFunctor_t fahrenheit(5.0 / 9.0, 5.0 / 9.0, 32.0);
    const mat::ConversionFunctor_t& base = fahrenheit;
    const glo::AutoPtr_t<mat::ConversionFunctor_t> copy = base.Clone();
    // A clone cut down to the base class would lose the offset and turn 100 into 180 instead of
    // 212.
    EXPECT_NE(dynamic_cast<const mat::TemperatureConversionFunctor_t*>(copy.Get()), nullptr);
    EXPECT_EQ(copy->BaseToLarge(100.0), 212.0);
    EXPECT_EQ(copy->LargeToBase(212.0), 100.0);

    const mat::ConversionFunctor_t miles(0.3048, 1609.344);
    const glo::AutoPtr_t<mat::ConversionFunctor_t> plain = miles.Clone();
    // A plain functor must clone to a plain one, so the cast to the temperature type has to give
    // null.
    EXPECT_EQ(dynamic_cast<const mat::TemperatureConversionFunctor_t*>(plain.Get()), nullptr);
    EXPECT_EQ(plain->SmallToBase(10.0), 3.048);
    EXPECT_EQ(plain->BaseToLarge(1609.344), 1.0);
}

TEST(MatUnitEntry, OwnsACopyOfItsFunctor)
{
    // The functor dies when the lambda returns. An entry that only kept a pointer or reference to
    // it would convert through a dead object in the checks below.
    auto entry = [] {
        const mat::TemperatureConversionFunctor_t functor(5.0 / 9.0, 5.0 / 9.0, 32.0);
        return std::make_unique<UnitEntry_t>("F", "F", "F", "F", functor, 0.0, 0);
    }();
    EXPECT_EQ(entry->BaseToLarge(100.0), 212.0);
    EXPECT_EQ(entry->FormatWithUnit(100.0, true), "212 F");
}

// Named constants against GNU units 2.22 ("units -t nmi ft" and the like) and the definition of
// the semicircle (2^31 semicircles are 180 degrees).
TEST(MatUnitConstants, AgreeWithIndependentValues)
{
    // A full circle has 2^32 = 4294967296 semicircles, which is why the circumference is divided
    // by that number; one semicircle is about 0.0093 m along the equator.
    const struct {
        const char* label;
        double value;
        double expected;
    } rows[] = {
        {"degrees per radian", mat::DegreesPerRadian, 57.2957795130823},
        {"metres per statute mile", mat::MetresPerStatuteMile, 1609.344},
        {"feet per nautical mile", mat::FeetPerNauticalMile, 6076.1154855643},
        {"metres per fathom", mat::MetresPerFathom, 1.8288},
        {"square metres per acre", mat::SquareMetresPerAcre, 4046.8564224},
        {"semicircles per degree", mat::SemicirclesPerDegree, 2147483648.0 / 180.0},
        {"semicircles per radian", mat::SemicirclesPerRadian, 2147483648.0 / 3.14159265358979},
        {"earth circumference", mat::EarthCircumference, 40075016.6855784},
        {"metres per semicircle", mat::MetresPerSemicircle, 40075016.6855784 / 4294967296.0},
    };
    // The expected figures have about 15 digits, so the relative tolerance lets dozens of
    // neighbouring doubles pass. The exact comparisons below narrow that to a single value for two
    // of the constants.
    for (const auto& r : rows) EXPECT_NEAR(r.value, r.expected, r.expected * 1e-14) << r.label;
    // The values are fixed to the bit: positions and headings compare results exactly.
    EXPECT_EQ(mat::DegreesPerRadian, 57.29577951308239);
    EXPECT_EQ(mat::FeetPerNauticalMile, 6076.1154855643035);
}

} // namespace
