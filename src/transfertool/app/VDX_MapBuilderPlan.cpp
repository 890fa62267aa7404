/*
 * Turns a choice of maps into the contents of a new image partition. ImagePlan_t first finds and
 * reads the image file of each chosen map, noting file names, sizes and a map-set record; the
 * sizes go to MakePartition, and Copy then fills the root directory it returns. AppendSizes and
 * Copy both ask LastHolders which image supplies a name, so the space reserved and the files
 * written agree. Images stay open between reading and copying up to a limit, and past it they are
 * closed and opened again.
 */
#include "VDX_MapBuilderPlan.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "dsk/DSK_FileName.h"
#include "dsk/DSK_PartitionParams.h"
#include "mpl/MPL_FileMedia.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_Map.h"
#include "pal/PAL_File.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Region.h"
#include "tdb/TDB_RegionDir.h"
#include "thr/THR_Progress.h"
#include "win/WIN_Resource.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace vdx {

namespace {

constexpr const char* kPlanSource = "VDX_MapBuilder";
constexpr std::uint32_t kQuirkProduct = 0x20001;

bool HasTre(const std::string& name)
{
    // The length test keeps the subtraction from wrapping on short names and refuses a bare
    // ".TRE", so cutting off the last four characters later leaves a name that is not empty. The
    // match is case-sensitive.
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".TRE") == 0;
}

std::string DisplayText(const udb::Map_t& map)
{
    return map.text1.empty() ? map.name : map.text1;
}

} // namespace

namespace {

// A borrowed pointer: the module must outlive the texts loaded through it. It is atomic because it
// may be set on one thread and read on another.
std::atomic<const win::ResourceModule_t*> builderTexts{nullptr};

} // namespace

void UseBuilderTexts(const win::ResourceModule_t* module) { builderTexts = module; }

const win::ResourceModule_t* BuilderTexts() { return builderTexts; }

std::string BuilderText(std::uint32_t id, const std::vector<std::string>& args)
{
    // Read once into a local, so that the null test and the load see the same module even if
    // UseBuilderTexts runs in between.
    const win::ResourceModule_t* module = builderTexts;
    const win::ResourceString_t text = module != nullptr ? win::LoadResourceString(*module, id, __FILE__, __LINE__)
                                                         : win::LoadResourceString(id, __FILE__, __LINE__);
    // Without arguments Format is not run, so any placeholder in the text comes back as it stands.
    return args.empty() ? text.GetText() : text.Format(args, __FILE__, __LINE__);
}

std::vector<std::uint32_t> CatalogueSizes(const tdb::Product_t& product, std::uint32_t mapId, bool routingExcluded,
                                          bool elevationExcluded)
{
    const auto* leaf = dynamic_cast<const tdb::LeafRegion_t*>(&product.GetRegions().GetRegion(mapId));
    if (leaf == nullptr)
        throw glo::Exception_t(kPlanSource, __LINE__,
                               "Region " + std::to_string(mapId) + " of product " + std::to_string(product.GetCode()) +
                                   " is not a single map.",
                               {});
    std::vector<std::uint32_t> sizes;
    bool routingSeen = false;
    for (const tdb::LeafRegion_t::Subfile_t& f : leaf->GetSubfiles()) {
        // The extension is looked for anywhere in the name. routingSeen records that a routing
        // subfile was really left out, which the correction after the loop depends on.
        if (routingExcluded && f.name.find(".NOD") != std::string::npos) {
            routingSeen = true;
            continue;
        }
        if (elevationExcluded && f.name.find(".DEM") != std::string::npos) continue;
        sizes.push_back(f.size);
    }
    // The count is taken after the elevation files are left out, and the size dropped is simply
    // the last one. Five remaining sizes with no .NOD seen become four; had a .NOD been skipped,
    // all five would stay.
    if (routingExcluded && leaf->GetProductKey() == kQuirkProduct && !routingSeen && sizes.size() == 5) sizes.pop_back();
    return sizes;
}

