// MPL_ProcessRegistry.cpp - the registry of the mpl_tests process, set up before the first test:
// hives in a scratch folder of its own (never the user's) with the maker's product and family
// keys (support::MakeProcessRegistryKeys); a test that installs a product later copies it in.
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class ProcessRegistry_t : public testing::Environment {
public:
    void SetUp() override
    {
        static support::TempDir_t folder;
        // A folder given from outside stays the process's.
        ::setenv("VELMOR_REGISTRY_DIR", folder.Path().c_str(), 0);
        support::MakeProcessRegistryKeys();
    }
};

[[maybe_unused]] testing::Environment* const registry = testing::AddGlobalTestEnvironment(new ProcessRegistry_t);

} // namespace
