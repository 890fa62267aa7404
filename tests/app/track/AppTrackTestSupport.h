#ifndef APP_TRACK_TEST_SUPPORT_H
#define APP_TRACK_TEST_SUPPORT_H
// What the track tests share: a reference script of this folder run with its input (numbers out),
// and the pictures of dialogs saved when VELMOR_SHOTS_DIR names a folder.
#include "pal/gui/PAL_Application.h"
#include "pal/gui/PAL_Dialog.h"

#include <gtest/gtest.h>

#include <QImage>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tracktest {

// False when python3 or the script's module is missing.
inline bool RunReference(const std::string& script, const std::string& input, std::vector<double>& out)
{
    char name[] = "/tmp/app_track_reference_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return false;
    ::close(fd);
    std::ofstream(name) << input;
    // Debian's own interpreter carries the modules; another python3 may come first on the path.
    const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" + VELMOR_APP_TRACK_SOURCE_DIR + "/" + script + "' < '" + name + "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    while (pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr) text += buffer;
    const int status = pipe != nullptr ? ::pclose(pipe) : -1;
    std::remove(name);
    if (status != 0) return false;
    std::istringstream words(text);
    out.clear();
    for (double v; words >> v;) out.push_back(v);
    return true;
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
