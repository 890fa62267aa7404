#ifndef APP_TRACK_TEST_SUPPORT_H
#define APP_TRACK_TEST_SUPPORT_H
// What the track tests share: a reference script of this folder run with its input (numbers out),
// and the pictures of dialogs saved when VELMOR_SHOTS_DIR names a folder.
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"
#include "support/SUP_PythonReference.h"

#include <gtest/gtest.h>

#include <QImage>

#include <cstdlib>
#include <string>
#include <vector>

namespace tracktest {

// A reference script of this folder (false without python3 or its module).
inline bool RunReference(const std::string& script, const std::string& input, std::vector<double>& out)
{
    return support::RunPythonReference(std::string(VELMOR_APP_TRACK_SOURCE_DIR) + "/" + script, input, out);
}

inline void Shot(const pal::gui::Dialog_t& dialog, const std::string& name)
{
    const char* folder = std::getenv("VELMOR_SHOTS_DIR");
    if (folder == nullptr) return;
    pal::gui::Application_t::ProcessEvents();
    EXPECT_TRUE(dialog.Grab().save(QString::fromStdString(std::string(folder) + "/" + name)));
}

} // namespace tracktest

#endif
