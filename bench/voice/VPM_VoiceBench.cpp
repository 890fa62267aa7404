// bench_voice: how quickly the voice answers. Say's return time while the voice speaks, the time
// from Say to the first samples handed to the device, and the gap between the words of one prompt,
// on the fake output (the voice's own cost) and on ALSA's "null" device (the real ALSA code).
// The word gap where it is heard: the same words played word by word (each handed to the output
// when the last has played, as the voice did before) and as one prompt, in turns, on a device that
// plays in real time and on ALSA's "null" device.
// Peer: aplay -D null playing the same word files one after the other, timed in the same run.
#include "unt/vpm/VPM_Outputs.h"
#include "unt/vpm/VPM_PhraseTable.h"
#include "unt/vpm/VPM_VoicePlayer.h"
#include "vpm/VPM_TestWaves.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using Clock_t = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Us(Clock_t::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double Quantile(std::vector<double> v, double q)
{
    if (v.empty()) return NAN;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// A voice folder of 250 ms tone words (22050 Hz, 16-bit mono) for every word of the table.
std::string MakeToneVoice()
{
    char pattern[] = "/tmp/bench_voice_XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    vpmtest::WriteToneVoice(root, vpmtest::ToneWave(22050, 250));
    return root;
}

// Records when each word's first samples went out and when it finished.
struct Timeline_t {
    std::mutex mutex;
    std::vector<Clock_t::time_point> starts, ends;
    void Note(bool start)
    {
        std::lock_guard<std::mutex> lock(mutex);
        (start ? starts : ends).push_back(Clock_t::now());
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(mutex);
        starts.clear(), ends.clear();
    }
};

// Hands each buffer over at once and notes it, as a device that plays instantly.
class NotingOutput_t : public vpm::WaveOutput_t {
public:
    explicit NotingOutput_t(Timeline_t& t) : t_(t) {}
    bool Open(const vpm::WaveFormat_t&) override { return true; }
    bool Write(const std::uint8_t*, std::uint64_t, thr::Event_t& done) override
    {
        t_.Note(true);
        t_.Note(false);
        done.Set();
        return true;
    }
    void Reset() override {}
    void Close() override {}

private:
    Timeline_t& t_;
};

// The silences between words noted by the ALSA observer: a word written before the last one had
// played has none.
std::vector<double> TimelineGaps(Timeline_t& t)
{
    std::lock_guard<std::mutex> lock(t.mutex);
    std::vector<double> gaps;
    for (std::size_t i = 1; i < t.starts.size() && i <= t.ends.size(); ++i)
        gaps.push_back(std::max(0.0, Us(t.starts[i] - t.ends[i - 1]) / 1000.0));
    return gaps;
}

struct Figures_t {
    std::vector<double> say, first, gaps;
};

// Rounds of one prompt ("in three hundred meters turn left" with its tone: 8 words) on an idle
// player, then a burst of prompts queued while it speaks.
Figures_t Run(const std::string& install, vpm::OutputFactory_t factory, Timeline_t& t, int rounds)
{
    Figures_t f;
    vpm::VoicePlayer_t player(vpm::kNoVoice, [&] { vpm::VoiceSnapshot_t s; s.installDir = install; return s; },
                              std::move(factory));
    for (int r = 0; r < rounds; ++r) {
        t.Clear();
        const auto before = Clock_t::now();
        player.Say(std::uint8_t{6}, r, 300.0, 8, false);
        f.say.push_back(Us(Clock_t::now() - before));
        player.WaitUntilQuiet(10000);
        const auto gaps = TimelineGaps(t);
        f.gaps.insert(f.gaps.end(), gaps.begin(), gaps.end());
        std::lock_guard<std::mutex> lock(t.mutex);
        if (!t.starts.empty()) f.first.push_back(Us(t.starts.front() - before) / 1000.0);
    }
    for (int i = 0; i < rounds * 20; ++i) {
        const auto before = Clock_t::now();
        player.Say(vpm::Instruction_t::OffRoute, 1000, 0, 8, false);
        f.say.push_back(Us(Clock_t::now() - before));
    }
    player.WaitUntilQuiet(60000);
    return f;
}

void GapLine(const char* name, const std::vector<double>& gaps)
{
    std::printf("  %-34s word gap %6.2f ms p50 %6.2f ms p99 %6.2f ms max over %zu gaps (goal 10 ms): %s\n", name,
                Quantile(gaps, 0.5), Quantile(gaps, 0.99), gaps.empty() ? NAN : *std::max_element(gaps.begin(), gaps.end()),
                gaps.size(), !gaps.empty() && *std::max_element(gaps.begin(), gaps.end()) < 10 ? "met" : "MISSED");
}

// Plays the prompt's words rounds times each way, the ways taken in turn; gaps() reads the
// device's gaps of the last play and forgets them.
void CompareWays(const char* device, vpm::Playback_t& playback, const std::vector<const vpm::WaveFile_t*>& words,
                 int rounds, const std::function<std::vector<double>()>& gaps)
{
    std::vector<double> wordByWord, prompt;
    gaps();
    for (int r = 0; r < rounds; ++r) {
        for (const auto* w : words) playback.PlayWave(*w);
        const auto a = gaps();
        wordByWord.insert(wordByWord.end(), a.begin(), a.end());
        playback.PlayPrompt(words, [] { return false; });
        const auto b = gaps();
        prompt.insert(prompt.end(), b.begin(), b.end());
    }
    std::printf("%s:\n", device);
    GapLine("word by word (before)", wordByWord);
    GapLine("one prompt (now)", prompt);
}

void DeviceGaps(const std::string& install, int rounds)
{
    const fs::path folder = fs::path(install) / "VOICE" / "AMERICAN ENG";
    std::vector<std::unique_ptr<vpm::WaveFile_t>> files;
    std::vector<const vpm::WaveFile_t*> words;
    for (const char* n : {"cl_fade", "space", "in", "three", "hundred", "meters", "turn", "left"}) {
        files.push_back(std::make_unique<vpm::WaveFile_t>());
        if (files.back()->Open((folder / (std::string(n) + ".WAV")).string())) words.push_back(files.back().get());
    }
    auto log = std::make_shared<vpmtest::ClockedOutput_t::Log_t>();
    vpm::Playback_t clocked([log] { return std::make_unique<vpmtest::ClockedOutput_t>(log); });
    CompareWays("device playing in real time (silence between words in device time)", clocked, words, rounds, [log] {
        auto gaps = log->Gaps();
        log->Clear();
        return gaps;
    });
    if (!vpm::AlsaOutput_t::CanOpen("null")) return;
    Timeline_t t;
    vpm::Playback_t null([&] { return std::make_unique<vpm::AlsaOutput_t>("null", [&](bool start) { t.Note(start); }); });
    CompareWays("ALSA null PCM (first frames written after the last word played)", null, words, rounds * 5, [&] {
        auto gaps = TimelineGaps(t);
        t.Clear();
        return gaps;
    });
}

void Report(const char* name, const Figures_t& f)
{
    std::printf("%-28s Say %7.1f us p50 %7.1f us p99 (goal 50 us) | first sample %6.2f ms p50 %6.2f ms p99 (goal 20 ms)"
                " | word gap %6.2f ms p50 %6.2f ms p99 %6.2f ms max (goal 10 ms)\n",
                name, Quantile(f.say, 0.5), Quantile(f.say, 0.99), Quantile(f.first, 0.5), Quantile(f.first, 0.99),
                Quantile(f.gaps, 0.5), Quantile(f.gaps, 0.99), f.gaps.empty() ? NAN : *std::max_element(f.gaps.begin(), f.gaps.end()));
    const bool met = Quantile(f.say, 0.99) < 50 && Quantile(f.first, 0.99) < 20 &&
                     (f.gaps.empty() || *std::max_element(f.gaps.begin(), f.gaps.end()) < 10);
    std::printf("%-28s %s\n", "", met ? "all goals met" : "GOAL MISSED");
}

// The peer: aplay on the null device, the same eight word files in one run, and the same prompt
// through our player on the null device, both timed whole.
void Peer(const std::string& install)
{
    const fs::path folder = fs::path(install) / "VOICE" / "AMERICAN ENG";
    std::string files;
    for (const char* n : {"cl_fade", "space", "in", "three", "hundred", "meters", "turn", "left"})
        files += " '" + (folder / (std::string(n) + ".WAV")).string() + "'";
    if (std::system("command -v aplay >/dev/null 2>&1") != 0) {
        std::printf("peer: aplay not installed\n");
        return;
    }
    std::vector<double> peer, ours;
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock_t::now();
        if (std::system(("aplay -q -D null" + files + " 2>/dev/null").c_str()) != 0) return;
        peer.push_back(Us(Clock_t::now() - start) / 1000.0);
    }
    vpm::VoicePlayer_t player(vpm::kNoVoice, [&] { vpm::VoiceSnapshot_t s; s.installDir = install; return s; },
                              vpm::MakeOutputFactory("alsa:null"));
    for (int i = 0; i < 5; ++i) {
        const auto start = Clock_t::now();
        player.Say(std::uint8_t{6}, i, 300.0, 8, false);
        player.WaitUntilQuiet(10000);
        ours.push_back(Us(Clock_t::now() - start) / 1000.0);
    }
    std::printf("whole prompt on null PCM: ours %.1f ms p50, aplay -D null %.1f ms p50 (8 files, same run)\n",
                Quantile(ours, 0.5), Quantile(peer, 0.5));
}

} // namespace

int main(int argc, char** argv)
{
    // An installation folder holding VOICE/AMERICAN ENG (the build's bin/) may be given; else tones.
    const std::string install = argc > 1 ? argv[1] : MakeToneVoice();
    std::printf("voice folder: %s/VOICE/AMERICAN ENG\n", install.c_str());
    Timeline_t fake, null;
    Report("fake output", Run(install, [&] { return std::make_unique<NotingOutput_t>(fake); }, fake, 200));
    Report("ALSA null PCM", Run(install, [&] {
        return std::make_unique<vpm::AlsaOutput_t>("null", [&](bool start) { null.Note(start); });
    }, null, 40));
    Peer(install);
    DeviceGaps(install, 12);
    if (argc <= 1) fs::remove_all(install);
    return 0;
}
