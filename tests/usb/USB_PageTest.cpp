// Card pages: the CRC against crcmod, the check code against a bit-by-bit reading of its
// definition (both in Python, over random pages), every single flipped bit corrected, double
// flips never taken for good data, and the pages accepted without a check.
#include "support/TestSupport.h"
#include "transfertool/usb/USB_Exceptions.h"
#include "transfertool/usb/USB_Page.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

namespace {

using Page_t = std::vector<std::uint8_t>;

// Byte counts of one page. The buffers below hold the data first and the spare directly behind it,
// so the spare begins at index data and a page takes 528 or 264 bytes.
struct Geometry_t {
    std::uint32_t data;
    std::uint32_t spare;
};
const Geometry_t kGeometries[] = {{512, 16}, {256, 8}};

// Random bytes fill data and spare alike, then FormatSpare writes its fields over the spare. It
// has to run last, because the CRC and check code it stores depend on the data. The page takes the
// number the format holds at that moment, so a caller that wants a certain number sets the counter
// first.
Page_t RandomPage(std::mt19937& random, const usb::Page_t& format)
{
    Page_t page(format.GetDataSize() + format.GetSpareSize());
    for (auto& b : page) b = static_cast<std::uint8_t>(random());
    format.FormatSpare(page.data());
    return page;
}

// The Python reference: one line per page, "crc ecc" in decimal.
const char* const kReference = R"(
import sys, crcmod
crc = crcmod.mkCrcFun(0x11021, 0xFFFF, rev=True, xorOut=0)
assert crc(b'123456789') == 0x6F91
data = open(sys.argv[1], 'rb').read()
d, s = int(sys.argv[2]), int(sys.argv[3])
for at in range(0, len(data), d + s):
    page = data[at:at + d + s]
    numbered = [(1536 + i, page[d + i]) for i in range(s - 2)] + [(3072 + i, page[i]) for i in range(d)]
    x = k = p = 0
    for number, value in numbered:
        ones = [bit for bit in range(8) if value >> bit & 1]
        if len(ones) % 2: x ^= number
        for bit in ones: k ^= bit
        p ^= len(ones) & 1
    c = p ^ (bin(x).count('1') & 1) ^ (bin(k).count('1') & 1)
    print(crc(page[:d + s - 4]), x * 16 + k * 2 + c)
)";

