#ifndef ERR_MODULES_H
#define ERR_MODULES_H
// ERR_Modules.h - the loaded modules (the program and its shared libraries) with their GNU build
// ids, so that an address can be kept as module, build id and offset: the only form in which it
// still means something once the process has gone.

#include "err/AE1_ErrorReport.h"

#include <cstdint>
#include <string>
#include <vector>

namespace err {

struct Module_t {
    std::uintptr_t start = 0, end = 0;  // the module's loaded segments
    std::uintptr_t bias = 0;            // address = bias + address in the file
    std::string path;
    std::string buildId;                // lower-case hexadecimal, empty when the module has none
};

// Every module loaded now.
std::vector<Module_t> LoadedModules();
// The return address with its module, build id and offset when one of the modules holds it.
ae1::ReturnAddress_t Locate(std::uint64_t address, const std::vector<Module_t>& modules);

} // namespace err

#endif
