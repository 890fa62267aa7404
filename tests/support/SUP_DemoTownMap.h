#ifndef TESTS_SUPPORT_SUP_DEMOTOWNMAP_H
#define TESTS_SUPPORT_SUP_DEMOTOWNMAP_H
// SUP_DemoTownMap.h - the demo town's product made once in a folder that lives as long as the
// test program, its registry the process's (the demo's catalogue becomes the process's), and a
// main map window opened on it. Programs that use it link demo_product, demo_view and app_views.

#include "DemoTown.h"
#include "DemoView.h"
#include "app/views/APP_MapWindow.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace support {

inline const std::string& DemoTownFolder()
{
    static TempDir_t folder;
    static const std::string path = [] {
        demo::MakeDemoProduct(folder.Path() + "/demo");
        ::setenv("VELMOR_REGISTRY_DIR", demo::DemoLayout_t(folder.Path() + "/demo").registry.c_str(), 1);
        return folder.Path() + "/demo";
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
