// Playing word files: the device kept open while the format stays, the bounded wait and its
// reset, ALSA on its "null" device, and the WAV file output read back by the reader and by sox.
#include "VPM_TestWaves.h"

#include "support/TestSupport.h"
#include "unt/vpm/VPM_Outputs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace vpmtest;
using Mode_t = FakeOutput_t::Mode_t;

namespace {

struct Files_t {
    support::TempDir_t dir;
    std::unique_ptr<vpm::WaveFile_t> Make(const std::string& name, const std::string& bytes)
    {
        support::WriteFile(dir / name, bytes);
        auto file = std::make_unique<vpm::WaveFile_t>();
        EXPECT_TRUE(file->Open(dir / name)) << name;
        return file;
    }
};

TEST(Playback, OneOpenWhileTheFormatStays)
{
    Files_t f;
    auto a = f.Make("a.WAV", ToneWave(22050, 20));
    auto b = f.Make("b.WAV", ToneWave(22050, 30));
    auto c = f.Make("c.WAV", ToneWave(11025, 30));
    auto log = std::make_shared<FakeOutput_t::Log_t>();
    vpm::Playback_t playback(FakeOutput_t::Factory(Mode_t::Complete, log));
    playback.PlayWave(*a);
    playback.PlayWave(*b);
    EXPECT_EQ(log->opens.size(), 1u);
    playback.PlayWave(*c);
    ASSERT_EQ(log->opens.size(), 2u) << "another sample rate opens the device again";
    EXPECT_EQ(log->closes, 1);
    EXPECT_EQ(log->opens[1].samplesPerSecond, 11025u);
    EXPECT_EQ(log->writes, (std::vector<std::uint64_t>{882, 1322, 660}));
}

TEST(Playback, DeviceThatCannotOpenIsSilent)
{
    Files_t f;
    auto a = f.Make("a.WAV", ToneWave());
    auto log = std::make_shared<FakeOutput_t::Log_t>();
    vpm::Playback_t playback(FakeOutput_t::Factory(Mode_t::FailOpen, log));
    const auto start = std::chrono::steady_clock::now();
    playback.PlayWave(*a);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_TRUE(log->writes.empty());
}

// 11025 bytes at 22050 bytes a second: half a second played, the wait is one second.
TEST(Playback, DeviceThatNeverAnswersIsReset)
{
    Files_t f;
    const std::string fmt8 = Chunk("fmt ", FormatBody(1, 1, 22050, 8));
    auto a = f.Make("a.WAV", Riff(fmt8 + Chunk("data", std::string(11025, '\x80'))));
    auto b = f.Make("b.WAV", Riff(fmt8 + Chunk("data", std::string(441, '\x80'))));
    ASSERT_EQ(a->GetSize(), 11025u);
    EXPECT_EQ(vpm::PlayTimeoutMs(a->GetFormat(), a->GetSize()), 1000u);
    auto log = std::make_shared<FakeOutput_t::Log_t>();
    vpm::Playback_t playback(FakeOutput_t::Factory(Mode_t::Never, log));
    const auto start = std::chrono::steady_clock::now();
    playback.PlayWave(*a);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_GE(took, std::chrono::milliseconds(1000));
    EXPECT_LT(took, std::chrono::milliseconds(1600));
    EXPECT_EQ(log->resets, 1);
    EXPECT_EQ(playback.GetTimeoutCount(), 1u);
    playback.PlayWave(*b);
    EXPECT_EQ(log->opens.size(), 2u) << "after a time-out the next file opens the device again";
}

TEST(Playback, TimeoutsAreBoundedAnd64Bit)
{
    vpm::WaveFormat_t pcm;
    pcm.averageBytesPerSecond = 22050;
    struct Case_t {
        const char* label;
        std::uint32_t byteRate;
        std::uint64_t size;
        std::uint32_t expected;
    } cases[] = {
        {"twice the playing time", 22050, 11025, 1000},
        {"a short word waits at least 200 ms", 22050, 100, 200},
        // 3 MB x 2000 does not fit 32 bits; the wait is long, not short.
        {"3 MB of samples", 44100, 3000000, 60000},
        {"no byte rate", 0, 1000, 60000},
    };
    for (const auto& c : cases) {
        pcm.averageBytesPerSecond = c.byteRate;
        EXPECT_EQ(vpm::PlayTimeoutMs(pcm, c.size), c.expected) << c.label;
    }
}

std::vector<const vpm::WaveFile_t*> Words(const std::vector<std::unique_ptr<vpm::WaveFile_t>>& files)
{
    std::vector<const vpm::WaveFile_t*> words;
    for (const auto& f : files) words.push_back(f.get());
    return words;
}

// The words of a prompt reach the device together: each starts the moment the last one ends,
// also across a change of format (which opens the device again and only then writes the rest).
TEST(Playback, PromptPlaysWithoutGaps)
{
    Files_t f;
    std::vector<std::unique_ptr<vpm::WaveFile_t>> files;
    for (const std::uint32_t ms : {30, 20, 40, 20}) files.push_back(f.Make("w" + std::to_string(ms) + ".WAV", ToneWave(22050, ms)));
    files.push_back(f.Make("other.WAV", ToneWave(11025, 20)));
    files.push_back(f.Make("other2.WAV", ToneWave(11025, 30)));
    auto log = std::make_shared<ClockedOutput_t::Log_t>();
    int opens = 0;
    vpm::Playback_t playback([&] { ++opens; return std::make_unique<ClockedOutput_t>(log); });
    playback.PlayPrompt(Words(files), [] { return false; });
    EXPECT_EQ(log->played, (std::vector<std::uint64_t>{1322, 882, 1764, 882, 440, 660}));
    EXPECT_EQ(playback.GetOpenCount(), 2u);
    const auto gaps = log->Gaps();
    ASSERT_EQ(gaps.size(), 5u);
    for (const std::size_t i : {0, 1, 2, 4}) EXPECT_EQ(gaps[i], 0.0) << "no silence before word " << i + 1;
    EXPECT_GE(gaps[3], 0.0) << "the new format waits for the device to open";
    EXPECT_EQ(log->resets, 0);
}

// A stop while the second of five 100 ms words is heard: that word plays to its end, the rest
// are dropped before they start, and the call returns when the word ends.
TEST(Playback, PromptStopsAtAWordBoundary)
{
    Files_t f;
    std::vector<std::unique_ptr<vpm::WaveFile_t>> files;
    for (int i = 0; i < 5; ++i) files.push_back(f.Make("w" + std::to_string(i) + ".WAV", ToneWave(22050, 100 + i)));
    auto log = std::make_shared<ClockedOutput_t::Log_t>();
    vpm::Playback_t playback([&] { return std::make_unique<ClockedOutput_t>(log); });
    std::atomic<bool> cancelled{false};
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        cancelled = true;
        playback.StopAfterWord();
    });
    const auto start = std::chrono::steady_clock::now();
    playback.PlayPrompt(Words(files), [&] { return cancelled.load(); });
    const auto took = std::chrono::steady_clock::now() - start;
    stopper.join();
    std::lock_guard<std::mutex> lock(log->mutex);
    // Two words on a quiet machine; more when the stop came late, never the whole prompt.
    ASSERT_GE(log->played.size(), 2u);
    ASSERT_LT(log->played.size(), files.size());
    for (std::size_t i = 0; i < log->played.size(); ++i) EXPECT_EQ(log->played[i], files[i]->GetSize()) << i;
    EXPECT_EQ(log->played.size() + static_cast<std::size_t>(log->dropped), files.size());
    EXPECT_EQ(log->resets, 0) << "the word heard is not cut";
    EXPECT_LT(took, std::chrono::milliseconds(100 * log->played.size() + 150)) << "back when the word heard ended";
    EXPECT_EQ(playback.GetTimeoutCount(), 0u);
}

