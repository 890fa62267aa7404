/*
 * Checks the names of units, the way back from a name to its unit, and which exception a miss
 * raises. The name tables fetch their texts through the string loader on first use and keep them,
 * so a later change of loader leaves them as they are. The keywords for stored unit systems are
 * fixed English words, separate from the display names. The last test sets the test strings aside
 * and reads the language resource files of both programs from the folder of the test program.
 */
#include "mat/MAT_AreaUnits.h"
#include "mat/MAT_DepthUnits.h"
#include "mat/MAT_DistUnitsNames.h"
#include "mat/MAT_ElevUnits.h"
#include "mat/MAT_TemperatureUnits.h"
#include "mat/MAT_UnitConverterTable.h"

#include "pal/PAL_Folders.h"
#include "pal/PAL_ResourceFile.h"
#include "win/WIN_Resource.h"

#include "MAT_TestStrings.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using mat::AreaUnits_t;
using mat::DepthUnits_t;
using mat::DistUnitsTypes_t;
using mat::ElevationUnits_t;
using mat::TemperatureUnits_t;

TEST(MatDistUnitsNames, NamesEveryUnitSystemInOrder)
{
    const std::vector<std::pair<DistUnitsTypes_t, std::uint32_t>> expected = {
        {DistUnitsTypes_t::Statute, 8005},
        {DistUnitsTypes_t::Metric, 8006},
        {DistUnitsTypes_t::Nautical, 8007},
        {DistUnitsTypes_t::NauticalMetric, 8038},
    };
    const auto& names = mat::DistUnitsNames();
    // An assertion and not an expectation, because the loop below moves an iterator in step with
    // the expected rows and would run past the end of a shorter table.
    ASSERT_EQ(names.size(), expected.size());
    auto it = names.begin();
    for (const auto& e : expected) {
        EXPECT_EQ(it->first, e.first);
        EXPECT_EQ(it->second.id, e.second);
        EXPECT_EQ(it->second.text, mattest::LoadTestString(e.second));
        EXPECT_EQ(mat::GetDistUnitsName(e.first), mattest::LoadTestString(e.second));
        ++it;
    }
    // 4 is one past the last of the four unit systems.
    EXPECT_THROW(mat::GetDistUnitsName(static_cast<DistUnitsTypes_t>(4)), mat::DistUnitsNameNotFound_t);
}

TEST(MatDistUnitsNames, KeywordsAreExactEnglishWords)
{
    EXPECT_EQ(mat::ParseDistUnitsType("Statute"), DistUnitsTypes_t::Statute);
    EXPECT_EQ(mat::ParseDistUnitsType("Metric"), DistUnitsTypes_t::Metric);
    EXPECT_EQ(mat::ParseDistUnitsType("Nautical"), DistUnitsTypes_t::Nautical);
    // Four systems have names but only three have keywords. NauticalMetric is left out, and its
    // display name is among the words refused below.
    EXPECT_EQ(mat::DistUnitsKeywords().size(), 3u);
    // Stored text is outside input: every miss is a not-found, which is an out-of-range failure.
    const std::string bads[] = {"statute", "METRIC", "Nautical ", " Metric", "", "Nautical with meters",
                                std::string("Metric\0", 7)};
    // Case and blanks count. The last entry is "Metric" plus a NUL, seven characters in all, so a
    // comparison that stopped at the NUL would accept it.
    for (const std::string& bad : bads) {
        try {
            mat::ParseDistUnitsType(bad);
            ADD_FAILURE() << "accepted '" << bad << "'";
        } catch (const glo::OutOfRange_t& e) {
            // Caught by its base type and then checked by cast, which proves two things at once:
            // the exact type, and that a handler for glo::OutOfRange_t receives it.
            EXPECT_NE(dynamic_cast<const mat::DistUnitsNameNotFound_t*>(&e), nullptr) << bad;
            EXPECT_STREQ(e.what(), "");
        }
    }
}

// Two-way tables: the unit, its string id, and the lookups both ways.
struct NameCase_t {
    const char* label;
    // The std::function members hide the enumeration type, so rows for four different unit types
    // fit into one array.
    std::function<std::string()> name;
    std::function<bool()> fromNameMatches;
    std::uint32_t id;
};

