/*
 * Maps a voice file read-only and locates its samples without copying them. Open checks the file's
 * type and size, maps it and has ParseWave walk the chunks; the layout is kept only when the
 * format is playable PCM. Any failure after mapping unmaps the view again, so once Open has
 * returned, a mapped view goes with a checked layout, and GetSamples only has to add the stored
 * offset.
 */
#include "unt/vpm/VPM_WaveFile.h"

#include "pal/PAL_Error.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vpm {

namespace {

// Voice files are words of a few seconds; anything larger is not one.
constexpr std::uint64_t kMaxFileSize = 64u << 20;
constexpr std::uint32_t kFormatHeadSize = 18;
constexpr std::uint32_t kMinFormatSize = 16;

// Built byte by byte, so neither alignment nor the host's byte order matters: 0x44 0xAC gives
// 0xAC44, which is 44100.
std::uint16_t U16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

std::uint32_t U32(const std::uint8_t* p)
{
    // The casts come before the shifts, since a top byte of 0x80 or more shifted by 24 would not
    // fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

bool IsId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The format chunk: its first 18 bytes at most (a 16-byte chunk leaves the extra size 0), then the
// extra bytes, which must lie inside the chunk.
std::optional<WaveFormat_t> ParseFormat(const std::uint8_t* p, std::uint32_t length)
{
    if (length < kMinFormatSize) return std::nullopt;
    WaveFormat_t f;
    f.tag = U16(p);
    f.channels = U16(p + 2);
    f.samplesPerSecond = U32(p + 4);
    f.averageBytesPerSecond = U32(p + 8);
    f.blockAlign = U16(p + 12);
    f.bitsPerSample = U16(p + 14);
    if (length >= kFormatHeadSize) f.extraSize = U16(p + 16);
    if (f.extraSize > 0) {
        // The length test comes first so that the subtraction cannot wrap. A 40-byte chunk has
        // room for 22 extra bytes; 23 are refused.
        if (length < kFormatHeadSize || f.extraSize > length - kFormatHeadSize) return std::nullopt;
        f.extra.assign(p + kFormatHeadSize, p + kFormatHeadSize + f.extraSize);
    }
    return f;
}

} // namespace

bool WaveFormat_t::SameHead(const WaveFormat_t& o) const noexcept
{
    // The extra bytes are not compared. Playback_t makes up for this by reopening the output
    // whenever the remembered format has any.
    return tag == o.tag && channels == o.channels && samplesPerSecond == o.samplesPerSecond &&
           averageBytesPerSecond == o.averageBytesPerSecond && blockAlign == o.blockAlign &&
           bitsPerSample == o.bitsPerSample && extraSize == o.extraSize;
}

bool WaveFormat_t::IsPlayablePcm() const noexcept
{
    if (tag != kWaveFormatPcm || (channels != 1 && channels != 2)) return false;
    if (bitsPerSample != 8 && bitsPerSample != 16) return false;
    if (samplesPerSecond < 4000 || samplesPerSecond > 192000) return false;
    // 16-bit stereo at 44100 Hz needs a block alignment of 4 and a byte rate of 176400. The limits
    // above keep the product far below 32 bits.
    const std::uint32_t frame = channels * (bitsPerSample / 8u);
    return blockAlign == frame && averageBytesPerSecond == frame * samplesPerSecond;
}

std::optional<WaveLayout_t> ParseWave(const std::uint8_t* bytes, std::uint64_t size)
{
    if (size < 12 || !IsId(bytes, "RIFF") || !IsId(bytes + 8, "WAVE")) return std::nullopt;
    std::optional<WaveFormat_t> format;
    std::uint64_t pos = 12;
    // pos never exceeds size here, which keeps the unsigned subtraction from wrapping.
    while (size - pos >= 8) {
        const std::uint8_t* chunk = bytes + pos;
        const std::uint32_t length = U32(chunk + 4);
        const std::uint64_t body = pos + 8;
        if (length > size - body) return std::nullopt;
        if (IsId(chunk, "fmt ")) {
            if (format) return std::nullopt;
            format = ParseFormat(bytes + body, length);
            if (!format) return std::nullopt;
        } else if (IsId(chunk, "data")) {
            // The format must come before the samples. Parsing ends at the first data chunk, so
            // whatever follows it is not examined.
            if (length == 0 || !format) return std::nullopt;
            return WaveLayout_t{*format, body, length};
        }
        // Chunks are word-aligned: an odd length is followed by a pad byte.
        pos = body + length + (length & 1u);
        // An odd last chunk may lack its pad byte: a 3-byte body at 20 in a 23-byte file gives pos
        // 24.
        if (pos > size) break;
    }
    return std::nullopt;
}

const std::uint8_t* WaveFile_t::GetSamples() const noexcept
{
    if (!IsOpen()) return nullptr;
    return static_cast<const std::uint8_t*>(view_.Data()) + layout_.dataOffset;
}

bool WaveFile_t::Open(const std::string& path)
{
    if (IsOpen()) return false;
    // Non-blocking, so that a FIFO in the voice folder cannot hold the voice thread.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    // The checks use the open descriptor, not the path, so they apply to the very file that is
    // mapped. The sign is tested before the cast to unsigned.
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                         static_cast<std::uint64_t>(st.st_size) <= kMaxFileSize;
    if (regular) {
        try {
            // If the constructor throws, the assignment does not happen and view_ stays unmapped,
            // which the IsOpen test below reports as failure.
            view_ = pal::MappedView_t(fd, 0, static_cast<std::size_t>(st.st_size), false);
        } catch (const pal::SystemError_t&) {
        }
    }
    ::close(fd);
    if (!IsOpen()) return false;
    auto layout = ParseWave(static_cast<const std::uint8_t*>(view_.Data()), view_.Size());
    if (!layout || !layout->format.IsPlayablePcm()) {
        // Unmapping makes IsOpen false again, so the object can be given to Open once more.
        view_.Unmap();
        return false;
    }
    layout_ = std::move(*layout);
    return true;
}

} // namespace vpm
