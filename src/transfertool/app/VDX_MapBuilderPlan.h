#ifndef VDX_MAPBUILDERPLAN_H
#define VDX_MAPBUILDERPLAN_H
// VDX_MapBuilderPlan.h - the map builder's own steps: the catalogue's subfiles of a map, the
// chosen maps' image files found and read (what each gives the device, and the map-set entry of
// each image), the new partition, and host files put into it.

#include "VDX_MapBuilder.h"
#include "dsk/DSK_Disk.h"
#include "mpl/MPL_FileMedia.h"

#include <map>
#include <string>
#include <vector>

namespace dsk {
class Directory_t;
}
namespace tdb {
class Product_t;
}

namespace vdx {

bool ExcludesRouting(const SubfileChoice_t& subfiles, const tdb::Product_t& product);
bool Excluded(const std::string& name, bool routingExcluded, bool elevationExcluded);
// The catalogue's sizes of the map's subfiles (its leaf region, region id = map id) that go to
// the device. Of the 0x20001 product's five subfiles without a routing subfile one less counts
// when routing is excluded, as the devices' own tools count them.
std::vector<std::uint32_t> CatalogueSizes(const tdb::Product_t& product, std::uint32_t mapId, bool routingExcluded,
                                          bool elevationExcluded);

// The images a plan holds open from their reading to their copy under a limit of open
// descriptors: half of those above a margin the program keeps for its other files (the new
// image, the index files, the display), at most kMostHeldImages (each also keeps the blocks
// read from it). Each held image is opened once; the ones after them (a choice of more maps)
// are opened again for the copy.
constexpr std::size_t kMostHeldImages = 1024;
std::size_t HeldImagesFor(std::uint64_t descriptorLimit);
// Under the process's own limit (its soft limit).
std::size_t HeldImages();

class ImagePlan_t {
public:
    // Finds and reads each chosen map's image in the folders of its product in sources, in the
    // choice's order.
    ImagePlan_t(const MapChoice_t& choice, const SubfileChoice_t& subfiles, const mpl::ProductSources_t& sources,
                dsk::MediaPrompterIntf_t& prompter, const thr::Event_t& terminate, std::size_t holdAtMost = HeldImages());

    // The sizes of the files the maps give the new partition (a name two images hold once, with
    // the size of the last one's file: the one the copy writes).
    void AppendSizes(std::vector<std::uint32_t>& sizes) const;
    // The 'L' records, by the name of each image's first map in the new directory's order.
    std::string MapRecords() const;
    std::size_t RecordCount() const noexcept { return records_.size(); }
    // Copies the files into the new root, one progress step per map, and lets each image go. An
    // image opened again whose files are not the ones planned throws glo::Exception_t.
    void Copy(dsk::Directory_t& root, dsk::MediaPrompterIntf_t& prompter, const thr::Event_t& terminate,
              thr::Progress_t& progress);

private:
    struct Image_t {
        std::string path;
        std::string promptText;
        std::vector<std::string> names;  // the files to copy, in directory order
        std::map<std::string, std::uint32_t> sizes;  // of its files, as read
        // The image open on its file (the disk goes before the media it reads); null when let go.
        mpl::FileMediaPtr_t media;
        dsk::DiskPtr_t disk;
        // A missing file throws dsk::FileNotFound_t.
        void Open(dsk::MediaPrompterIntf_t& prompter, const thr::Event_t& terminate);
        void Close();
    };
    void ReadImage(const udb::Map_t& map, Image_t& image, dsk::MediaPrompterIntf_t& prompter,
                   const thr::Event_t& terminate);
    // The index of the last image holding each name, by the name in the new directory.
    std::map<std::string, std::size_t> LastHolders() const;

    std::vector<Image_t> images_;
    std::map<std::string, std::string> records_;  // 'L' payloads by the first map's TRE name
    std::size_t holdAtMost_;
    std::size_t held_ = 0;                        // images held open
};

// One new partition on the disk for files of these sizes, formatted; its root directory.
dsk::Directory_t& MakePartition(dsk::Disk_t& disk, const MapChoice_t& choice, const std::vector<std::uint32_t>& sizes,
                                bool useFreeSpace);
// The host file as the named file of the directory (made or replaced whole).
void ImportFile(dsk::Directory_t& root, const std::string& name, const std::string& hostPath);
// The bytes a new image file's geometry offers a build of the choice: the partition the
// catalogue's sizes and the index files need, with room for longer map lists.
std::uint32_t RoomForBuild(const MapChoice_t& choice, const IndexBuilder_t& index, const std::string& preliminaryPath);
// A new empty file at path, made by this process alone (an old file or link there is removed).
void CreateImageFile(const std::string& path);

// Appends a header-less record (u8 type, u16 length, payload) to a map-set file's bytes.
void AppendMapSetRecord(std::string& out, char type, const std::string& payload);
// A string of the builder's language file (UseBuilderTexts) with its placeholders filled.
std::string BuilderText(std::uint32_t id, const std::vector<std::string>& args = {});
// That language file; null for the program's own.
const win::ResourceModule_t* BuilderTexts();
// The 'L' record payload of a map entry.
std::string MapRecordPayload(const udb::Map_t& map);

} // namespace vdx

#endif
