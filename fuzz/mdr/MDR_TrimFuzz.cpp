// Fuzz target: a product family's search index trimmed to some of its maps. The input is one
// byte choosing the kept maps (bit i keeps the index's map i + 1) followed by the MDR file. The
// size estimate and the trim run; a damaged index must end in the trimmer's errors, never in a
// crash, a hang or a huge allocation.

#include "mdr/MDR_Trimmer.h"

#include "support/SUP_MapFiles.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

const std::string& OutputPath()
{
    static const std::string path = [] {
        char name[] = "/tmp/fuzz-mdr-trim-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        std::atexit([] { std::remove(OutputPath().c_str()); });
        return std::string(name);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    auto image = std::make_shared<support::MemImage_t>();
    image->Put("INDEX.MDR", support::Bytes_t(data + 1, data + size));
    MDB_mdr_type mdr;
    if (MDB_mdr_open(&mdr, "INDEX", nullptr, support::MemImage_t::Location(image)) != MDB_OK) return 0;
    std::vector<std::uint32_t> ids;
    for (std::uint32_t n = 1; n <= mdr.sec[1].count && n <= 8; ++n) {
        std::uint32_t id = 0;
        if ((data[0] >> (n - 1) & 1) && MDB_mdr_get_map_id(&mdr, n, &id) == MDB_OK) ids.push_back(id);
    }
    try {
        mdr::Trimmer_t sizing(mdr);
        (void)sizing.TrimmedSize(ids);
        mdr::Trimmer_t t(mdr);
        t.Trim(OutputPath(), ids, nullptr, nullptr);
    } catch (const mdr::Exception_t&) {
    }
    MDB_mdr_close(&mdr);
    return 0;
}
