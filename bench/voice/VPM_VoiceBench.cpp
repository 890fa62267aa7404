// bench_voice: how quickly the voice answers. Say's return time while the voice speaks, the time
// from Say to the first samples handed to the device, and the gap between the words of one prompt,
// on the fake output (the voice's own cost) and on ALSA's "null" device (the real ALSA code).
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
        std::lock_guard<std::mutex> lock(t.mutex);
        if (!t.starts.empty()) f.first.push_back(Us(t.starts.front() - before) / 1000.0);
        for (std::size_t i = 1; i < t.starts.size() && i <= t.ends.size(); ++i)
            f.gaps.push_back(Us(t.starts[i] - t.ends[i - 1]) / 1000.0);
    }
    for (int i = 0; i < rounds * 20; ++i) {
        const auto before = Clock_t::now();
        player.Say(vpm::Instruction_t::OffRoute, 1000, 0, 8, false);
        f.say.push_back(Us(Clock_t::now() - before));
    }
    player.WaitUntilQuiet(60000);
    return f;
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
    if (argc <= 1) fs::remove_all(install);
    return 0;
}