std::size_t HeldImagesFor(std::uint64_t descriptorLimit)
{
    constexpr std::uint64_t kMargin = 64;
    // Also keeps the unsigned subtraction below from wrapping when the limit is under the margin.
    if (descriptorLimit <= kMargin) return 0;
    // A limit of 1024 gives (1024 - 64) / 2 = 480 images, and from 2112 upwards the result stays
    // at 1024. The minimum is taken in 64 bits, before the cast could cut anything off.
    return static_cast<std::size_t>(std::min<std::uint64_t>((descriptorLimit - kMargin) / 2, kMostHeldImages));
}

std::size_t HeldImages()
{
    rlimit limit{};
    // With the limit unknown nothing is held: each image is closed after reading and opened again
    // for the copy.
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 0;
    return HeldImagesFor(limit.rlim_cur == RLIM_INFINITY ? UINT64_MAX : std::uint64_t{limit.rlim_cur});
}

ImagePlan_t::ImagePlan_t(const MapChoice_t& choice, const SubfileChoice_t& subfiles, const mpl::ProductSources_t& sources,
                         dsk::MediaPrompterIntf_t& prompter, const thr::Event_t& terminate, std::size_t holdAtMost)
    : holdAtMost_(holdAtMost)
{
    for (const udb::Map_t& map : choice.maps) {
        const tdb::Product_t& product = sources.products->GetProduct(map.productId);
        Image_t image;
        image.promptText = BuilderText(5709, {product.GetName()}) + BuilderText(5710);
        const bool noRouting = ExcludesRouting(subfiles, product);
        bool found = false;
        // The folders are tried in order and the first whose image can be read wins. An empty list
        // leaves found false and ends in the same exception as a map that is in none of them.
        const std::vector<std::string> folders = ProductImageFolders(map.productId, sources);
        for (const std::string& folder : folders) {
            image.path = folder + "/" + EightDigitName(map.mapId) + ".img";
            // An update folder without the map is passed by at once; the product's own folder
            // (the last) may be on a medium to ask for.
            if (&folder != &folders.back() && !pal::PathExists(image.path)) continue;
            try {
                // Only a missing file leads on to the next folder; any other failure leaves the
                // constructor, and no plan exists.
                ReadImage(map, image, prompter, terminate);
            } catch (const dsk::FileNotFound_t&) {
                continue;
            }
            found = true;
            break;
        }
        if (!found) throw MapImageMissing_t(kPlanSource, __LINE__, BuilderText(5797, {DisplayText(map)}));
        // Only names is trimmed. sizes keeps the excluded files too, but it is looked up through
        // names, so they are neither counted nor copied.
        image.names.erase(std::remove_if(image.names.begin(), image.names.end(),
                                         [&](const std::string& n) { return Excluded(n, noRouting, !subfiles.elevation); }),
                          image.names.end());
        images_.push_back(std::move(image));
    }
}

void ImagePlan_t::Image_t::Open(dsk::MediaPrompterIntf_t& prompter, const thr::Event_t& terminate)
{
    // On a second opening the old disk must go before the next line replaces the media it was
    // built on.
    disk = nullptr;
    media = new mpl::FileMedia_t(path, true, promptText, &prompter, &terminate);
    disk = new dsk::Disk_t(*media, 32);
}

void ImagePlan_t::Image_t::Close()
{
    disk = nullptr;
    media = nullptr;
}

