// GuiTestMain.cpp - main of the GUI test programs: the offscreen platform unless another is
// asked for, one application object, then every test on the user-interface thread.
#include "pal/gui/PAL_Application.h"

#include "support/TestSupport.h"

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
    int result = 0;
    {
        pal::gui::Application_t app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
