#ifndef VDX_MAPBUILDER_H
#define VDX_MAPBUILDER_H
// VDX_MapBuilder.h - the device map image of the chosen maps: the sizes a target checks before it
// starts, and the build into one new partition of a new image: each map's files (without routing
// or elevation subfiles when the settings or the product keep them off devices), the map-set file
// "DOVENHAL.DVH" listing the maps, then the families' trimmed search indexes.
//
// The map-set file is a run of header-less records (u8 type, u16 payload length, payload; numbers
// little-endian, texts ended by a zero byte), readable by the user-data reader of the old form:
//   'L' map      u32 product, u32 map, display text, name, third text, the ids of the maps of the
//                map's image (u32 each), u32 0; in the order of the image's directory
//   'V' map set  name, u8 1 when the name is made of the maps' names
//   'F' product  u32 product code, the product's family name; by ascending product code

#include "VDX_IndexBuilder.h"
#include "dsk/DSK_Media.h"
#include "glo/GLO_Exception.h"
#include "mpl/MPL_Utilities.h"
#include "vdx/VDX_CardImage.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace dsk {
class Directory_t;
class Disk_t;
}
namespace tui {
class MessageBoxIntf_t;
}
namespace win {
class ResourceModule_t;
}

namespace vdx {

constexpr const char* kMapSetFileName = "DOVENHAL.DVH";

// A map of the choice whose image file is in none of its product's folders; the message (5797)
// names the map.
class MapImageMissing_t : public glo::Exception_t {
public:
    MapImageMissing_t(const char* sourceFile, unsigned line, std::string message);
};

// Which subfiles go to the device (the transfer settings "RouteCalcData" and "DemData").
struct SubfileChoice_t {
    bool routing = true;
    bool elevation = true;
    // From the program's transfer settings.
    static SubfileChoice_t FromSettings();
};

class MapBuilder_t {
public:
    // Asks through the transfer's message box for a removable medium that holds a map image.
    class DiskPrompter_t : public dsk::MediaPrompterIntf_t {
    public:
        explicit DiskPrompter_t(tui::MessageBoxIntf_t* messageBox) : messageBox_(messageBox) {}
        ~DiskPrompter_t() override = default;
        // The text with its first "%s" replaced by the medium's name, OK and Cancel; without a
        // message box the answer is Cancel.
        int Prompt(const std::string& text, const std::string& mediaName) override;

    private:
        tui::MessageBoxIntf_t* messageBox_;
    };

    struct Result_t {
        std::size_t maps = 0;        // map entries of the map-set file
        std::size_t indexFiles = 0;  // trimmed indexes and sort tables copied
    };

    // The map images come from the products of sources (the process-wide catalogue when it
    // names none).
    explicit MapBuilder_t(SubfileChoice_t subfiles = SubfileChoice_t::FromSettings(), mpl::ProductSources_t sources = {})
        : subfiles_(subfiles), sources_(sources)
    {
    }

    // Makes one new partition on the disk (all its free sectors with useFreeSpace, else exactly
    // the size the files need) and fills it. The preliminary file is rewritten and left to the
    // caller. A missing map image throws MapImageMissing_t; a cancelled media prompt or a set
    // terminate event glo::Terminate_t; too little room dsk::DiskFull_t (the files written so far
    // stay: the caller abandons the disk).
    Result_t Build(dsk::Disk_t& disk, const thr::Event_t& terminate, tui::MessageBoxIntf_t* messageBox,
                   const MapChoice_t& choice, const IndexBuilder_t& index, const std::string& preliminaryPath,
                   thr::Progress_t& progress, bool useFreeSpace) const;

    // Writes the preliminary map-set file (the choice's own id lists, {0} for an empty one) and
    // appends the catalogue size of every file of the chosen maps the image will hold, then the
    // size of that file.
    void WriteMapSetFile(std::vector<std::uint32_t>& sizes, const MapChoice_t& choice, const std::string& path) const;
    // Appends the estimated size of each family's trimmed index.
    void TrimmedIndexSizes(std::vector<std::uint32_t>& sizes, const MapChoice_t& choice) const;

private:
    // The sources given, or the process-wide ones when they name no catalogue.
    mpl::ProductSources_t Sources() const;

