#ifndef IOL_FRAME_H
#define IOL_FRAME_H
// IOL_Frame.h - one device-link frame: a 16-bit packet id and a shared, never modified payload,
// and the in-memory stream that packets read their fields from and write them to.

#include "bin/BIN_Stream.h"
#include "glo/GLO_SmartPtr.h"

#include <cstddef>
#include <cstdint>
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

    std::size_t GetLength() const noexcept { return data->bytes.size(); }
    const std::vector<std::uint8_t>& GetBytes() const noexcept { return data->bytes; }
    const std::uint8_t* GetData() const noexcept { return data->bytes.data(); }

    std::uint16_t id;
    glo::SmartPtr_t<Data_t> data;
};

bool operator==(const Frame_t& a, const Frame_t& b);
inline bool operator!=(const Frame_t& a, const Frame_t& b) { return !(a == b); }

// Fields are written raw and little-endian; a read past the end fails the stream, which a
// packet tests once after all its fields.
class FrameStream_t : public bin::basic_stringstream {
public:
    FrameStream_t() = default;
    explicit FrameStream_t(const Frame_t& frame);

    template <class T>
    FrameStream_t& Get(T& value)
    {
        bin::ReadLE(*this, value);
        return *this;
    }
    template <class T>
    FrameStream_t& Put(T value)
    {
        bin::WriteLE(*this, value);
        return *this;
    }
    FrameStream_t& GetBool(bool& value);
    FrameStream_t& PutBool(bool value) { return Put<std::uint8_t>(value ? 1 : 0); }
    // Bytes left between the read position and the end (0 once the stream has failed).
    std::size_t GetRemaining();
};

} // namespace iol

#endif
