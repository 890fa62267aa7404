#include "doc/DOC_RecordStream.h"

namespace doc {

ORecordStream_t::ORecordStream_t(const Info_t& header, std::streambuf* buffer)
    : bin::basic_ostream(buffer), Versions_t(header)
{
    Info_t::Write(*this, header);
}

ORecordStream_t::ORecordStream_t(const Info_t& header, std::streambuf* buffer, PayloadTag_t)
    : bin::basic_ostream(buffer), Versions_t(header)
{
}

Info_t IRecordStream_t::ReadHeader(bin::basic_istream& in)
{
    Info_t header;
    Info_t::Read(in, header);
    return header;
}

IRecordStream_t::IRecordStream_t(std::streambuf* buffer)
    : bin::basic_istream(buffer), Versions_t(Info_t())
{
    // The base is complete here, so the header can be read through this stream itself.
    static_cast<Versions_t&>(*this) = Versions_t(ReadHeader(*this));
}

IRecordStream_t::IRecordStream_t(const Info_t& header, std::streambuf* buffer)
    : bin::basic_istream(buffer), Versions_t(header)
{
}

std::uint64_t IRecordStream_t::BytesLeft()
{
    std::streambuf* buffer = rdbuf();
    if (buffer == nullptr) return 0;
    const auto here = buffer->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
    if (here == std::streampos(-1)) return 0;
    const auto end = buffer->pubseekoff(0, std::ios_base::end, std::ios_base::in);
    buffer->pubseekpos(here, std::ios_base::in);
    if (end == std::streampos(-1) || end < here) return 0;
    return static_cast<std::uint64_t>(end - here);
}

} // namespace doc