// Unit_t is deduced from the unit and from both function pointers, so a row that mixes two
// quantities does not compile.
template <class Unit_t>
NameCase_t Row(const char* label, Unit_t unit, std::uint32_t id, const std::string& (*name)(Unit_t),
               Unit_t (*fromName)(const std::string&))
{
    // The lambdas capture by value because they run after Row has returned and its parameters are
    // gone. The way back starts from the name just looked up, so the round trip holds in whatever
    // language the table was loaded.
    return {label, [=] { return name(unit); }, [=] { return fromName(name(unit)) == unit; }, id};
}

TEST(MatUnitNames, EveryUnitHasItsNameBothWays)
{
    // Depths and elevations share the texts 8000 and 8001. That is no conflict, since each
    // quantity has its own lookup and a name must be unique only within it.
    const NameCase_t cases[] = {
        Row("area: square feet", AreaUnits_t::SquareFeetMiles, 8010, mat::AreaUnitsName, mat::AreaUnitsFromName),
        Row("area: square metres", AreaUnits_t::SquareMetresKilometres, 8011, mat::AreaUnitsName,
            mat::AreaUnitsFromName),
        Row("area: acres", AreaUnits_t::Acres, 8012, mat::AreaUnitsName, mat::AreaUnitsFromName),
        Row("area: hectares", AreaUnits_t::Hectares, 8013, mat::AreaUnitsName, mat::AreaUnitsFromName),
        Row("depth: feet", DepthUnits_t::Feet, 8000, mat::DepthUnitsName, mat::DepthUnitsFromName),
        Row("depth: metres", DepthUnits_t::Metres, 8001, mat::DepthUnitsName, mat::DepthUnitsFromName),
        Row("depth: fathoms", DepthUnits_t::Fathoms, 8002, mat::DepthUnitsName, mat::DepthUnitsFromName),
        Row("elevation: feet", ElevationUnits_t::Feet, 8000, mat::ElevationUnitsName, mat::ElevationUnitsFromName),
        Row("elevation: metres", ElevationUnits_t::Metres, 8001, mat::ElevationUnitsName,
            mat::ElevationUnitsFromName),
        Row("temperature: celsius", TemperatureUnits_t::Celsius, 8031, mat::TemperatureUnitsName,
            mat::TemperatureUnitsFromName),
        Row("temperature: fahrenheit", TemperatureUnits_t::Fahrenheit, 8032, mat::TemperatureUnitsName,
            mat::TemperatureUnitsFromName),
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.name(), mattest::LoadTestString(c.id)) << c.label;
        EXPECT_TRUE(c.fromNameMatches()) << c.label;
    }
    // Lists that fill a choice show the rows in table order: metres first for elevations.
    EXPECT_EQ(mat::ElevationUnitsNames().begin()->first, ElevationUnits_t::Metres);
    EXPECT_EQ(mat::AreaUnitsNames().size(), 4u);
}

TEST(MatUnitNames, MissesFailAsEachQuantitySays)
{
    // Area and depth choices come from checked settings: a miss is an internal fault.
    const std::function<void()> asserted[] = {
        [] { mat::AreaUnitsName(static_cast<AreaUnits_t>(4)); },
        [] { mat::AreaUnitsFromName("Furlongs"); },
        [] { mat::DepthUnitsName(static_cast<DepthUnits_t>(-1)); },
        [] { mat::DepthUnitsFromName("Feet "); },
    };
    // The match is exact: "Feet " with a trailing blank is not "Feet".
    for (const auto& f : asserted) EXPECT_THROW(f(), glo::Assert_t);

    // A miss for elevations or temperatures raises an ordinary exception. "Fathoms" is a depth
    // unit that elevations lack, and "celsius" differs from the table only in case.
    const std::function<void()> plain[] = {
        [] { mat::ElevationUnitsName(static_cast<ElevationUnits_t>(2)); },
        [] { mat::ElevationUnitsFromName("Fathoms"); },
        [] { mat::TemperatureUnitsName(static_cast<TemperatureUnits_t>(2)); },
        [] { mat::TemperatureUnitsFromName("celsius"); },
    };
    for (const auto& f : plain) {
        try {
            f();
            ADD_FAILURE() << "no exception";
        } catch (const glo::Assert_t&) {
            // This handler comes before the one for glo::Exception_t because handlers are tried in
            // order, and a broader one placed first would hide an assertion derived from it.
            ADD_FAILURE() << "an assertion where a plain failure was due";
        } catch (const glo::Exception_t& e) {
            EXPECT_STREQ(e.what(), "");
        }
    }
}

