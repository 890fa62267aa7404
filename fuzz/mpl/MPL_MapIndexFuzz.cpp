// The map index of a product family: any bytes give records or an assertion failure (a wrong
// signature or record size), never a crash or an allocation beyond what the file can hold.

#include "FUZZ_Check.h"
#include "glo/GLO_Exception.h"
#include "mpl/MPL_MapIndex.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        const std::vector<mpl::MapIndexRecord_t> records = mpl::ParseMapIndex(bytes);
        fuzzsupport::Require(records.size() <= (size >= 14 ? (size - 14) / 12 : 0), "records the file cannot hold");
        for (const mpl::MapIndexRecord_t& r : records) (void)mpl::FindInMapIndex(records, r.mapId);
    } catch (const glo::Assert_t&) {
    }
    return 0;
}
