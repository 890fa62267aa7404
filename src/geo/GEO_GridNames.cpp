/*
 * Translates between grid ids and names: English names to ids through the catalogue's map, and ids
 * to localized names through a list loaded once and kept, so a later change of language does not
 * alter it.
 */
#include "geo/GEO_GridCatalogue.h"

#include "glo/GLO_Exception.h"

#include <vector>

namespace geo {

namespace {

// Built on the first call, through the string loader of the language file in use.
const std::vector<std::string>* LocalizedNames()
{
    static std::vector<std::string> names;
    static bool built = false;
    if (!built) {
        // Loaded into a local list first: if a load throws, names stays empty and built stays
        // false, and the next call starts again. Position in the list equals the grid id.
        std::vector<std::string> loaded;
        for (int id = 0; id <= kLastGrid; ++id)
            loaded.push_back(glo::LoadString(GridNameMessage(id)));
        names = std::move(loaded);
        built = true;
    }
    return &names;
}

} // namespace

int GridIdFromEnglishName(const std::string& name)
{
    const auto& names = EnglishGridNames();
    const auto it = names.find(name);
    if (it == names.end()) throw GridNameNotFound_t(__FILE__, __LINE__);
    return it->second;
}

const std::string& GridName(int gridId)
{
    if (gridId < 0 || gridId > kLastGrid) throw GridNameNotFound_t(__FILE__, __LINE__);
    return (*LocalizedNames())[static_cast<std::size_t>(gridId)];
}

} // namespace geo
