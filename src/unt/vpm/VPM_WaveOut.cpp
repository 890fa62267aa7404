#include "unt/vpm/VPM_WaveOut.h"

#include "win/WIN_DebugServer.h"

#include <algorithm>

namespace vpm {

namespace {
constexpr std::uint64_t kMinTimeoutMs = 200;
constexpr std::uint64_t kMaxTimeoutMs = 60000;
constexpr std::uint32_t kResetWaitMs = 100;
} // namespace

std::uint32_t PlayTimeoutMs(const WaveFormat_t& format, std::uint64_t size)
{
    // 64-bit: size x 2000 overflows 32 bits from about 2 MB of samples.
    std::uint64_t ms = kMaxTimeoutMs;
    if (format.averageBytesPerSecond != 0) ms = size * 2000u / format.averageBytesPerSecond;
    return static_cast<std::uint32_t>(std::clamp(ms, kMinTimeoutMs, kMaxTimeoutMs));
}

Playback_t::Playback_t(OutputFactory_t factory) : factory_(std::move(factory)) {}

Playback_t::~Playback_t()
{
    if (output_ && open_) output_->Close();
}

bool Playback_t::EnsureOpen(const WaveFormat_t& format)
{
    if (open_ && (remembered_.extraSize != 0 || !remembered_.SameHead(format))) {
        output_->Close();
        open_ = false;
    }
    if (open_) return true;
    if (!output_) output_ = factory_ ? factory_() : nullptr;
    if (!output_ || !output_->Open(format)) return false;
    open_ = true;
    ++opens_;
    remembered_ = format;
    remembered_.extra.clear();
    return true;
}

void Playback_t::PlayWave(const WaveFile_t& file)
{
    win::DebugServer_t log("WaveFileDbg.txt");
    if (!file.IsOpen()) return;
    done_.Reset();
    if (interrupted_ || !EnsureOpen(file.GetFormat())) return;
    if (!output_->Write(file.GetSamples(), file.GetSize(), done_)) {
        log.Write("Write refused: closing the device \n");
        output_->Close();
        open_ = false;
        return;
    }
    WaitDone(file, log);
}

void Playback_t::Interrupt()
{
    interrupted_ = true;
    done_.Set();
}

void Playback_t::WaitDone(const WaveFile_t& file, win::DebugServer_t& log)
{
    log.Write("Waiting for the sound to play \n");
    const bool done = done_.Wait(PlayTimeoutMs(file.GetFormat(), file.GetSize()));
    if (done && !interrupted_) {
        done_.Reset();
        log.Write("1.Playing Done \n");
        return;
    }
    if (done) {
        // Cut short: the player is going.
        output_->Reset();
        output_->Close();
        open_ = false;
        return;
    }
    ++timeouts_;
    log.Write("1.Time Out. Try resetting the handle \n");
    output_->Reset();
    log.Write("1.Send reset request  \n");
    // The next file opens the device again.
    remembered_ = WaveFormat_t();
    if (done_.Wait(kResetWaitMs)) {
        done_.Reset();
        log.Write("2.Reset Done \n");
    } else {
        log.Write("2.Time Out \n");
    }
}

} // namespace vpm
