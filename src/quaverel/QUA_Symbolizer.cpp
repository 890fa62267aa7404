// QUA_Symbolizer.cpp - addresses to functions with libdw.
#include "quaverel/QUA_Symbolizer.h"

#include <cxxabi.h>
#include <elfutils/libdw.h>
#include <elfutils/libdwfl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quaverel {

// Turns the module and offset of a trace entry into a function name and source line with libdw.
// DescribeTrace writes one line per entry and asks Describe for the names; Describe gets the
// module from Open, compares build ids and then looks up the symbol and its line. Open caches one
// Module_t per path in modules_, also for a file that could not be used, so a path is tried once.
// Each Module_t owns its Dwfl session, and the module handle in it is valid only until dwfl_end.
struct Symbolizer_t::Module_t {
    Dwfl* dwfl = nullptr;
    Dwfl_Module* module = nullptr;
    std::string buildId;
    ~Module_t()
    {
        if (dwfl) dwfl_end(dwfl);
    }
};

namespace {

// The modules are files on disk and not a running process, hence the offline section addresses.
// The null member leaves the debug-info search path at libdwfl's default.
const Dwfl_Callbacks kCallbacks = {
    dwfl_build_id_find_elf,
    dwfl_standard_find_debuginfo,
    dwfl_offline_section_address,
    nullptr,
};

std::string Demangled(const char* name)
{
    int status = 0;
    char* plain = abi::__cxa_demangle(name, nullptr, nullptr, &status);
    // A name that is not a mangled one, such as main, fails to demangle and is kept as it stands.
    // The buffer comes from malloc, and free accepts the null of a failure.
    std::string text = status == 0 && plain ? plain : name;
    std::free(plain);
    return text;
}

// The source line of an address by the line tables of every unit: libdw's own lookup misses
// units whose address ranges clang writes as range lists.
std::string LineOf(Dwfl_Module* module, Dwarf_Addr address)
{
    // The quick lookup goes first; the walk over the units runs only when it yields no file name.
    if (Dwfl_Line* line = dwfl_module_getsrc(module, address)) {
        int number = 0;
        if (const char* file = dwfl_lineinfo(line, nullptr, &number, nullptr, nullptr, nullptr))
            return std::string(file) + ":" + std::to_string(number);
    }
    Dwarf_Addr bias = 0;
    Dwarf* dwarf = dwfl_module_getdwarf(module, &bias);
    if (!dwarf) return {};
    Dwarf_Off offset = 0, next = 0;
    std::size_t headerSize = 0;
    while (dwarf_nextcu(dwarf, offset, &next, &headerSize, nullptr, nullptr, nullptr) == 0) {
        Dwarf_Die unit;
        Dwarf_Lines* lines = nullptr;
        std::size_t count = 0;
        // A unit's first entry follows its header: a unit at 0x100 with an 11-byte header has it
        // at 0x10b. A unit without line tables is passed over.
        if (dwarf_offdie(dwarf, offset + headerSize, &unit) && dwarf_getsrclines(&unit, &lines, &count) == 0) {
            // A row covers the addresses from its own up to the next row's, so the last row has no
            // range and the loop stops before it.
            for (std::size_t i = 0; i + 1 < count; ++i) {
                Dwarf_Line* line = dwarf_onesrcline(lines, i);
                Dwarf_Addr from = 0, to = 0;
                bool end = false;
                dwarf_lineaddr(line, &from);
                dwarf_lineaddr(dwarf_onesrcline(lines, i + 1), &to);
                dwarf_lineendsequence(line, &end);
                // The bias is taken off to compare in the DWARF data's own addresses. With rows at
                // 0x10 and 0x18, 0x14 belongs to the first and 0x18 no longer does. A row that
                // ends a sequence covers nothing, since the next one starts elsewhere.
                if (end || from > address - bias || to <= address - bias) continue;
                int number = 0;
                dwarf_lineno(line, &number);
                const char* file = dwarf_linesrc(line, nullptr, nullptr);
                return file ? std::string(file) + ":" + std::to_string(number) : std::string();
            }
        }
        offset = next;
    }
    return {};
}

std::string Hex(std::uint64_t value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

Symbolizer_t::Symbolizer_t() = default;
Symbolizer_t::~Symbolizer_t() = default;

Symbolizer_t::Module_t* Symbolizer_t::Open(const std::string& path)
{
    auto found = modules_.find(path);
    if (found != modules_.end()) return found->second.get();
    auto module = std::make_unique<Module_t>();
    module->dwfl = dwfl_begin(&kCallbacks);
    // A report names its modules: only a regular file is read. Opened without waiting, so that
    // a FIFO or a device named there cannot block; libdwfl reads (and closes) that descriptor.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat info{};
    // Anything but a regular file is dropped. For a regular one, F_SETFL with 0 takes O_NONBLOCK
    // off again before libdwfl reads.
    if (fd >= 0 && (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0)) {
        ::close(fd);
        fd = -1;
    }
    if (module->dwfl && fd >= 0) {
        dwfl_report_begin(module->dwfl);
        // Bias 0: the module's addresses are those of its file, as the report's offsets are.
        module->module = dwfl_report_elf(module->dwfl, path.c_str(), path.c_str(), fd, 0, false);
        // libdwfl takes the descriptor over only on success; after a failure it is still ours to
        // close.
        if (!module->module) ::close(fd);
        dwfl_report_end(module->dwfl, nullptr, nullptr);
        const unsigned char* bits = nullptr;
        GElf_Addr vaddr = 0;
        const int size = module->module ? dwfl_module_build_id(module->module, &bits, &vaddr) : 0;
        static const char kDigits[] = "0123456789abcdef";
        // Two lower-case digits per byte, 0xa7 giving "a7", the form Describe compares with the
        // report's. Without a build id size is not positive and the text stays empty.
        for (int i = 0; i < size; ++i) {
            module->buildId += kDigits[bits[i] >> 4];
            module->buildId += kDigits[bits[i] & 15];
        }
    }
    // Taken before the move empties module; the object itself stays where it is, owned by the
    // cache.
    Module_t* result = module.get();
    modules_[path] = std::move(module);
    return result;
}

std::string Symbolizer_t::Describe(const ae1::ReturnAddress_t& entry, bool returnAddress)
{
    if (entry.module.empty() || !entry.offset) return {};
    Module_t* module = Open(entry.module);
    if (!module->module) return {};
    // In a rebuilt module the offset may fall in another function, so no name is given. An entry
    // that carries no build id is not checked.
    if (!entry.buildId.empty() && module->buildId != entry.buildId) return "(the module has changed since)";
    // A return address points after its call; the call itself is one byte earlier.
    const Dwarf_Addr address = *entry.offset - (returnAddress && *entry.offset > 0 ? 1 : 0);
    const char* name = dwfl_module_addrname(module->module, address);
    std::string text = name ? Demangled(name) : std::string();
    const std::string line = LineOf(module->module, address);
    if (!line.empty()) {
        // Only the file name is kept: /src/app/main.cpp:42 becomes (main.cpp:42), also when no
        // function name was found.
        const std::size_t slash = line.rfind('/');
        text += (text.empty() ? "(" : " (") + (slash == std::string::npos ? line : line.substr(slash + 1)) + ")";
    }
    return text;
}

std::string Symbolizer_t::DescribeTrace(const std::vector<ae1::ReturnAddress_t>& trace, bool firstIsFault)
{
    std::string text;
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const ae1::ReturnAddress_t& entry = trace[i];
        text += "#" + std::to_string(i) + " " + Hex(entry.address);
        if (entry.offset) {
            const char* slash = std::strrchr(entry.module.c_str(), '/');
            text += " " + std::string(slash ? slash + 1 : entry.module.c_str()) + "+" + Hex(*entry.offset);
        }
        // Only entry 0 can be the faulting instruction and is then looked up as it is; later
        // entries are return addresses. An empty description leaves the address, with module and
        // offset if known.
        const std::string described = Describe(entry, !(i == 0 && firstIsFault));
        if (!described.empty()) text += " " + described;
        text += "\n";
    }
    return text;
}

} // namespace quaverel
