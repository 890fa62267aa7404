/*
 * Implements the stream buffer hooks for reading a fixed byte range in place and for appending to
 * a string. The reader moves the get pointers within its range and never refills; the sink sets no
 * put area, so output arrives through overflow or xsputn.
 */
#include "udb/UDB_ByteBuffers.h"

#include "pal/PAL_HugePages.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace udb {

ByteView_t::ByteView_t(const char* begin, const char* end)
{
    char* b = const_cast<char*>(begin);  // the get area is only read
    setg(b, b, const_cast<char*>(end));
}

ByteView_t::pos_type ByteView_t::seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which)
{
    // There is a read position only, so a seek that does not ask for it fails.
    if ((which & std::ios_base::in) == 0) return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur)
        base = gptr() - eback();
    else if (direction == std::ios_base::end)
        base = egptr() - eback();
    const off_type size = egptr() - eback();
    // Tested before the addition, so base + offset cannot overflow. At position 4 of 10, offsets
    // from -4 to 6 pass; the end itself is a valid position.
    if (offset < -base || offset > size - base) return pos_type(off_type(-1));
    const off_type target = base + offset;
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

ByteView_t::pos_type ByteView_t::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

std::streamsize ByteView_t::showmanyc()
{
    const std::streamsize left = egptr() - gptr();
    // -1 says that no more bytes will come, where 0 would leave it open.
    return left > 0 ? left : -1;
}

std::streamsize ByteView_t::xsgetn(char* s, std::streamsize n)
{
    const std::streamsize got = std::min<std::streamsize>(n, egptr() - gptr());
    if (got > 0) {
        std::memcpy(s, gptr(), static_cast<std::size_t>(got));
        setg(eback(), gptr() + got, egptr());
    }
    return got;
}

void ByteSink_t::Reserve(std::size_t bytes)
{
    bytes_.reserve(bytes);
    // A large stream is written into fresh memory: taken in huge pages where the system offers
    // them on request, it costs a few hundred page faults instead of thousands.
    pal::AskForHugePages(bytes_.data(), bytes_.capacity());
}

ByteSink_t::int_type ByteSink_t::overflow(int_type c)
{
    // An end-of-file argument carries no byte to store; the other value returned reports success.
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    bytes_.push_back(traits_type::to_char_type(c));
    return c;
}

std::streamsize ByteSink_t::xsputn(const char* s, std::streamsize n)
{
    if (n <= 0) return 0;
    const std::size_t needed = bytes_.size() + static_cast<std::size_t>(n);
    // Doubling keeps many small writes cheap: with room for 100 bytes, 90 used and 20 to add, 110
    // are needed and 200 are reserved.
    if (needed > bytes_.capacity()) Reserve(std::max(needed, 2 * bytes_.capacity()));
    bytes_.append(s, static_cast<std::size_t>(n));
    return n;
}

} // namespace udb
