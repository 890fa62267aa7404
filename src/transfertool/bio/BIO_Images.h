#ifndef BIO_IMAGES_H
#define BIO_IMAGES_H
// BIO_Images.h - the images a GPS unit stores, organised in groups: the list of them, and one of
// them received as a device-independent bitmap (as a screen shot is).

#include "ioa/IOA_Channel.h"
#include "thr/THR_Progress.h"
#include "transfertool/bio/BIO_Screen.h"

#include <cstdint>
#include <string>
#include <vector>

namespace bio {

enum : std::uint16_t {
    kPidNameRequest = 875, kPidName = 876, kPidListRequest = 877, kPidList = 878, kPidDefinitionRequest = 879,
    kPidDefinition = 880, kPidOpen = 881, kPidHandle = 882, kPidClose = 883, kPidDataRequest = 884, kPidData = 885,
    kPidPaletteRequest = 886, kPidPalette = 887,
};

struct ImageEntry_t {
    std::uint16_t id = 0;
    std::uint8_t kind = 0;  // 1 for the list's kind 0, 0 for its kind 1
    std::string name;
    std::string group;
};

// The image's definition (packet 880, 10 bytes).
class D907ImgDef_t : public iol::Packet_t {
public:
    D907ImgDef_t() : iol::Packet_t(kPidDefinition) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint8_t noPalette = 0;  // 0: the unit has a colour table for it
    std::uint8_t bpp = 0;
    std::uint8_t rotation = 0;
    std::int16_t rows = 0, columns = 0;
    std::uint16_t bytesPerRow = 0;
};

// A group's list: (id, kind) pairs; kind 2 is a group.
class ImageListPacket_t : public iol::Packet_t {
public:
    ImageListPacket_t() : iol::Packet_t(kPidList) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> entries;
};

// The next token and 2^bpp colours (red, green, blue, reserved).
class PalettePacket_t : public iol::Packet_t {
public:
    explicit PalettePacket_t(std::uint8_t bpp) : iol::Packet_t(kPidPalette), bpp_(bpp) {}
    void Read(const iol::Frame_t& frame) override;
    iol::Frame_t Write() const override;
    std::uint32_t token = 0;
    std::vector<std::array<std::uint8_t, 4>> colours;

private:
    std::uint8_t bpp_;
};

class Channel_t : public ioa::Channel_t {
public:
    using ioa::Channel_t::Channel_t;
    // Every image of every group from the top, groups visited once and nested at most 16 deep.
    std::vector<ImageEntry_t> GetImageList();
    std::vector<ImageEntry_t> ReadImageGroup(std::uint16_t group);
    // The image as a bitmap; the progress counts its bytes.
    Bitmap_t ReceiveImage(std::uint16_t image, thr::Progress_t& progress);

private:
    std::vector<ImageEntry_t> ReadGroup(std::uint16_t group, std::vector<std::uint16_t>& path);
    std::string AskName(std::uint16_t id);
};

// The image's pixels placed by its rotation (exposed for its tests).
Bitmap_t ImageToBitmap(const D907ImgDef_t& definition, const std::vector<std::array<std::uint8_t, 4>>& colours,
                       const std::vector<std::uint8_t>& pixels);

} // namespace bio

#endif
