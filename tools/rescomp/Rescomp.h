#ifndef RESCOMP_RESCOMP_H
#define RESCOMP_RESCOMP_H
// Rescomp.h - the resource compiler: reads the text sources of a language resource file
// (syntax in lang/README.md) into a pal::ResourceWriter_t, checking ids and placeholders.

#include "pal/PAL_ResourceFile.h"
#include "pal/PAL_Version.h"

#include <string>
#include <vector>

namespace rescomp {

// Every problem found, each "file:line: message"; compilation writes nothing when there is one.
struct Diagnostics_t {
    std::vector<std::string> errors;
    void Add(const std::string& file, int line, const std::string& message);
};

// Compiles one source text; files it names are read relative to baseFolder.
void CompileSource(const std::string& text, const std::string& fileName, const std::string& baseFolder,
                   pal::ResourceWriter_t& writer, Diagnostics_t& diagnostics);

// Checks a string-table text: "%%" or "%0"-"%9" only, digits used without gaps from 0; when
// declared >= 0 the number of arguments must equal it. Returns the problem, or "" when fine.
std::string CheckPlaceholders(const std::string& text, int declared);

// "1.2.3.4" into a version; false when malformed or a part exceeds 65535.
bool ParseVersion(const std::string& text, pal::FileVersion_t& version);

// The C++ source that places the block in the program's version section.
std::string VersionBlockSource(const pal::VersionBlock_t& block, const std::string& product);

} // namespace rescomp

#endif
