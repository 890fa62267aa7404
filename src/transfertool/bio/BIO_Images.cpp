// BIO_Images.cpp - the unit's image list and the receive of one image.

#include "transfertool/bio/BIO_Images.h"

#include "bin/BIN_Stream.h"
#include "ioa/IOA_Packet.h"
#include "iol/IOL_Exception.h"
#include "transfertool/bio/BIO_Bitmap.h"

#include <algorithm>

namespace bio {
namespace {

// Length of the group path at which ReadGroup gives up: sixteen nested groups are read, a
// seventeenth throws.
constexpr std::size_t kDeepestGroup = 16;

// A macro and not a function, so that __LINE__ names the check that failed.
#define Bad(what) UnitFault("BIO_Images", __LINE__, what)

// Builds a request frame with a single value as payload. Callers spell out T because it fixes the
// payload's width: 16 bits for an image or group id, 32 for a handle or token.
template <class T>
iol::Frame_t Value(std::uint16_t id, T value)
{
    iol::FrameStream_t out;
    out.Put(value);
    return iol::Frame_t(id, out);
}

// Keeps the unit's image open while it is read; closing swallows what fails on the way out.
class ImageHandle_t {
public:
    ImageHandle_t(iol::Link_t& link, std::uint16_t image) : link_(&link)
    {
        link.Send(Value<std::uint16_t>(kPidOpen, image), link.timeout);
        ioa::Packet_t<kPidHandle, std::uint32_t> answer;
        link.ReceivePacket(answer, link.timeout);
        handle = answer.value;
        // Set only once the handle has arrived. If the constructor throws earlier, no destructor
        // runs and no close is sent.
        open_ = true;
    }
    ~ImageHandle_t()
    {
        try {
            Close();
        } catch (...) {  // NOLINT: the failure that unwinds matters, not this one
        }
    }
    ImageHandle_t(const ImageHandle_t&) = delete;
    ImageHandle_t& operator=(const ImageHandle_t&) = delete;
    void Close()
    {
        if (!open_) return;
        // Cleared before the send, so that a close that fails is not tried again by the
        // destructor.
        open_ = false;
        link_->Send(Value<std::uint32_t>(kPidClose, handle), link_->timeout);
    }
    std::uint32_t handle = 0;

private:
    iol::Link_t* link_;
    bool open_ = false;
};

} // namespace

void D907ImgDef_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "BIO_D907ImgDef", __LINE__);
    iol::FrameStream_t in(frame);
    std::uint8_t reserved = 0;
    // The reserved byte is read only to keep the later fields in place; Write puts 0 there. One
    // test after the last field catches a frame that ends at any of them.
    in.Get(noPalette).Get(bpp).Get(rotation).Get(reserved).Get(rows).Get(columns).Get(bytesPerRow);
    if (in.fail()) throw iol::BadFrame_t(frame, "BIO_D907ImgDef", __LINE__);
}

iol::Frame_t D907ImgDef_t::Write() const
{
    iol::FrameStream_t out;
    out.Put(noPalette).Put(bpp).Put(rotation).Put<std::uint8_t>(0).Put(rows).Put(columns).Put(bytesPerRow);
    return iol::Frame_t(id, out);
}

void ImageListPacket_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "BIO_ImageListPacket", __LINE__);
    entries.clear();
    const auto& b = frame.GetBytes();
    // Four bytes make an entry, low byte first: 05 00 02 00 is id 5 of kind 2, a group. One to
    // three bytes left at the end are ignored.
    for (std::size_t at = 0; at + 4 <= b.size(); at += 4)
        entries.emplace_back(static_cast<std::uint16_t>(b[at] | b[at + 1] << 8), static_cast<std::uint16_t>(b[at + 2] | b[at + 3] << 8));
}

iol::Frame_t ImageListPacket_t::Write() const
{
    iol::FrameStream_t out;
    for (const auto& [entryId, kind] : entries) out.Put(entryId).Put(kind);
    return iol::Frame_t(id, out);
}

