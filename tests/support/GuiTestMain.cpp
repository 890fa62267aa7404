// GuiTestMain.cpp - main of the GUI test programs: the offscreen platform unless another is
// asked for, one application object, then every test on the user-interface thread. Built a
// second time with VELMOR_GUI_TEST_RESOURCES for programs that, as the real ones do first, check
// and load their language resource file before anything else.
#include "pal/gui/PAL_Application.h"

#include "support/TestSupport.h"

#ifdef VELMOR_GUI_TEST_RESOURCES
#include "win/WIN_Resource.h"

#include <cstdio>
#include <string>
#endif

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    // Window state the tests store never reaches the user's own registry.
    support::TempDir_t registry;
    ::setenv("VELMOR_REGISTRY_DIR", registry.Path().c_str(), 0);
    testing::InitGoogleTest(&argc, argv);
#ifdef VELMOR_GUI_TEST_RESOURCES
    if (const std::string problem = win::CheckResourceModule(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
#endif
    int result = 0;
    {
        pal::gui::Application_t app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
