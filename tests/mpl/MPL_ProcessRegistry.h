#ifndef TESTS_MPL_MPL_PROCESSREGISTRY_H
#define TESTS_MPL_MPL_PROCESSREGISTRY_H
// MPL_ProcessRegistry.h - the registry of the mpl_tests process: hives in a scratch folder of
// its own from before the first test (never the user's), the maker's product and family keys
// present but empty. The catalogue reads the hives and keys it finds when a test first opens
// it and keeps them, so a test that installs a product later copies it into these hives.

#include <string>

namespace mpltest {

// Copies everything below the maker's key of the hives in the folder (as velmor-mapgen leaves
// them) into the process's hives.
void InstallIntoProcessRegistry(const std::string& registryFolder);

} // namespace mpltest

#endif
