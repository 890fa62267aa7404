#include "tdb/TDB_Payload.h"

#include "glo/GLO_Exception.h"

namespace tdb::detail {

std::uint64_t BytesLeft(bin::basic_istream& in)
{
    if (in.fail()) return 0;
    const auto here = in.tellg();
    if (here == bin::basic_istream::pos_type(-1)) return 0;
    in.seekg(0, std::ios_base::end);
    const auto end = in.tellg();
    in.seekg(here);
    if (end == bin::basic_istream::pos_type(-1) || end < here) return 0;
    return static_cast<std::uint64_t>(end - here);
}

void ThrowBadRecord(const char* sourceFile, unsigned line, const std::string& message)
{
    throw glo::Exception_t(sourceFile, line, message, {});
}

} // namespace tdb::detail