// The real ALSA code on the "null" device, which needs no sound card.
TEST(AlsaOutput, PlaysOnTheNullDevice)
{
    if (!vpm::AlsaOutput_t::CanOpen("null")) GTEST_SKIP() << "no ALSA null device";
    Files_t f;
    auto a = f.Make("a.WAV", ToneWave(22050, 300));
    auto b = f.Make("b.WAV", ToneWave(22050, 200));
    int started = 0, finished = 0;
    std::mutex m;
    vpm::Playback_t playback([&] {
        return std::make_unique<vpm::AlsaOutput_t>("null", [&](bool start) {
            std::lock_guard<std::mutex> lock(m);
            ++(start ? started : finished);
        });
    });
    playback.PlayWave(*a);
    playback.PlayWave(*b);
    EXPECT_EQ(playback.GetOpenCount(), 1u);
    EXPECT_EQ(playback.GetTimeoutCount(), 0u);
    {
        std::lock_guard<std::mutex> lock(m);
        EXPECT_EQ(started, 2);
        EXPECT_EQ(finished, 2);
    }
    // A prompt: the words written into one running stream, each told when played.
    auto c = f.Make("c.WAV", ToneWave(22050, 100));
    playback.PlayPrompt({a.get(), b.get(), c.get(), a.get()}, [] { return false; });
    EXPECT_EQ(playback.GetOpenCount(), 1u);
    EXPECT_EQ(playback.GetTimeoutCount(), 0u);
    std::lock_guard<std::mutex> lock(m);
    EXPECT_EQ(started, 6);
    EXPECT_EQ(finished, 6);
}

