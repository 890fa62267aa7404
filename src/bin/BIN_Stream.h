#ifndef BIN_STREAM_H
#define BIN_STREAM_H
// BIN_Stream.h - raw byte streams over a stream buffer: no formatting, no skipping of blanks.
// Numbers are read and written least significant byte first; texts as their bytes and one NUL.

#include <cstdint>
#include <cstring>
#include <ios>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>

namespace bin {

class basic_istream : virtual public std::basic_ios<char> {
public:
    explicit basic_istream(std::streambuf* buffer) { init(buffer); }

    // All n bytes or none: on a short read the buffer is unchanged and the stream takes its
    // end-of-file and failed states; gcount tells how many bytes were consumed.
    basic_istream& read(char* buffer, std::streamsize n);
    // Up to n bytes straight into buffer; fewer only at the end, which sets end-of-file and failed.
    std::streamsize read_upto(char* buffer, std::streamsize n);
    // The next raw byte, or traits_type::eof() with end-of-file and failed set.
    int_type get();
    basic_istream& get(char& c);
    int_type peek();
    std::streamsize gcount() const noexcept { return gcount_; }
    pos_type tellg();
    basic_istream& seekg(pos_type position);
    basic_istream& seekg(off_type offset, std::ios_base::seekdir direction);

protected:
    basic_istream() = default;
    // Sets bad after an exception of the stream buffer; rethrows when bad is in the mask.
    void BufferFailed();

private:
    std::streamsize gcount_ = 0;
};

class basic_ostream : virtual public std::basic_ios<char> {
public:
    explicit basic_ostream(std::streambuf* buffer) { init(buffer); }

    // A refused byte sets the bad state.
    basic_ostream& put(char c);
    basic_ostream& write(const char* buffer, std::streamsize n);
    basic_ostream& flush();
    pos_type tellp();
    basic_ostream& seekp(pos_type position);
    basic_ostream& seekp(off_type offset, std::ios_base::seekdir direction);

protected:
    basic_ostream() = default;
    void BufferFailed();
};

class basic_iostream : public basic_istream, public basic_ostream {
public:
    explicit basic_iostream(std::streambuf* buffer) { init(buffer); }

protected:
    basic_iostream() = default;
};

// An in-memory stream, readable and writable.
class basic_stringstream : public basic_iostream {
public:
    explicit basic_stringstream(std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out);
    explicit basic_stringstream(const std::string& bytes,
                                std::ios_base::openmode mode = std::ios_base::in | std::ios_base::out);
    basic_stringstream(const basic_stringstream&) = delete;
    basic_stringstream& operator=(const basic_stringstream&) = delete;

    std::string str() const { return buffer_.str(); }
    void str(const std::string& bytes) { buffer_.str(bytes); }
    std::stringbuf* rdbuf() const { return const_cast<std::stringbuf*>(&buffer_); }

private:
    std::stringbuf buffer_;
};

class basic_ostringstream : public basic_ostream {
public:
    explicit basic_ostringstream(std::ios_base::openmode mode = std::ios_base::out);
    basic_ostringstream(const basic_ostringstream&) = delete;
    basic_ostringstream& operator=(const basic_ostringstream&) = delete;

    std::string str() const { return buffer_.str(); }
    void str(const std::string& bytes) { buffer_.str(bytes); }
    std::stringbuf* rdbuf() const { return const_cast<std::stringbuf*>(&buffer_); }

private:
    std::stringbuf buffer_;
};

// Little-endian numbers of exactly sizeof(T) bytes; use fixed-width types (long is 8 bytes here).
// The reader stores the value only when the stream is still good after reading.
template <class T>
basic_istream& ReadLE(basic_istream& in, T& value)
{
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    unsigned char bytes[sizeof(T)];
    in.read(reinterpret_cast<char*>(bytes), sizeof(T));
    if (!in.good()) return in;
    using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
              std::conditional_t<sizeof(T) == 2, std::uint16_t,
              std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    static_assert(sizeof(U) == sizeof(T), "unsupported width");
    U bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;) bits = static_cast<U>((bits << 8) | bytes[i]);
    std::memcpy(&value, &bits, sizeof(T));
    return in;
}

template <class T>
basic_ostream& WriteLE(basic_ostream& out, T value)
{
    static_assert(std::is_arithmetic<T>::value, "numbers only");
    using U = std::conditional_t<sizeof(T) == 1, std::uint8_t,
              std::conditional_t<sizeof(T) == 2, std::uint16_t,
              std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    static_assert(sizeof(U) == sizeof(T), "unsupported width");
    U bits;
    std::memcpy(&bits, &value, sizeof(T));
    char bytes[sizeof(T)];
    for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    return out.write(bytes, sizeof(T));
}

inline basic_istream& ReadU16(basic_istream& in, std::uint16_t& value) { return ReadLE(in, value); }
inline basic_ostream& WriteU16(basic_ostream& out, std::uint16_t value) { return WriteLE(out, value); }
inline basic_istream& ReadU32(basic_istream& in, std::uint32_t& value) { return ReadLE(in, value); }
inline basic_ostream& WriteU32(basic_ostream& out, std::uint32_t value) { return WriteLE(out, value); }

// Clears text, then appends bytes up to a NUL (not stored) or the end of the data; ending
// without a NUL leaves the stream failed.
basic_istream& ReadZString(basic_istream& in, std::string& text);
basic_ostream& WriteZString(basic_ostream& out, const std::string& text);

} // namespace bin

#endif