TEST(MatUnitNames, ChartDepthCodes)
{
    // Marine chart codes: 0 feet, 1 tenths of a foot, 2 metres, 3 decimetres, 4 fathoms.
    const std::uint32_t ids[] = {8000, 8003, 8001, 8004, 8002};
    // The chart code is the index into ids, so code 1 gives 8003, "Tenths of a foot". These codes
    // are not DepthUnits_t values: they run to 4, while 3 is already unknown to that enumeration.
    // The code is printed through int because a std::uint8_t would be streamed as a character.
    for (std::uint8_t code = 0; code < 5; ++code)
        EXPECT_EQ(mat::ChartDepthUnitsName(code), mattest::LoadTestString(ids[code])) << int(code);
    // The code is read from a map file: a bad one is a clear failure, not an internal fault.
    for (std::uint8_t code : {5, 255}) {
        // 5 is the first code past the table and 255 the highest a byte can hold.
        try {
            mat::ChartDepthUnitsName(code);
            ADD_FAILURE() << int(code);
        } catch (const glo::Assert_t&) {
            // Only glo::OutOfRange_t, whose handler is empty, counts as the right outcome; a
            // different exception would leave the test and fail it.
            ADD_FAILURE() << "assertion for code " << int(code);
        } catch (const glo::OutOfRange_t&) {
        }
    }
}

// Its texts all begin with "other", so a table that fetched its names again would give itself
// away.
std::string OtherLanguage(std::uint32_t id) { return "other " + std::to_string(id); }

TEST(MatUnitNames, TablesKeepTheTextsOfTheirFirstUse)
{
    // These reads build the tables under the regular loader, even when this test runs alone.
    // Without them the first use could fall after the switch below.
    const std::string distance = mat::GetDistUnitsName(DistUnitsTypes_t::Metric);
    const std::string depth = mat::DepthUnitsName(DepthUnits_t::Fathoms);
    const std::string label = mat::UnitConverterTable_t::Instance().GetDistanceConverter(DistUnitsTypes_t::Metric)
                                  .GetLargeName();
    // SetStringLoader hands back the loader it replaces, which is needed to restore it at the end.
    const glo::StringLoader_t previous = glo::SetStringLoader(&OtherLanguage);
    EXPECT_EQ(mat::GetDistUnitsName(DistUnitsTypes_t::Metric), distance);
    EXPECT_EQ(mat::DepthUnitsName(DepthUnits_t::Fathoms), depth);
    EXPECT_EQ(mat::DepthUnitsFromName(depth), DepthUnits_t::Fathoms);
    EXPECT_EQ(mat::UnitConverterTable_t::Instance().GetDistanceConverter(DistUnitsTypes_t::Metric).GetLargeName(),
              label);
    // The loader is global state. Left in place, OtherLanguage would supply the texts of tables
    // that later tests are the first to use. The checks above are expectations, which go on after
    // a mismatch, so this line is still reached.
    glo::SetStringLoader(previous);
    EXPECT_EQ(label, "km");
}

