// Marine feature lists and code tables with the language file's strings: lights with their
// characteristic, flashes, sectors and bearings, lighted marks, soundings, kind 9 objects, and
// codes from a map outside their tables.

#include "map/MAP_MarineText.h"

#include "glo/GLO_Exception.h"
#include "mat/MAT_UnitConverterTable.h"

#include <gtest/gtest.h>

namespace {

using Rows_t = map::NameValueRows_t;

// Keeps the rows' order, so comparing the result with a list checks the order of the rows as well
// as which ones are there.
std::vector<std::string> MarLabels(const Rows_t& rows)
{
    std::vector<std::string> l;
    for (const auto& r : rows) l.push_back(r.first);
    return l;
}

std::string MarValueOf(const Rows_t& rows, const std::string& label, int nth = 0)
{
    for (const auto& r : rows)
        if (r.first == label && nth-- == 0) return r.second;
    return "<none>";
}

TEST(MapMarineText, LightsCharacteristicFlashesSectorsAndBearings)
{
    map::MarineAux_t light;
    light.kind = 7;
    light.characteristic = 11;
    light.letter = 'U';
    // Bearings are in tenths of a degree: 3600 still shows as 360.0, while 3601, one step past the
    // full circle, gives no row at all.
    light.bearing = 3600;
    const std::vector<map::LightFlash_t> flashes = {{5, 25}, {10, 40}};
    Rows_t rows = map::LightRows("Sandbank", light, flashes, {}, {});
    EXPECT_EQ(rows[0].second, "Sandbank");
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4578)), glo::LoadString(6044) + " \"U\"");
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4583)), "<none>");  // a morse light has no flash row
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4591)), "360.0\u00b0");
    light.bearing = 3601;
    EXPECT_EQ(MarValueOf(map::LightRows("x", light, flashes, {}, {}), glo::LoadString(4591)), "<none>");

    light.characteristic = 2;
    // Times are in tenths of a second: period 50 reads 5.0 s, and the flash {5, 25} reads 0.5 s
    // on, 2.5 s off.
    light.period = 50;
    rows = map::LightRows("x", light, flashes, {{0, 900, 1, 0}}, {});
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4579)), "5.0 s");
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4583)), "0.5 s on, 2.5 s off, 1.0 s on, 4.0 s off");
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4584)), glo::LoadString(6007));  // one sector: its colour only
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4590)), "<none>");
    // A sector holds its start and end in tenths of a degree, a colour code and a range in
    // nautical miles. With two sectors each gets its own row under the same label, hence the nth
    // argument below. A range of 0 is left out of the text, as the second sector shows.
    rows = map::LightRows("x", light, {}, {{0, 900, 1, 12}, {900, 1800, 2, 0}}, {});
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4590), 0), glo::LoadString(6007) + ", 12 nm, 0.0\u00b0 to 90.0\u00b0");
    EXPECT_EQ(MarValueOf(rows, glo::LoadString(4590), 1), glo::LoadString(6008) + ", 90.0\u00b0 to 180.0\u00b0");
    // Not a light: an internal error of the caller's choice.
    light.kind = 8;
    EXPECT_THROW(map::LightRows("x", light, {}, {}, {}), glo::Assert_t);
}

TEST(MapMarineText, MarksSoundingsAndKind9)
{
    const auto& metres = mat::UnitConverterTable_t::Instance().GetDepthConverter(mat::DepthUnits_t::Metres);
    map::MarineAux_t sounding;
    sounding.kind = 2;
    // 100 feet times 0.3048 is 30.48 metres, the value expected below. The expected text comes
    // from the metre converter itself, so the test doesn't fix its wording.
    sounding.value = 100;
    sounding.unitCode = 0;  // feet
    const Rows_t s = map::MarinePointRows("", sounding, {});
    ASSERT_EQ(s.size(), 2u);
    EXPECT_EQ(s[0].first, glo::LoadString(4465));
    EXPECT_EQ(s[1], (std::pair<std::string, std::string>{glo::LoadString(4555), metres.FormatWithUnit(30.48, true, 1)}));
    // A unit code the table lacks reads as unknown instead of stopping the program.
    sounding.unitCode = 9;
    EXPECT_EQ(map::MarinePointRows("", sounding, {})[1].second, glo::LoadString(4569));

    map::MarineAux_t mark;
    mark.kind = 8;
    mark.objectColour = 200;  // beyond the table
    mark.lightColour = 6;
    const Rows_t m = map::LightedMarkRows("Buoy 3", mark, {});
    // An unknown colour keeps its row and reads as string 4569, the same text as the unknown unit
    // code above.
    EXPECT_EQ(MarValueOf(m, glo::LoadString(6004)), glo::LoadString(4569));
    EXPECT_EQ(MarValueOf(m, glo::LoadString(6005)), glo::LoadString(6166));
    EXPECT_EQ(MarValueOf(m, glo::LoadString(6006)), "<none>");

    map::MarineAux_t rock;
    rock.kind = 9;
    rock.category = 1;
    rock.valueKind = 5;
    rock.value = 3;
    rock.unitCode = 2;
    const Rows_t r = map::Kind9Rows("Rock", rock, false, {});
    EXPECT_EQ(MarLabels(r), (std::vector<std::string>{glo::LoadString(4464), glo::LoadString(4555)}));
    // With category 3 and the flag set, a 4574 row appears and the list ends with 4568; the call
    // before had neither.
    rock.category = 3;
    EXPECT_EQ(MarValueOf(map::Kind9Rows("Rock", rock, true, {}), glo::LoadString(4574)), glo::LoadString(4571));
    EXPECT_EQ(MarLabels(map::Kind9Rows("Rock", rock, true, {})).back(), glo::LoadString(4568));

    // Chart type 29 and characteristic 32 fall back to the unknown text, while depth unit 4 and
    // colour 25 have strings of their own.
    EXPECT_EQ(map::ChartTypeText(29), glo::LoadString(4569));
    EXPECT_EQ(map::CharacteristicText(32), glo::LoadString(4569));
    EXPECT_EQ(map::ChartDepthUnitText(4), glo::LoadString(8002));
    EXPECT_EQ(map::ObjectColourText(25), glo::LoadString(6030));
}

} // namespace
