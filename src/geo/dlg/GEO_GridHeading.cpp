// GEO_GridHeading.cpp - the grid datum rules.
#include "geo/dlg/GEO_GridHeading.h"

#include "geo/GEO_GridCatalogue.h"
#include "glo/GLO_Exception.h"

namespace geo {

const std::map<int, GridDatumRule_t>& GridDatumRules()
{
    // Built on the first call and shared by later ones; the language runs this initialisation once
    // even when first calls coincide.
    static const std::map<int, GridDatumRule_t> rules = [] {
        // Grids tied to the datum they were surveyed on.
        const std::map<int, Datums_t> own = {
            {0, Datums_t(95)},   {1, Datums_t(99)},   {14, Datums_t(52)}, {20, Datums_t(40)}, {21, Datums_t(107)},
            {22, Datums_t(25)},  {28, Datums_t(32)},  {29, Datums_t(36)}, {30, Datums_t(103)}, {34, Datums_t(129)},
        };
        std::map<int, GridDatumRule_t> table;
        for (int id = 0; id <= kLastGrid; ++id) {
            const auto it = own.find(id);
            // Grid 14 is listed above and gets datum 52 with anyDatum false; grid 2 is not, so it
            // gets WGS 84 with anyDatum true. Every id up to kLastGrid thus has an entry.
            table.emplace(id, it == own.end() ? GridDatumRule_t{kWgs84, true} : GridDatumRule_t{it->second, false});
        }
        return table;
    }();
    return rules;
}

GridDatumRule_t GridDatumRule(int gridId)
{
    const auto& rules = GridDatumRules();
    const auto it = rules.find(gridId);
    glo::Assert(it != rules.end(), __FILE__, __LINE__);
    return it->second;
}

} // namespace geo
