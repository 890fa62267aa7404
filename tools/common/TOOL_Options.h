#ifndef TOOL_OPTIONS_H
#define TOOL_OPTIONS_H
// TOOL_Options.h - the --help and --version that every command-line tool answers alike.

#include <iostream>
#include <optional>
#include <string>

#ifndef VELMOR_TOOL_VERSION
#define VELMOR_TOOL_VERSION "unknown"
#endif

namespace tools {

// When the only argument is --help (or -h) or --version: the tool's usage on standard output (the
// usage function writes it to standard error when it answers a wrong call) or "NAME VERSION", and
// the exit status 0. Otherwise nothing, and the tool goes on with its arguments.
template <typename Usage_t>
std::optional<int> AnswerHelpOrVersion(int argc, char** argv, const char* name, Usage_t usage)
{
    if (argc != 2) return std::nullopt;
    const std::string arg = argv[1];
    if (arg == "--version") {
        std::cout << name << " " << VELMOR_TOOL_VERSION << "\n";
        return 0;
    }
    if (arg != "--help" && arg != "-h") return std::nullopt;
    std::streambuf* const errors = std::cerr.rdbuf(std::cout.rdbuf());
    usage();
    std::cerr.rdbuf(errors);
    return 0;
}

} // namespace tools

#endif
