#ifndef VPM_OUTPUTS_H
#define VPM_OUTPUTS_H
// VPM_Outputs.h - the outputs a voice can play through: the sound card by ALSA, a WAV file (for
// listening afterwards and for checks by other tools), and a null output that plays nothing.

#include "unt/vpm/VPM_WaveOut.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace vpm {

// Plays nothing and finishes every buffer at once.
class NullOutput_t : public WaveOutput_t {
public:
    bool Open(const WaveFormat_t&) override { return true; }
    bool Write(const std::uint8_t*, std::uint64_t, thr::Event_t& done) override;
    void Reset() override {}
    void Close() override {}
};

// One WAV file that every output sharing the writer appends to: the format of the first buffer,
// the samples of all buffers in that format (others are refused). The header's sizes are kept
// right after every write, so the file is complete whenever it is read.
class WavFileWriter_t {
public:
    explicit WavFileWriter_t(std::string path);
    ~WavFileWriter_t();
    WavFileWriter_t(const WavFileWriter_t&) = delete;
    WavFileWriter_t& operator=(const WavFileWriter_t&) = delete;

    bool Accepts(const WaveFormat_t& format);
    bool Append(const std::uint8_t* samples, std::uint64_t size);
    const std::string& GetPath() const noexcept { return path_; }

private:
    bool Start(const WaveFormat_t& format);
    bool WriteAll(const void* bytes, std::size_t size, std::uint64_t offset);

    std::mutex mutex_;
    std::string path_;
    int fd_ = -1;
    bool failed_ = false;
    WaveFormat_t format_;
    std::uint64_t dataSize_ = 0;
};

class WavFileOutput_t : public WaveOutput_t {
public:
    explicit WavFileOutput_t(std::shared_ptr<WavFileWriter_t> writer) : writer_(std::move(writer)) {}
    bool Open(const WaveFormat_t& format) override { return writer_->Accepts(format); }
    bool Write(const std::uint8_t* samples, std::uint64_t size, thr::Event_t& done) override;
    void Reset() override {}
    void Close() override {}

private:
    std::shared_ptr<WavFileWriter_t> writer_;
};

// The sound card through ALSA: one PCM open per format. A playback thread writes the buffers
// one after the other into the running stream, so that the next word follows the last without a
// pause; it sets each buffer's event when the device has played it, and lets the stream run dry
// and stops it only when no buffer is left. Every wait of the playback thread is bounded, so
// Reset, StopAfterCurrent and Close return promptly even when the device stalls.
class AlsaOutput_t : public WaveOutput_t {
public:
    using Clock_t = std::chrono::steady_clock;
    // Told when the first frames of a buffer reached the device (true) and when the device had
    // played it (false).
    using Observer_t = std::function<void(bool started)>;

    explicit AlsaOutput_t(std::string device, Observer_t observer = {});
    ~AlsaOutput_t() override;

    bool Open(const WaveFormat_t& format) override;
    bool Write(const std::uint8_t* samples, std::uint64_t size, thr::Event_t& done) override;
    void StopAfterCurrent() override;
    void Reset() override;
    void Close() override;

    // Whether the device opens for playback now (it is closed again at once).
    static bool CanOpen(const std::string& device);

    // The last ALSA error (a negative errno), 0 when none.
    int GetLastError() const noexcept { return lastError_; }

private:
    struct Job_t {
        const std::uint8_t* samples = nullptr;
        std::uint64_t frames = 0;
        thr::Event_t* done = nullptr;
        std::uint64_t end = 0;  // the frames written since the stream was prepared, this one's last included
    };
    enum class Step_t { Done, More, Cut, Abort };
    void Loop();
    void PlayRun();
    Step_t WriteQueued();
    Step_t WriteFrames(const Job_t& job);
    Step_t DrainOrMore();
    void DrainTo(std::uint64_t frame);
    std::uint64_t Played();
    void ReleasePlayed();
    std::optional<std::uint64_t> CutTarget();
    void FinishAll();
    bool Aborted();
    bool CutPending();

    std::string device_;
    Observer_t observer_;
    void* pcm_ = nullptr;  // snd_pcm_t
    std::uint32_t frameBytes_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job_t> jobs_;     // not yet written whole; the front may be partly written
    std::deque<Job_t> written_;  // written whole, not yet played to their end
    std::uint64_t framesWritten_ = 0;  // the playback thread's count since the stream was prepared
    bool stop_ = false;
    bool abort_ = false;
    bool cut_ = false;
    std::atomic<int> lastError_{0};
    std::thread thread_;
};

// The output named by a voice output text: "null", "wav:PATH", "alsa:DEVICE", or an empty text
// for ALSA's "default" device (the null output when that does not open). Outputs of one factory
// that write a WAV file share that file.
OutputFactory_t MakeOutputFactory(const std::string& choice);

} // namespace vpm

#endif