void ImagePlan_t::ReadImage(const udb::Map_t& map, Image_t& image, dsk::MediaPrompterIntf_t& prompter,
                            const thr::Event_t& terminate)
{
    image.Open(prompter, terminate);
    dsk::Directory_t& root = image.disk->GetPartition(0).GetRootDirectory();
    std::vector<std::string> trees;
    // The same Image_t is passed in again for each folder tried, so whatever a failed try left
    // behind is cleared.
    image.names.clear();
    image.sizes.clear();
    for (auto entry = root.Begin(); entry != root.End(); ++entry) {
        if (entry->IsDirectory() || entry->GetName().empty()) continue;
        image.names.push_back(entry->GetName());
        image.sizes[entry->GetName()] = entry->GetSize();
        if (HasTre(entry->GetName())) trees.push_back(entry->GetName());
    }
    if (trees.empty())
        throw glo::Exception_t(kPlanSource, __LINE__, "The map image " + image.path + " holds no map that can be sent.", {});
    // The map-set entry lists every map the image holds, by the ids their files give, read
    // through the same open image.
    {
        const mpl::ImageLocation_t location(image.media, image.disk);
        udb::Map_t entry = map;
        // The entry keeps the chosen map's other fields, but its values are rebuilt from the ids
        // found in this image.
        entry.values.clear();
        for (const std::string& tre : trees) {
            mpl::Map_t opened;
            // The map is opened by its base name: "ABC.TRE" is passed as "ABC".
            opened.Open(map.productId, location, tre.substr(0, tre.size() - 4));
            const std::uint32_t id = opened.GetMapId();
            glo::Assert(opened.IsOpen() && id != 0, kPlanSource, __LINE__);
            entry.values.push_back(id);
        }
        // The key is the normalized name of the first .TRE in directory order, and the sorted
        // container later yields the records in that order. emplace leaves a record already stored
        // under the same key as it is.
        records_.emplace(dsk::NormalizeFileName(trees.front()), MapRecordPayload(entry));
    }
    // Held for the copy while few are: each holds a descriptor and its blocks read so far.
    if (held_ < holdAtMost_) {
        ++held_;
    } else {
        // Names, sizes and the record are already taken, so only the open handles are lost. The
        // null disk tells Copy to open the image again. With holdAtMost 2 and three maps, this
        // happens to the third.
        image.Close();
    }
}

// Later images overwrite earlier ones: a name held by images 0 and 2 maps to 2. Names are compared
// in normalized form, so callers must normalize before looking one up.
std::map<std::string, std::size_t> ImagePlan_t::LastHolders() const
{
    std::map<std::string, std::size_t> last;  // by the name in the new directory
    for (std::size_t i = 0; i < images_.size(); ++i)
        for (const std::string& name : images_[i].names) last[dsk::NormalizeFileName(name)] = i;
    return last;
}

void ImagePlan_t::AppendSizes(std::vector<std::uint32_t>& sizes) const
{
    // Each name once, with the size of the file the copy writes: the last image's that holds it.
    const std::map<std::string, std::size_t> last = LastHolders();
    for (std::size_t i = 0; i < images_.size(); ++i)
        for (const std::string& name : images_[i].names)
            if (last.at(dsk::NormalizeFileName(name)) == i) sizes.push_back(images_[i].sizes.at(name));
}

std::string ImagePlan_t::MapRecords() const
{
    std::string bytes;
    for (const auto& [name, payload] : records_) AppendMapSetRecord(bytes, 'L', payload);
    return bytes;
}

void ImagePlan_t::Copy(dsk::Directory_t& root, dsk::MediaPrompterIntf_t& prompter, const thr::Event_t& terminate,
                       thr::Progress_t& progress)
{
    // A name two images hold is written once, from the later image: the partition has room for
    // that file alone.
    const std::map<std::string, std::size_t> last = LastHolders();
    // Images are handled one at a time and closed after their turn, which frees descriptors as the
    // copy goes on.
    for (std::size_t i = 0; i < images_.size(); ++i) {
        Image_t& image = images_[i];
        // An image let go after the plan is opened again; its files must be the ones planned.
        const bool reopened = !image.disk;
        if (reopened) image.Open(prompter, terminate);
        dsk::Directory_t& from = image.disk->GetPartition(0).GetRootDirectory();
        for (const std::string& name : image.names) {
            if (last.at(dsk::NormalizeFileName(name)) != i) continue;
            dsk::FileBuffer_t* source = from.Find(name);
            // A planned name that is gone is refused in either case. The size is compared only
            // after a reopening, since a held image is still the one the sizes were read from; a
            // different size would no longer fit the space planned.
            if (source == nullptr || (reopened && source->GetSize() != image.sizes.at(name)))
                throw glo::Exception_t(kPlanSource, __LINE__, "The map image " + image.path + " changed while it was sent.", name);
            dsk::File_t in(*source);
            dsk::File_t out(name, root, dsk::File_t::kWrite);
            out.CopyFrom(in);
            out.Close();
        }
        image.Close();
        // Counted for each image, even one whose files all come from later images, so the steps
        // match the number of maps.
        progress.Step();
    }
}

