#ifndef IOL_FRAME_H
#define IOL_FRAME_H
// IOL_Frame.h - one device-link frame: a 16-bit packet id and a shared, never modified payload,
// and the in-memory stream that packets read their fields from and write them to.

#include "glo/GLO_SmartPtr.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <ios>
#include <string>
#include <type_traits>
#include <vector>

namespace iol {

class FrameStream_t;

class Frame_t {
public:
    // The payload; its count is atomic, so copies may be released on different threads.
    struct Data_t : public glo::RefCounter_t {
        std::vector<std::uint8_t> bytes;
    };

    Frame_t() : Frame_t(0) {}
    explicit Frame_t(std::uint16_t packetId);
    // The bytes from the stream's read position to its end; empty when the stream has failed.
    Frame_t(std::uint16_t packetId, FrameStream_t& stream);
    Frame_t(std::uint16_t packetId, const void* bytes, std::size_t length);
    Frame_t(std::uint16_t packetId, std::vector<std::uint8_t> bytes);
    // Over a payload the caller has filled (and changes no more once the frame is shared).
    Frame_t(std::uint16_t packetId, glo::SmartPtr_t<Data_t> payload) : id(packetId), data(std::move(payload)) {}

    std::size_t GetLength() const noexcept { return data->bytes.size(); }
    const std::vector<std::uint8_t>& GetBytes() const noexcept { return data->bytes; }
    const std::uint8_t* GetData() const noexcept { return data->bytes.data(); }

    std::uint16_t id;
    glo::SmartPtr_t<Data_t> data;
};

bool operator==(const Frame_t& a, const Frame_t& b);
inline bool operator!=(const Frame_t& a, const Frame_t& b) { return !(a == b); }

// Fields are written raw and little-endian; a read past the end fails the stream, which a
// packet tests once after all its fields. The stream is a plain byte buffer with a read and a
// write position, as a string stream opened for both has: one made from a frame reads the
// frame's payload where it lies (and keeps it alive), one made empty collects its bytes in
// place up to a few hundred and on the heap beyond. The state bits are those of a standard
// stream: a short read sets end-of-file and failed and leaves the destination untouched, any
// read or write on a stream that is no longer good sets failed and does nothing.
class FrameStream_t {
public:
    FrameStream_t() = default;
    explicit FrameStream_t(const Frame_t& frame);
    FrameStream_t(const FrameStream_t&) = delete;
    FrameStream_t& operator=(const FrameStream_t&) = delete;

    template <class T>
    FrameStream_t& Get(T& value)
    {
        static_assert(std::is_arithmetic<T>::value, "numbers only");
        unsigned char bytes[sizeof(T)];
        if (!read(reinterpret_cast<char*>(bytes), sizeof(T)).good()) return *this;
        using U = Bits_t<T>;
        U bits = 0;
        for (std::size_t i = sizeof(T); i-- > 0;) bits = static_cast<U>((bits << 8) | bytes[i]);
        std::memcpy(&value, &bits, sizeof(T));
        return *this;
    }
    template <class T>
    FrameStream_t& Put(T value)
    {
        static_assert(std::is_arithmetic<T>::value, "numbers only");
        using U = Bits_t<T>;
        U bits;
        std::memcpy(&bits, &value, sizeof(T));
        char bytes[sizeof(T)];
        for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
        return write(bytes, sizeof(T));
    }
    FrameStream_t& GetBool(bool& value);
    FrameStream_t& PutBool(bool value) { return Put<std::uint8_t>(value ? 1 : 0); }
    // Bytes up to a NUL (not stored) or the end; ending without a NUL fails the stream. The text
    // is cleared first.
    FrameStream_t& GetZString(std::string& text);
    // The text's bytes and a NUL.
    FrameStream_t& PutZString(const std::string& text);

    // All n bytes or none.
    FrameStream_t& read(char* buffer, std::streamsize n)
    {
        if (good() && n > 0 && static_cast<std::size_t>(n) <= size_ - get_) {
            std::memcpy(buffer, data_ + get_, static_cast<std::size_t>(n));
            get_ += static_cast<std::size_t>(n);
            return *this;
        }
        return ReadRest(buffer, n);
    }
    FrameStream_t& write(const char* buffer, std::streamsize n)
    {
        if (good() && n > 0 && data_ == inline_ && put_ + static_cast<std::size_t>(n) <= kInline) {
            std::memcpy(inline_ + put_, buffer, static_cast<std::size_t>(n));
            put_ += static_cast<std::size_t>(n);
            if (put_ > size_) size_ = put_;
            return *this;
        }
        return WriteRest(buffer, n);
    }
    // Moves the read position; past the end fails the stream. Clears end-of-file first.
    FrameStream_t& seekg(std::size_t position);

    bool good() const noexcept { return state_ == std::ios_base::goodbit; }
    bool fail() const noexcept { return (state_ & (std::ios_base::failbit | std::ios_base::badbit)) != 0; }
    bool bad() const noexcept { return (state_ & std::ios_base::badbit) != 0; }
    bool eof() const noexcept { return (state_ & std::ios_base::eofbit) != 0; }
    std::ios_base::iostate rdstate() const noexcept { return state_; }
    void setstate(std::ios_base::iostate state) noexcept { state_ |= state; }
    void clear(std::ios_base::iostate state = std::ios_base::goodbit) noexcept { state_ = state; }

    // Bytes left between the read position and the end (0 once the stream has failed).
    std::size_t GetRemaining() const noexcept { return fail() ? 0 : size_ - get_; }
    // Every byte, whatever the positions.
    std::string str() const { return std::string(reinterpret_cast<const char*>(data_), size_); }

private:
    template <class T>
    using Bits_t = std::conditional_t<sizeof(T) == 1, std::uint8_t,
                   std::conditional_t<sizeof(T) == 2, std::uint16_t,
                   std::conditional_t<sizeof(T) == 4, std::uint32_t, std::uint64_t>>>;
    friend class Frame_t;
    // The cases the inline read and write leave: a stream not good, nothing to move, a short
    // read, a write beyond the inline buffer or onto a frame's payload.
    FrameStream_t& ReadRest(char* buffer, std::streamsize n);
    FrameStream_t& WriteRest(const char* buffer, std::streamsize n);
    // Makes room for n more bytes at the write position in a buffer of the stream's own.
    std::uint8_t* Reserve(std::size_t n);
    // Moves the bytes from the read position to the end into bytes.
    void TakeRest(std::vector<std::uint8_t>& bytes);

    static constexpr std::size_t kInline = 256;
    glo::SmartPtr_t<Frame_t::Data_t> frame_;  // the payload read in place, until a write
    std::uint8_t inline_[kInline];
    std::vector<std::uint8_t> heap_;          // the bytes once they outgrow inline_
    const std::uint8_t* data_ = inline_;
    std::size_t size_ = 0;
    std::size_t get_ = 0;
    std::size_t put_ = 0;
    std::ios_base::iostate state_ = std::ios_base::goodbit;
};

} // namespace iol

#endif
