#ifndef TESTS_VPM_TESTWAVES_H
#define TESTS_VPM_TESTWAVES_H
// VPM_TestWaves.h - tone files and a recording output for the voice tests.

#include "unt/vpm/VPM_PhraseTable.h"
#include "unt/vpm/VPM_WaveOut.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <filesystem>
#include <fstream>
#include <set>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vpmtest {

inline void Put16(std::string& s, std::uint32_t v)
{
    s.push_back(static_cast<char>(v & 0xff));
    s.push_back(static_cast<char>((v >> 8) & 0xff));
}

inline void Put32(std::string& s, std::uint32_t v)
{
    Put16(s, v & 0xffff);
    Put16(s, v >> 16);
}

inline std::string Chunk(const char* id, const std::string& body, bool pad = true)
{
    std::string s(id, 4);
    Put32(s, static_cast<std::uint32_t>(body.size()));
    s += body;
    if (pad && body.size() % 2 == 1) s.push_back('\0');
    return s;
}

// A "fmt " body: 16 bytes, or 18 and more with an extra size and extra bytes.
inline std::string FormatBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
                              int extraSize = -1, const std::string& extra = {})
{
    std::string s;
    const std::uint32_t frame = channels * (bits / 8u);
    Put16(s, tag), Put16(s, channels), Put32(s, rate), Put32(s, frame * rate), Put16(s, frame), Put16(s, bits);
    if (extraSize >= 0) Put16(s, static_cast<std::uint32_t>(extraSize)), s += extra;
    return s;
}

inline std::string Riff(const std::string& chunks)
{
    std::string s = "RIFF";
    Put32(s, static_cast<std::uint32_t>(chunks.size() + 4));
    return s + "WAVE" + chunks;
}

// A 16-bit mono tone of the given length.
inline std::string ToneSamples(std::uint32_t rate, std::uint32_t milliseconds, double hz = 440.0)
{
    std::string s;
    const std::uint32_t n = rate * milliseconds / 1000;
    for (std::uint32_t i = 0; i < n; ++i)
        Put16(s, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000.0 * std::sin(2 * 3.14159265 * hz * i / rate))));
    return s;
}

inline std::string ToneWave(std::uint32_t rate = 22050, std::uint32_t milliseconds = 50)
{
    return Riff(Chunk("fmt ", FormatBody(1, 1, rate, 16)) + Chunk("data", ToneSamples(rate, milliseconds)));
}

// A voice folder VOICE/AMERICAN ENG below installDir holding the file wav under every word name
// of the American English table (but those left out); the names written.
inline std::set<std::string> WriteToneVoice(const std::string& installDir, const std::string& wav,
                                            const std::set<std::string>& leftOut = {})
{
    const std::filesystem::path folder = std::filesystem::path(installDir) / "VOICE" / "AMERICAN ENG";
    std::filesystem::create_directories(folder);
    std::set<std::string> names;
    const auto* row = vpm::FindPhraseRow(vpm::kAmericanEnglish);
    for (std::uint32_t p = 0; p < vpm::kPhraseCount; ++p)
        for (const auto& n : vpm::PhraseNames(*row, p))
            if (!leftOut.count(n)) names.insert(n);
    for (const auto& n : names) std::ofstream(folder / (n + ".WAV"), std::ios::binary) << wav;
    return names;
}

// The samples per channel sox counts in a file (soxi -s); none when soxi is missing or fails.
inline std::optional<unsigned long> SoxSamples(const std::string& path)
{
    FILE* p = ::popen(("soxi -s '" + path + "' 2>/dev/null").c_str(), "r");
    if (p == nullptr) return std::nullopt;
    unsigned long samples = 0;
    const bool read = std::fscanf(p, "%lu", &samples) == 1;
    return ::pclose(p) == 0 && read ? std::optional<unsigned long>(samples) : std::nullopt;
}

// Records what it is given. Completes each buffer at once, never, or refuses to open.
class FakeOutput_t : public vpm::WaveOutput_t {
public:
    enum class Mode_t { Complete, Never, FailOpen };
    using Clock_t = std::chrono::steady_clock;
    struct Log_t {
        std::mutex mutex;
        std::vector<vpm::WaveFormat_t> opens;
        std::vector<std::uint64_t> writes;
        std::vector<Clock_t::time_point> writeTimes;
        int resets = 0;
        int closes = 0;
    };

    FakeOutput_t(Mode_t mode, std::shared_ptr<Log_t> log) : mode_(mode), log_(std::move(log)) {}

