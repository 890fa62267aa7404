#ifndef TESTS_SUPPORT_SUP_DEMOTOWNMAP_H
#define TESTS_SUPPORT_SUP_DEMOTOWNMAP_H
// SUP_DemoTownMap.h - the demo town's product made once in a folder that lives as long as the
// test program and installed into the process's registry (the demo's catalogue becomes the
// process's, whatever a test read of the registry before), and a main map window opened on it.
// Programs that use it link demo_product, demo_view, app_views and product_support, and keep
// the GUI test main's scratch registry.

#include "DemoTown.h"
#include "DemoView.h"
#include "app/views/APP_MapWindow.h"
#include "support/SUP_ProductRegistry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace support {

// The maker's keys in the process's registry before the first test.
class DemoTownRegistry_t : public testing::Environment {
public:
    void SetUp() override { MakeProcessRegistryKeys(); }
};
inline testing::Environment* const kDemoTownRegistry = testing::AddGlobalTestEnvironment(new DemoTownRegistry_t);

inline const std::string& DemoTownFolder()
{
    static TempDir_t folder;
    static const std::string path = [] {
        const demo::DemoLayout_t layout(folder.Path() + "/demo");
        demo::MakeDemoProduct(layout.folder);
        InstallIntoProcessRegistry(layout.registry);
        return layout.folder;
    }();
    return path;
}

// The window made a main map window over the demo town's product (its notice counted as shown).
inline void OpenDemoTownMap(app::MapWindow_t& window)
{
    window.Create(nullptr, 1);
    window.showProductNotice = [](const tdb::Product_t&) {};
    window.PreSubclassWindow();
    demo::OpenFolderProduct(window, DemoTownFolder());
}

} // namespace support

#endif
