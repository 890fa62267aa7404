// MAP_MarineText.cpp - marine feature lists and code tables.

#include "map/MAP_MarineText.h"

#include "glo/GLO_Exception.h"
#include "map/MAP_Constants.h"
#include "mat/MAT_DepthUnits.h"
#include "mat/MAT_UnitConverterTable.h"

#include <cstdio>

namespace map {

namespace {

// Builds the rows of names and values that describe marine points, lines, lights and charts.
// Labels and most fixed wording are string resources fetched by number, and the code tables turn a
// code they do not know into the kMarUnknown text. Each row builder adds its rows in display order
// and leaves out optional ones whose field is absent or holds its empty value, so a caller cannot
// rely on a row's position. Lengths go through metres to the unit the user has chosen.
constexpr std::uint32_t kMarUnknown = 4569;

std::string MarStr(std::uint32_t id) { return glo::LoadString(id); }

// %0 and %1 of a resource string, in one pass.
std::string MarFormat(std::uint32_t id, const std::vector<std::string>& args)
{
    const std::string text = glo::LoadString(id);
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A placeholder is one digit only. One without an argument disappears, while a percent
        // sign not followed by a digit is copied as it stands. Inserted text is not scanned again,
        // so a "%1" inside an argument stays literal.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') {
            const std::size_t n = std::size_t(text[i + 1] - '0');
            if (n < args.size()) out += args[n];
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string MarTenths(unsigned tenths)
{
    char buf[32];
    // 25 becomes "2.5" and 3600 becomes "360.0"; the longest unsigned value fits the buffer
    // easily.
    std::snprintf(buf, sizeof buf, "%.1f", tenths / 10.0);
    return buf;
}

// A length in a marine unit code shown in the depth or elevation unit; an unknown unit code
// from the map reads as unknown.
std::string MarLength(double value, int unitCode, const MarineUnits_t& units, bool height)
{
    // Tested before the conversion, so MdbUnitsToMetres is only called with codes 0 to 4.
    if (unitCode < 0 || unitCode > 4) return MarStr(kMarUnknown);
    const double metres = MdbUnitsToMetres(value, unitCode);
    const auto& table = mat::UnitConverterTable_t::Instance();
    // The height flag chooses between two separate user settings, so the same value may appear in
    // feet as an elevation and in metres as a depth.
    const mat::UnitEntry_t& entry = height ? table.GetElevationConverter(units.elevation) : table.GetDepthConverter(units.depth);
    return entry.FormatWithUnit(metres, true, 1);
}

std::string MarCharacteristic(const MarineAux_t& a)
{
    std::string text = CharacteristicText(a.characteristic);
    // Characteristic 11 carries its letter in the text itself, for example followed by "A" in
    // quotes. The row builders therefore skip the flash pattern for it.
    if (a.characteristic == 11) text += std::string(" \"") + char(a.letter) + "\"";
    return text;
}

std::string MarFlashes(const std::vector<LightFlash_t>& flashes)
{
    std::string text;
    // The first flash and the later ones use different resource strings. A pair of 5 and 20 is
    // passed as "0.5" and "2.0".
    for (std::size_t i = 0; i < flashes.size(); ++i)
        text += MarFormat(i == 0 ? 4581 : 4582, {MarTenths(flashes[i].first), MarTenths(flashes[i].second)});
    return text;
}

std::uint32_t MarTable(unsigned code, std::initializer_list<std::uint32_t> ids)
{
    // The position in the list is the code, so the order of the ids given by the callers matters.
    return code < ids.size() ? *(ids.begin() + code) : kMarUnknown;
}

} // namespace

// Relies on consecutive resource numbers: code 0 is 4481 and code 28 is 4509.
std::string ChartTypeText(unsigned code) { return MarStr(code <= 28 ? 4481 + code : kMarUnknown); }
std::string ChartFlagText(unsigned code) { return MarStr(code == 0 ? 4479 : (code == 1 ? 4480 : kMarUnknown)); }
std::string LightColourText(unsigned code)
{
    return MarStr(MarTable(code, {6032, 6007, 6008, 6031, 6033, 6009, 6166, 6167, 6017}));
}
std::string ObjectColourText(unsigned code)
{
    // Codes 5 to 25 map to the run 6010 to 6030, so 12 gives 6017; 1 to 4 come from the list, and
    // 0 or anything above 25 reads as unknown.
    if (code >= 5 && code <= 25) return MarStr(6010 + (code - 5));
    return MarStr(MarTable(code, {kMarUnknown, 6007, 6008, 6009, 6031}));
}
// Code 1 is 6034 and code 31 is 6064; 0 has no text of its own and reads as unknown.
std::string CharacteristicText(unsigned code) { return MarStr(code >= 1 && code <= 31 ? 6034 + (code - 1) : kMarUnknown); }
std::string ChartDepthUnitText(unsigned code) { return MarStr(MarTable(code, {8000, 8003, 8001, 8004, 8002})); }

NameValueRows_t MarinePointRows(const std::string& name, const MarineAux_t& a, const MarineUnits_t& units)
{
    NameValueRows_t rows{{MarStr(4465), name}};
    // Kind 3 switches both the row's label and the unit setting, which must change together.
    const bool height = a.kind == 3;
    rows.emplace_back(MarStr(height ? 4568 : 4555), MarLength(a.value, a.unitCode, units, height));
    return rows;
}

NameValueRows_t MarineLineRows(const std::string& name, const MarineAux_t& a, const MarineUnits_t& units)
{
    NameValueRows_t rows{{MarStr(4464), name}};
    if (a.hasBearing) rows.emplace_back(MarStr(4554), MarFormat(4567, {MarTenths(a.bearing)}));
    if (a.hasValue) rows.emplace_back(MarStr(4555), MarLength(a.value, a.unitCode, units, false));
    // Each set bit makes a row of its own under the same label: flagsA of 5 has bits 0 and 2 set
    // and gives texts 4557 and 4559. The low two bits of flagsB continue the series with 4565 and
    // 4566.
    for (unsigned bit = 0; bit < 8; ++bit)
        if (a.flagsA >> bit & 1u) rows.emplace_back(MarStr(4556), MarStr(4557 + bit));
    if (a.flagsB & 1u) rows.emplace_back(MarStr(4556), MarStr(4565));
    if (a.flagsB & 2u) rows.emplace_back(MarStr(4556), MarStr(4566));
    return rows;
}

NameValueRows_t LightRows(const std::string& name, const MarineAux_t& a, const std::vector<LightFlash_t>& flashes,
                          const std::vector<LightSector_t>& sectors, const MarineUnits_t& units)
{
    // The fields read below are used as those of a kind 7 record, so another kind stops here.
    glo::Assert(a.kind == 7, "MAP_FeatureProperties", 7);
    NameValueRows_t rows{{MarStr(4464), name}};
    rows.emplace_back(MarStr(4578), MarCharacteristic(a));
    if (a.period != 0) rows.emplace_back(MarStr(4579), MarFormat(4580, {MarTenths(a.period)}));
    // A letter of 0 means no pattern row, and so does an empty flash list, which yields empty
    // text.
    if (a.letter != 0 && a.characteristic != 11) {
        const std::string pattern = MarFlashes(flashes);
        if (!pattern.empty()) rows.emplace_back(MarStr(4583), pattern);
    }
    // A single sector is shown as plain colour and range without its bearings. Otherwise each
    // sector gets one row with its limits, and an empty list adds none.
    if (sectors.size() == 1) {
        rows.emplace_back(MarStr(4584), LightColourText(sectors[0].colour));
        if (sectors[0].range != 0) rows.emplace_back(MarStr(4587), MarFormat(4586, {std::to_string(sectors[0].range)}));
    } else {
        for (const LightSector_t& s : sectors) {
            std::string v = LightColourText(s.colour);
            if (s.range != 0) v += MarFormat(4588, {std::to_string(s.range)});
            v += MarFormat(4589, {MarTenths(s.startBearing), MarTenths(s.endBearing)});
            rows.emplace_back(MarStr(4590), v);
        }
    }
    // Bearings are in tenths of a degree, so 3600 is still shown as 360.0 and a larger value means
    // no row.
    if (a.bearing <= 3600) rows.emplace_back(MarStr(4591), MarFormat(4567, {MarTenths(a.bearing)}));
    // An empty first label is left out, whereas the second and third are shown whenever they are
    // present.
    if (a.label1 && !a.label1->empty()) rows.emplace_back(MarStr(4592), *a.label1);
    if (a.label2) rows.emplace_back(MarStr(4593), *a.label2);
    if (a.label3) rows.emplace_back(MarStr(4594), *a.label3);
    if (a.height1 != 0) rows.emplace_back(MarStr(4595), MarLength(a.height1, a.unitCode1, units, false));
    if (a.height2 != 0) rows.emplace_back(MarStr(4595), MarLength(a.height2, a.unitCode2, units, false));
    if (a.count != 0) {
        // The wording depends on singular or plural and on the variant flag: a count of 1 without
        // it uses 4597, a count of 3 with it uses 6000.
        const std::uint32_t t = a.count == 1 ? (a.countVariant ? 4598 : 4597) : (a.countVariant ? 6000 : 4599);
        rows.emplace_back(MarStr(6001), MarFormat(t, {std::to_string(a.count)}));
    }
    if (a.flag) rows.emplace_back(MarStr(6002), MarStr(6003));
    return rows;
}

NameValueRows_t LightedMarkRows(const std::string& name, const MarineAux_t& a, const std::vector<LightFlash_t>& flashes)
{
    NameValueRows_t rows{{MarStr(4464), name}};
    if (a.objectColour != 0) rows.emplace_back(MarStr(6004), ObjectColourText(a.objectColour));
    // The light colour is shown even for code 0, unlike the object colour above it.
    rows.emplace_back(MarStr(6005), LightColourText(a.lightColour));
    // A characteristic of 0 drops the row here, while LightRows always has one and shows the
    // unknown text.
    if (a.characteristic != 0) rows.emplace_back(MarStr(6006), MarCharacteristic(a));
    if (a.period != 0) rows.emplace_back(MarStr(4579), MarFormat(4580, {MarTenths(a.period)}));
    if (a.letter != 0 && a.characteristic != 11) {
        const std::string pattern = MarFlashes(flashes);
        if (!pattern.empty()) rows.emplace_back(MarStr(4585), pattern);
    }
    if (a.label1 && !a.label1->empty()) rows.emplace_back(MarStr(4592), *a.label1);
    if (a.label2) rows.emplace_back(MarStr(4593), *a.label2);
    if (a.label3) rows.emplace_back(MarStr(4594), *a.label3);
    if (a.flag) rows.emplace_back(MarStr(6012), MarStr(6013));
    return rows;
}

NameValueRows_t Kind9Rows(const std::string& name, const MarineAux_t& a, bool heightPoint, const MarineUnits_t& units)
{
    NameValueRows_t rows{{MarStr(4464), name}};
    // Stays empty for category 1 and those above 5, which get no row; category 0 does get one,
    // with the unknown text.
    std::optional<std::uint32_t> category;
    switch (a.category) {
    case 0: category = 4569; break;
    case 2: category = 4570; break;
    case 3: category = 4571; break;
    case 4: category = 4572; break;
    case 5: category = 4573; break;
    default: break;
    }
    if (category) rows.emplace_back(MarStr(4574), MarStr(*category));
    std::string value;
    // Only kind 5 uses the stored number and its unit; kinds 1 to 4 stand for fixed texts, and
    // another kind leaves the value empty so that no row is added.
    switch (a.valueKind) {
    case 1: value = MarStr(4575); break;
    case 2: value = MarStr(4576); break;
    case 3: value = MarStr(4577); break;
    case 4: value = MarStr(4569); break;
    case 5: value = MarLength(a.value, a.unitCode, units, heightPoint); break;
    default: break;
    }
    if (!value.empty()) rows.emplace_back(MarStr(heightPoint ? 4568 : 4555), value);
    return rows;
}

ChartDate_t ChartDateOf(std::uint32_t packed)
{
    // The high 16 bits come first, then the lowest byte, then the one above it: 0x07D0050C gives
    // 2000, 12, 5.
    return {int(packed >> 16), int(packed & 0xFF), int((packed >> 8) & 0xFF)};
}

NameValueRows_t ChartRows(const MarineChart_t& c, mat::DepthUnits_t shown, const std::string& position,
                          ChartDateText_t dateText)
{
    NameValueRows_t rows;
    if (c.name) rows.emplace_back(MarStr(4466), *c.name);
    if (c.secondName) rows.emplace_back(MarStr(4467), *c.secondName);
    rows.emplace_back(MarStr(4468), "1:" + std::to_string(c.scale));
    rows.emplace_back(MarStr(4469), ChartFlagText(c.chartFlag));
    if (c.fourthLabel) rows.emplace_back(MarStr(4470), *c.fourthLabel);
    // The three dates are passed on unchecked, so dateText must cope with a packed 0, which
    // unpacks to three zeros.
    rows.emplace_back(MarStr(4471), dateText(ChartDateOf(c.date1)));
    rows.emplace_back(MarStr(4472), dateText(ChartDateOf(c.date2)));
    rows.emplace_back(MarStr(4473), dateText(ChartDateOf(c.date3)));
    // This is the depth unit handed in by the caller; the next row gives the unit code stored with
    // the chart, and the two may differ.
    rows.emplace_back(MarStr(4474), mat::DepthUnitsName(shown));
    rows.emplace_back(MarStr(4475), ChartDepthUnitText(c.chartDepthUnit));
    rows.emplace_back(MarStr(4476), c.thirdLabel);
    rows.emplace_back(MarStr(4477), ChartTypeText(c.chartType));
    rows.emplace_back(MarStr(4478), position);
    return rows;
}

} // namespace map
