// The unit's screen as a bitmap: fix-ups, headers a unit may send, and whole screen shots from
// the simulated unit read back by an independent bitmap reader (Pillow).

#include "transfertool/bio/BIO_Screen.h"

#include "BIO_Pillow.h"
#include "SIM_DirectLink.h"
#include "iol/IOL_Exception.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

namespace {

using Bytes_t = std::vector<std::uint8_t>;

// Appends the low `width` bytes of v, lowest byte first, and drops the rest: Put(out, 0x1234, 2)
// gives 34 12. Width must stay at 4 or below, since a shift by 32 bits or more is undefined for a
// 32-bit value.
void Put(Bytes_t& out, std::uint32_t v, std::size_t width)
{
    for (std::size_t i = 0; i < width; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// ApplyFixUp works in place, so each row holds the buffer before and after. Fix-up 4 mirrors the
// bits of each byte (0x12 = 00010010 becomes 01001000 = 0x48). Fix-up 5 does the same and also
// reverses the byte order, so the last byte 0x01 comes out first as 0x80. Number 0 must leave the
// data alone.
TEST(BioScreen, FixUps)
{
    struct Row_t {
        std::uint32_t fixUp;
        Bytes_t in, out;
    } rows[] = {
        {1, {1, 2, 3, 4}, {1, 3, 2, 4}},
        {4, {0x12, 0xAB}, {0x48, 0xD5}},
        {5, {0x12, 0xAB, 0x01}, {0x80, 0xD5, 0x48}},
        {0, {7, 8}, {7, 8}},
    };
    for (Row_t& row : rows) {
        bio::ApplyFixUp(row.in, row.fixUp);
        EXPECT_EQ(row.in, row.out) << row.fixUp;
    }
    // Fix-up 2 keeps the buffer's length: of 40 bytes the first 12 survive and the other 28 are
    // zeroed. Filling with 9 makes both parts visible.
    Bytes_t last(40, 9);
    bio::ApplyFixUp(last, 2);
    EXPECT_EQ(Bytes_t(last.begin(), last.begin() + 12), Bytes_t(12, 9));
    EXPECT_EQ(Bytes_t(last.begin() + 12, last.end()), Bytes_t(28, 0));
    // The crop of fix-up 3: row 19's byte 42 (0x3C) lands after 44 zero bytes, halves swapped.
    Bytes_t screen(256 * 204, 0);
    screen[19 * 204 + 42] = 0x3C;
    bio::ApplyFixUp(screen, 3);
    EXPECT_EQ(screen[43], 0);
    EXPECT_EQ(screen[44], 0xC3);
    Bytes_t small(1000, 0), odd(6, 0);
    // A buffer of the wrong size must throw: 1000 bytes are too few for the crop that reads row 19
    // of 204 bytes, and fix-up 1, which takes four bytes above, refuses six.
    EXPECT_THROW(bio::ApplyFixUp(small, 3), iol::Exception_t);
    EXPECT_THROW(bio::ApplyFixUp(odd, 1), iol::Exception_t);
}

// Builds 24 bytes: kind (4), orientation, flip (0 here), two zero bytes, then four 4-byte fields.
// The order must match the wide branch of ScreenPackets.
Bytes_t WideHeader(std::uint32_t kind, std::uint8_t orientation, std::uint32_t bpr, std::uint32_t bpp, std::uint32_t width,
                   std::uint32_t rows)
{
    Bytes_t h;
    Put(h, kind, 4);
    h.push_back(orientation);
    h.push_back(0);
    Put(h, 0, 2);
    Put(h, bpr, 4);
    Put(h, bpp, 4);
    Put(h, width, 4);
    Put(h, rows, 4);
    return h;
}

TEST(BioScreen, HeadersThatDoNotFitAreRefused)
{
    const bio::ScreenModel_t model = bio::ScreenModels().at(136);  // wide header, 4 bpp
    // The accepted baseline: 160 pixels of 4 bits fill exactly 80 bytes. Most rows below change
    // one field of it, so a refusal points at that field; 79 bytes, for instance, hold only 632 of
    // the 640 bits needed.
    EXPECT_NO_THROW(bio::ReadScreenHeader(WideHeader(0, 0, 80, 4, 160, 240), model));
    const Bytes_t bad[] = {
        WideHeader(1, 0, 80, 4, 160, 240),              // not the header
        WideHeader(0, 2, 80, 4, 160, 240),              // orientation
        WideHeader(0, 0, 80, 3, 160, 240),              // bits per pixel
        WideHeader(0, 0, 79, 4, 160, 240),              // rows too short for the width
        WideHeader(0, 0, 0xFFFFFFFF, 8, 1, 0xFFFFFFFF),  // a screen beyond any memory
        WideHeader(0, 0, 80, 4, 0, 240),                // empty
        Bytes_t{0, 0, 0},                               // short
    };
    for (const Bytes_t& h : bad) EXPECT_THROW(bio::ReadScreenHeader(h, model), iol::Exception_t);
    Bytes_t mapped = WideHeader(0, 0, 80, 4, 160, 240);
    // The value map follows the 24 header bytes, one byte per colour, so valid entries are 0 to 15
    // and 16 is the smallest bad one.
    mapped.resize(mapped.size() + 16, 0);
    mapped.back() = 16;  // a value map entry beyond the 16 colours
    EXPECT_THROW(bio::ReadScreenHeader(mapped, bio::ScreenModels().at(111)), iol::Exception_t);
}

// A picture in screen coordinates and the packets that carry it.
struct Picture_t {
    std::uint16_t product;
    std::uint32_t orientation, flip, bpp, width, rows;
    // Must return less than 2^bpp: ScreenPackets ORs the value into the row unmasked, so a larger
    // one would spill into the neighbouring pixel. The test also uses it as a palette index.
    std::function<std::uint32_t(std::uint32_t, std::uint32_t)> value;  // (row, column)
    bool lastPieceFirst = false;  // the piece at the screen's end comes before all the others
};

// Encodes a picture as the simulated unit sends it: the header packet, a colour packet for width
// code 3, then the pixel pieces. Each packet starts with its kind (0 header, 1 pixels, 2 colours),
// whose width depends on the model.
std::vector<iol::Frame_t> ScreenPackets(const Picture_t& p, const bio::ScreenModel_t& model)
{
    const std::size_t kind = model.widthCode == 0 ? 2 : model.widthCode == 1 ? 1 : 4;
    // For 17 pixels of 2 bits: 34 bits round up to 5 bytes, plus the spare one makes 6. A reader
    // that computes the row length from the width instead of using this field would skew the
    // picture.
    const std::uint32_t bpr = (p.width * p.bpp + 7) / 8 + 1;  // a spare byte at every row's end
    Bytes_t header;
    Put(header, 0, kind);
    if (model.widthCode <= 1) {
        for (const std::uint32_t v : {p.orientation, p.flip, 0u, 0u, bpr, p.bpp, p.width, p.rows}) Put(header, v, 2);
    } else {
        header.push_back(static_cast<std::uint8_t>(p.orientation));
        header.push_back(static_cast<std::uint8_t>(p.flip));
        Put(header, 0, 2);
        for (const std::uint32_t v : {bpr, p.bpp, p.width, p.rows}) Put(header, v, 4);
        // The map is the identity, so pixel values still equal palette indices when the test
        // compares colours.
        if (model.widthCode == 2)
            for (int i = 0; i < 16; ++i) header.push_back(static_cast<std::uint8_t>(i));
    }
    Bytes_t raw(static_cast<std::size_t>(bpr) * p.rows, 0);
    for (std::uint32_t r = 0; r < p.rows; ++r)
        for (std::uint32_t c = 0; c < p.width; ++c) {
            const std::size_t bit = static_cast<std::size_t>(c) * p.bpp;
            // Pixels are packed from the low bits up: at 4 bpp column 1 starts at bit 4, the high
            // half of byte 0. With 1, 2 or 4 bpp no pixel straddles two bytes.
            raw[r * bpr + bit / 8] |= static_cast<std::uint8_t>(p.value(r, c) << (bit % 8));
        }
    std::vector<iol::Frame_t> out{iol::Frame_t(69, header)};
    if (model.widthCode == 3) {  // the unit's own colours: index i is (i*16, 255-i*16, i*8)
        Bytes_t colours;
        Put(colours, 2, kind);
        Put(colours, 0, 4);
        for (std::uint32_t i = 0; i < 16; ++i)
            for (const std::uint32_t v : {i * 16, 255 - i * 16, i * 8}) colours.push_back(static_cast<std::uint8_t>(v));
        out.emplace_back(69, colours);
    }
    // Pieces of 100 bytes, the second before the first, the last one last (or first).
    std::vector<std::pair<std::size_t, std::size_t>> pieces;
    for (std::size_t at = 0; at < raw.size(); at += 100) pieces.emplace_back(at, std::min<std::size_t>(100, raw.size() - at));
    // Swapping only from three pieces on keeps the last piece last.
    if (pieces.size() > 2) std::swap(pieces[0], pieces[1]);
    // The 40 by 30 mono picture has 6 bytes per row, 180 in all, so it goes as two pieces and the
    // one at offset 100 arrives before the one at 0.
    if (p.lastPieceFirst) std::rotate(pieces.begin(), pieces.end() - 1, pieces.end());
    for (const auto& [at, n] : pieces) {
        Bytes_t data;
        Put(data, 1, kind);
        // A piece carries its byte offset into the whole screen, which lets the receiver place it
        // whatever the order of arrival.
        Put(data, static_cast<std::uint32_t>(at), 4);
        data.insert(data.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        out.emplace_back(69, data);
    }
    return out;
}

// Palette entries are stored blue, green, red; the text puts red first to match what
// ReadWithPillow returns.
std::string Rgb(const bio::Rgbq_t& q)
{
    return std::to_string(q[2]) + "," + std::to_string(q[1]) + "," + std::to_string(q[0]);
}

TEST(BioScreen, ScreenShotsOfEveryLayoutReadBackAsThePicture)
{
    if (!biotest::HavePillow()) GTEST_SKIP() << "Pillow (python3-pil) is not installed";
    const auto stripes = [](std::uint32_t r, std::uint32_t c) { return (r / 3 + c) % 2; };
    const auto grey = [](std::uint32_t r, std::uint32_t c) { return (r + 2 * c) % 4; };
    const auto colour = [](std::uint32_t r, std::uint32_t c) { return (r * 3 + c) % 16; };
    const Picture_t pictures[] = {
        {95, 0, 0, 1, 20, 12, stripes},   // mono, compact header
        {48, 0, 1, 2, 17, 9, grey},       // grey, flipped
        {101, 1, 0, 2, 16, 10, grey},     // one-byte kinds, turned: 10 wide and 16 high
        {111, 1, 1, 4, 13, 7, colour},    // wide header with its value map
        {136, 0, 0, 4, 11, 5, colour},    // the unit's own colours
        {95, 0, 1, 1, 40, 30, stripes, true},  // the end of the screen before its start
    };
    // One directory serves all pictures; each round overwrites the bitmap and the text file of the
    // round before.
    support::TempDir_t dir;
    for (const Picture_t& p : pictures) {
        const bio::ScreenModel_t& model = bio::ScreenModels().at(p.product);
        sim::UnitConfig_t config;
        config.productId = p.product;
        config.protocols = "P000 L001 A010";
        config.screenPackets = ScreenPackets(p, model);
        thr::Event_t abort;
        sim::Unit_t unit(config);
        sim::DirectLink_t link(abort, unit);
        ioa::Channel_t channel(link);
        thr::Progress_t progress(0, 0);
        const bio::Bitmap_t bitmap = bio::CaptureScreen(channel, progress);
        EXPECT_EQ(progress.GetDone(), progress.GetTotal()) << p.product;

        const auto pixels = biotest::ReadWithPillow(bitmap, dir);
        // A turned screen swaps its sides: 16 by 10 becomes a bitmap 10 wide and 16 high.
        const std::uint32_t bw = p.orientation == 0 ? p.width : p.rows, bh = p.orientation == 0 ? p.rows : p.width;
        // These must be ASSERTs: ReadWithPillow returns no rows when the script fails, and the
        // code below indexes pixels without checks.
        ASSERT_EQ(pixels.size(), bh) << p.product;
        ASSERT_EQ(pixels[0].size(), bw) << p.product;
        for (std::uint32_t r = 0; r < p.rows; ++r)
            for (std::uint32_t c = 0; c < p.width; ++c) {
                // Where screen pixel (0, 0) lands shows the four cases: upright it is bottom
                // right, or top left when flipped; turned it is bottom left, or top right when
                // flipped.
                std::uint32_t row, column;  // the placement of a screen pixel, rows counted from the bottom
                if (p.orientation == 0) {
                    row = p.flip == 0 ? r : p.rows - 1 - r;
                    column = p.flip == 0 ? p.width - 1 - c : c;
                } else {
                    row = p.flip == 0 ? c : p.width - 1 - c;
                    column = p.flip == 0 ? r : p.rows - 1 - r;
                }
                // Pillow's rows count from the top and `row` from the bottom, hence bh - 1 - row.
                ASSERT_EQ(pixels[bh - 1 - row][column], Rgb((*model.palette)[p.value(r, c)])) << p.product << " " << r << "," << c;
            }
    }
}

TEST(BioScreen, AUnitWithoutAModelOrWithAPieceOutsideItsScreen)
{
    sim::UnitConfig_t config;
    config.productId = 9999;
    config.protocols = "P000 L001 A010";
    thr::Event_t abort;
    sim::Unit_t unit(config);
    sim::DirectLink_t link(abort, unit);
    ioa::Channel_t channel(link);
    thr::Progress_t progress(0, 0);
    // An unknown product has its own exception type, so a caller can tell it from a screen whose
    // data is refused.
    EXPECT_THROW(bio::CaptureScreen(channel, progress), bio::NoScreenModel_t);

    // 16 pixels of 1 bit take 3 bytes per row with the spare one, so the whole screen is 12 bytes.
    const Picture_t p{95, 0, 0, 1, 16, 4, [](std::uint32_t, std::uint32_t) { return 1u; }};
    config.productId = 95;
    config.screenPackets = ScreenPackets(p, bio::ScreenModels().at(95));
    Bytes_t outside;
    Put(outside, 1, 2);
    // The offset 10 lies inside the 12 bytes, but the 100 bytes that follow run to 110. Checking
    // the start of a piece alone would let it write past the screen.
    Put(outside, 10, 4);
    outside.resize(outside.size() + 100, 0xFF);
    // Placed right after the header, so the screen's size is already announced when the bad piece
    // arrives.
    config.screenPackets.insert(config.screenPackets.begin() + 1, iol::Frame_t(69, outside));
    sim::Unit_t unit2(config);
    sim::DirectLink_t link2(abort, unit2);
    ioa::Channel_t channel2(link2);
    EXPECT_THROW(bio::CaptureScreen(channel2, progress), iol::Exception_t);
}

} // namespace
