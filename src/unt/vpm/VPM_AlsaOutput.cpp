#include "unt/vpm/VPM_Outputs.h"

#include <alsa/asoundlib.h>

#include <system_error>

namespace vpm {

namespace {

// The device's buffer: short, so that a reset or the end of a word is heard at once.
constexpr unsigned kLatencyUs = 60000;
// The longest the playback thread waits for the device before it looks at its flags again.
constexpr int kPollMs = 20;
constexpr auto kDrainPoll = std::chrono::milliseconds(2);

snd_pcm_t* Pcm(void* p) { return static_cast<snd_pcm_t*>(p); }

} // namespace

AlsaOutput_t::AlsaOutput_t(std::string device, Observer_t observer)
    : device_(std::move(device)), observer_(std::move(observer))
{
}

AlsaOutput_t::~AlsaOutput_t()
{
    Close();
}

bool AlsaOutput_t::CanOpen(const std::string& device)
{
    snd_pcm_t* pcm = nullptr;
    if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) return false;
    snd_pcm_close(pcm);
    return true;
}

bool AlsaOutput_t::Open(const WaveFormat_t& format)
{
    Close();
    if (!format.IsPlayablePcm()) return false;
    snd_pcm_t* pcm = nullptr;
    int rc = snd_pcm_open(&pcm, device_.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK);
    if (rc < 0) {
        lastError_ = rc;
        return false;
    }
    const snd_pcm_format_t sampleFormat = format.bitsPerSample == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE;
    rc = snd_pcm_set_params(pcm, sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED, format.channels,
                            format.samplesPerSecond, 1, kLatencyUs);
    if (rc < 0) {
        lastError_ = rc;
        snd_pcm_close(pcm);
        return false;
    }
    pcm_ = pcm;
    frameBytes_ = format.blockAlign;
    stop_ = false;
    abort_ = false;
    try {
        thread_ = std::thread([this] { Loop(); });
    } catch (const std::system_error&) {
        snd_pcm_close(pcm);
        pcm_ = nullptr;
        return false;
    }
    return true;
}

bool AlsaOutput_t::Write(const std::uint8_t* samples, std::uint64_t size, thr::Event_t& done)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (pcm_ == nullptr || busy_ || size < frameBytes_) return false;
    job_ = Job_t{samples, size / frameBytes_, &done};
    busy_ = true;
    abort_ = false;
    wake_.notify_all();
    return true;
}

void AlsaOutput_t::Reset()
{
    std::lock_guard<std::mutex> lock(mutex_);
    abort_ = true;
    wake_.notify_all();
}

void AlsaOutput_t::Close()
{
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
        abort_ = true;
        wake_.notify_all();
    }
    thread_.join();
    snd_pcm_close(Pcm(pcm_));
    pcm_ = nullptr;
    job_.reset();
    busy_ = false;
}

bool AlsaOutput_t::Aborted()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return abort_ || stop_;
}

void AlsaOutput_t::Loop()
{
    for (;;) {
        Job_t job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || job_.has_value(); });
            if (stop_ && !job_) return;
            job = *job_;
        }
        Play(job);
        std::lock_guard<std::mutex> lock(mutex_);
        job_.reset();
        busy_ = false;
        // Set under the lock, so that a Close after the wait cannot find the event gone.
        job.done->Set();
        if (stop_) return;
    }
}

void AlsaOutput_t::Play(const Job_t& job)
{
    snd_pcm_t* pcm = Pcm(pcm_);
    if (snd_pcm_state(pcm) != SND_PCM_STATE_PREPARED) {
        const int rc = snd_pcm_prepare(pcm);
        if (rc < 0) {
            lastError_ = rc;
            return;
        }
    }
    if (WriteFrames(job)) Drain();
    // Played or cut short: the stream stops here and the next word prepares it again.
    snd_pcm_drop(pcm);
    if (observer_) observer_(false);
}

bool AlsaOutput_t::WriteFrames(const Job_t& job)
{
    snd_pcm_t* pcm = Pcm(pcm_);
    std::uint64_t done = 0;
    while (done < job.frames) {
        if (Aborted()) return false;
        const snd_pcm_uframes_t left = static_cast<snd_pcm_uframes_t>(job.frames - done);
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, job.samples + done * frameBytes_, left);
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm, kPollMs);
            continue;
        }
        if (n < 0) {
            lastError_ = static_cast<int>(n);
            // An underrun or a suspended device is recovered once; anything else ends the buffer.
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return false;
            continue;
        }
        if (done == 0 && n > 0 && observer_) observer_(true);
        done += static_cast<std::uint64_t>(n);
    }
    return true;
}

// Waits until the device has played what it holds. Not snd_pcm_drain: in non-blocking mode some
// plugins leave the stream running, and the next word's prepare would drop the end of this one.
void AlsaOutput_t::Drain()
{
    snd_pcm_t* pcm = Pcm(pcm_);
    // A word shorter than the start threshold has not started yet.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        snd_pcm_sframes_t delay = 0;
        if (abort_ || stop_ || snd_pcm_state(pcm) != SND_PCM_STATE_RUNNING) return;
        if (snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) return;
        wake_.wait_for(lock, kDrainPoll);
    }
}

} // namespace vpm
