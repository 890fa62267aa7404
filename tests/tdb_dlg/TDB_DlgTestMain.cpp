// TDB_DlgTestMain.cpp - the offscreen platform, standard registry hives in a scratch folder
// (dialogs keep their positions under the program's settings key), the resource file, one
// application object.
#include "pal/gui/PAL_Application.h"
#include "support/TestSupport.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    support::TempDir_t hives;
    ::setenv("VELMOR_REGISTRY_DIR", hives.Path().c_str(), 1);
    testing::InitGoogleTest(&argc, argv);
    // As the programs do first: the resource file, so that strings load from the start.
    if (const std::string problem = win::CheckResourceModule(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 1;
    }
    int result = 0;
    {
        pal::gui::Application_t app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}
