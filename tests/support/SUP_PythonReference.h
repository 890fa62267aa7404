#ifndef SUP_PYTHONREFERENCE_H
#define SUP_PYTHONREFERENCE_H
// An independent reference in Python: the script run with the input on stdin, the numbers it
// prints read back. False when python3 or a module the script needs is missing, so that the test
// can skip clearly.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace support {

inline bool RunPythonReference(const std::string& script, const std::string& input, std::vector<double>& out)
{
    char name[] = "/tmp/python_reference_XXXXXX";
    const int fd = ::mkstemp(name);
    if (fd < 0) return false;
    ::close(fd);
    std::ofstream(name) << input;
    // Debian's own interpreter carries the modules; another python3 may come first on the path.
    const std::string python = ::access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    const std::string command = python + " '" + script + "' < '" + name + "' 2>/dev/null";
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

} // namespace support

#endif
