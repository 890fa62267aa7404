#ifndef TESTS_AFX_TESTREGISTRY_H
#define TESTS_AFX_TESTREGISTRY_H
// A registry store of its own in a scratch folder, for each test that keeps window state.

#include "pal/PAL_Registry.h"
#include "support/TestSupport.h"
#include "win/WIN_RegKey.h"

#include <memory>

struct TestRegistry_t {
    support::TempDir_t dir;
    std::shared_ptr<pal::Registry_t> store = std::make_shared<pal::Registry_t>(dir / "user.db");
    win::RegKey_t root{store, "HKEY_CURRENT_USER"};
};

#endif