TEST(MatUnitNames, ConverterEntriesCarryTheirLabels)
{
    const auto& units = mat::UnitConverterTable_t::Instance();
    const struct {
        const char* label;
        const mat::UnitEntry_t& entry;
        // String ids of the two labels. Entries with one unit repeat the id, while nautical metric
        // pairs metres, 8015, with nautical miles, 8019.
        std::uint32_t small;
        std::uint32_t large;
    } rows[] = {
        {"statute", units.GetDistanceConverter(DistUnitsTypes_t::Statute), 8014, 8021},
        {"metric", units.GetDistanceConverter(DistUnitsTypes_t::Metric), 8015, 8017},
        {"nautical", units.GetDistanceConverter(DistUnitsTypes_t::Nautical), 8014, 8019},
        {"nautical metric", units.GetDistanceConverter(DistUnitsTypes_t::NauticalMetric), 8015, 8019},
        {"mph", units.GetSpeedConverter(DistUnitsTypes_t::Statute), 8022, 8022},
        {"kph", units.GetSpeedConverter(DistUnitsTypes_t::Metric), 8018, 8018},
        {"knots", units.GetSpeedConverter(DistUnitsTypes_t::NauticalMetric), 8020, 8020},
        {"square feet", units.GetAreaConverter(AreaUnits_t::SquareFeetMiles), 8023, 8024},
        {"square metres", units.GetAreaConverter(AreaUnits_t::SquareMetresKilometres), 8025, 8026},
        {"acres", units.GetAreaConverter(AreaUnits_t::Acres), 8027, 8027},
        {"hectares", units.GetAreaConverter(AreaUnits_t::Hectares), 8028, 8028},
        {"depth feet", units.GetDepthConverter(DepthUnits_t::Feet), 8014, 8014},
        {"depth metres", units.GetDepthConverter(DepthUnits_t::Metres), 8015, 8015},
        {"fathoms", units.GetDepthConverter(DepthUnits_t::Fathoms), 8016, 8016},
        {"elevation feet", units.GetElevationConverter(ElevationUnits_t::Feet), 8014, 8014},
        {"elevation metres", units.GetElevationConverter(ElevationUnits_t::Metres), 8015, 8015},
        {"celsius", units.GetTemperatureConverter(TemperatureUnits_t::Celsius), 8029, 8029},
        {"fahrenheit", units.GetTemperatureConverter(TemperatureUnits_t::Fahrenheit), 8030, 8030},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(r.entry.GetSmallName(), mattest::LoadTestString(r.small)) << r.label;
        EXPECT_EQ(r.entry.GetLargeName(), mattest::LoadTestString(r.large)) << r.label;
    }
}

// The tests above run on a table of their own; the programs load the real language files, built
// beside this test. A unit name missing there shows as "#8014" after every number, and two units
// of one choice with the same name make the first lookup of that table an assertion failure;
// two labels alike would show two units as one.
TEST(MatUnitNames, EveryLanguageFileNamesEachUnitOnce)
{
    // Texts must differ within a row only, so an id may stand in several rows: 8014, the label for
    // feet, serves distances and depths.
    const std::vector<std::vector<std::uint32_t>> tables = {
        {8005, 8006, 8007, 8038}, // unit systems
        {8010, 8011, 8012, 8013}, // area choices
        {8000, 8001, 8002}, // depth choices
        {8000, 8001}, // elevation choices
        {8031, 8032}, // temperature choices
        {8000, 8003, 8001, 8004, 8002}, // chart depth codes
        {8014, 8021, 8015, 8017, 8019}, // distance labels
        {8022, 8018, 8020}, // speed labels
        {8023, 8024, 8025, 8026, 8027, 8028}, // area labels
        {8014, 8015, 8016}, // depth labels
        {8029, 8030}, // temperature labels
        {8008, 8009}, // number messages
    };
    // Taking the folder from the running module makes the test independent of the working
    // directory. The file name is appended directly, so the folder has to end with its separator.
    const std::string folder = pal::FolderOf(win::GetModuleFileName(win::GetModuleHandle()));
    for (const char* program : {"Tarvik", "Moravel"}) {
        SCOPED_TRACE(program);
        const pal::ResourceFile_t file = pal::ResourceFile_t::Load(folder + program + "_LANG.res");
        for (const auto& ids : tables) {
            // A fresh set for each table keeps the check for repeats within that table.
            std::set<std::string> texts;
            for (const std::uint32_t id : ids) {
                const auto text = file.FindString(id);
                // Must stop the test, since the lines below dereference the text.
                ASSERT_TRUE(text.has_value()) << id;
                EXPECT_FALSE(text->empty()) << id;
                // The second member of what insert returns is false when the set already holds the
                // text, which exposes two units with one name.
                EXPECT_TRUE(texts.insert(std::string(*text)).second) << id << " repeats \"" << *text << "\"";
            }
        }
    }
}

} // namespace