    bool Open(const vpm::WaveFormat_t& format) override
    {
        if (mode_ == Mode_t::FailOpen) return false;
        std::lock_guard<std::mutex> lock(log_->mutex);
        log_->opens.push_back(format);
        return true;
    }
    bool Write(const std::uint8_t*, std::uint64_t size, thr::Event_t& done) override
    {
        {
            std::lock_guard<std::mutex> lock(log_->mutex);
            log_->writes.push_back(size);
            log_->writeTimes.push_back(Clock_t::now());
        }
        if (mode_ == Mode_t::Complete) done.Set();
        return true;
    }
    void Reset() override
    {
        std::lock_guard<std::mutex> lock(log_->mutex);
        ++log_->resets;
    }
    void Close() override
    {
        std::lock_guard<std::mutex> lock(log_->mutex);
        ++log_->closes;
    }

    static vpm::OutputFactory_t Factory(Mode_t mode, std::shared_ptr<Log_t> log)
    {
        return [mode, log] { return std::make_unique<FakeOutput_t>(mode, log); };
    }

private:
    Mode_t mode_;
    std::shared_ptr<Log_t> log_;
};

// A device that plays in real time: each buffer for its length at the format's byte rate, the
// buffers one after the other; a buffer written while another plays starts the moment that one
// ends, one written later starts when it is written. Notes, in device time, when each buffer
// started and ended, so that the silence between two words is start minus the last end.
class ClockedOutput_t : public vpm::WaveOutput_t {
public:
    using Clock_t = std::chrono::steady_clock;
    struct Log_t {
        std::mutex mutex;
        std::vector<Clock_t::time_point> starts, ends;  // of the buffers played whole
        std::vector<std::uint64_t> played;              // their sizes
        int dropped = 0;                                // buffers dropped before they started
        int resets = 0;
        // The silences between buffers played one after the other, in milliseconds.
        std::vector<double> Gaps()
        {
            std::lock_guard<std::mutex> lock(mutex);
            std::vector<double> gaps;
            for (std::size_t i = 1; i < starts.size() && i <= ends.size(); ++i)
                gaps.push_back(std::chrono::duration<double, std::milli>(starts[i] - ends[i - 1]).count());
            return gaps;
        }
        void Clear()
        {
            std::lock_guard<std::mutex> lock(mutex);
            starts.clear(), ends.clear(), played.clear();
            dropped = resets = 0;
        }
    };

    explicit ClockedOutput_t(std::shared_ptr<Log_t> log) : log_(std::move(log)) {}
    ~ClockedOutput_t() override { Close(); }

    bool Open(const vpm::WaveFormat_t& format) override
    {
        Close();
        std::lock_guard<std::mutex> lock(mutex_);
        byteRate_ = format.averageBytesPerSecond;
        stop_ = false;
        thread_ = std::thread([this] { Loop(); });
        return true;
    }
    bool Write(const std::uint8_t*, std::uint64_t size, thr::Event_t& done) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.push_back(Job_t{size, &done, Clock_t::now()});
        wake_.notify_all();
        return true;
    }
    void StopAfterCurrent() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        DropQueued();
    }
    void Reset() override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        {
            std::lock_guard<std::mutex> logLock(log_->mutex);
            ++log_->resets;
        }
        DropQueued();
        cut_ = true;
        wake_.notify_all();
    }
    void Close() override
    {
        if (!thread_.joinable()) return;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stop_ = cut_ = true;
            DropQueued();
            wake_.notify_all();
        }
        thread_.join();
    }

private:
    struct Job_t {
        std::uint64_t size;
        thr::Event_t* done;
        Clock_t::time_point written;
    };
    void DropQueued()
    {
        std::lock_guard<std::mutex> lock(log_->mutex);
        for (const Job_t& job : jobs_) job.done->Set(), ++log_->dropped;
        jobs_.clear();
    }
    void Loop()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        Clock_t::time_point deviceEnd{};
        for (;;) {
            wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
            if (stop_) return;
            const Job_t job = jobs_.front();
            jobs_.pop_front();
            cut_ = false;
            const auto start = std::max(job.written, deviceEnd);
            const auto end = start + std::chrono::microseconds(byteRate_ ? job.size * 1000000 / byteRate_ : 0);
            wake_.wait_until(lock, end, [this] { return cut_; });
            deviceEnd = end;
            if (!cut_) {
                std::lock_guard<std::mutex> logLock(log_->mutex);
                log_->starts.push_back(start), log_->ends.push_back(end), log_->played.push_back(job.size);
            }
            job.done->Set();
        }
    }

    std::shared_ptr<Log_t> log_;
    std::uint32_t byteRate_ = 0;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job_t> jobs_;
    bool stop_ = false, cut_ = false;
    std::thread thread_;
};

} // namespace vpmtest

#endif
