#ifndef TESTS_FND_APPWINDOW_H
#define TESTS_FND_APPWINDOW_H
// Tarvik's main map window over the Liechtenstein product of velmor-mapgen (Map data ©
// OpenStreetMap contributors, ODbL), 800 x 600, not following the vessel.

#include "DemoView.h"
#include "FND_RealProduct.h"
#include "app/views/APP_MapWindow.h"

#include <memory>

namespace fndtest {

inline std::unique_ptr<app::MapWindow_t> MakeLiechtensteinWindow()
{
    auto window = std::make_unique<app::MapWindow_t>();
    window->showProductNotice = [](const tdb::Product_t&) {};
    window->Create(nullptr, 1);
    window->PreSubclassWindow();
    demo::OpenFolderProduct(*window, LiechtensteinProductFolder());
    window->MoveWindow({0, 0, 800, 600});
    window->UpdateScreenSize();
    window->SetFollowFlags({false, false});
    return window;
}

} // namespace fndtest

#endif
