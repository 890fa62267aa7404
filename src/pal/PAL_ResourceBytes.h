#ifndef PAL_RESOURCEBYTES_H
#define PAL_RESOURCEBYTES_H
// PAL_ResourceBytes.h - bounds-checked little-endian reading and writing for the resource and
// version formats. Every read checks the bytes left and names the field that ran short.

#include <cstdint>
#include <string>
#include <string_view>

namespace pal::detail {

// Thrown by ByteReader_t; the caller turns it into its own error naming the file.
struct ShortRead_t {
    const char* field;
};

class ByteReader_t {
public:
    ByteReader_t(const std::uint8_t* data, std::size_t size) : pos_(data), end_(data + size) {}

    std::size_t Left() const noexcept { return static_cast<std::size_t>(end_ - pos_); }
    bool AtEnd() const noexcept { return pos_ == end_; }

    std::uint8_t ReadU8(const char* field)
    {
        Need(1, field);
        return *pos_++;
    }
    std::uint16_t ReadU16(const char* field)
    {
        Need(2, field);
        std::uint16_t v = static_cast<std::uint16_t>(pos_[0] | (pos_[1] << 8));
        pos_ += 2;
        return v;
    }
    std::uint32_t ReadU32(const char* field)
    {
        Need(4, field);
        std::uint32_t v = static_cast<std::uint32_t>(pos_[0]) | (static_cast<std::uint32_t>(pos_[1]) << 8) |
                          (static_cast<std::uint32_t>(pos_[2]) << 16) | (static_cast<std::uint32_t>(pos_[3]) << 24);
        pos_ += 4;
        return v;
    }
    std::string_view ReadBytes(std::size_t count, const char* field)
    {
        Need(count, field);
        std::string_view v(reinterpret_cast<const char*>(pos_), count);
        pos_ += count;
        return v;
    }
    // A text preceded by its 16-bit byte length.
    std::string_view ReadText16(const char* field) { return ReadBytes(ReadU16(field), field); }

private:
    void Need(std::size_t count, const char* field) const
    {
        if (Left() < count) throw ShortRead_t{field};
    }

    const std::uint8_t* pos_;
    const std::uint8_t* end_;
};

inline void PutU8(std::string& out, std::uint8_t v) { out.push_back(static_cast<char>(v)); }
inline void PutU16(std::string& out, std::uint16_t v)
{
    out.push_back(static_cast<char>(v & 0xFF));
    out.push_back(static_cast<char>(v >> 8));
}
inline void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void SetU32(std::string& out, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

} // namespace pal::detail

#endif