// The packet does not tell its number of colours, so the depth given to the constructor decides
// it. At 4 bits per pixel there are 16 colours and the payload needs at least 4 + 4 * 16 = 68
// bytes; further bytes are ignored. The depth is tested before it is used as a shift.
void PalettePacket_t::Read(const iol::Frame_t& frame)
{
    glo::Assert(frame.id == id, "BIO_PalettePacket", __LINE__);
    if (bpp_ > 8) throw iol::BadFrame_t(frame, "BIO_PalettePacket", __LINE__);
    const std::size_t count = std::size_t{1} << bpp_;
    const auto& b = frame.GetBytes();
    if (b.size() < 4 + 4 * count) throw iol::BadFrame_t(frame, "BIO_PalettePacket", __LINE__);
    // The top byte is made unsigned before the shift, as 24 places could otherwise reach the sign
    // bit of an int.
    token = b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    colours.resize(count);
    for (std::size_t i = 0; i < count; ++i) std::copy_n(b.begin() + static_cast<std::ptrdiff_t>(4 + 4 * i), 4, colours[i].begin());
}

iol::Frame_t PalettePacket_t::Write() const
{
    std::vector<std::uint8_t> bytes;
    PutLE(bytes, token, 4);
    for (const auto& c : colours) bytes.insert(bytes.end(), c.begin(), c.end());
    return iol::Frame_t(id, std::move(bytes));
}

// Serves groups and images alike. The name ends at the first zero byte, or with the payload if
// there is none.
std::string Channel_t::AskName(std::uint16_t entry)
{
    GetLink().Send(Value<std::uint16_t>(kPidNameRequest, entry), GetLink().timeout);
    ioa::GenericPacket_t answer(kPidName);
    GetLink().ReceivePacket(answer, GetLink().timeout);
    const auto end = std::find(answer.bytes.begin(), answer.bytes.end(), 0);
    return std::string(answer.bytes.begin(), end);
}

std::vector<ImageEntry_t> Channel_t::GetImageList()
{
    return ReadImageGroup(0);
}

std::vector<ImageEntry_t> Channel_t::ReadImageGroup(std::uint16_t group)
{
    std::vector<std::uint16_t> path;
    return ReadGroup(group, path);
}

// A group the unit lists inside itself (at any depth) is read once: the unit's list would
// otherwise never end.
std::vector<ImageEntry_t> Channel_t::ReadGroup(std::uint16_t group, std::vector<std::uint16_t>& path)
{
    if (path.size() >= kDeepestGroup) Bad("the unit's image groups are nested too deep");
    path.push_back(group);
    const std::string name = AskName(group);
    GetLink().Send(Value<std::uint16_t>(kPidListRequest, group), GetLink().timeout);
    ImageListPacket_t list;
    // The whole list is in memory before the loop sends its own requests, so their answers do not
    // mix with it.
    GetLink().ReceivePacket(list, GetLink().timeout);
    std::vector<ImageEntry_t> out;
    for (const auto& [entry, kind] : list.entries) {
        if (kind == 2) {
            // The path holds only the groups being read at the moment, as each is popped at its
            // end. A group listed under two separate parents is therefore read under both.
            if (std::find(path.begin(), path.end(), entry) != path.end()) continue;
            auto inner = ReadGroup(entry, path);
            // Images of an inner group take the place of that group in the result, so the unit's
            // order is kept.
            out.insert(out.end(), inner.begin(), inner.end());
        } else {
            out.push_back({entry, static_cast<std::uint8_t>(kind == 0 ? 1 : 0), AskName(entry), name});
        }
    }
    path.pop_back();
    return out;
}

// Checks nothing itself: the caller must ensure that the depth is 1, 2, 4 or 8, that each row is
// wide enough for its columns, and that pixels holds rows * bytesPerRow bytes.
Bitmap_t ImageToBitmap(const D907ImgDef_t& d, const std::vector<std::array<std::uint8_t, 4>>& colours,
                       const std::vector<std::uint8_t>& pixels)
{
    const std::uint32_t bpp = d.bpp, rotation = d.rotation & 3u;
    const auto rows = static_cast<std::uint32_t>(d.rows), columns = static_cast<std::uint32_t>(d.columns);
    const bool turned = rotation == 1 || rotation == 3;
    // A quarter turn swaps the sides: 2 rows of 3 columns become a bitmap 2 wide and 3 high.
    const std::uint32_t bw = turned ? rows : columns, bh = turned ? columns : rows;
    const std::size_t stride = Stride(bpp, bw);
    Bitmap_t bitmap;
    bitmap.info = InfoHeader(bw, bh, bpp, static_cast<std::uint32_t>(stride * bh), 0);
    // The unit sends red first, the bitmap's colour table wants blue first; the unit's fourth byte
    // is replaced by 0.
    for (const auto& c : colours) bitmap.info.insert(bitmap.info.end(), {c[2], c[1], c[0], 0});
    // Must start as zeros, because PutPixel only ORs bits in.
    bitmap.pixels.assign(stride * bh, 0);
    for (std::uint32_t i = 0; i < rows; ++i)
        for (std::uint32_t j = 0; j < columns; ++j) {
            const std::uint32_t value = UnitPixel(pixels, static_cast<std::size_t>(i) * d.bytesPerRow, j, bpp);
            std::uint32_t row = 0, column = 0;
            // Row 0 of the bitmap is its bottom line. With 2 rows of 3 columns, the unit's pixel
            // (0, 0) goes to stored row 1, column 0 for rotation 0, which is the top left.
            // Rotation 1 puts it at row 0, column 0 (bottom left), rotation 2 at row 0, column 2
            // (bottom right) and rotation 3 at row 2, column 1 (top right).
            switch (rotation) {
            case 0: row = rows - 1 - i; column = j; break;
            case 1: row = j; column = i; break;
            case 2: row = i; column = columns - 1 - j; break;
            default: row = columns - 1 - j; column = rows - 1 - i; break;
            }
            PutPixel(bitmap.pixels, stride, row, column, bpp, value);
        }
    return bitmap;
}

