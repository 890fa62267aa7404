/*
 * Implements unformatted input and output on a standard stream buffer, with results reported
 * through the stream's state flags. Reads and writes check the state, call the buffer inside a try
 * block and turn its exceptions into the bad state, while positioning calls go to the buffer
 * directly. The in-memory streams own their buffer and attach it in their constructors. The text
 * helpers are built on the single-byte and block calls.
 */
#include "bin/BIN_Stream.h"

#include <vector>

namespace bin {

namespace {

// Sets state without throwing, for use inside a handler that rethrows the original exception.
void SetQuietly(std::basic_ios<char>& stream, std::ios_base::iostate state)
{
    // setstate stores the bits before it throws, so swallowing the failure does not lose them.
    try {
        stream.setstate(state);
    } catch (const std::ios_base::failure&) {
    }
}

} // namespace

// Call it only from inside a catch block: the bare throw re-raises the exception being handled,
// and with none in flight it would end in std::terminate.
void basic_istream::BufferFailed()
{
    SetQuietly(*this, std::ios_base::badbit);
    if (exceptions() & std::ios_base::badbit) throw;
}

basic_istream& basic_istream::read(char* buffer, std::streamsize n)
{
    gcount_ = 0;
    // good() is also false at end-of-file, so a read after a peek that met the end sets failed.
    if (!good()) {
        setstate(std::ios_base::failbit);
        return *this;
    }
    if (n <= 0) return *this;
    // The caller's buffer stays untouched unless all n bytes arrive.
    char small[64];
    std::vector<char> large;
    char* hold = small;
    if (n > static_cast<std::streamsize>(sizeof small)) {
        // n sizes this allocation; CopyPayload, whose lengths come from the data, uses read_upto
        // with a fixed chunk instead.
        large.resize(static_cast<std::size_t>(n));
        hold = large.data();
    }
    std::streamsize got = 0;
    try {
        got = rdbuf()->sgetn(hold, n);
    } catch (...) {
        BufferFailed();
        return *this;
    }
    gcount_ = got;
    // Asking for 4 bytes with 3 left consumes the 3 and sets gcount to 3. Reading exactly the last
    // byte leaves the stream good.
    if (got < n) {
        setstate(std::ios_base::eofbit | std::ios_base::failbit);
        return *this;
    }
    std::char_traits<char>::copy(buffer, hold, static_cast<std::size_t>(n));
    return *this;
}

// With 10 bytes left and 16 asked for, returns 10 and sets failed, although those 10 are valid:
// callers must go by the count, not the state. If the buffer throws, the count is 0.
std::streamsize basic_istream::read_upto(char* buffer, std::streamsize n)
{
    gcount_ = 0;
    if (!good()) {
        setstate(std::ios_base::failbit);
        return 0;
    }
    if (n <= 0) return 0;
    try {
        gcount_ = rdbuf()->sgetn(buffer, n);
    } catch (...) {
        BufferFailed();
        return 0;
    }
    if (gcount_ < n) setstate(std::ios_base::eofbit | std::ios_base::failbit);
    return gcount_;
}

basic_istream::int_type basic_istream::get()
{
    gcount_ = 0;
    if (!good()) {
        setstate(std::ios_base::failbit);
        return traits_type::eof();
    }
    int_type c = traits_type::eof();
    try {
        // A data byte 0xFF arrives as 255, distinct from eof().
        c = rdbuf()->sbumpc();
    } catch (...) {
        BufferFailed();
        return traits_type::eof();
    }
    if (traits_type::eq_int_type(c, traits_type::eof()))
        setstate(std::ios_base::eofbit | std::ios_base::failbit);
    else
        gcount_ = 1;
    return c;
}

basic_istream& basic_istream::get(char& c)
{
    const int_type value = get();
    // At the end of the data c keeps its old value.
    if (!traits_type::eq_int_type(value, traits_type::eof())) c = traits_type::to_char_type(value);
    return *this;
}

// Meeting the end sets end-of-file but not failed, and gcount still describes the last read.
basic_istream::int_type basic_istream::peek()
{
    if (!good()) return traits_type::eof();
    int_type c = traits_type::eof();
    try {
        c = rdbuf()->sgetc();
    } catch (...) {
        BufferFailed();
        return traits_type::eof();
    }
    if (traits_type::eq_int_type(c, traits_type::eof())) setstate(std::ios_base::eofbit);
    return c;
}

basic_istream::pos_type basic_istream::tellg()
{
    if (fail()) return pos_type(off_type(-1));
    return rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::in);
}

