/*
 * Turns a choice text into a factory of voice outputs and implements the null output and the WAV
 * file. The outputs of one WAV factory share one writer, whose mutex guards the descriptor, format
 * and data size. Accepts has to come before Append, since it creates the file that Append extends.
 * An I/O failure makes the writer refuse every later buffer.
 */
#include "unt/vpm/VPM_Outputs.h"

#include <cerrno>
#include <cstdio>
#include <mutex>
#include <fcntl.h>
#include <unistd.h>

namespace vpm {

namespace {

constexpr std::size_t kHeaderSize = 44;
// A RIFF size is 32 bits; the file stops growing before it would overflow.
constexpr std::uint64_t kMaxDataSize = 0xffffffffu - kHeaderSize;

// Low byte first whatever the host's byte order; bits above 16 are dropped, which Put32 relies on
// for its low half.
void Put16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    Put16(p, v);
    Put16(p + 2, v >> 16);
}

} // namespace

bool NullOutput_t::Write(const std::uint8_t*, std::uint64_t, thr::Event_t& done)
{
    done.Set();
    return true;
}

WavFileWriter_t::WavFileWriter_t(std::string path) : path_(std::move(path)) {}

WavFileWriter_t::~WavFileWriter_t()
{
    if (fd_ >= 0) ::close(fd_);
}

bool WavFileWriter_t::WriteAll(const void* bytes, std::size_t size, std::uint64_t offset)
{
    const auto* p = static_cast<const std::uint8_t*>(bytes);
    while (size > 0) {
        // pwrite may take only part of the bytes, so the loop goes on from where it stopped. A
        // result of 0 counts as failure, or the loop might never end.
        const ssize_t n = ::pwrite(fd_, p, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Runs with mutex_ held by Accepts. An existing file is emptied; a symbolic link as the last path
// component makes the open fail.
bool WavFileWriter_t::Start(const WaveFormat_t& format)
{
    fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd_ < 0) return false;
    format_ = format;
    std::uint8_t h[kHeaderSize] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    Put32(h + 16, 16);
    Put16(h + 20, format.tag);
    Put16(h + 22, format.channels);
    Put32(h + 24, format.samplesPerSecond);
    Put32(h + 28, format.averageBytesPerSecond);
    Put16(h + 32, format.blockAlign);
    Put16(h + 34, format.bitsPerSample);
    h[36] = 'd', h[37] = 'a', h[38] = 't', h[39] = 'a';
    Put32(h + 4, kHeaderSize - 8);
    return WriteAll(h, sizeof h, 0);
}

bool WavFileWriter_t::Accepts(const WaveFormat_t& format)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (failed_ || !format.IsPlayablePcm()) return false;
    // The first playable format creates the file and fixes its format; a failed start is not tried
    // again.
    if (fd_ < 0 && !Start(format)) failed_ = true;
    return !failed_ && format_.SameHead(format);
}

bool WavFileWriter_t::Append(const std::uint8_t* samples, std::uint64_t size)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Subtracting keeps the test from overflowing, as dataSize_ never exceeds the maximum. A
    // refusal for size leaves failed_ alone, so a shorter buffer may still fit.
    if (fd_ < 0 || failed_ || size > kMaxDataSize - dataSize_) return false;
    if (!WriteAll(samples, static_cast<std::size_t>(size), kHeaderSize + dataSize_)) {
        failed_ = true;
        return false;
    }
    dataSize_ += size;
    // The samples are in place before the sizes count them. With 1000 data bytes, offset 4 gets
    // 1036 and offset 40 gets 1000.
    std::uint8_t sizes[4];
    Put32(sizes, static_cast<std::uint32_t>(dataSize_ + kHeaderSize - 8));
    std::uint8_t data[4];
    Put32(data, static_cast<std::uint32_t>(dataSize_));
    if (!WriteAll(sizes, 4, 4) || !WriteAll(data, 4, 40)) failed_ = true;
    return !failed_;
}

bool WavFileOutput_t::Write(const std::uint8_t* samples, std::uint64_t size, thr::Event_t& done)
{
    // On refusal the event stays unset.
    if (!writer_->Append(samples, size)) return false;
    done.Set();
    return true;
}

OutputFactory_t MakeOutputFactory(const std::string& choice)
{
    if (choice == "null") return [] { return std::make_unique<NullOutput_t>(); };
    // A bare "wav:" falls through to the default device, as does an unknown text.
    if (choice.compare(0, 4, "wav:") == 0 && choice.size() > 4) {
        auto writer = std::make_shared<WavFileWriter_t>(choice.substr(4));
        return [writer] { return std::make_unique<WavFileOutput_t>(writer); };
    }
    if (choice.compare(0, 5, "alsa:") == 0 && choice.size() > 5) {
        const std::string device = choice.substr(5);
        return [device] { return std::make_unique<AlsaOutput_t>(device); };
    }
    // A machine without sound: the voice plays nothing rather than trying the device per word,
    // and the user is told once why nothing is heard.
    return []() -> std::unique_ptr<WaveOutput_t> {
        // Tested on each call of the factory, so a device that opens later serves the next output
        // made.
        if (!AlsaOutput_t::CanOpen("default")) {
            static std::once_flag told;
            std::call_once(told, [] {
                std::fputs("No sound: ALSA's \"default\" device cannot be opened, the voice prompts are not heard "
                           "(VELMOR_VOICE_OUTPUT=wav:FILE writes them to a file)\n",
                           stderr);
            });
            return std::make_unique<NullOutput_t>();
        }
        return std::make_unique<AlsaOutput_t>("default");
    };
}

} // namespace vpm
