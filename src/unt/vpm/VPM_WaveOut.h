#ifndef VPM_WAVEOUT_H
#define VPM_WAVEOUT_H
// VPM_WaveOut.h - the audio output the voice thread plays word files through, and the playback
// state shared by the files of a voice: the open output, the format it was opened with and the
// completion event.

#include "thr/THR_Event.h"
#include "unt/vpm/VPM_WaveFile.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace win {
class DebugServer_t;
}

namespace vpm {

// An output plays the buffers written to it back to back, in the order written: a buffer written
// while another plays follows it without a pause. Write returns at once; the output sets the
// buffer's event when the buffer has played (or was dropped). The bytes stay valid until then.
class WaveOutput_t {
public:
    virtual ~WaveOutput_t() = default;
    // False when the device cannot be opened for the format.
    virtual bool Open(const WaveFormat_t& format) = 0;
    // False when the buffer was not accepted (the event is then not set).
    virtual bool Write(const std::uint8_t* samples, std::uint64_t size, thr::Event_t& done) = 0;
    // Lets the buffer being heard play to its end and drops those after it; their events are set.
    // Another thread may call it. An output that plays every buffer at once has nothing to drop.
    virtual void StopAfterCurrent() {}
    // Drops everything written, the buffer being heard too; the events of dropped buffers are set.
    virtual void Reset() = 0;
    virtual void Close() = 0;
};

// Makes the output a voice plays through; called on the voice thread when a file is first played.
using OutputFactory_t = std::function<std::unique_ptr<WaveOutput_t>()>;

// The wait for one file: twice its playing time, at least 200 ms, at most 60 s.
std::uint32_t PlayTimeoutMs(const WaveFormat_t& format, std::uint64_t size);

// Touched only by the voice thread that plays.
class Playback_t {
public:
    explicit Playback_t(OutputFactory_t factory);
    ~Playback_t();
    Playback_t(const Playback_t&) = delete;
    Playback_t& operator=(const Playback_t&) = delete;

    // Plays the file and returns when it has played, when the wait timed out (the output is then
    // reset and reopened for the next file), or at once when the output cannot be opened.
    void PlayWave(const WaveFile_t& file);

    // Plays the files one after the other without a pause between them: the files of one format
    // are written to the output together, so that the next word is waiting in the device before
    // the one heard ends. Returns when the last has played, or after the word being heard when
    // cancelled() turns true (StopAfterWord tells the output). Each word is waited for as long as
    // PlayWave would.
    void PlayPrompt(const std::vector<const WaveFile_t*>& files, const std::function<bool()>& cancelled);

    // Ends the prompt being played after the word being heard; another thread may call it. The
    // voice thread's cancelled() must be true from now on for that prompt.
    void StopAfterWord();

    // Cuts the file being played and makes every later PlayWave return at once; another thread
    // may call it (the player, when it goes).
    void Interrupt();

    // How often an output was opened, and how often the wait timed out.
    std::uint32_t GetOpenCount() const noexcept { return opens_; }
    std::uint32_t GetTimeoutCount() const noexcept { return timeouts_; }

private:
    bool EnsureOpen(const WaveFormat_t& format);
    void CloseOutput();
    std::size_t PlayRun(const std::vector<const WaveFile_t*>& files, std::size_t first,
                        const std::function<bool()>& cancelled, win::DebugServer_t& log);
    bool WaitWord(thr::Event_t& done, const WaveFile_t& file, win::DebugServer_t& log);

    OutputFactory_t factory_;
    // Changed by the voice thread only under outputMutex_, which StopAfterWord takes to reach it.
    std::mutex outputMutex_;
    std::unique_ptr<WaveOutput_t> output_;
    bool open_ = false;
    WaveFormat_t remembered_;
    thr::Event_t interrupt_{true, false};
    std::atomic<bool> interrupted_{false};
    std::uint32_t opens_ = 0;
    std::uint32_t timeouts_ = 0;
};

} // namespace vpm

#endif
