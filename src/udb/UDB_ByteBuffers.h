#ifndef UDB_BYTEBUFFERS_H
#define UDB_BYTEBUFFERS_H
// UDB_ByteBuffers.h - stream buffers for whole user-data streams held in memory: one that reads
// bytes in place (no copy of the file or of a record's payload) and one that writes into a string
// that grows geometrically and is handed over without a copy.

#include <cstddef>
#include <streambuf>
#include <string>
#include <utility>

namespace udb {

// Reads [begin, end) in place; seeks within it. The bytes must outlive the buffer.
class ByteView_t : public std::streambuf {
public:
    ByteView_t(const char* begin, const char* end);

    std::size_t Left() const { return static_cast<std::size_t>(egptr() - gptr()); }
    const char* Position() const { return gptr(); }
    // Moves the read position n bytes on; n is at most Left().
    void Skip(std::size_t n) { setg(eback(), gptr() + n, egptr()); }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;
    std::streamsize xsgetn(char* s, std::streamsize n) override;
};

// Appends everything written to a string; the written bytes are taken out by Take. Room reserved
// and not written is hardly touched, so a generous reservation costs mostly address space (a
// large one is asked for in huge pages, committed 2 MB at a time as it is written).
class ByteSink_t : public std::streambuf {
public:
    ByteSink_t() = default;
    ByteSink_t(const ByteSink_t&) = delete;
    ByteSink_t& operator=(const ByteSink_t&) = delete;

    void Reserve(std::size_t bytes);
    std::size_t Size() const { return bytes_.size(); }
    const char* Data() const { return bytes_.data(); }
    // Forgets what was written, keeping the room.
    void Clear() { bytes_.clear(); }
    std::string Take() { return std::move(bytes_); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;

private:
    std::string bytes_;
};

} // namespace udb

#endif