TEST(UsbPage, CrcAndCheckCodeMatchIndependentReferences)
{
    const std::uint8_t digits[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // The script asserts the same value for the same nine digits, which ties both sides to one CRC
    // variant before a page is compared. This check stands before the skip, so it also runs
    // without Python.
    EXPECT_EQ(usb::PageCrc(0xFFFF, digits, sizeof digits), 0x6F91);
    if (std::system("/usr/bin/python3 -c 'import crcmod' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-crcmod is not installed (scripts/install-deps.sh)";
    support::TempDir_t dir;
    std::mt19937 random(7);
    for (const Geometry_t& g : kGeometries) {
        const usb::Page_t format(g.data, g.spare);
        std::vector<Page_t> pages;
        // Both geometries use the same file name; opening it again truncates it, so the second
        // round leaves nothing of the first. Binary mode keeps bytes such as 0x0A as they are.
        std::ofstream out(dir.Path() + "/pages", std::ios::binary);
        for (int i = 0; i < 40; ++i) {
            pages.push_back(RandomPage(random, format));
            out.write(reinterpret_cast<const char*>(pages.back().data()), static_cast<std::streamsize>(pages.back().size()));
        }
        // Closed before the script starts, or the tail still in the stream's buffer would be
        // missing from what Python reads.
        out.close();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the script before popen runs it.
        std::ofstream(dir.Path() + "/reference.py") << kReference;
        const std::string command = "/usr/bin/python3 " + dir.Path() + "/reference.py " + dir.Path() + "/pages " +
                                    std::to_string(g.data) + " " + std::to_string(g.spare);
        FILE* pipe = ::popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string text;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) text.append(buffer, n);
        // pclose waits for the script and returns its status, so a failed assert in Python ends
        // the test here. The pipe has been read to its end by then.
        ASSERT_EQ(::pclose(pipe), 0) << text;
        std::istringstream lines(text);
        for (const Page_t& page : pages) {
            unsigned crc = 0, ecc = 0;
            ASSERT_TRUE(lines >> crc >> ecc);
            const std::uint8_t* spare = page.data() + g.data;
            // The first result is the start value of the second call, so data and spare are summed
            // as one run. For 512 + 16 bytes that is 524 bytes: the stored CRC and the check code
            // behind it stay out.
            EXPECT_EQ(crc, usb::PageCrc(usb::PageCrc(0xFFFF, page.data(), g.data), spare, g.spare - 4));
            EXPECT_EQ(crc, spare[g.spare - 4] | spare[g.spare - 3] << 8u);
            // The check code also covers the stored CRC, so the CRC has to be in place first. In a
            // 16-byte spare the CRC lies at offsets 12 and 13 and the check code at 14 and 15, low
            // byte first.
            EXPECT_EQ(ecc, usb::PageEcc(page.data(), g.data, spare, g.spare - 2));
            EXPECT_EQ(ecc, spare[g.spare - 2] | spare[g.spare - 1] << 8u);
            EXPECT_EQ(usb::PageCrc(0xFFFF, page.data(), g.data + g.spare - 2), 0) << "an intact page sums to 0";
        }
    }
}

// Data and spare up to the check code: what a page must hand back.
bool SameContent(const Page_t& a, const Page_t& b)
{
    // The last two bytes are the check code and are left out, so a flip that remains there does
    // not count as changed content.
    return std::equal(a.begin(), a.end() - 2, b.begin());
}

TEST(UsbPage, EverySingleFlippedBitIsCorrected)
{
    std::mt19937 random(11);
    for (const Geometry_t& g : kGeometries) {
        usb::Page_t format(g.data, g.spare);
        // Set before the page is made, so that the number in its spare is the one CheckPage
        // expects. CheckPage leaves the counter alone, and one format serves the whole loop.
        format.SetCounter(0x1234);
        const Page_t good = RandomPage(random, format);
        for (std::size_t bit = 0; bit < good.size() * 8; ++bit) {
            Page_t page = good;
            // Bit 13, for example, is byte 1, bit 5, so the mask is 0x20. Every round starts from
            // a fresh copy, because CheckPage repairs the page in place.
            page[bit / 8] ^= static_cast<std::uint8_t>(1u << bit % 8);
            ASSERT_NO_THROW(format.CheckPage(page.data())) << g.data << " bit " << bit;
            ASSERT_TRUE(SameContent(page, good)) << g.data << " bit " << bit;
        }
    }
}

TEST(UsbPage, DoubleFlipsAreNeverTakenForGoodData)
{
    std::mt19937 random(13);
    for (const Geometry_t& g : kGeometries) {
        usb::Page_t format(g.data, g.spare);
        format.SetCounter(77);
        const Page_t good = RandomPage(random, format);
        const std::size_t bits = good.size() * 8;
        // The last 16 bits hold the check code: for a 528-byte page, bits 4208 to 4223.
        const std::size_t codeBits = (good.size() - 2) * 8;  // bits below are covered by the CRC
        for (int trial = 0; trial < 20000; ++trial) {
            const std::size_t a = random() % bits;
            // Drawing from one position fewer and stepping over a gives two different bits. With a
            // = 5, a draw of 4 stays 4 and a draw of 5 becomes 6. Two equal positions would cancel
            // out and leave an intact page, which CheckPage accepts.
            std::size_t b = random() % (bits - 1);
            if (b >= a) ++b;
            Page_t page = good;
            page[a / 8] ^= static_cast<std::uint8_t>(1u << a % 8);
            page[b / 8] ^= static_cast<std::uint8_t>(1u << b % 8);
            if (a >= codeBits && b >= codeBits) {
                EXPECT_NO_THROW(format.CheckPage(page.data())) << "only the check code is hit";
                continue;
            }
            EXPECT_THROW(format.CheckPage(page.data()), usb::PageCorrupted_t) << g.data << " bits " << a << " " << b;
        }
    }
}

TEST(UsbPage, PagesAcceptedWithoutACheckAndWrongNumbers)
{
    usb::Page_t format(512, 16);
    Page_t erased(528, 0xFF);
    EXPECT_NO_THROW(format.CheckPage(erased.data()));
    // Behind the 18 marker bytes the page is all zeros. The same buffer is refused below once the
    // counter stands at 1, so it is the marker on the first page that lets it pass here.
    Page_t marked(528, 0);
    std::copy(usb::Page_t::kCardMarker, usb::Page_t::kCardMarker + 18, marked.begin());
    EXPECT_NO_THROW(format.CheckPage(marked.data())) << "the card's first page";
    format.SetCounter(1);
    EXPECT_THROW(format.CheckPage(marked.data()), usb::PageCorrupted_t) << "the marker counts on the first page only";

    std::mt19937 random(3);
    format.SetCounter(0x1A2B);
    Page_t page = RandomPage(random, format);
    // The page itself is intact; just its number, 0x1A2B, differs from the one expected now. The
    // exception names the expected page, not the number found in the spare.
    format.SetCounter(0x1A2C);
    try {
        format.CheckPage(page.data());
        ADD_FAILURE() << "a page of another number was taken";
    } catch (const usb::PageCorrupted_t& e) {
        EXPECT_EQ(e.GetPage(), 0x1A2Cu);
        EXPECT_STREQ(e.what(), "Data card is corrupted at page 0x1A2C");
    }
    usb::Page_t small(512, 4);
    Page_t anything(516, 0x5A);
    EXPECT_NO_THROW(small.CheckPage(anything.data())) << "a spare under 8 bytes carries no check";
    EXPECT_THROW(usb::Page_t(384, 16), glo::Assert_t);
}

TEST(UsbPage, PagesFromAndToMemory)
{
    usb::Page_t format(256, 8);
    format.SetCounter(5);
    const std::vector<std::uint8_t> source = {1, 2, 3, 4};
    Page_t page(264, 0x11);
    // Four bytes go to offsets 250 to 253 and the rest of the data becomes 0xFF; the 0x11 fill
    // makes that padding visible. The page is stamped with 5 before the counter moves on to 6.
    EXPECT_EQ(format.PutFromMemory(source.data(), 4, 250, page.data()), 4u);
    EXPECT_FALSE(format.IsNoPage());
    EXPECT_EQ(format.GetCounter(), 6u);
    EXPECT_EQ(page[249], 0xFF);
    EXPECT_EQ(page[250], 1);
    EXPECT_EQ(page[256], 5) << "the page number";
    // Offset 256 is the end of the data, so nothing is stored and the counter must not advance.
    EXPECT_EQ(format.PutFromMemory(source.data(), 4, 256, page.data()), 0u) << "no room left in the page";
    EXPECT_TRUE(format.IsNoPage());
    EXPECT_EQ(format.GetCounter(), 6u);

    format.SetCounter(5);
    page[100] ^= 0x10;  // one flipped bit on the way back
    std::vector<std::uint8_t> back(8, 0);
    // Bytes 248 to 255 are two of padding, the four stored and two more of padding. The flipped
    // bit at 100 lies outside this range and is still repaired, since the whole page is checked.
    EXPECT_EQ(format.GetToMemory(back.data(), 8, 248, page.data()), 8u);
    EXPECT_EQ(back, (std::vector<std::uint8_t>{0xFF, 0xFF, 1, 2, 3, 4, 0xFF, 0xFF}));
    EXPECT_EQ(page[100], 0xFF) << "corrected in place";
    EXPECT_THROW(format.GetToMemory(back.data(), 8, 0, page.data()), usb::PageCorrupted_t) << "page 6 expected";
}

TEST(UsbPage, PagesFromAndComparedWithStreams)
{
    usb::Page_t format(256, 8);
    // 1290 bytes make five full pages and a sixth with 10 bytes.
    std::string image(256 * 5 + 10, '\x42');
    std::fill(image.begin() + 512, image.begin() + 1024, '\0');  // the table's place stays zero
    std::istringstream in(image);
    std::vector<Page_t> pages;
    Page_t page(264);
    while (format.PutFromStream(in, page.data()) == 256) pages.push_back(page);
    EXPECT_TRUE(format.IsNoPage());
    ASSERT_EQ(pages.size(), 6u);
    EXPECT_EQ(pages[5][9], 0x42);
    EXPECT_EQ(pages[5][10], 0xFF) << "a short last page is padded";

    // The card holds a table at bytes 512 to 1023: in compare mode 1 those pages count as zeros.
    for (Page_t* p : {&pages[2], &pages[3]}) {
        // The refilled pages keep their places 2 and 3 in the sequence and get a new spare, so
        // they pass the check and differ from the stream in content alone.
        format.SetCounter(p == &pages[2] ? 2 : 3);
        std::fill(p->begin(), p->begin() + 256, 0x77);
        format.FormatSpare(p->data());
    }
    for (int mode : {0, 1}) {
        std::istringstream again(image);
        // The pages carry the numbers 0 to 5, so each pass has to begin at 0 again.
        format.SetCounter(0);
        format.SetCompareMode(mode);
        std::vector<bool> equal;
        for (Page_t p : pages) {
            bool same = false;
            // The return value is 256 for the padded last page too; a difference in content shows
            // in same, not in the count.
            ASSERT_EQ(format.CompareToStream(again, p.data(), same), 256u);
            equal.push_back(same);
        }
        bool same = false;
        EXPECT_EQ(format.CompareToStream(again, page.data(), same), 0u) << "the end of the stream";
        const bool zone = mode == 1;
        EXPECT_EQ(equal, (std::vector<bool>{true, true, zone, zone, true, true})) << "mode " << mode;
    }
}

} // namespace