    SubfileChoice_t subfiles_;
    mpl::ProductSources_t sources_;
};

// The bytes of the partition the chosen maps need, with and without the trimmed search indexes
// (each rewrites the preliminary file at path), from the products of sources as the builder.
std::uint32_t ImageSizeWithIndex(const MapChoice_t& choice, const std::string& path,
                                 SubfileChoice_t subfiles = SubfileChoice_t::FromSettings(),
                                 mpl::ProductSources_t sources = {});
std::uint32_t ImageSizeWithoutIndex(const MapChoice_t& choice, const std::string& path,
                                    SubfileChoice_t subfiles = SubfileChoice_t::FromSettings(),
                                    mpl::ProductSources_t sources = {});

// The folders a product's map images are looked for in: the installation's "Updates/<product
// id>" first when the catalogue names an installation folder, then the product's map folder.
// A product the catalogue does not hold throws tdb::ProductDir_t::ProductNotFound_t.
std::vector<std::string> ProductImageFolders(std::uint32_t productId,
                                             const mpl::ProductSources_t& sources = mpl::ProductSources_t::Standard());

// The map entries of a map-set file, and its map-set record when it has one. A record cut short,
// a payload that does not hold its fields or a file without any record throws glo::Exception_t.
struct MapSetFile_t {
    std::vector<udb::Map_t> maps;
    std::vector<udb::MapSet_t> sets;
    std::vector<std::pair<std::uint32_t, std::string>> products;  // code, family name
};
MapSetFile_t ParseMapSetFile(const std::string& bytes);
// The map-set file of an image's root directory; false when it has none. A damaged one throws
// glo::Exception_t with string 20300.
bool ReadMapSetFile(dsk::Directory_t& root, MapSetFile_t& file);
// The maps and map-set record of the file into the database; their names, in the file's order.
std::vector<std::string> ReceiveMapList(const MapSetFile_t& file, udb::Database_t& database);

// A new image file at path (made anew) holding the build of the choice, with a geometry of at
// most capacity bytes (0: as large as the files need, with room for longer map lists). Returns
// the image's size in bytes.
std::uint64_t BuildImageFile(const std::string& path, const MapChoice_t& choice, const IndexBuilder_t& index,
                             const std::string& preliminaryPath, const thr::Event_t& terminate,
                             tui::MessageBoxIntf_t* messageBox, thr::Progress_t& progress, std::uint32_t capacity = 0,
                             MapBuilder_t::Result_t* result = nullptr);

// What a target sends: the maps of an image built for it.
struct MapImage_t {
    std::size_t maps = 0;
    std::uint64_t bytes = 0;
    bool withIndex = false;
};
// The two size estimates, with a preliminary file of their own.
struct ImageSizes_t {
    std::uint32_t withIndex = 0, withoutIndex = 0;
};
ImageSizes_t EstimateImageSizes(const MapChoice_t& choice);
// The index builder, then (after imagePhase, when given) the build of a new image file at
// imagePath (see BuildImageFile); the progress runs over the trims, then over the maps.
MapImage_t BuildMapImage(const MapChoice_t& choice, const std::string& imagePath, const thr::Event_t& terminate,
                         tui::MessageBoxIntf_t* messageBox, thr::Progress_t& progress, std::uint32_t capacity = 0,
                         const std::function<void()>& imagePhase = {});

// What a drive (a mount point, or a folder standing for one) got.
struct DriveSent_t {
    std::size_t maps = 0;
    std::uint64_t bytes = 0;  // of the image
    bool withIndex = false;
    std::string image;        // its path on the drive
};
// The steps of a drive send, each told as it begins.
enum class DriveSendStep_t { kIndex, kImage, kCopy };
// The chosen maps as the drive's image: the sizes against the drive's room (its free space and
// the old image's bytes; too little throws std::runtime_error with the space message 5746, the
// size with the index as the one needed) and against the staging folder's free space (too
// little throws std::runtime_error with message 5747 naming the folder), the index builder and
// the image in the private staging folder, then the copy onto the drive, the old image kept until
// the new one is whole. report follows the step under way (the build's steps, then the copy's
// bytes); only the copy's answer cancels (the build watches terminate).
DriveSent_t SendMapsToDrive(const MapChoice_t& choice, const std::string& mountPoint, const thr::Event_t& terminate,
                            tui::MessageBoxIntf_t* messageBox, const CopyProgress_t& report,
                            const std::function<void(DriveSendStep_t)>& step = {});

// The language file the builder's texts (its prompt, its messages and the space message) come
// from; null, the default, is the program's own. A program whose own language file is another
// product's (velmor-demo opens the catalogue as Tarvik does) hands it Moravel's; the module
// stays the caller's and must outlive every build.
void UseBuilderTexts(const win::ResourceModule_t* module);

} // namespace vdx

#endif
