// The voice player: the queue's drop rule, the choice of the installed voice, prompts spoken end
// to end from tone files, the running flag under racing prompts, and a player going while it speaks.
#include "VPM_TestWaves.h"

#include "support/TestSupport.h"
#include "unt/vpm/VPM_Outputs.h"
#include "unt/vpm/VPM_PhraseTable.h"
#include "unt/vpm/VPM_VoicePlayer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

using namespace vpmtest;
using Mode_t = FakeOutput_t::Mode_t;

namespace {

std::deque<vpm::VoiceItem_t> Items(const std::vector<std::int32_t>& announcements)
{
    std::deque<vpm::VoiceItem_t> items;
    for (const auto a : announcements) {
        items.emplace_back();
        items.back().announcement = a;
    }
    return items;
}

std::vector<std::int32_t> Announcements(const std::deque<vpm::VoiceItem_t>& items)
{
    std::vector<std::int32_t> out;
    for (const auto& item : items) out.push_back(item.announcement);
    return out;
}

TEST(VoiceQueue, DropRule)
{
    struct Case_t {
        const char* label;
        std::vector<std::int32_t> waiting;
        std::int32_t current, incoming;
        std::vector<std::int32_t> kept;
    } cases[] = {
        {"a foreign waiting announcement goes", {5, 5, 6}, 5, 7, {5, 5}},
        {"everything from the first foreign item goes", {6, 5}, 5, 5, {}},
        {"an empty queue", {}, 5, 3, {}},
        {"two prompts of one announcement stay", {5}, 0, 5, {5}},
        {"the spoken and the new announcement stay", {4, 5, 4}, 4, 5, {4, 5, 4}},
    };
    for (const auto& c : cases) {
        auto items = Items(c.waiting);
        vpm::DropForeignItems(items, c.current, c.incoming);
        EXPECT_EQ(Announcements(items), c.kept) << c.label;
    }
}

// A voice folder of 10 ms tone files, one per word of the American English table.
struct Voice_t {
    support::TempDir_t install;
    std::filesystem::path folder = std::filesystem::path(install.Path()) / "VOICE" / "AMERICAN ENG";

    explicit Voice_t(bool withBeep = true, std::uint32_t milliseconds = 10)
    {
        WriteToneVoice(install.Path(), ToneWave(22050, milliseconds),
                       withBeep ? std::set<std::string>{} : std::set<std::string>{"beep"});
    }
};

struct Player_t {
    std::shared_ptr<FakeOutput_t::Log_t> log = std::make_shared<FakeOutput_t::Log_t>();
    std::vector<std::pair<std::uint32_t, std::string>> warnings;
    vpm::VoiceSnapshot_t settings;
    std::unique_ptr<vpm::VoicePlayer_t> player;

    Player_t(const std::string& installDir, Mode_t mode = Mode_t::Complete)
    {
        settings.installDir = installDir;
        player = std::make_unique<vpm::VoicePlayer_t>(
            vpm::kNoVoice, [this] { return settings; }, FakeOutput_t::Factory(mode, log),
            [this](std::uint32_t id, const std::string& folder) { warnings.emplace_back(id, folder); });
    }
    std::size_t Writes()
    {
        std::lock_guard<std::mutex> lock(log->mutex);
        return log->writes.size();
    }
};

TEST(VoicePlayer, ChoosesTheInstalledVoice)
{
    Voice_t full;
    Player_t a(full.install.Path());
    EXPECT_EQ(a.player->GetLanguage(), vpm::kAmericanEnglish);
    EXPECT_TRUE(a.warnings.empty());

    Voice_t noBeep(false);
    Player_t b(noBeep.install.Path());
    EXPECT_EQ(b.player->GetLanguage(), vpm::kAmericanEnglish) << "used all the same";
    ASSERT_EQ(b.warnings.size(), 1u);
    EXPECT_EQ(b.warnings[0].first, vpm::kNoBeepMessage);

    support::TempDir_t empty;
    Player_t c(empty.Path());
    EXPECT_EQ(c.player->GetLanguage(), vpm::kNoVoice);
    ASSERT_EQ(c.warnings.size(), 1u);
    EXPECT_EQ(c.warnings[0].first, vpm::kNoVoiceMessage);
    EXPECT_EQ(c.warnings[0].second, empty.Path() + "/VOICE");
    c.player->Say(vpm::Instruction_t::OffRoute, 1, 0, 8, false);
    EXPECT_FALSE(c.player->GetQueue().IsRunning()) << "no voice: nothing queued, no thread";
    EXPECT_TRUE(c.player->GetQueue().Announcements().empty());
}

TEST(VoicePlayer, SpeaksAPromptFileByFile)
{
    Voice_t voice;
    Player_t p(voice.install.Path());
    // Tone ("cl_fade", "space"), "in", "three", "hundred", "meters", "turn", "left".
    p.player->Say(std::uint8_t{6}, 1, 300.0, 8, false);
    ASSERT_TRUE(p.player->WaitUntilQuiet(5000));
    EXPECT_EQ(p.Writes(), 8u);
    EXPECT_EQ(p.log->opens.size(), 1u);
    // The settings are those of the moment of queuing: voice off, alert off says nothing.
    p.settings.voiceMode = 0;
    p.settings.promptAlert = false;
    p.player->Say(std::uint8_t{6}, 2, 300.0, 8, false);
    p.settings.voiceMode = 2;
    ASSERT_TRUE(p.player->WaitUntilQuiet(5000));
    EXPECT_EQ(p.Writes(), 8u);
    // A prompt the user asked for is said whatever the mode, without tone.
    p.settings.voiceMode = 0;
    p.player->SetRequested(true);
    p.player->Say(vpm::Instruction_t::ReadyToNavigate, 3, 0, 8, false);
    p.player->SetRequested(false);
    ASSERT_TRUE(p.player->WaitUntilQuiet(5000));
    EXPECT_EQ(p.Writes(), 9u);
}

TEST(VoicePlayer, MissingWordFilesAreSkipped)
{
    Voice_t voice;
    std::filesystem::remove(voice.folder / "hundred.WAV");
    Player_t p(voice.install.Path());
    p.player->Say(std::uint8_t{6}, 1, 300.0, 8, false);
    ASSERT_TRUE(p.player->WaitUntilQuiet(5000));
    EXPECT_EQ(p.Writes(), 7u);
}

// The word files of "in 300 meters turn left" with its tone, each a tone of its own pitch and length.
const std::vector<std::string> kTurnLeftWords = {"cl_fade", "space", "in", "three", "hundred", "meters", "turn", "left"};

std::string WriteDistinctWords(const std::filesystem::path& folder, std::uint32_t rate, std::uint32_t ms)
{
    std::string all;
    for (std::size_t i = 0; i < kTurnLeftWords.size(); ++i) {
        const std::string samples = ToneSamples(rate, ms + 7 * static_cast<std::uint32_t>(i), 300.0 + 55.0 * i);
        support::WriteFile(folder / (kTurnLeftWords[i] + ".WAV"),
                           Riff(Chunk("fmt ", FormatBody(1, 1, rate, 16)) + Chunk("data", samples)));
        all += samples;
    }
    return all;
}

// Into a WAV file the prompt is its words' samples back to back, in order, nothing between.
TEST(VoicePlayer, PromptIsGaplessInTheWavFile)
{
    Voice_t voice;
    const std::string expected = WriteDistinctWords(voice.folder, 22050, 30);
    const std::string out = voice.install.Path() + "/prompt.wav";
    vpm::VoiceSnapshot_t settings;
    settings.installDir = voice.install.Path();
    {
        vpm::VoicePlayer_t player(vpm::kNoVoice, [&] { return settings; }, vpm::MakeOutputFactory("wav:" + out));
        player.Say(std::uint8_t{6}, 1, 300.0, 8, false);
        ASSERT_TRUE(player.WaitUntilQuiet(5000));
    }
    vpm::WaveFile_t written;
    ASSERT_TRUE(written.Open(out));
    ASSERT_EQ(written.GetSize(), expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), reinterpret_cast<const char*>(written.GetSamples())))
        << "the samples of the eight words, back to back";
}

