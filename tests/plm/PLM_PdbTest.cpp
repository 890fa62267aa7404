// The device map image wrapped as a Palm database: the layout's vectors as a table, the size
// limit, and files of random images read back by Palm::PDB, an independent reader.
#include "transfertool/plm/PLM_ImgToPdb.h"

#include "glo/GLO_Exception.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

class PdbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/plm-pdb-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Reuses one path, so an image must be converted before the next one is made.
    std::string Image(const std::string& bytes)
    {
        const std::string path = dir_ + "/image.img";
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Goes through unsigned char because plain char may be signed, and a byte such as 0x80 would
    // then spread ones over the higher bytes. The caller makes sure that four bytes are there.
    static std::uint32_t Be32(const std::string& s, std::size_t at)
    {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 |
               static_cast<unsigned char>(s[at + 3]);
    }
    // The generator's sequence is fixed for a given seed, so a failing size can be repeated with
    // the same bytes.
    static std::string RandomBytes(std::size_t n, unsigned seed)
    {
        std::mt19937 random(seed);
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(random());
        return s;
    }

    std::string dir_;
};

TEST_F(PdbTest, LayoutFollowsTheImageSize)
{
    struct Case {
        std::size_t size;
        std::uint32_t records;
        std::size_t lastRecord;
    };
    // Record 0 is a 6-byte header, and the image follows in records of up to 32768 bytes. An empty
    // image has the header record alone; 32769 bytes need two data records, the last holding 1
    // byte.
    const Case cases[] = {{0, 1, 6}, {1, 2, 1}, {32767, 2, 32767}, {32768, 2, 32768}, {32769, 3, 1}, {3 * 32768 + 5, 5, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string image = RandomBytes(c.size, static_cast<unsigned>(c.size));
        const std::string out = dir_ + "/VMAPSUPP.PDB";
        plm::ImageToPdb(Image(image), out, 1700000000);
        const std::string pdb = Read(out);
        const std::uint32_t n = c.records;
        EXPECT_EQ(plm::PdbRecordCount(c.size), n);
        // 78 bytes of database header, 8 per record entry and 6 for record 0: a 1-byte image gives
        // 84 + 16 + 1 = 101. It is an ASSERT because the checks below index into the file.
        ASSERT_EQ(pdb.size(), 84 + 8 * n + c.size);
        // The length is given so that the closing zero is compared too; without it the string
        // would stop there.
        EXPECT_EQ(pdb.substr(0, 9), std::string("VMAPSUPP\0", 9));
        EXPECT_EQ(pdb.substr(60, 8), "dataVLMR");
        // The sum, 3782844800, is above the signed 32-bit range, so it must be computed and stored
        // unsigned.
        EXPECT_EQ(Be32(pdb, 36), 1700000000u + 2082844800u);
        EXPECT_EQ(Be32(pdb, 40), Be32(pdb, 36));
        EXPECT_EQ(Be32(pdb, 72), 0u);
        EXPECT_EQ(static_cast<unsigned char>(pdb[76]) << 8 | static_cast<unsigned char>(pdb[77]), static_cast<int>(n));
        const std::size_t first = 78 + 8 * n;
        for (std::uint32_t k = 0; k < n; ++k) {
            const std::size_t entry = 78 + 8 * k;
            // Record 1 starts 6 bytes after record 0, later ones 32768 apart. With five records
            // the entries end at 118, so the data starts at 124 and 32892.
            EXPECT_EQ(Be32(pdb, entry), k == 0 ? first : first + 6 + (k - 1) * 32768) << k;
            EXPECT_EQ(static_cast<unsigned char>(pdb[entry + 4]), 0x40) << k;
            // The entry's last four bytes are the attribute byte and a 24-bit id; the mask drops
            // the first and leaves the record's index.
            EXPECT_EQ(Be32(pdb, entry + 4) & 0xFFFFFF, k) << k;
        }
        EXPECT_EQ(Be32(pdb, first), c.size);
        EXPECT_EQ(pdb.substr(first + 4, 2), std::string("\x0F\0", 2));
        EXPECT_EQ(pdb.substr(first + 6), image);
        // Measures from the start of the last data record to the end of the file. With one record
        // there is none, and the unsigned n - 2 would wrap.
        if (n > 1) EXPECT_EQ(pdb.size() - (first + 6 + (n - 2) * 32768), c.lastRecord);
    }
    EXPECT_EQ(plm::PdbRecordCount(0), 1u);
    // The record count is a 16-bit field, and the largest image allowed fills it to its last
    // value.
    EXPECT_EQ(plm::PdbRecordCount(plm::kPdbMaxImageBytes), 65535u);
}

TEST_F(PdbTest, AnImageAboveTheLimitOrMissingLeavesTheHeaderOnly)
{
    const std::string big = dir_ + "/big.img";
    {
        // resize_file needs an existing file, and the block closes the stream before the size is
        // changed.
        std::ofstream touch(big, std::ios::binary);
    }
    fs::resize_file(big, plm::kPdbMaxImageBytes + 1);  // sparse: nothing is written
    const std::string out = dir_ + "/VMAPSUPP.PDB";
    EXPECT_THROW(plm::ImageToPdb(big, out), glo::OutOfRange_t);
    // The header is already written when the size is refused, so a failed conversion leaves a
    // 72-byte file behind; callers must go by the exception, not by the file's presence.
    EXPECT_EQ(fs::file_size(out), 72u);
    EXPECT_THROW(plm::ImageToPdb(dir_ + "/none.img", out), glo::FileError_t);
    EXPECT_EQ(fs::file_size(out), 72u);
}

TEST_F(PdbTest, TheOutputIsMadeAnewAndNeverThroughALink)
{
    const std::string image = Image("abc");
    const std::string victim = dir_ + "/victim", out = dir_ + "/VMAPSUPP.PDB";
    std::ofstream(victim) << "keep";
    // Opening the output for writing as it stands would follow this link and overwrite the victim;
    // the link itself has to be replaced by a new file.
    fs::create_symlink(victim, out);
    plm::ImageToPdb(image, out);
    EXPECT_EQ(Read(victim), "keep");
    EXPECT_FALSE(fs::is_symlink(out));
    EXPECT_EQ(fs::file_size(out), 84 + 16 + 3u);
}

TEST_F(PdbTest, PalmPdbReadsWhatWeWrite)
{
    // Loading the module is the whole test; perl or the module missing skips the case instead of
    // failing it.
    if (std::system("perl -MPalm::PDB -e 1 2>/dev/null") != 0) GTEST_SKIP() << "Palm::PDB (libpalm-pdb-perl) is not installed";
    const std::string script = std::string(VELMOR_SOURCE_DIR) + "/tests/plm/read_pdb.pl";
    for (std::size_t size : {std::size_t{0}, std::size_t{32768}, std::size_t{5 * 32768 + 1234}}) {
        SCOPED_TRACE(size);
        const std::string image = RandomBytes(size, 7 + static_cast<unsigned>(size));
        const std::string out = dir_ + "/VMAPSUPP.PDB", data = dir_ + "/data", facts = dir_ + "/facts";
        plm::ImageToPdb(Image(image), out, 1750000000);
        // The script puts the joined image into the data file and prints what it read, which the
        // shell sends to the facts file.
        ASSERT_EQ(std::system(("perl '" + script + "' '" + out + "' '" + data + "' > '" + facts + "'").c_str()), 0);
        const std::uint64_t n = plm::PdbRecordCount(size);
        std::string expectedIds = "ids";
        for (std::uint64_t k = 0; k < n; ++k) expectedIds += " " + std::to_string(k);
        char record0[32];
        // Record 0 in hex: the image size in eight digits, then its two closing bytes. An image of
        // 32768 bytes gives 000080000f00.
        std::snprintf(record0, sizeof record0, "record0 %08zx0f00", size);
        const std::string expected = "name VMAPSUPP\ntype data\ncreator VLMR\nversion 1\nresource 0\n"
                                     "times equal 1750000000\nrecords " + std::to_string(n) + "\n" + expectedIds +
                                     "\ndirty " + std::to_string(n) + "\n" + record0 + "\n";
        EXPECT_EQ(Read(facts), expected);
        EXPECT_EQ(Read(data), image);
    }
}

} // namespace