TEST(AlsaOutput, RefusesWhatItCannotPlay)
{
    vpm::AlsaOutput_t missing("no_such_alsa_device_here");
    vpm::WaveFormat_t format;
    format.tag = 1, format.channels = 1, format.samplesPerSecond = 22050, format.bitsPerSample = 16;
    format.blockAlign = 2, format.averageBytesPerSecond = 44100;
    EXPECT_FALSE(missing.Open(format));
    EXPECT_NE(missing.GetLastError(), 0);
    thr::Event_t done;
    const std::uint8_t bytes[4] = {};
    EXPECT_FALSE(missing.Write(bytes, sizeof bytes, done)) << "nothing is open";
    vpm::AlsaOutput_t null("null");
    format.tag = 3;
    EXPECT_FALSE(null.Open(format)) << "the format is checked before the device opens";
}

// Whatever this machine has, sound card or none: the default output plays a word in bounded time.
TEST(DefaultOutput, PlaysOrStaysSilentInBoundedTime)
{
    Files_t f;
    auto a = f.Make("a.WAV", ToneWave(22050, 50));
    vpm::Playback_t playback(vpm::MakeOutputFactory(""));
    const auto start = std::chrono::steady_clock::now();
    playback.PlayWave(*a);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_EQ(playback.GetTimeoutCount(), 0u);
    EXPECT_EQ(playback.GetOpenCount(), 1u) << "the null output stands in for a missing device";
}

TEST(WavFileOutput, WritesOneFileOfEveryBuffer)
{
    Files_t f;
    auto a = f.Make("a.WAV", ToneWave(22050, 100));
    auto b = f.Make("b.WAV", ToneWave(22050, 150));
    auto other = f.Make("c.WAV", ToneWave(8000, 100));
    const std::string out = f.dir / "prompts.wav";
    {
        vpm::Playback_t playback(vpm::MakeOutputFactory("wav:" + out));
        playback.PlayWave(*a);
        playback.PlayWave(*b);
        playback.PlayWave(*other);  // refused: the file keeps its first format
    }
    vpm::WaveFile_t written;
    ASSERT_TRUE(written.Open(out));
    EXPECT_EQ(written.GetFormat().samplesPerSecond, 22050u);
    EXPECT_EQ(written.GetSize(), a->GetSize() + b->GetSize());
    if (std::system("command -v soxi >/dev/null 2>&1") != 0) return;
    const auto samples = SoxSamples(out);
    ASSERT_TRUE(samples);
    EXPECT_EQ(*samples, (a->GetSize() + b->GetSize()) / 2);
}

} // namespace
