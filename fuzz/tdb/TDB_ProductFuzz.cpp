// The product file reader over a memory stream, then the integrity check over the same bytes in
// a scratch file. Bad files fail with glo::Exception_t. While a file is read no single allocation
// may exceed what the file's size explains, and what a read product holds is bounded by its bytes.

#include "FUZZ_Check.h"
#include "FUZZ_Scratch.h"
#include "bin/BIN_Stream.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Region.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

#include <sanitizer/allocator_interface.h>

namespace {

using fuzzsupport::Require;

// The largest single allocation allowed while parsing; 0 when not parsing.
thread_local std::size_t g_allocationLimit = 0;

void CheckAllocation(const volatile void*, std::size_t size)
{
    if (g_allocationLimit != 0 && size > g_allocationLimit) {
        std::fprintf(stderr, "fuzz property broken: an allocation of %zu bytes while reading a product file\n", size);
        std::abort();
    }
}

void IgnoreFree(const volatile void*) {}

class AllocationLimit_t {
public:
    // Record payloads are copied into growing buffers of at most twice the 64 KiB a record holds.
    explicit AllocationLimit_t(std::size_t fileSize)
    {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(CheckAllocation, IgnoreFree) != 0;
        Require(installed, "the allocation hook is installed");
        g_allocationLimit = 2 * fileSize + 256 * 1024;
    }
    ~AllocationLimit_t() { g_allocationLimit = 0; }
};

void CheckBounds(const tdb::Product_t& product, std::size_t size)
{
    // Every region record takes 28 bytes at least, a subfile size 4, a pair 2, a named entry 2.
    std::size_t subfiles = 0, pairs = 0;
    std::ostringstream dump;
    for (const auto& entry : product.GetRegions()) {
        if (const auto* leaf = dynamic_cast<const tdb::LeafRegion_t*>(entry.second)) {
            subfiles += leaf->GetSubfiles().size();
            pairs += leaf->GetPairs().size();
        }
        entry.second->GetSize();
        entry.second->Dump(dump);
    }
    Require(product.GetRegions().Count() * 28 <= size, "regions fit in the file");
    Require(subfiles * 4 <= size, "subfile sizes fit in the file");
    Require(pairs * 2 <= size, "pairs fit in the file");
    Require(product.GetRegionNames().GetNames().size() * 2 <= size, "region names fit in the file");
    Require(product.GetSubRegionNames().GetNames().size() * 3 <= size, "sub-region names fit in the file");
    Require(product.GetCopyright().Count() <= size, "copyrights fit in the file");
    product.GetRegions().GetSize();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string path = fuzzsupport::Scratch_t::Write("product.tdb", data, size);
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    tdb::Product_t product("maps", "base.img", path, {}, {}, {}, false);
    try {
        const AllocationLimit_t limit(size);
        bin::basic_stringstream in(bytes, std::ios_base::in);
        product.Read(in);
    } catch (const glo::Exception_t&) {
        return 0;
    }
    Require(size >= 3, "a product file holds its header");
    CheckBounds(product, size);
    try {
        tdb::ProductDir_t::CheckIntegrity(product);
    } catch (const tdb::ProductDir_t::TdbFileError_t&) {
    }
    return 0;
}
