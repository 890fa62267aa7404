#ifndef TESTS_SUPPORT_SUP_SCRATCHREGISTRY_H
#define TESTS_SUPPORT_SUP_SCRATCHREGISTRY_H
// SUP_ScratchRegistry.h - the hives of a test program without the GUI test main (which keeps its
// own) in a scratch folder, set before the first test: the process's hives are those of the
// first read of the registry, and no test reaches the user's own settings. A folder given from
// outside stays the process's.

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace support {

class ScratchRegistry_t : public testing::Environment {
public:
    void SetUp() override
    {
        static TempDir_t folder;
        ::setenv("VELMOR_REGISTRY_DIR", folder.Path().c_str(), 0);
    }
};
inline testing::Environment* const kScratchRegistry = testing::AddGlobalTestEnvironment(new ScratchRegistry_t);

} // namespace support

#endif
