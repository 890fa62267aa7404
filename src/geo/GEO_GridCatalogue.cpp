/*
 * Holds the built-in grids as constant static objects and finds them, their name messages and
 * their English names by grid id. Two tables have to agree on the ids: the grid objects, which
 * report theirs through GetId, and kNames, which is indexed by id. The lookup maps are built from
 * them on first call and then shared, so the references and pointers handed out stay valid until
 * the program's static objects are destroyed.
 */
#include "geo/GEO_GridCatalogue.h"

#include "geo/GEO_BritNational.h"
#include "geo/GEO_GaussKrueger.h"
#include "geo/GEO_IrishTransMerc.h"
#include "geo/GEO_LambertConical.h"
#include "geo/GEO_LatLon.h"
#include "geo/GEO_Maidenhead.h"
#include "geo/GEO_Mgrs.h"
#include "geo/GEO_NationalGrids.h"
#include "geo/GEO_SouthAfrican.h"
#include "geo/GEO_Ups.h"
#include "geo/GEO_UserGrid.h"
#include "geo/GEO_Utm.h"

namespace geo {

namespace {

// India zones IA to IVB share the false origin and scale.
constexpr double kIndiaFE = 2743196.4, kIndiaFN = 914398.8, kIndiaK = 0.998786408;

// GridCatalogue calls the virtual GetId on these objects, so they must be constructed before its
// first call. Avoid calling it from the initializer of a static object in another source file,
// where the order of construction is not fixed.
const BritNational_t g_british;
const GaussKrueger_t g_gaussKrueger;
// The first argument is the grid id and must match the entry in kNames: 2 here is "India Zone 0".
// The same holds for the other grids below that are built with arguments.
const LambertConical_t g_india0(2, 39.5, 68, 2153866.4, 2368292.9, 0.998461539);
const LambertConical_t g_indiaIA(3, 32.5, 68, kIndiaFE, kIndiaFN, kIndiaK);
const LambertConical_t g_indiaIB(4, 32.5, 90, kIndiaFE, kIndiaFN, kIndiaK);
const LambertConical_t g_indiaIIA(5, 26, 74, kIndiaFE, kIndiaFN, kIndiaK);
const LambertConical_t g_indiaIIB(6, 26, 90, kIndiaFE, kIndiaFN, kIndiaK);
const LambertConical_t g_indiaIIIA(7, 19, 80, kIndiaFE, kIndiaFN, kIndiaK);
const LambertConical_t g_indiaIIIB(8, 19, 100, kIndiaFE, kIndiaFN, kIndiaK);
const LambertConical_t g_indiaIVA(9, 12, 80, kIndiaFE, kIndiaFN, kIndiaK);
const LambertConical_t g_indiaIVB(10, 12, 104, kIndiaFE, kIndiaFN, kIndiaK);
const IndoEquat_t g_indoEquatorial;
const LambertConical_t g_irian(12, -8, 150, 3000000, 1000000, 0.9997);
const LambertConical_t g_indoSouth(13, -8, 110, 550000, 400000, 0.9997);
const IrishTransMerc_t g_irish;
const LatLonDegrees_t g_degrees;
const LatLonDegMins_t g_degMins;
const LatLonDMS_t g_dms;
const Maidenhead_t g_maidenhead;
const Mgrs_t g_mgrs;
const NewZealand_t g_newZealand;
// The false northing and the other numbers define the projection itself, so changing one moves
// every coordinate text of that grid, including texts users have already written down.
const UserGrid_t g_swedish(21, 15.80827778, 1, 1500000, 0);
const SwissCH1903_t g_swiss;
const UserGrid_t g_taiwan(23, 121, 0.9999, 250000, 0);
const Ups_t g_ups;
const Utm_t g_utm;
const WestMalaysian_t g_westMalaysian;
const Dutch_t g_dutch;
const UserGrid_t g_finnish(29, 27, 1, 3500000, 0);
const UserGrid_t g_qatar(30, 51.21666667, 0.99999, 200000, -2405140);
const SouthAfrican_t g_southAfrican;
const TwoParallelLambertConicConformal_t g_hungarian(33, 47.14439372, 19.04857178, 47.81900336, 46.46970425,
                                                     650084.9, 200029.8);
const UserGrid_t g_swedishRt90(34, 15.80628, 1.0000056, 1500064.2, -667.7);
const TwoParallelLambertConicConformal_t g_icelandic(35, 65, -19, 64.25, 65.75, 500000, 500000);

// One row of kNames. GridNameMessage uses the grid id as the array index, so the rows must stay in
// id order without gaps. Ids 27 and 31 therefore have rows although no static object exists for
// them.
struct Name_t {
    int id;
    std::uint32_t message;
    // EnglishGridNames skips a null name, so such a grid cannot be found by English name but still
    // has a localized one.
    const char* english;  // null: no English name
};

// The degree sign is UTF-8, the narrow text of this program.
constexpr Name_t kNames[] = {
    {0, 5229, "British National Grid"},
    {1, 5230, "German Gauss-Krueger"},
    {2, 5233, "India Zone 0"},
    {3, 5234, "India Zone IA"},
    {4, 5235, "India Zone IB"},
    {5, 5236, "India Zone IIA"},
    {6, 5237, "India Zone IIB"},
    {7, 5238, "India Zone IIIA"},
    {8, 5239, "India Zone IIIB"},
    {9, 5240, "India Zone IVA"},
    {10, 5241, "India Zone IVB"},
    {11, 5246, "Indonesian Equatorial Grid"},
    {12, 5242, "Indonesian Irian Grid"},
    {13, 5243, "Indonesian South Grid"},
    {14, 5259, "Irish National Grid"},
    {15, 5288, "Lat/Lon hddd.ddddd\xC2\xB0"},
    {16, 5287, "Lat/Lon hddd\xC2\xB0mm.mmm'"},
    {17, 5286, "Lat/Lon hddd\xC2\xB0mm'ss.s\""},
    {18, 5290, "Maidenhead Grid"},
    {19, 5267, "MGRS"},
    {20, 5278, "New Zealand Grid"},
    {21, 5244, "Swedish Grid"},
    {22, 5279, "Swiss Grid"},
    {23, 5245, "Taiwan Grid"},
    {24, 5283, "UPS"},
    {25, 5305, "UTM"},
    {26, 5307, "West Malaysian Grid"},
    {27, 5300, "User Defined Grid"},
    {28, 5323, "Dutch Grid"},
    {29, 5324, "Finnish (KKJ-27) Grid"},
    {30, 5325, "QNG Grid"},
    {31, 5327, "Loran TD Grid"},
    {32, 5365, "South African"},
    {33, 5371, "Hungarian Grid"},
    {34, 5380, nullptr},
    {35, 5381, "Icelandic Grid"},
};

} // namespace

// The map is filled once, by the initializer of a function-local static, which the language runs a
// single time even when several threads arrive together. It does not own the grids.
const std::map<int, const Grid_t*>& GridCatalogue()
{
    static const std::map<int, const Grid_t*> catalogue = [] {
        // A new grid object has to be listed here to be found. The order is free, because the key
        // comes from the object itself.
        const Grid_t* const grids[] = {
            &g_british,   &g_gaussKrueger, &g_india0,    &g_indiaIA,      &g_indiaIB,        &g_indiaIIA,
            &g_indiaIIB,  &g_indiaIIIA,    &g_indiaIIIB, &g_indiaIVA,     &g_indiaIVB,       &g_indoEquatorial,
            &g_irian,     &g_indoSouth,    &g_irish,     &g_degrees,      &g_degMins,        &g_dms,
            &g_maidenhead, &g_mgrs,        &g_newZealand, &g_swedish,     &g_swiss,          &g_taiwan,
            &g_ups,       &g_utm,          &g_westMalaysian, &g_dutch,    &g_finnish,        &g_qatar,
            &g_southAfrican, &g_hungarian, &g_swedishRt90, &g_icelandic,
        };
        std::map<int, const Grid_t*> map;
        // emplace keeps the first entry for a key, so a second grid with an id already present
        // would be dropped without an error. Ids must be unique.
        for (const Grid_t* grid : grids) map.emplace(grid->GetId(), grid);
        return map;
    }();
    return catalogue;
}

FoundGrid_t FindGrid(int gridId)
{
    const auto& catalogue = GridCatalogue();
    const auto it = catalogue.find(gridId);
    // The grid pointer is never null, so callers can use it without a check. Only the flag tells
    // the fallback from a real match: id 16 gives g_degMins with true, id 27 gives the same object
    // with false.
    if (it == catalogue.end()) return FoundGrid_t{&g_degMins, false};
    return FoundGrid_t{it->second, true};
}

std::uint32_t GridNameMessage(int gridId)
{
    // This check guards the array access below. Ids 27 and 31 pass it, unlike in FindGrid, since
    // they have names: 27 gives message 5279 + 21 = 5300.
    if (gridId < 0 || gridId > kLastGrid) throw GridNameNotFound_t(__FILE__, __LINE__);
    return kNames[gridId].message;
}

const std::map<std::string, int>& EnglishGridNames()
{
    static const std::map<std::string, int> names = [] {
        // Sorted by name, not by id. Names must differ from each other, as emplace would ignore a
        // repeated one.
        std::map<std::string, int> map;
        for (const Name_t& n : kNames)
            if (n.english) map.emplace(n.english, n.id);
        return map;
    }();
    return names;
}

} // namespace geo
