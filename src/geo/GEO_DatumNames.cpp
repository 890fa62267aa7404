/*
 * Links datum ids to two separate sets of names. Internal names are literals in the code and lead
 * from a stored name to an id; display names come from the string resources and lead from an id to
 * text. Each map is built on the first call that needs it and lives until the program ends, so
 * references into it stay valid. The sets differ in coverage: 129 has a display name but no
 * internal one.
 */
#include "geo/GEO_DatumNames.h"

#include <iterator>

namespace geo {

namespace {

// Stored names are matched against these spellings, so changing one makes settings that hold the
// old text fail to resolve. Row order carries no meaning, because the rows go into a map.
const std::pair<const char*, std::int32_t> kInternalNames[] = {
    {"Adindan", 0},
    {"Afgooye", 1},
    {"AIN EL ABD 1970", 2},
    {"Anna 1 Astro 1965", 3},
    {"ARC 1950", 4},
    {"ARC 1960", 5},
    {"Ascension Island '58", 6},
    {"Astro B4 Sorol Atoll", 7},
    {"Astro Beacon \"E\"", 8},
    {"Astro Dos 71/4", 9},
    {"Astronomic Stn '52", 10},
    {"Australian Geod '66", 11},
    {"Australian Geod '84", 12},
    {"Austria NS", 13},
    {"Belgium 1950", 14},
    {"Bellevue (IGN)", 15},
    {"Bermuda 1957", 16},
    {"Bogota Obsrvatry", 17},
    {"Bukit Rimpah", 18},
    {"Camp Area Astro", 19},
    {"Campo Inchauspe", 20},
    {"Canton Astro 1966", 21},
    {"Cape", 22},
    {"Cape Canaveral", 23},
    {"Carthage", 24},
    {"CH-1903", 25},
    {"Chatham 1971", 26},
    {"Chua Astro", 27},
    {"Corrego Alegre", 28},
    {"Danish Gi 1934", 29},
    {"Djakarta (Batavia)", 30},
    {"Dos 1968", 31},
    {"Dutch", 32},
    {"Easter Island 1967", 33},
    {"European 1950", 34},
    {"European 1979", 35},
    {"Finland Hayford", 36},
    {"G. Segara", 37},
    {"Gandajika Base", 38},
    {"GDA", 39},
    {"Geodetic Datum '49", 40},
    {"GGRS 87", 41},
    {"Guam 1963", 42},
    {"Gux 1 Astro", 43},
    {"Herat North", 44},
    {"Hjorsey 1955", 45},
    {"Hong Kong 1963", 46},
    {"Hu-Tzu-Shan", 47},
    {"Indian Bangladesh", 48},
    {"Indian Mean Value", 49},
    {"Indian Thailand", 50},
    {"Indonesia 74", 51},
    {"Ireland 1965", 52},
    {"ISTS 073 Astro '69", 53},
    {"Johnston Island", 54},
    {"Kandawala", 55},
    {"Kerguelen Island", 56},
    {"Kertau 1948", 57},
    {"L.C. 5 Astro", 58},
    {"Liberia 1964", 59},
    {"Luzon Mean Value", 60},
    {"Luzon Mindanao", 61},
    {"Luzon Philippines", 62},
    {"Mahe 1971", 63},
    {"Marco Astro", 64},
    {"Massawa", 65},
    {"Merchich", 66},
    {"Midway Astro 1961", 67},
    {"Minna", 68},
    {"NAD27 Alaska", 69},
    {"NAD27 Bahamas", 70},
    {"NAD27 Canada", 71},
    {"NAD27 Canal Zone", 72},
    {"NAD27 Caribbean", 73},
    {"NAD27 Central", 74},
    {"NAD27 CONUS", 75},
    {"NAD27 Cuba", 76},
    {"NAD27 Greenland", 77},
    {"NAD27 Mexico", 78},
    {"NAD27 San Salvadr", 79},
    {"NAD83", 80},
    {"Nahrwn Masirah Is", 81},
    {"Nahrwn Saudi Arbia", 82},
    {"Nahrwn United Arab", 83},
    {"Naparima BWI", 84},
    {"Netherland Tri 21", 85},
    {"Nou Triag France", 86},
    {"Nou Triag Luxemb", 87},
    {"Observatorio 1966", 88},
    {"Old Egyptian", 89},
    {"Old Hawaii Kauai", 90},
    {"Old Hawaii Maui", 91},
    {"Old Hawaii Mean", 92},
    {"Old Hawaii Oahu", 93},
    {"Oman", 94},
    {"Ord Srvy Grt Britn", 95},
    {"Pico De Las Nieves", 96},
    {"Pitcairn Astro 1967", 97},
    {"Portuguese 1973", 98},
    {"Potsdam", 99},
    {"Prov So Amricn '56", 100},
    {"Prov So Chilean '63", 101},
    {"Puerto Rico", 102},
    {"Qatar National", 103},
    {"Qornoq", 104},
    {"Reunion", 105},
    {"Rome 1940", 106},
    {"RT 90", 107},
    {"Santo (Dos)", 108},
    {"Sao Braz", 109},
    {"Sapper Hill 1943", 110},
    {"Schwarzeck", 111},
    {"South American '69", 112},
    {"South Asia", 113},
    {"Southeast Base", 114},
    {"Southwest Base", 115},
    {"Taiwan", 116},
    {"Tananarive Obsv", 117},
    {"Timbalai 1948", 118},
    {"Tokyo", 119},
    {"Tristan Astro 1968", 120},
    {"Viti Levu 1916", 121},
    {"Wake-Eniwetok '60", 122},
    {"WGS 72", 123},
    {"WGS 84", 124},
    {"Yacare", 125},
    {"Zanderij", 126},
    {"User Defined Datum", 127},
    {"Croatia", 128},
};
// Counts rows, not distinct names: of two equal names, emplace keeps the first and silently drops
// the second.
static_assert(std::size(kInternalNames) == 129, "ids 0 to 128");

} // namespace

// Ids 0 to 126 fall on one run of strings, 5102 to 5228, so 75 gives 5177. The ids after it need
// their own cases, since 5102 + 127 would be 5229 and not 5299.
std::uint32_t DatumNameStringId(Datums_t id)
{
    // The lower bound matters because the cast would turn a negative id into a huge unsigned
    // number.
    if (id >= 0 && id <= 126) return 5102 + static_cast<std::uint32_t>(id);
    switch (static_cast<std::int32_t>(id)) {
    case 127: return 5299;
    case 128: return 5322;
    // Also the string of id 107 (5102 + 107), so a display name cannot serve as a unique key.
    case 129: return 5209;
    default: throw DatumNameNotFound_t("GEO_DatumNames.h", 208);
    }
}

const std::map<std::string, Datums_t>& DatumInternalNames()
{
    static const std::map<std::string, Datums_t> names = [] {
        std::map<std::string, Datums_t> m;
        for (const auto& row : kInternalNames) m.emplace(row.first, static_cast<Datums_t>(row.second));
        return m;
    }();
    return names;
}

const std::map<Datums_t, std::string>& DatumNames()
{
    static const std::map<Datums_t, std::string> names = [] {
        std::map<Datums_t, std::string> m;
        // Raising kLastDatum needs a matching case in DatumNameStringId. Without it the exception
        // leaves the map unbuilt, and DatumName then fails for valid ids too.
        for (std::int32_t id = kFirstDatum; id <= kLastDatum; ++id) {
            const auto datum = static_cast<Datums_t>(id);
            m.emplace(datum, glo::LoadString(DatumNameStringId(datum)));
        }
        return m;
    }();
    return names;
}

// The first call loads the names of all 130 ids, whichever one is asked for.
const std::string& DatumName(Datums_t id)
{
    const auto& names = DatumNames();
    const auto it = names.find(id);
    if (it == names.end()) throw DatumNameNotFound_t("GEO_DatumNames.h", 208);
    return it->second;
}

// "WGS 84" gives 124, while "wgs 84" throws. "User Defined Datum" gives 127, for which
// FindBuiltInDatum returns null, so callers must be ready for an id without a built-in record.
Datums_t DatumIdFromName(const std::string& internalName)
{
    const auto& names = DatumInternalNames();
    const auto it = names.find(internalName);
    if (it == names.end()) throw DatumNameNotFound_t("GEO_DatumNames.h", 189);
    return it->second;
}

} // namespace geo
