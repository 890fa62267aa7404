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
    if (!output_) {
        auto made = factory_ ? factory_() : nullptr;
        std::lock_guard<std::mutex> lock(outputMutex_);
        output_ = std::move(made);
    }
    if (!output_ || !output_->Open(format)) return false;
    open_ = true;
    ++opens_;
    remembered_ = format;
    remembered_.extra.clear();
    return true;
}

void Playback_t::PlayWave(const WaveFile_t& file)
{
    PlayPrompt({&file}, [] { return false; });
}

void Playback_t::CloseOutput()
{
    output_->Close();
    open_ = false;
}

void Playback_t::PlayPrompt(const std::vector<const WaveFile_t*>& files, const std::function<bool()>& cancelled)
{
    win::DebugServer_t log("WaveFileDbg.txt");
    std::size_t next = 0;
    while (next < files.size() && !interrupted_ && !cancelled()) next = PlayRun(files, next, cancelled, log);
}

// Writes the files from first on that share its format, waits for them word by word and returns
// the index of the next file to play.
std::size_t Playback_t::PlayRun(const std::vector<const WaveFile_t*>& files, std::size_t first,
                                const std::function<bool()>& cancelled, win::DebugServer_t& log)
{
    const WaveFile_t& head = *files[first];
    if (!head.IsOpen() || !EnsureOpen(head.GetFormat())) return first + 1;
    // A format with extra bytes opens the device anew for every file.
    std::size_t end = first + 1;
    while (head.GetFormat().extraSize == 0 && end < files.size() && files[end]->IsOpen() &&
           files[end]->GetFormat().SameHead(head.GetFormat()))
        ++end;
    std::vector<std::unique_ptr<thr::Event_t>> done;
    for (std::size_t i = first; i < end; ++i) {
        done.push_back(std::make_unique<thr::Event_t>(true, false));
        if (!output_->Write(files[i]->GetSamples(), files[i]->GetSize(), *done.back())) {
            done.pop_back();
            break;
        }
    }
    const bool refused = done.size() < end - first;
    for (std::size_t k = 0; k < done.size(); ++k) {
        if (cancelled()) output_->StopAfterCurrent();
        if (WaitWord(*done[k], *files[first + k], log)) continue;
        // Cut short or timed out: the output was reset and closed, and holds none of the events.
        return interrupted_ ? files.size() : first + k + 1;
    }
    if (refused) {
        log.Write("Write refused: closing the device \n");
        CloseOutput();
    }
    return first + done.size() + (refused ? 1 : 0);
}

bool Playback_t::WaitWord(thr::Event_t& done, const WaveFile_t& file, win::DebugServer_t& log)
{
    log.Write("Waiting for the sound to play \n");
    const int which = thr::WaitForAny({&done, &interrupt_}, PlayTimeoutMs(file.GetFormat(), file.GetSize()));
    if (which == 0 && !interrupted_) {
        log.Write("1.Playing Done \n");
        return true;
    }
    if (which != thr::kWaitTimeout) {
        // Cut short: the player is going.
        output_->Reset();
        CloseOutput();
        return false;
    }
    ++timeouts_;
    log.Write("1.Time Out. Try resetting the handle \n");
    output_->Reset();
    log.Write("1.Send reset request  \n");
    remembered_ = WaveFormat_t();
    log.Write(done.Wait(kResetWaitMs) ? "2.Reset Done \n" : "2.Time Out \n");
    // Closed, so that no buffer of this prompt is left with the device; the next file opens it again.
    CloseOutput();
    return false;
}

void Playback_t::StopAfterWord()
{
    std::lock_guard<std::mutex> lock(outputMutex_);
    if (output_) output_->StopAfterCurrent();
}

void Playback_t::Interrupt()
{
    interrupted_ = true;
    interrupt_.Set();
}

} // namespace vpm
