#ifndef TOOLS_DEMO_DEMOCARDIMAGE_H
#define TOOLS_DEMO_DEMOCARDIMAGE_H
// DemoCardImage.h - a device map image on a folder standing for a memory card:
//   velmor-demo send-maps DIR CARD [MAP...]  the maps of the velmor-mapgen product of DIR (all, or
//       the given map numbers 1, 2, ... of its index) with the search index trimmed to them, as
//       one image copied to CARD/velmor/vmapsupp.img (the old image stays until the new one is whole)
//   velmor-demo show-image IMAGE [TEXT]      the maps an image holds, and the streets its trimmed
//       index finds for TEXT (default: every street, the first 20)

#include "vdx/VDX_CardImage.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace demo {

struct SendResult_t {
    std::size_t maps = 0;
    std::uint64_t bytes = 0;  // of the image
    bool withIndex = false;
    std::string image;        // its path on the card
};

struct BuildResult_t {
    std::size_t maps = 0;
    std::uint64_t bytes = 0;
    bool withIndex = false;
};

// The maps of a product's map folder (NNNNNNNN.img by map id) as one device image at imagePath,
// with the folder's search index trimmed to them when there is one. Throws on a map that cannot
// be read or an image that cannot be written.
BuildResult_t BuildDeviceImage(const std::string& mapFolder, std::vector<std::uint32_t> ids, const std::string& imagePath);
// The maps of a product's map folder (NNNNNNNN.img by map id) as one device image on the card,
// with the folder's search index (SEARCH.img) trimmed to them when there is one. The card's old
// image stays until the new one is whole. Throws on a map that cannot be read or a failed copy.
SendResult_t SendMapsToCard(const std::string& mapFolder, std::vector<std::uint32_t> ids, const std::string& card,
                            const vdx::CopyProgress_t& progress);

int RunSendMaps(int argc, char** argv, std::ostream& out, std::ostream& err);
int RunShowImage(int argc, char** argv, std::ostream& out, std::ostream& err);

} // namespace demo

#endif
