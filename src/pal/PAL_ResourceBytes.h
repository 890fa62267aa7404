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

inline bool IsValidUtf8(std::string_view s)
{
    std::size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size()) return false;
        if (n == 2 && c < 0xC2) return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        if (n == 3) {
            unsigned char d = static_cast<unsigned char>(s[i + 1]);
            if ((c == 0xE0 && d < 0xA0) || (c == 0xED && d >= 0xA0)) return false;
        }
        if (n == 4) {
            unsigned char d = static_cast<unsigned char>(s[i + 1]);
            if (c > 0xF4 || (c == 0xF0 && d < 0x90) || (c == 0xF4 && d >= 0x90)) return false;
        }
        i += n;
    }
    return true;
}

} // namespace pal::detail

#endif
