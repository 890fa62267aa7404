// TDB_DlgTestMain.cpp - the offscreen platform, standard registry hives in a scratch folder
// (dialogs keep their positions under the program's settings key), one application object.
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    support::TempDir_t hives;
    ::setenv("VELMOR_REGISTRY_DIR", hives.Path().c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    int result = 0;
    {
        pal::gui::Application_t app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
