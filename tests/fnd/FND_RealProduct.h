#ifndef TESTS_FND_REALPRODUCT_H
#define TESTS_FND_REALPRODUCT_H
// The product velmor-mapgen makes of the Liechtenstein extract of the shared data (Map data ©
// OpenStreetMap contributors, ODbL), installed in a scratch registry that the process-wide
// product catalogue reads. Made once per test program.

#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace fndtest {

inline std::string LiechtensteinExtract()
{
    return std::string(VELMOR_SOURCE_DIR) + "/../shared/data/osm/liechtenstein-2013-08-03.osm.pbf";
}

// True when the product was made (and VELMOR_REGISTRY_DIR points at its registry).
inline bool MakeLiechtensteinProduct()
{
    static support::TempDir_t* scratch = nullptr;
    static bool made = false;
    if (scratch) return made;
    scratch = new support::TempDir_t;
    if (!std::filesystem::exists(LiechtensteinExtract())) return false;
    const std::string folder = *scratch / "product";
    const std::string command = std::string("'") + VELMOR_MAPGEN_PROGRAM + "' '" + LiechtensteinExtract() + "' '" + folder +
                                "' >'" + (*scratch / "out.txt") + "' 2>&1";
    if (std::system(command.c_str()) != 0) return false;
    ::setenv("VELMOR_REGISTRY_DIR", (folder + "/registry").c_str(), 1);
    made = true;
    return made;
}

} // namespace fndtest

#endif
