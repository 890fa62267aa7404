#ifndef VPM_WAVEFILE_H
#define VPM_WAVEFILE_H
// VPM_WaveFile.h - one voice file: a RIFF WAVE file mapped read-only, its wave format and the
// place of its samples in the view.
//
// Layout (little-endian): "RIFF", size (not checked), "WAVE", then chunks of a 4-byte identifier,
// a 4-byte length and the data, each padded to an even length. "fmt " holds the wave format
// (tag, channels, sample rate, byte rate, block alignment, bits per sample, extra size, extra
// bytes); "data" the samples. Other chunks are passed over.

#include "pal/PAL_FileMapping.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vpm {

constexpr std::uint16_t kWaveFormatPcm = 1;

struct WaveFormat_t {
    std::uint16_t tag = 0;
    std::uint16_t channels = 0;
    std::uint32_t samplesPerSecond = 0;
    std::uint32_t averageBytesPerSecond = 0;
    std::uint16_t blockAlign = 0;
    std::uint16_t bitsPerSample = 0;
    std::uint16_t extraSize = 0;
    std::vector<std::uint8_t> extra;  // extraSize bytes of format-specific data

    // The first 18 bytes (tag through extra size) as the device was opened with them.
    bool SameHead(const WaveFormat_t& other) const noexcept;
    // A format the outputs can play: PCM, 1 or 2 channels, 8 or 16 bits, 4000 to 192000 Hz, with
    // the block alignment and byte rate those imply.
    bool IsPlayablePcm() const noexcept;
};

// Where the samples of a parsed file lie.
struct WaveLayout_t {
    WaveFormat_t format;
    std::uint64_t dataOffset = 0;
    std::uint32_t dataSize = 0;
};

// Parses a whole file image; empty when it is not a usable RIFF WAVE file (no "RIFF"/"WAVE",
// no format or data chunk, a second format chunk, an empty data chunk, or a chunk whose
// declared length runs past the end). The samples may not run past the end either.
std::optional<WaveLayout_t> ParseWave(const std::uint8_t* bytes, std::uint64_t size);

class WaveFile_t {
public:
    WaveFile_t() = default;
    virtual ~WaveFile_t() = default;
    WaveFile_t(const WaveFile_t&) = delete;
    WaveFile_t& operator=(const WaveFile_t&) = delete;

    // Maps the file and checks its header and format; false when it is missing, unreadable,
    // malformed or of a format the outputs cannot play. A file object is opened once.
    bool Open(const std::string& path);

    bool IsOpen() const noexcept { return view_.IsMapped(); }
    const WaveFormat_t& GetFormat() const noexcept { return layout_.format; }
    const std::uint8_t* GetSamples() const noexcept;
    std::uint32_t GetSize() const noexcept { return layout_.dataSize; }

private:
    pal::MappedView_t view_;
    WaveLayout_t layout_;
};

} // namespace vpm

#endif
