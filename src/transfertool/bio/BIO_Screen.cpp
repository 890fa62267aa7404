// BIO_Screen.cpp - the screen header, the fix-ups, the conversion to a bitmap and the capture.

#include "transfertool/bio/BIO_Screen.h"

#include "ioa/IOA_Packet.h"
#include "iol/IOL_Exception.h"
#include "transfertool/bio/BIO_Bitmap.h"

#include <algorithm>

namespace bio {
namespace {

constexpr std::uint16_t kPidScreen = 69;
constexpr std::uint16_t kCmdScreen = 32;

#define Bad(what) UnitFault("BIO_Screen", __LINE__, what)

// Width in bytes of the kind field that starts the screen packets, the header as well as those
// after it.
std::size_t KindWidth(std::uint32_t widthCode)
{
    return widthCode == 0 ? 2 : widthCode == 1 ? 1 : 4;
}

// Little-endian reading within the payload; past its end fails.
struct Reader_t {
    const std::vector<std::uint8_t>& bytes;
    std::size_t at = 0;
    std::uint32_t Take(std::size_t width)
    {
        // at moves only after this test has passed, so it never goes beyond the end and the
        // subtraction does not wrap.
        if (bytes.size() - at < width || at > bytes.size()) Bad("a screen packet is too short");
        std::uint32_t v = 0;
        // Runs from the last byte to the first: 34 12 gives 0x1234.
        for (std::size_t i = width; i-- > 0;) v = (v << 8) | bytes[at + i];
        at += width;
        return v;
    }
};

// Mirrors the bits of one byte: 0x16 becomes 0x68.
std::uint8_t Reverse(std::uint8_t b)
{
    std::uint8_t r = 0;
    for (int k = 0; k < 8; ++k)
        if (b & (1u << k)) r = static_cast<std::uint8_t>(r | (0x80u >> k));
    return r;
}

// Two bits per pixel is not a standard bitmap depth, so such screens are widened to 4; a depth of
// 4 goes out as 8.
std::uint32_t OutputBpp(std::uint8_t bpp)
{
    return bpp == 1 ? 1 : bpp == 2 ? 4 : 8;
}

} // namespace

// Reads the header in the layout the model's width code selects and rejects values the later steps
// could not work with. CaptureScreen sizes its buffer from the result, and ToBitmap indexes by it.
ScreenHeader_t ReadScreenHeader(const std::vector<std::uint8_t>& payload, const ScreenModel_t& model)
{
    Reader_t in{payload};
    if (in.Take(KindWidth(model.widthCode)) != 0) Bad("the first screen packet is not the header");
    ScreenHeader_t h;
    if (model.widthCode <= 1) {
        h.orientation = in.Take(2) & 0xFF;
        h.flip = in.Take(2) & 0xFF;
        // Fields without a use here are still taken, to bring the reader to the next one.
        in.Take(2);
        in.Take(2);
        h.bytesPerRow = in.Take(2);
        h.bitsPerPixel = in.Take(2);
        h.width = in.Take(2);
        h.rows = in.Take(2);
    } else {
        h.orientation = in.Take(1);
        h.flip = in.Take(1);
        in.Take(2);
        h.bytesPerRow = in.Take(4);
        h.bitsPerPixel = in.Take(4);
        h.width = in.Take(4);
        h.rows = in.Take(4);
        if (model.widthCode == 2)
            for (std::uint8_t& v : h.valueMap) v = static_cast<std::uint8_t>(in.Take(1));
    }
    const std::uint32_t b = h.bitsPerPixel;
    if (h.orientation > 1 || h.flip > 1) Bad("the screen's orientation is unknown");
    if (b != 1 && b != 2 && b != 4 && b != 8) Bad("the screen's bits per pixel are unknown");
    if (h.width == 0 || h.rows == 0) Bad("the screen is empty");
    if (static_cast<std::uint64_t>(h.bytesPerRow) * 8 < static_cast<std::uint64_t>(h.width) * b)
        Bad("the screen's rows are shorter than its width");
    if (static_cast<std::uint64_t>(h.bytesPerRow) * h.rows > kLargestScreen) Bad("the screen is too large");
    // A pixel's value is the index into the map, hence at most 4 bits (0 to 15), and what the map
    // yields must in turn be an entry of the palette.
    if (model.widthCode == 2) {
        if (b > 4) Bad("the screen's values do not fit its value map");
        for (const std::uint8_t v : h.valueMap)
            if (v >= model.palette->size()) Bad("the screen's value map leaves the palette");
    }
    return h;
}

// Rearranges the received bytes in place as the model needs; their number stays the same, which
// ToBitmap depends on.
void ApplyFixUp(std::vector<std::uint8_t>& raw, std::uint32_t fixUp)
{
    const std::size_t n = raw.size();
    switch (fixUp) {
    case 0: return;
    case 1: {
        if (n % 4 != 0) Bad("the screen cannot be de-interleaved");
        std::vector<std::uint8_t> out(n);
        // Even bytes go to the first half and odd ones to the second: 0 1 2 3 becomes 0 2 1 3.
        for (std::size_t i = 0; i < n / 2; ++i) {
            out[i] = raw[2 * i];
            out[n / 2 + i] = raw[2 * i + 1];
        }
        raw.swap(out);
        return;
    }
    case 2: std::fill(raw.end() - static_cast<std::ptrdiff_t>(std::min<std::size_t>(28, n)), raw.end(), 0); return;
    case 3: {
        constexpr std::size_t kRow = 204;
        if (n < 256 * kRow) Bad("the screen is smaller than its model's");
        std::vector<std::uint8_t> out(n, 0);
        std::size_t at = 0;
        // Copies 160 bytes from each of the rows 19 to 252, starting at byte 42. In the output
        // each row is 44 zero bytes and then those 160, again 204 in all, so the 234 rows close up
        // at the start and the remainder stays zero. The two halves of each byte change places:
        // 0x3A becomes 0xA3.
        for (std::size_t row = 19; row <= 252 && at < n; ++row) {
            at += 44;
            for (std::size_t i = 42; i <= 201 && at < n; ++i, ++at) {
                const std::uint8_t b = raw[row * kRow + i];
                out[at] = static_cast<std::uint8_t>((b << 4) | (b >> 4));
            }
        }
        raw.swap(out);
        return;
    }
    case 4:
    case 5:
        // Fix-up 4 turns round the bits within each byte; fix-up 5 also reverses the byte order,
        // so the whole run of bits is backwards: 01 02 becomes 40 80.
        for (std::uint8_t& b : raw) b = Reverse(b);
        if (fixUp == 5) std::reverse(raw.begin(), raw.end());
        return;
    default: Bad("the screen's fix-up is unknown");
    }
}

Bitmap_t ToBitmap(const std::vector<std::uint8_t>& raw, const ScreenHeader_t& h, const ScreenModel_t& model)
{
    const std::uint32_t out = OutputBpp(model.bpp);
    const std::uint32_t bw = h.orientation == 0 ? h.width : h.rows;
    const std::uint32_t bh = h.orientation == 0 ? h.rows : h.width;
    const std::size_t colours = std::size_t{1} << model.bpp;
    // Both loops below index without further tests, so the palette and the buffer must be large
    // enough here.
    if (model.palette->size() < colours || raw.size() < static_cast<std::size_t>(h.bytesPerRow) * h.rows)
        Bad("the screen does not fit its model");

    Bitmap_t bitmap;
    // The number of colours is given because it can be smaller than the depth allows: a 2-bit
    // model has 4 colours in a 4-bit bitmap. An image size of 0 is permitted for uncompressed
    // bitmaps.
    bitmap.info = InfoHeader(bw, bh, out, 0, static_cast<std::uint32_t>(colours));
    for (std::size_t i = 0; i < colours; ++i) bitmap.info.insert(bitmap.info.end(), (*model.palette)[i].begin(), (*model.palette)[i].end());

    const std::size_t stride = Stride(out, bw);
    bitmap.pixels.assign(stride * bh, 0);
    const std::uint32_t outMask = (1u << out) - 1;
    for (std::uint32_t r = 0; r < h.rows; ++r) {
        for (std::uint32_t c = 0; c < h.width; ++c) {
            std::uint32_t value = UnitPixel(raw, static_cast<std::size_t>(r) * h.bytesPerRow, c, h.bitsPerPixel);
            // The map comes before the mask, as it is indexed by the unit's own value.
            if (model.widthCode == 2) value = h.valueMap[value];
            value &= outMask;
            std::uint32_t row, column;
            // Stored row 0 is the bottom line. For a screen 160 wide with 100 rows, the unit's
            // pixel (0, 0) lands in orientation 0 at row 0, column 159 (bottom right), or with
            // flip at row 99, column 0 (top left). In orientation 1 it lands at row 0, column 0
            // (bottom left), or with flip at row 159, column 99 (top right).
            if (h.orientation == 0) {
                row = h.flip == 0 ? r : h.rows - 1 - r;
                column = h.flip == 0 ? h.width - 1 - c : c;
            } else {
                row = h.flip == 0 ? c : h.width - 1 - c;
                column = h.flip == 0 ? r : h.rows - 1 - r;
            }
            PutPixel(bitmap.pixels, stride, row, column, out, value);
        }
    }
    return bitmap;
}

// Looks up the model first, so a unit without one is refused before any command is sent. The first
// packet must be the header; pixel and colour packets follow until the picture is complete, and
// only then come the fix-up and the conversion.
Bitmap_t CaptureScreen(ioa::Channel_t& channel, thr::Progress_t& progress)
{
    const auto found = ScreenModels().find(channel.GetProductData().productId);
    if (found == ScreenModels().end()) throw NoScreenModel_t("BIO_Screen", __LINE__);
    const ScreenModel_t& model = found->second;
    iol::Link_t& link = channel.GetLink();
    channel.SendCommand(kCmdScreen);

    ioa::GenericPacket_t packet(kPidScreen);
    link.ReceivePacket(packet, link.timeout);
    const ScreenHeader_t header = ReadScreenHeader(packet.bytes, model);
    std::vector<std::uint8_t> raw(static_cast<std::size_t>(header.bytesPerRow) * header.rows, 0);
    progress.SetTotal(static_cast<std::uint32_t>(raw.size()));
    progress.SetDone(0);

    // Every packet brings at least its kind: a unit that never ends runs out of packets. The
    // pieces may come in any order: the picture is complete once every byte of it has come.
    std::vector<bool> arrived(raw.size(), false);
    // nextColour runs on across packets, so a palette may come in several pieces.
    std::size_t nextColour = 0, packets = 0, missing = raw.size();
    while (missing != 0) {
        if (++packets > raw.size() + 1024) Bad("the unit sends more screen than it announced");
        link.ReceivePacket(packet, link.timeout);
        Reader_t in{packet.bytes};
        const std::uint32_t kind = in.Take(KindWidth(model.widthCode));
        if (kind == 2) {
            // Four bytes after the kind are passed over, then every three make a colour. They go
            // into the table the model points to, not into a copy; colours beyond its size are
            // dropped.
            for (std::size_t at = in.at + 4; at + 3 <= packet.bytes.size() && nextColour < model.palette->size(); at += 3)
                (*model.palette)[nextColour++] = {packet.bytes[at], packet.bytes[at + 1], packet.bytes[at + 2], 0};
            continue;
        }
        // Unknown kinds are skipped but still count towards the packet limit.
        if (kind != 1) continue;
        const std::uint32_t offset = in.Take(4);
        const std::size_t length = packet.bytes.size() - in.at;
        // The offset is tested first, so the subtraction after it cannot wrap.
        if (offset > raw.size() || length > raw.size() - offset) Bad("a piece of the screen lies outside it");
        std::copy(packet.bytes.begin() + static_cast<std::ptrdiff_t>(in.at), packet.bytes.end(), raw.begin() + offset);
        // Counts only bytes seen for the first time. A piece of 100 bytes sent twice lowers
        // missing by 100 once, so a repeat cannot end the loop while gaps remain.
        std::size_t fresh = 0;
        for (std::size_t at = offset; at < offset + length; ++at)
            if (!arrived[at]) {
                arrived[at] = true;
                ++fresh;
            }
        missing -= fresh;
        progress.Add(static_cast<std::uint32_t>(fresh));
    }
    // Has to wait for the whole picture, since some fix-ups move bytes from one end of it to the
    // other.
    ApplyFixUp(raw, model.fixUp);
    return ToBitmap(raw, header, model);
}

#undef Bad

} // namespace bio
