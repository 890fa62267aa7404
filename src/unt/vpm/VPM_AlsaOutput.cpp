#include "unt/vpm/VPM_Outputs.h"

#include <alsa/asoundlib.h>

#include <algorithm>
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
    {
        std::lock_guard<std::mutex> lock(mutex_);
        pcm_ = pcm;
        frameBytes_ = format.blockAlign;
        stop_ = abort_ = cut_ = false;
    }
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
    // A reset not yet carried out would drop this buffer too.
    if (pcm_ == nullptr || abort_ || size < frameBytes_) return false;
    jobs_.push_back(Job_t{samples, size / frameBytes_, &done});
    wake_.notify_all();
    return true;
}

void AlsaOutput_t::StopAfterCurrent()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (jobs_.empty() && written_.empty()) return;
    cut_ = true;
    wake_.notify_all();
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
    FinishAll();
}

bool AlsaOutput_t::CutPending()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return cut_;
}

bool AlsaOutput_t::Aborted()
{
    std::lock_guard<std::mutex> lock(mutex_);
    return abort_ || stop_;
}

void AlsaOutput_t::Loop()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stop_ || abort_ || !jobs_.empty(); });
            if (stop_) return;
        }
        PlayRun();
    }
}

// Sets the events of every buffer left (dropped or played) and ends a reset or a cut.
void AlsaOutput_t::FinishAll()
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Set under the lock, so that a Close after the wait cannot find an event gone.
    for (auto* queue : {&written_, &jobs_}) {
        for (const Job_t& job : *queue) job.done->Set();
        queue->clear();
    }
    abort_ = false;
    cut_ = false;
}

// One stream from prepare to drop: the buffers written back to back while any are queued.
void AlsaOutput_t::PlayRun()
{
    snd_pcm_t* pcm = Pcm(pcm_);
    const int rc = snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED ? 0 : snd_pcm_prepare(pcm);
    if (rc < 0) lastError_ = rc;
    if (rc == 0) {
        framesWritten_ = 0;
        Step_t step = Step_t::More;
        while (step == Step_t::More) {
            step = WriteQueued();
            if (step == Step_t::Done) step = DrainOrMore();
        }
        if (step == Step_t::Cut) {
            if (const auto frame = CutTarget()) DrainTo(*frame);
        }
    }
    // Played, cut or dropped: the stream stops here and the next buffer prepares it again.
    snd_pcm_drop(pcm);
    FinishAll();
}

AlsaOutput_t::Step_t AlsaOutput_t::WriteQueued()
{
    for (;;) {
        Job_t job;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (abort_ || stop_) return Step_t::Abort;
            if (cut_) return Step_t::Cut;
            if (jobs_.empty()) return Step_t::Done;
            job = jobs_.front();
        }
        const Step_t step = WriteFrames(job);
        if (step != Step_t::Done) return step;
        std::lock_guard<std::mutex> lock(mutex_);
        job.end = framesWritten_;
        jobs_.pop_front();
        written_.push_back(job);
    }
}

AlsaOutput_t::Step_t AlsaOutput_t::WriteFrames(const Job_t& job)
{
    snd_pcm_t* pcm = Pcm(pcm_);
    std::uint64_t done = 0;
    while (done < job.frames) {
        if (Aborted()) return Step_t::Abort;
        // Cut while an earlier word is still heard: this one is not started.
        if (CutPending() && CutTarget()) return Step_t::Cut;
        const snd_pcm_uframes_t left = static_cast<snd_pcm_uframes_t>(job.frames - done);
        const snd_pcm_sframes_t n = snd_pcm_writei(pcm, job.samples + done * frameBytes_, left);
        if (n == -EAGAIN) {
            snd_pcm_wait(pcm, kPollMs);
            ReleasePlayed();
            continue;
        }
        if (n < 0) {
            lastError_ = static_cast<int>(n);
            // An underrun or a suspended device is recovered once; anything else ends the stream.
            if (snd_pcm_recover(pcm, static_cast<int>(n), 1) < 0) return Step_t::Abort;
            continue;
        }
        if (done == 0 && n > 0 && observer_) observer_(true);
        done += static_cast<std::uint64_t>(n);
        framesWritten_ += static_cast<std::uint64_t>(n);
    }
    return Step_t::Done;
}

// The frames the device has played since the stream was prepared. Not snd_pcm_drain: in
// non-blocking mode some plugins leave the stream running, and the next prepare would drop the
// end of the last word.
std::uint64_t AlsaOutput_t::Played()
{
    snd_pcm_t* pcm = Pcm(pcm_);
    const snd_pcm_state_t state = snd_pcm_state(pcm);
    if (state == SND_PCM_STATE_PREPARED) return 0;
    snd_pcm_sframes_t delay = 0;
    if (state != SND_PCM_STATE_RUNNING || snd_pcm_delay(pcm, &delay) < 0 || delay <= 0) return framesWritten_;
    return framesWritten_ - std::min<std::uint64_t>(framesWritten_, static_cast<std::uint64_t>(delay));
}

void AlsaOutput_t::ReleasePlayed()
{
    const std::uint64_t played = Played();
    std::lock_guard<std::mutex> lock(mutex_);
    while (!written_.empty() && written_.front().end <= played) {
        // Told before the event is set, so that the word's end is known when its wait returns.
        if (observer_) observer_(false);
        written_.front().done->Set();
        written_.pop_front();
    }
}

// The end of the word being heard when it was written whole; none when the device has played
// everything written (the word being heard is then the one being written).
std::optional<std::uint64_t> AlsaOutput_t::CutTarget()
{
    const std::uint64_t played = Played();
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Job_t& job : written_)
        if (job.end > played) return job.end;
    return std::nullopt;
}

// Waits until the device has played everything written; More when buffers came meanwhile.
AlsaOutput_t::Step_t AlsaOutput_t::DrainOrMore()
{
    snd_pcm_t* pcm = Pcm(pcm_);
    // A word shorter than the start threshold has not started yet.
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
    for (;;) {
        ReleasePlayed();
        std::unique_lock<std::mutex> lock(mutex_);
        if (abort_ || stop_) return Step_t::Abort;
        if (cut_) return Step_t::Cut;
        if (!jobs_.empty()) return Step_t::More;
        if (written_.empty()) return Step_t::Done;
        wake_.wait_for(lock, kDrainPoll);
    }
}

// Plays up to the given frame (the end of the word being heard), then the stream is dropped.
void AlsaOutput_t::DrainTo(std::uint64_t frame)
{
    snd_pcm_t* pcm = Pcm(pcm_);
    if (snd_pcm_state(pcm) == SND_PCM_STATE_PREPARED) snd_pcm_start(pcm);
    while (Played() < frame) {
        ReleasePlayed();
        std::unique_lock<std::mutex> lock(mutex_);
        if (abort_ || stop_) return;
        wake_.wait_for(lock, kDrainPoll);
    }
}

} // namespace vpm