// Stop while a prompt speaks on a real-time device: the word heard ends, the rest of the prompt
// and the prompts waiting are dropped; the next prompt is spoken whole, without gaps.
TEST(VoicePlayer, StopEndsThePromptAtAWordAndEmptiesTheQueue)
{
    Voice_t voice(true, 60);
    auto log = std::make_shared<ClockedOutput_t::Log_t>();
    vpm::VoiceSnapshot_t settings;
    settings.installDir = voice.install.Path();
    vpm::VoicePlayer_t player(vpm::kNoVoice, [&] { return settings; },
                              [log] { return std::make_unique<ClockedOutput_t>(log); });
    player.Say(std::uint8_t{6}, 1, 300.0, 8, false);
    player.Say(std::uint8_t{6}, 1, 200.0, 8, true);
    player.Say(vpm::Instruction_t::OffRoute, 1, 0, 8, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    player.Stop();
    EXPECT_TRUE(player.GetQueue().Announcements().empty());
    ASSERT_TRUE(player.WaitUntilQuiet(5000));
    {
        std::lock_guard<std::mutex> lock(log->mutex);
        ASSERT_GE(log->played.size(), 1u);
        EXPECT_LT(log->played.size(), 8u) << "the first prompt was not spoken to its end";
        EXPECT_EQ(log->played.size() + static_cast<std::size_t>(log->dropped), 8u) << "the other prompts never reached the device";
        EXPECT_EQ(log->resets, 0) << "no word cut";
    }
    log->Clear();
    player.Say(std::uint8_t{6}, 2, 300.0, 8, false);
    ASSERT_TRUE(player.WaitUntilQuiet(5000));
    const auto gaps = log->Gaps();
    EXPECT_EQ(gaps, std::vector<double>(7, 0.0));
}

// Prompts queued while the voice thread finds the queue empty and ends: none may be lost.
TEST(VoicePlayer, NoPromptLostToTheEndOfTheThread)
{
    Voice_t voice;
    Player_t p(voice.install.Path());
    constexpr int kPrompts = 300;
    for (int i = 0; i < kPrompts; ++i) {
        // "off route": tone ("msg_dd_fade_l", "space"), "off", "route": 4 files.
        p.player->Say(vpm::Instruction_t::OffRoute, 7, 0, 8, false);
        if (i % 3 == 0) std::this_thread::yield();
        if (i % 50 == 0) p.player->WaitUntilQuiet(5000);
    }
    ASSERT_TRUE(p.player->WaitUntilQuiet(10000));
    EXPECT_EQ(p.Writes(), 4u * kPrompts);
}

// A player going while its voice waits for a device that never answers (3 s words, each waited
// for 6 s): it cuts the word and waits for the voice thread, which then touches nothing of it.
TEST(VoicePlayer, GoesWhileSpeaking)
{
    Voice_t voice(true, 3000);
    auto p = std::make_unique<Player_t>(voice.install.Path(), Mode_t::Never);
    for (int i = 0; i < 5; ++i) p->player->Say(std::uint8_t{6}, 1, 300.0, 8, false);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto start = std::chrono::steady_clock::now();
    p.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

} // namespace