basic_istream& basic_istream::seekg(pos_type position)
{
    // Dropping end-of-file lets a stream that has met its end be rewound. A short read sets failed
    // as well, which is kept here, so the caller must clear() before seeking.
    clear(rdstate() & ~std::ios_base::eofbit);
    if (!fail() && rdbuf()->pubseekpos(position, std::ios_base::in) == pos_type(off_type(-1)))
        setstate(std::ios_base::failbit);
    return *this;
}

basic_istream& basic_istream::seekg(off_type offset, std::ios_base::seekdir direction)
{
    clear(rdstate() & ~std::ios_base::eofbit);
    if (!fail() && rdbuf()->pubseekoff(offset, direction, std::ios_base::in) == pos_type(off_type(-1)))
        setstate(std::ios_base::failbit);
    return *this;
}

void basic_ostream::BufferFailed()
{
    SetQuietly(*this, std::ios_base::badbit);
    if (exceptions() & std::ios_base::badbit) throw;
}

basic_ostream& basic_ostream::put(char c)
{
    if (!good()) {
        setstate(std::ios_base::failbit);
        return *this;
    }
    try {
        // With bad in the exception mask setstate throws inside this try; the handler then passes
        // that same failure on.
        if (traits_type::eq_int_type(rdbuf()->sputc(c), traits_type::eof())) setstate(std::ios_base::badbit);
    } catch (...) {
        BufferFailed();
    }
    return *this;
}

basic_ostream& basic_ostream::write(const char* buffer, std::streamsize n)
{
    if (!good()) {
        setstate(std::ios_base::failbit);
        return *this;
    }
    if (n <= 0) return *this;
    try {
        // Bytes accepted before a refusal stay written, and no count of them is reported.
        if (rdbuf()->sputn(buffer, n) != n) setstate(std::ios_base::badbit);
    } catch (...) {
        BufferFailed();
    }
    return *this;
}

// Unlike put and write, this syncs even when the stream has already failed.
basic_ostream& basic_ostream::flush()
{
    if (rdbuf() == nullptr) return *this;
    try {
        if (rdbuf()->pubsync() == -1) setstate(std::ios_base::badbit);
    } catch (...) {
        BufferFailed();
    }
    return *this;
}

basic_ostream::pos_type basic_ostream::tellp()
{
    if (fail()) return pos_type(off_type(-1));
    return rdbuf()->pubseekoff(0, std::ios_base::cur, std::ios_base::out);
}

basic_ostream& basic_ostream::seekp(pos_type position)
{
    // End-of-file is left set, unlike in seekg. In a two-way stream both directions share one set
    // of flags through the virtual base, so a failed read blocks writing too.
    if (!fail() && rdbuf()->pubseekpos(position, std::ios_base::out) == pos_type(off_type(-1)))
        setstate(std::ios_base::failbit);
    return *this;
}

basic_ostream& basic_ostream::seekp(off_type offset, std::ios_base::seekdir direction)
{
    if (!fail() && rdbuf()->pubseekoff(offset, direction, std::ios_base::out) == pos_type(off_type(-1)))
        setstate(std::ios_base::failbit);
    return *this;
}

basic_stringstream::basic_stringstream(std::ios_base::openmode mode) : buffer_(mode)
{
    // The default constructors of the bases leave basic_ios without a buffer or valid state; init
    // supplies both, once buffer_ exists.
    init(&buffer_);
}

// Unless mode has ate or app, writing starts at the first byte and overwrites the given bytes.
basic_stringstream::basic_stringstream(const std::string& bytes, std::ios_base::openmode mode)
    : buffer_(bytes, mode)
{
    init(&buffer_);
}

basic_ostringstream::basic_ostringstream(std::ios_base::openmode mode)
    : buffer_(mode | std::ios_base::out)
{
    init(&buffer_);
}

// An unfinished text keeps the bytes read so far, so only the stream's state tells it from a
// complete one.
basic_istream& ReadZString(basic_istream& in, std::string& text)
{
    text.clear();
    for (;;) {
        const auto c = in.get();
        if (std::char_traits<char>::eq_int_type(c, std::char_traits<char>::eof()) || c == 0) break;
        text.push_back(std::char_traits<char>::to_char_type(c));
    }
    return in;
}

// text should hold no NUL: ReadZString would stop there and leave the rest to be taken as the next
// field.
basic_ostream& WriteZString(basic_ostream& out, const std::string& text)
{
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    return out.put('\0');
}

} // namespace bin
