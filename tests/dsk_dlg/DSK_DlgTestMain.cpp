// DSK_DlgTestMain.cpp - the offscreen platform, the resource file (the box's caption is one of
// its strings), one application object.
#include "pal/gui/PAL_Application.h"
#include "win/WIN_Resource.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    testing::InitGoogleTest(&argc, argv);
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