// Asks for the definition, opens the image, fetches the colours if there are any, then requests
// data until a reply brings none. Each reply carries the token for the next request, so the steps
// cannot be reordered.
Bitmap_t Channel_t::ReceiveImage(std::uint16_t image, thr::Progress_t& progress)
{
    iol::Link_t& link = GetLink();
    link.Send(Value<std::uint16_t>(kPidDefinitionRequest, image), link.timeout);
    D907ImgDef_t definition;
    link.ReceivePacket(definition, link.timeout);
    const std::uint32_t bpp = definition.bpp;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8) Bad("the image's bits per pixel are unknown");
    if (definition.rows <= 0 || definition.columns <= 0) Bad("the image is empty");
    // Counted in bits and in 64-bit arithmetic: 10 columns at 4 bits need 40 bits, so 5 bytes per
    // row are enough. UnitPixel relies on this to stay within the row.
    if (static_cast<std::uint64_t>(definition.bytesPerRow) * 8 < static_cast<std::uint64_t>(definition.columns) * bpp)
        Bad("the image's rows are shorter than its width");
    if (static_cast<std::uint64_t>(definition.bytesPerRow) * static_cast<std::uint64_t>(definition.rows) > kLargestScreen)
        Bad("the image is too large");

    // Opened only after the definition has passed its checks; from here on, an exception closes
    // the image through the destructor.
    ImageHandle_t handle(link, image);
    std::uint32_t token = handle.handle;
    std::vector<std::array<std::uint8_t, 4>> colours;
    if (definition.noPalette == 0) {
        link.Send(Value<std::uint32_t>(kPidPaletteRequest, token), link.timeout);
        PalettePacket_t palette(definition.bpp);
        link.ReceivePacket(palette, link.timeout);
        colours = palette.colours;
        // With a colour table, the data requests go on from the palette's token and not from the
        // handle.
        token = palette.token;
    }
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(definition.rows) * definition.bytesPerRow, 0);
    progress.SetTotal(static_cast<std::uint32_t>(pixels.size()));
    progress.SetDone(0);
    std::size_t offset = 0;
    for (;;) {
        link.Send(Value<std::uint32_t>(kPidDataRequest, token), link.timeout);
        ioa::GenericPacket_t data(kPidData);
        link.ReceivePacket(data, link.timeout);
        if (data.bytes.size() < 4) Bad("an image data reply is too short");
        token = data.bytes[0] | data.bytes[1] << 8 | data.bytes[2] << 16 | static_cast<std::uint32_t>(data.bytes[3]) << 24;
        const std::size_t n = data.bytes.size() - 4;
        // A reply with nothing but a token ends the image. Pixels that have not come by then keep
        // the value 0.
        if (n == 0) break;
        // offset never exceeds the size, so the subtraction cannot wrap.
        if (n > pixels.size() - offset) Bad("the image's data is longer than the image");
        std::copy(data.bytes.begin() + 4, data.bytes.end(), pixels.begin() + static_cast<std::ptrdiff_t>(offset));
        offset += n;
        progress.Add(static_cast<std::uint32_t>(n));
    }
    // Closed here and not left to the destructor, so that a failing send reaches the caller.
    handle.Close();
    return ImageToBitmap(definition, colours, pixels);
}

#undef Bad

} // namespace bio
