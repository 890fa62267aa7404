// GuiTestMain.cpp - main of the GUI test programs: the offscreen platform unless another is
// asked for, one application object, then every test on the user-interface thread.
#include "pal/gui/PAL_Application.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    testing::InitGoogleTest(&argc, argv);
    pal::gui::Application_t app(argc, argv);
    return RUN_ALL_TESTS();
}
