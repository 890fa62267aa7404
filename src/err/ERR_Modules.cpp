// ERR_Modules.cpp - modules from the dynamic linker's list, build ids from their note segments.
#include "err/ERR_Modules.h"

#include "pal/PAL_Folders.h"

#include <elf.h>
#include <link.h>

#include <cstring>

namespace err {

namespace {

std::string HexOf(const unsigned char* bytes, std::size_t size)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 15];
    }
    return text;
}

// The NT_GNU_BUILD_ID note of one loaded PT_NOTE segment, or empty.
std::string BuildIdOf(const unsigned char* notes, std::size_t size)
{
    std::size_t at = 0;
    while (at + sizeof(ElfW(Nhdr)) <= size) {
        ElfW(Nhdr) header;
        std::memcpy(&header, notes + at, sizeof header);
        // Name and descriptor are each padded to a multiple of 4: a length of 4 stays 4, 5 becomes
        // 8.
        const std::size_t name = (header.n_namesz + 3) & ~std::size_t(3);
        const std::size_t desc = (header.n_descsz + 3) & ~std::size_t(3);
        const std::size_t body = at + sizeof header;
        // The descriptor counts without its padding, so a last note that ends unpadded at the
        // segment's end is still accepted.
        if (body + name + header.n_descsz > size) break;
        // Note types have meaning only within their owner's name, so the name is compared too; its
        // length of 4 includes the closing zero byte.
        if (header.n_type == NT_GNU_BUILD_ID && header.n_namesz == 4 && std::memcmp(notes + body, "GNU", 4) == 0)
            return HexOf(notes + body + name, header.n_descsz);
        at = body + name + desc;
    }
    return {};
}

int AddModule(dl_phdr_info* info, std::size_t, void* data)
{
    auto& modules = *static_cast<std::vector<Module_t>*>(data);
    Module_t module;
    module.bias = info->dlpi_addr;
    module.path = info->dlpi_name != nullptr ? info->dlpi_name : "";
    // The dynamic linker lists the program first and without a name. A later nameless entry stays
    // empty and is dropped below.
    if (module.path.empty() && modules.empty()) module.path = pal::ProgramPath();
    bool any = false;
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& segment = info->dlpi_phdr[i];
        if (segment.p_type == PT_LOAD) {
            const std::uintptr_t start = info->dlpi_addr + segment.p_vaddr;
            const std::uintptr_t end = start + segment.p_memsz;
            // The first segment sets both bounds, as a minimum against the initial 0 would stay 0.
            // Segments 0x1000-0x2000 and 0x3000-0x3800 give 0x1000-0x3800, gap included.
            module.start = any ? std::min(module.start, start) : start;
            module.end = any ? std::max(module.end, end) : end;
            any = true;
        } else if (segment.p_type == PT_NOTE && module.buildId.empty()) {
            module.buildId =
                BuildIdOf(reinterpret_cast<const unsigned char*>(info->dlpi_addr + segment.p_vaddr), segment.p_memsz);
        }
    }
    if (any && !module.path.empty()) modules.push_back(std::move(module));
    // Zero lets dl_iterate_phdr go on to the next module; another value would end the walk.
    return 0;
}

} // namespace

std::vector<Module_t> LoadedModules()
{
    std::vector<Module_t> modules;
    dl_iterate_phdr(&AddModule, &modules);
    return modules;
}

ae1::ReturnAddress_t Locate(std::uint64_t address, const std::vector<Module_t>& modules)
{
    ae1::ReturnAddress_t entry;
    entry.address = address;
    for (const Module_t& module : modules) {
        if (address < module.start || address >= module.end) continue;
        entry.module = module.path;
        entry.buildId = module.buildId;
        // Measured from the bias, not from start, to match addresses in the file: address
        // 0x7f0000001234 with bias 0x7f0000000000 gives 0x1234.
        entry.offset = address - module.bias;
        break;
    }
    return entry;
}

} // namespace err