dsk::Directory_t& MakePartition(dsk::Disk_t& disk, const MapChoice_t& choice, const std::vector<std::uint32_t>& sizes,
                                bool useFreeSpace)
{
    const std::string description = choice.sets.empty() ? std::string() : choice.sets.front().name;
    dsk::PartitionParams_t params;
    dsk::Partition_t* partition = nullptr;
    if (useFreeSpace) {
        if (disk.GetFreeSectors() == 0) disk.ReleaseFreeBlocks();
        // Here the free area fixes the block size, and the files must fit into its block count.
        // The check comes before CreatePartition, so a choice that is too large adds no partition.
        const dsk::PartitionSize_t size = dsk::PartitionSize_t::FromSectors(disk.GetFreeSectors());
        params = dsk::PartitionParams_t::ForExponent(sizes, size.exponent);
        if (params.totalBlocks > size.count) throw dsk::DiskFull_t(kPlanSource, __LINE__);
        partition = &disk.CreatePartition(description, size);
    } else {
        // Here the sizes decide: the best block size is chosen first and the partition gets
        // exactly the blocks that it calls for.
        params = dsk::PartitionParams_t::ChooseBest(sizes);
        dsk::PartitionSize_t size;
        size.count = params.totalBlocks;
        size.exponent = params.exponent;
        partition = &disk.CreatePartition(description, size);
    }
    // rootBlocks was computed from sizes, so that list must cover every file that will be written
    // to the partition.
    partition->Format(params.rootBlocks);
    return partition->GetRootDirectory();
}

void ImportFile(dsk::Directory_t& root, const std::string& name, const std::string& hostPath)
{
    dsk::File_t file(name, root, dsk::File_t::kWrite);
    file.ImportFrom(hostPath);
    file.Close();
}

std::uint32_t RoomForBuild(const MapChoice_t& choice, const IndexBuilder_t& index, const std::string& preliminaryPath)
{
    std::vector<std::uint32_t> sizes = IndexFileSizes(index);
    MapBuilder_t().WriteMapSetFile(sizes, choice, preliminaryPath);
    const dsk::PartitionParams_t p = dsk::PartitionParams_t::ChooseBest(sizes);
    // Widened before shifting, so large partitions do not overflow 32 bits. For 1000 blocks and
    // exponent 3 this is 1000 * 8 * 512 = 4096000 bytes.
    const std::uint64_t bytes = static_cast<std::uint64_t>(p.totalBlocks) << p.exponent << 9;
    // Adds a sixteenth and 2 MiB: 4096000 becomes 4096000 + 256000 + 2097152 = 6449152. Results
    // too large for the return type are held at its maximum.
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(bytes + bytes / 16 + (2u << 20), 0xFFFFFFFFu));
}

void CreateImageFile(const std::string& path)
{
    ::unlink(path.c_str());
    // The result of unlink is not checked, since having no old file is normal. If something is
    // still at the path, O_EXCL makes this call fail and the exception below reports it. Only the
    // owner may read or write the new file.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) throw glo::FileError_t(kPlanSource, __LINE__, path);
    ::close(fd);
}

} // namespace vdx
