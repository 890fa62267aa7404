// The RIFF reader on crafted files, and beside sox on files sox wrote.
#include "VPM_TestWaves.h"

#include "support/TestSupport.h"
#include "unt/vpm/VPM_PhraseTable.h"
#include "unt/vpm/VPM_WaveFile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

using namespace vpmtest;

namespace {

// The size comes from the string, not from a terminator, so crafted bytes may hold zeros; a file
// the reader refuses comes back as an empty optional.
std::optional<vpm::WaveLayout_t> Parse(const std::string& bytes)
{
    return vpm::ParseWave(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

// Takes 24 bytes in a file, an 8-byte chunk header and the 16-byte body; the offset sums in the
// table below count on that.
const std::string kFmt16 = Chunk("fmt ", FormatBody(1, 1, 11025, 16));
// The length of 100 is even, so no pad byte follows and a chunk placed after it starts directly
// behind the last 'x'.
const std::string kData = Chunk("data", std::string(100, 'x'));

// The offset counts from the start of the file to the first sample byte, past the data chunk's own
// header. Offset and size are compared for usable cases only, so refused ones carry 0.
struct ParseCase_t {
    const char* label;
    std::string bytes;
    bool usable;
    std::uint64_t dataOffset;
    std::uint32_t dataSize;
};

TEST(WaveParse, Table)
{
    std::string badRiff = Riff(kFmt16 + kData);
    // Bytes 0 to 7 are the RIFF word and its length, so byte 8 is the first letter of "WAVE".
    badRiff[8] = 'X';
    std::string dataPastEnd = Riff(kFmt16 + kData);
    // The data chunk still states 100 bytes while 99 are left, so the reader has to compare the
    // stated length with the real size.
    dataPastEnd.resize(dataPastEnd.size() - 1);
    // Usable offsets are written as sums: 12 for the RIFF head, the chunks passed over, then 8 for
    // the data chunk's header. The plain file gives 12 + 24 + 8 = 44. The "abc" LIST chunk takes 8
    // + 3 + 1 pad = 12, giving 56. In the near 4 GB case the length is 0xFFFFFFF8, and adding the
    // 8-byte header in 32 bits would wrap to 0. The extra size of 40 exceeds its chunk, yet the
    // data chunk behind it would supply that many bytes.
    const ParseCase_t cases[] = {
        {"plain 16-byte fmt then data", Riff(kFmt16 + kData), true, 12 + 24 + 8, 100},
        {"18-byte fmt with extra size 0", Riff(Chunk("fmt ", FormatBody(1, 1, 11025, 16, 0)) + kData), true, 12 + 26 + 8, 100},
        // A valid file: the odd chunk's pad byte must be passed over.
        {"odd LIST chunk before data", Riff(kFmt16 + Chunk("LIST", "abc") + kData), true, 12 + 24 + 12 + 8, 100},
        {"unknown chunk before fmt", Riff(Chunk("junk", "1234") + kFmt16 + kData), true, 12 + 12 + 24 + 8, 100},
        {"RIFF but not WAVE", badRiff, false, 0, 0},
        {"data runs past the end", dataPastEnd, false, 0, 0},
        {"zero-length data", Riff(kFmt16 + Chunk("data", "")), false, 0, 0},
        {"two fmt chunks", Riff(kFmt16 + kFmt16 + kData), false, 0, 0},
        {"no fmt chunk", Riff(kData), false, 0, 0},
        {"no data chunk", Riff(kFmt16), false, 0, 0},
        {"data before fmt", Riff(kData + kFmt16), false, 0, 0},
        {"fmt shorter than 16", Riff(Chunk("fmt ", std::string(14, '\1')) + kData), false, 0, 0},
        // The extra bytes are bounded by the chunk, not by the file.
        {"extra size beyond its chunk", Riff(Chunk("fmt ", FormatBody(1, 1, 11025, 16, 40, "ab")) + kData), false, 0, 0},
        {"chunk length near 4 GB", Riff(Chunk("junk", "") .substr(0, 4) + std::string("\xf8\xff\xff\xff", 4) + kFmt16 + kData), false, 0, 0},
        {"only the RIFF word", "RIFF", false, 0, 0},
        {"empty", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        const auto layout = Parse(c.bytes);
        EXPECT_EQ(layout.has_value(), c.usable) << c.label;
        // The check above records a mismatch and goes on, so this line keeps an empty layout from
        // being read.
        if (!layout || !c.usable) continue;
        EXPECT_EQ(layout->dataOffset, c.dataOffset) << c.label;
        EXPECT_EQ(layout->dataSize, c.dataSize) << c.label;
    }
}

TEST(WaveParse, FormatFields)
{
    const auto sixteen = Parse(Riff(kFmt16 + kData));
    ASSERT_TRUE(sixteen);
    EXPECT_EQ(sixteen->format.extraSize, 0);
    EXPECT_EQ(sixteen->format.samplesPerSecond, 11025u);
    // 11025 samples of one channel at 2 bytes each make 22050 bytes a second.
    EXPECT_EQ(sixteen->format.averageBytesPerSecond, 22050u);
    EXPECT_TRUE(sixteen->format.IsPlayablePcm());

    // Two extra bytes follow the size field here, and both the count and the bytes themselves must
    // come through.
    const auto extra = Parse(Riff(Chunk("fmt ", FormatBody(1, 2, 8000, 8, 2, "\x01\x02")) + kData));
    ASSERT_TRUE(extra);
    EXPECT_EQ(extra->format.extraSize, 2);
    EXPECT_EQ(extra->format.extra, (std::vector<std::uint8_t>{1, 2}));

    // What the device is never opened with.
    vpm::WaveFormat_t f = sixteen->format;
    // Each change starts from a fresh copy of a playable format, so a refusal can only come from
    // the one field altered.
    f.tag = 3;
    EXPECT_FALSE(f.IsPlayablePcm()) << "float";
    f = sixteen->format;
    f.averageBytesPerSecond = 1;
    EXPECT_FALSE(f.IsPlayablePcm()) << "byte rate that does not fit";
    f = sixteen->format;
    f.channels = 0;
    EXPECT_FALSE(f.IsPlayablePcm()) << "no channels";
}

TEST(WaveFile, OpensPlayableFilesOnly)
{
    support::TempDir_t dir;
    support::WriteFile(dir / "tone.WAV", ToneWave(22050, 100));
    // A well-formed file whose format tag is 3 for float samples; it is refused for what it holds,
    // not for its structure.
    support::WriteFile(dir / "float.WAV", Riff(Chunk("fmt ", FormatBody(3, 1, 22050, 32)) + kData));
    support::WriteFile(dir / "empty.WAV", "");
    vpm::WaveFile_t tone, floating, empty, missing, folder;
    EXPECT_TRUE(tone.Open(dir / "tone.WAV"));
    // A tenth of a second at 22050 samples of 2 bytes is 4410 bytes, so the size counts sample
    // data without headers.
    EXPECT_EQ(tone.GetSize(), 22050u * 2 / 10);
    EXPECT_FALSE(tone.Open(dir / "tone.WAV")) << "a file object opens once";
    EXPECT_FALSE(floating.Open(dir / "float.WAV"));
    EXPECT_FALSE(empty.Open(dir / "empty.WAV"));
    EXPECT_FALSE(missing.Open(dir / "missing.WAV"));
    // A folder can be opened for reading on some systems, so the path existing is not enough for
    // success.
    EXPECT_FALSE(folder.Open(dir.Path()));
}

// sox writes the files; soxi says what they hold; the reader must agree.
TEST(WaveFile, AgreesWithSox)
{
    // A nonzero status means the shell found no sox; the test is then skipped, not failed.
    if (std::system("command -v sox >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
    support::TempDir_t dir;
    struct Case_t {
        const char* args;
        std::uint32_t rate;
        std::uint16_t channels, bits;
    } cases[] = {
        {"-r 22050 -c 1 -b 16", 22050, 1, 16},
        {"-r 8000 -c 2 -b 8", 8000, 2, 8},
        {"-r 44100 -c 1 -b 16", 44100, 1, 16},
    };
    for (const auto& c : cases) {
        const std::string path = dir / "sox.wav";
        // WAV keeps 8-bit samples unsigned and 16-bit samples signed, so the encoding follows the
        // bit depth. The path is quoted for the shell.
        const std::string cmd = std::string("sox -n ") + c.args + " -e " + (c.bits == 8 ? "unsigned" : "signed") +
                                " '" + path + "' synth 0.123 sine 600 2>/dev/null";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
        vpm::WaveFile_t file;
        ASSERT_TRUE(file.Open(path)) << c.args;
        EXPECT_EQ(file.GetFormat().samplesPerSecond, c.rate) << c.args;
        EXPECT_EQ(file.GetFormat().channels, c.channels) << c.args;
        EXPECT_EQ(file.GetFormat().bitsPerSample, c.bits) << c.args;
        const auto samples = SoxSamples(path);
        ASSERT_TRUE(samples) << c.args;
        // The count is per channel, so it is multiplied by channels and bytes per sample. The
        // second case has 0.123 x 8000 = 984 samples, hence 984 x 2 x 1 = 1968 bytes. Taking the
        // count from the file leaves sox's rounding of the length out of the comparison.
        EXPECT_EQ(file.GetSize(), *samples * c.channels * (c.bits / 8u)) << c.args;
    }
}

} // namespace

namespace {

// The voice files the build made (espeak-ng and sox): a file for every word of the American
// English table, each a playable file and all of one format, so that a prompt plays through
// one open of the device.
TEST(BuiltVoice, EveryWordHasAPlayableFileOfOneFormat)
{
    const std::string folder = VELMOR_VOICE_DIR;
    if (!std::filesystem::is_directory(folder)) GTEST_SKIP() << "no voice files were made (espeak-ng or sox missing)";
    const auto* row = vpm::FindPhraseRow(vpm::kAmericanEnglish);
    std::optional<vpm::WaveFormat_t> first;
    for (std::uint32_t p = 0; p < vpm::kPhraseCount; ++p)
        for (const auto& name : vpm::PhraseNames(*row, p)) {
            vpm::WaveFile_t file;
            // A missing or unplayable file ends the test at once, since the format checks below
            // need an open file.
            ASSERT_TRUE(file.Open(folder + "/" + name + ".WAV")) << name;
            // The first file opened sets the format that the later ones are held to, so no
            // particular rate or depth is demanded here.
            if (!first) first = file.GetFormat();
            EXPECT_TRUE(first->SameHead(file.GetFormat())) << name;
            EXPECT_EQ(file.GetFormat().extraSize, 0) << name;
        }
}

} // namespace
