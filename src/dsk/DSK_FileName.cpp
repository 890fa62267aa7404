/*
 * Turns a name into its upper-case 8.3 form by splitting it, refusing drive or folder parts and
 * checking both lengths before anything is converted.
 */
#include "dsk/DSK_FileName.h"

#include "dsk/DSK_Exceptions.h"
#include "glo/GLO_SplitPath.h"

namespace dsk {

namespace {

std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

} // namespace

std::string NormalizeFileName(const std::string& name)
{
    const win::SplitPath_t parts(name);
    if (!parts.GetDrive().empty() || !parts.GetDirectory().empty()) throw BadFileName_t(__FILE__, __LINE__, name);
    const std::string& base = parts.GetFileName();
    const std::string& extension = parts.GetExtension();
    // The extension counts its dot: ".TXT" has size 4, so 4 - 1 = 3 passes. A lone "." has size 1
    // and is left out of the result.
    if (base.size() > 8 || (extension.size() > 1 && extension.size() - 1 > 3)) throw BadFileName_t(__FILE__, __LINE__, name);
    std::string result = Upper(base);
    if (extension.size() > 1) result += Upper(extension);
    return result;
}

} // namespace dsk
