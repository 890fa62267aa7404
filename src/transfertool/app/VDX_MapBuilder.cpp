/*
 * Turns the chosen maps into a device image, starting from size estimates and ending with a
 * finished image file or a copy on a drive. MapBuilder_t does the central work: it plans the maps'
 * files, sizes one partition from them, then copies the map files, the map-set file and the
 * trimmed indexes into it. The map-set file is written through AppendMapSetRecord and read back
 * through MapSetReader_t and PayloadReader_t, so a change to a record's layout has to be made on
 * both sides. The functions at the end wrap a build in ever larger steps: BuildImageFile,
 * BuildMapImage, SendMapsToDrive. Each hands its terminate event down, and failures travel as
 * exceptions.
 */
#include "VDX_MapBuilder.h"

#include "VDX_MapBuilderPlan.h"
#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileName.h"
#include "dsk/DSK_PartitionParams.h"
#include "mdr/MDR_Exceptions.h"
#include "mdr/MDR_Trimmer.h"
#include "mpl/MPL_FileMedia.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_MapDirectory.h"
#include "tdb/TDB_Product.h"
#include "tdb/TDB_ProductDir.h"
#include "tdb/TDB_Registry.h"
#include "thr/THR_Event.h"
#include "thr/THR_Progress.h"
#include "tui/TUI_MessageBox.h"
#include "udb/UDB_Database.h"
#include "vdx/VDX_Settings.h"
#include "win/WIN_SmartTempFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <map>

namespace vdx {

namespace {

constexpr const char* kBuilderSource = "VDX_MapBuilder";
constexpr std::uint32_t kPromptStyle = 0x31;  // OK and Cancel, exclamation

// Shifting the value out byte by byte keeps the output little-endian on any host: 0x00012345
// becomes 45 23 01 00. PayloadReader_t::U32 is the inverse.
void PutU32(std::string& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(v >> (8 * i)));
}

// Going through c_str() cuts the text at its first zero byte. An embedded zero would otherwise end
// the field early for the reader and shift every field after it.
void PutText(std::string& out, const std::string& text)
{
    out.append(text.c_str());
    out.push_back('\0');
}

} // namespace

// The length is checked before anything is appended, so out is unchanged when this throws. The
// length goes out low byte first: a payload of 300 bytes gets the length bytes 2C 01. Exactly
// 65535 bytes still fit.
void AppendMapSetRecord(std::string& out, char type, const std::string& payload)
{
    if (payload.size() > 0xFFFF)
        throw glo::Exception_t(kBuilderSource, __LINE__, "A map-set record is longer than 65535 bytes.", {});
    out.push_back(type);
    out.push_back(static_cast<char>(payload.size() & 0xFF));
    out.push_back(static_cast<char>(payload.size() >> 8));
    out += payload;
}

// The order of the fields must match ReadMapPayload, since nothing in the payload names them.
// Texts "A", "B" and "" with two ids give 8 + 2 + 2 + 1 + 8 + 4 = 25 bytes. The list has no count
// and ends at the first 0, so an id of 0 inside values hides the ids behind it from the reader.
// With three empty texts, 16380 ids are the most that AppendMapSetRecord accepts: 8 + 3 + 65520 +
// 4 = 65535.
std::string MapRecordPayload(const udb::Map_t& map)
{
    std::string p;
    PutU32(p, map.productId);
    PutU32(p, map.mapId);
    PutText(p, map.text1);
    PutText(p, map.name);
    PutText(p, map.text2);
    for (std::uint32_t id : map.values) PutU32(p, id);
    PutU32(p, 0);
    return p;
}

namespace {

using Families_t = std::map<std::uint32_t, std::string>;  // product code to family name

// The 'V' records of the choice, then the 'F' records of the families.
void PutSetAndFamilies(std::string& out, const MapChoice_t& choice, const Families_t& families)
{
    for (const udb::MapSet_t& set : choice.sets) {
        std::string p;
        PutText(p, set.name);
        p.push_back(set.automatic ? '\1' : '\0');
        AppendMapSetRecord(out, 'V', p);
    }
    for (const auto& [code, family] : families) {
        std::string p;
        PutU32(p, code);
        PutText(p, family);
        AppendMapSetRecord(out, 'F', p);
    }
}

// Several maps usually share a product, and emplace keeps the first entry for a code, so each
// product code yields one 'F' record. The map's key order gives the ascending codes the file
// format asks for. A product id the catalogue does not hold ends the call with the exception of
// GetProduct.
Families_t FamiliesOf(const MapChoice_t& choice, const tdb::ProductDir_t& products)
{
    Families_t families;
    for (const udb::Map_t& map : choice.maps) {
        const tdb::Product_t& product = products.GetProduct(map.productId);
        families.emplace(product.GetCode(), product.GetFamilyName());
    }
    return families;
}

// The caller passes its own __LINE__, so that the exception points at the write that failed and
// not at this helper.
void WriteHostFile(const std::string& path, const std::string& bytes, unsigned line)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw glo::Exception_t(kBuilderSource, line, {}, path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing first pushes out what the stream still buffers; a full disk may only show here, so
    // the check has to come after it.
    out.close();
    // A short write would put a cut map list into the image as if it were whole.
    if (!out) throw glo::FileError_t(kBuilderSource, line, path);
}

// A block is 2^exponent sectors of 512 bytes: 1000 blocks with exponent 3 make 1000 * 8 * 512 =
// 4096000 bytes. The widening to 64 bits comes before the shifts, so an oversized result is seen
// and thrown instead of wrapping: 8388608 blocks with exponent 0 are exactly 2^32 bytes, one more
// than the result can hold.
std::uint32_t PartitionBytes(const std::vector<std::uint32_t>& sizes)
{
    const dsk::PartitionParams_t p = dsk::PartitionParams_t::ChooseBest(sizes);
    const std::uint64_t bytes = static_cast<std::uint64_t>(p.totalBlocks) << p.exponent << 9;
    if (bytes > 0xFFFFFFFFu) throw glo::OutOfRange_t(kBuilderSource, __LINE__);
    return static_cast<std::uint32_t>(bytes);
}

} // namespace

MapImageMissing_t::MapImageMissing_t(const char* sourceFile, unsigned line, std::string message)
    : glo::Exception_t(sourceFile, line, std::move(message), {})
{
}

SubfileChoice_t SubfileChoice_t::FromSettings()
{
    SubfileChoice_t c;
    c.routing = Settings().routeCalcData.Get();
    c.elevation = Settings().demData.Get();
    return c;
}

// Either side can keep routing off the device: a product whose flag is 0 excludes it even when the
// settings allow it.
bool ExcludesRouting(const SubfileChoice_t& subfiles, const tdb::Product_t& product)
{
    return !subfiles.routing || product.GetRoutingFlag() == 0;
}

// The extension is looked for anywhere in the name and in upper case only, so "00001234.NOD" is
// matched and "00001234.nod" is not.
bool Excluded(const std::string& name, bool routingExcluded, bool elevationExcluded)
{
    return (routingExcluded && name.find(".NOD") != std::string::npos) ||
           (elevationExcluded && name.find(".DEM") != std::string::npos);
}

// With no one to ask, the answer has to be Cancel; Build then ends as terminated instead of
// waiting for a medium.
int MapBuilder_t::DiskPrompter_t::Prompt(const std::string& text, const std::string& mediaName)
{
    if (messageBox_ == nullptr) return dsk::kPromptCancel;
    std::string shown = text;
    const auto at = shown.find("%s");
    if (at != std::string::npos) shown.replace(at, 2, mediaName);
    return messageBox_->Show(shown, kPromptStyle, 0);
}

// The file is written before the catalogue sizes are gathered, and its own size goes last, after
// those of the maps' files. The records are built from copies, because the choice is shared with
// the caller and must keep its empty id lists.
void MapBuilder_t::WriteMapSetFile(std::vector<std::uint32_t>& sizes, const MapChoice_t& choice,
                                   const std::string& path) const
{
    std::string bytes;
    for (const udb::Map_t& map : choice.maps) {
        udb::Map_t copy = map;
        // The 0 stands in for a list not known yet. The record then ends in two zero numbers, and
        // ReadMapPayload stops at the first, so the map reads back with an empty list.
        if (copy.values.empty()) copy.values.push_back(0);
        AppendMapSetRecord(bytes, 'L', MapRecordPayload(copy));
    }
    const mpl::ProductSources_t sources = Sources();
    PutSetAndFamilies(bytes, choice, FamiliesOf(choice, *sources.products));
    WriteHostFile(path, bytes, __LINE__);
    for (const udb::Map_t& map : choice.maps) {
        const tdb::Product_t& product = sources.products->GetProduct(map.productId);
        const std::vector<std::uint32_t> files =
            CatalogueSizes(product, map.mapId, ExcludesRouting(subfiles_, product), !subfiles_.elevation);
        sizes.insert(sizes.end(), files.begin(), files.end());
    }
    sizes.push_back(static_cast<std::uint32_t>(bytes.size()));
}

// The fallback replaces the sources as a whole: a registry given without products is not used.
mpl::ProductSources_t MapBuilder_t::Sources() const
{
    return sources_.products != nullptr ? sources_ : mpl::ProductSources_t::Standard();
}

// The ids FamilyMaps finds are handed to a trimmer over the family's own index, which is asked for
// a size and writes no file here. Families without an index file are passed over and add no entry
// to sizes.
void MapBuilder_t::TrimmedIndexSizes(std::vector<std::uint32_t>& sizes, const MapChoice_t& choice) const
{
    // FamilyMaps and the image need an event to watch. Nothing sets this one, so an estimate
    // cannot be cancelled.
    const thr::Event_t never(true, false);
    const mpl::ProductSources_t sources = Sources();
    tdb::Registry_t& registry = sources.registry ? *sources.registry : tdb::Registry_t::Instance();
    const FamilyMapIds_t families = FamilyMaps(choice, never, &registry);
    const tdb::Registry_t::FamilyFileTable_t table = registry.ReadProductFiles();
    for (const auto& [family, ids] : families) {
        const auto files = table.find(family);
        if (files == table.end() || !files->second.mdr.IsSet()) continue;
        const mpl::ImageLocation_t image(files->second.mdr.Get(), true, std::string(), &never, 32);
        const std::vector<std::string> indexes = image.MdrNames();
        if (indexes.empty())
            throw glo::Exception_t(kBuilderSource, __LINE__, "The search index " + image.GetPath() + " holds no index file.", {});
        mpl::MapDirectory_t directory(image, indexes.front());
        try {
            sizes.push_back(mdr::Trimmer_t(*directory.Engine()).TrimmedSize(ids));
        } catch (const mdr::Exception_t& e) {
            throw glo::Exception_t(e.GetModule(), e.GetLine(), e.what(), {});
        }
    }
}

std::uint32_t ImageSizeWithIndex(const MapChoice_t& choice, const std::string& path, SubfileChoice_t subfiles,
                                 mpl::ProductSources_t sources)
{
    std::vector<std::uint32_t> sizes;
    const MapBuilder_t builder(subfiles, sources);
    builder.TrimmedIndexSizes(sizes, choice);
    builder.WriteMapSetFile(sizes, choice, path);
    return PartitionBytes(sizes);
}

std::uint32_t ImageSizeWithoutIndex(const MapChoice_t& choice, const std::string& path, SubfileChoice_t subfiles,
                                    mpl::ProductSources_t sources)
{
    std::vector<std::uint32_t> sizes;
    MapBuilder_t(subfiles, sources).WriteMapSetFile(sizes, choice, path);
    return PartitionBytes(sizes);
}

// The order matters: the plan supplies the real file sizes, MakePartition needs them, and the
// copies need the partition's root directory. The index builder must have been made from the same
// choice and must still exist, since its files are read last.
MapBuilder_t::Result_t MapBuilder_t::Build(dsk::Disk_t& disk, const thr::Event_t& terminate,
                                           tui::MessageBoxIntf_t* messageBox, const MapChoice_t& choice,
                                           const IndexBuilder_t& index, const std::string& preliminaryPath,
                                           thr::Progress_t& progress, bool useFreeSpace) const
{
    progress.SetDone(0);
    // Ten maps give twelve steps: one after the partition is made, one after the map-set file, and
    // ten left for the plan's copying.
    progress.SetTotal(static_cast<std::uint32_t>(choice.maps.size() + 2));
    std::vector<std::uint32_t> estimate = IndexFileSizes(index);
    WriteMapSetFile(estimate, choice, preliminaryPath);
    DiskPrompter_t prompter(messageBox);
    try {
        // The maps' images are read first, so that the partition takes the size of the files
        // the image really gets, the map-set file with its real id lists included.
        const mpl::ProductSources_t sources = Sources();
        ImagePlan_t plan(choice, subfiles_, sources, prompter, terminate);
        // The plan's map records come first and the set and family records are appended to them,
        // the same order as in the preliminary file.
        std::string mapSet = plan.MapRecords();
        PutSetAndFamilies(mapSet, choice, FamiliesOf(choice, *sources.products));
        std::vector<std::uint32_t> sizes = IndexFileSizes(index);
        plan.AppendSizes(sizes);
        // This size and the bytes written to the temporary file below must come from the same
        // unchanged string, because the partition is made to fit exactly these sizes when
        // useFreeSpace is false.
        sizes.push_back(static_cast<std::uint32_t>(mapSet.size()));
        dsk::Directory_t& root = MakePartition(disk, choice, sizes, useFreeSpace);
        progress.Step();
        plan.Copy(root, prompter, terminate, progress);
        const win::SmartTempFile_t temporary(win::GetTempFolder(), "dvh");
        WriteHostFile(temporary.GetName(), mapSet, __LINE__);
        ImportFile(root, kMapSetFileName, temporary.GetName());
        progress.Step();
        // The image gets the bare file name. For a path without a slash, find_last_of returns
        // npos, and npos + 1 wraps to 0, so the whole path is taken.
        for (const std::string& path : index.Files()) ImportFile(root, path.substr(path.find_last_of('/') + 1), path);
        Result_t result;
        result.maps = plan.RecordCount();
        result.indexFiles = index.Files().size();
        return result;
    } catch (const dsk::MediaUnavailable_t&) {
        // The user refused to insert the medium of a map image.
        throw glo::Terminate_t(kBuilderSource, __LINE__);
    }
}

namespace {

// Walks the records in order. The position moves only after Need has confirmed the bytes, so it
// never passes the end and the subtraction in Need cannot wrap. The bytes are held by reference
// and must outlive the reader.
class MapSetReader_t {
public:
    explicit MapSetReader_t(const std::string& bytes) : bytes_(bytes) {}
    bool AtEnd() const { return at_ == bytes_.size(); }
    // The next record's type and payload.
    char Next(std::string& payload)
    {
        Need(3);
        const char type = bytes_[at_];
        // Without the casts to an unsigned byte, a value of 0x80 or more could be sign-extended
        // and spoil the length. The bytes 2C 01 give 0x2C | 0x100 = 300.
        const std::size_t length = static_cast<std::uint8_t>(bytes_[at_ + 1]) | static_cast<std::uint8_t>(bytes_[at_ + 2]) << 8;
        at_ += 3;
        Need(length);
        payload = bytes_.substr(at_, length);
        at_ += length;
        return type;
    }

private:
    void Need(std::size_t n) const
    {
        if (bytes_.size() - at_ < n)
            throw glo::Exception_t(kBuilderSource, __LINE__, std::string("The map list ") + kMapSetFileName + " is cut short.", {});
    }
    const std::string& bytes_;
    std::size_t at_ = 0;
};

// Reads one payload's fields in the order the caller asks for them, with the same rule as
// MapSetReader_t: check first, then advance. It refers to the payload string, so it must be done
// before that string is filled with the next record.
class PayloadReader_t {
public:
    explicit PayloadReader_t(const std::string& payload) : p_(payload) {}
    std::uint32_t U32()
    {
        Need(4);
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(p_[at_ + i])) << (8 * i);
        at_ += 4;
        return v;
    }
    std::uint8_t U8()
    {
        Need(1);
        return static_cast<std::uint8_t>(p_[at_++]);
    }
    std::string Text()
    {
        const auto end = p_.find('\0', at_);
        // Asking for one byte more than the whole payload always fails, so a text without its
        // ending zero throws here and end is a real position below.
        if (end == std::string::npos) Need(p_.size() + 1);
        std::string text = p_.substr(at_, end - at_);
        at_ = end + 1;
        return text;
    }

private:
    void Need(std::size_t n) const
    {
        if (p_.size() - at_ < n)
            throw glo::Exception_t(kBuilderSource, __LINE__, std::string("A record of the map list ") + kMapSetFileName +
                                                          " does not hold its fields.", {});
    }
    const std::string& p_;
    std::size_t at_ = 0;
};

udb::Map_t ReadMapPayload(const std::string& payload)
{
    PayloadReader_t in(payload);
    udb::Map_t map;
    map.productId = in.U32();
    map.mapId = in.U32();
    map.text1 = in.Text();
    map.name = in.Text();
    map.text2 = in.Text();
    // The ending 0 is required: a list that runs to the end of the payload without it makes U32
    // throw. Bytes after the 0 are ignored.
    for (std::uint32_t id = in.U32(); id != 0; id = in.U32()) map.values.push_back(id);
    return map;
}

} // namespace

// A record of an unknown type is skipped whole, because Next has already moved past its payload.
// Records are kept in file order and duplicates are not merged.
MapSetFile_t ParseMapSetFile(const std::string& bytes)
{
    MapSetFile_t file;
    MapSetReader_t records(bytes);
    if (records.AtEnd()) throw glo::Exception_t(kBuilderSource, __LINE__, std::string("The map list ") + kMapSetFileName + " is empty.", {});
    std::string payload;
    while (!records.AtEnd()) {
        const char type = records.Next(payload);
        if (type == 'L') {
            file.maps.push_back(ReadMapPayload(payload));
        } else if (type == 'V') {
            PayloadReader_t in(payload);
            udb::MapSet_t set;
            set.name = in.Text();
            set.automatic = in.U8() != 0;
            file.sets.push_back(set);
        } else if (type == 'F') {
            PayloadReader_t in(payload);
            // The code is read in a statement of its own because the order in which call arguments
            // are evaluated is not fixed, and the text follows the code in the payload.
            const std::uint32_t code = in.U32();
            file.products.emplace_back(code, in.Text());
        }
    }
    return file;
}

bool ReadMapSetFile(dsk::Directory_t& root, MapSetFile_t& file)
{
    dsk::FileBuffer_t* entry = root.Find(kMapSetFileName);
    if (entry == nullptr) return false;
    dsk::File_t in(*entry, dsk::File_t::kRead);
    std::string bytes(in.GetSize(), '\0');
    in.Read(reinterpret_cast<std::uint8_t*>(bytes.data()), in.GetSize());
    // Only the parsing is translated into message 20300, with the precise cause kept as the
    // detail; errors from opening or reading pass through as they are. The caller's file is
    // assigned only after a complete parse, so a damaged list leaves it untouched.
    try {
        file = ParseMapSetFile(bytes);
    } catch (const glo::Exception_t& e) {
        throw glo::Exception_t(kBuilderSource, __LINE__, BuilderText(20300), e.what());
    }
    return true;
}

// Only the first map-set record is taken over, and a file without one leaves the database's record
// as it was.
std::vector<std::string> ReceiveMapList(const MapSetFile_t& file, udb::Database_t& database)
{
    std::vector<std::string> names;
    for (const udb::Map_t& map : file.maps) {
        database.InsertMap(map);
        names.push_back(map.name);
    }
    if (!file.sets.empty()) database.SetMapSet(file.sets.front());
    return names;
}

// The order of the result is the search order. The sources must name a catalogue: products is used
// without the fallback that MapBuilder_t applies.
std::vector<std::string> ProductImageFolders(std::uint32_t productId, const mpl::ProductSources_t& sources)
{
    // A product registered in the user's settings (velmor-mapgen --install --user) leaves the
    // machine's catalogue without an installation folder: its own map folder is all there is.
    std::vector<std::string> folders;
    if (sources.registry != nullptr && sources.registry->HasInstallDir())
        folders.push_back(sources.registry->GetInstallDir() + "/Updates/" + std::to_string(productId));
    folders.push_back(sources.products->GetProduct(productId).GetMapImageFolder());
    return folders;
}

// The capacity limits the geometry, while the partition inside takes only what the files need,
// because the build runs with useFreeSpace false. If anything throws, result is not written, and
// what was made at path is left to the caller.
std::uint64_t BuildImageFile(const std::string& path, const MapChoice_t& choice, const IndexBuilder_t& index,
                             const std::string& preliminaryPath, const thr::Event_t& terminate,
                             tui::MessageBoxIntf_t* messageBox, thr::Progress_t& progress, std::uint32_t capacity,
                             MapBuilder_t::Result_t* result)
{
    if (capacity == 0) capacity = RoomForBuild(choice, index, preliminaryPath);
    const dsk::Geometry_t geometry = dsk::GeometryFromSize(capacity);
    CreateImageFile(path);
    mpl::FileMedia_t media(path, false, &terminate);
    dsk::Disk_t disk(media, 32, geometry);
    const MapBuilder_t::Result_t built =
        MapBuilder_t().Build(disk, terminate, messageBox, choice, index, preliminaryPath, progress, false);
    // The disk is closed before the medium is flushed, so that whatever closing still writes is
    // covered by the flush and counted in the size returned.
    disk.Close();
    media.Flush();
    if (result != nullptr) *result = built;
    return media.GetSize();
}

ImageSizes_t EstimateImageSizes(const MapChoice_t& choice)
{
    const win::SmartTempFile_t preliminary(win::GetTempFolder(), "dvh");
    ImageSizes_t sizes;
    sizes.withIndex = ImageSizeWithIndex(choice, preliminary.GetName());
    sizes.withoutIndex = ImageSizeWithoutIndex(choice, preliminary.GetName());
    return sizes;
}

// The IndexBuilder_t constructor does all the trimming, which is why imagePhase is called right
// after it. The object must live until BuildImageFile returns, since its destructor removes the
// files the build copies.
MapImage_t BuildMapImage(const MapChoice_t& choice, const std::string& imagePath, const thr::Event_t& terminate,
                         tui::MessageBoxIntf_t* messageBox, thr::Progress_t& progress, std::uint32_t capacity,
                         const std::function<void()>& imagePhase)
{
    const win::SmartTempFile_t preliminary(win::GetTempFolder(), "dvh");
    const IndexBuilder_t index(progress, terminate, choice);
    if (imagePhase) imagePhase();
    MapBuilder_t::Result_t built;
    MapImage_t image;
    image.bytes = BuildImageFile(imagePath, choice, index, preliminary.GetName(), terminate, messageBox, progress,
                                 capacity, &built);
    image.maps = choice.maps.size();
    image.withIndex = built.indexFiles > 0;
    return image;
}

namespace {

// The build's progress handed on as it changes; what the receiver throws (a dialog that is
// closing) stays here: the build watches its terminate event itself.
class ForwardedProgress_t : public thr::Progress_t {
public:
    explicit ForwardedProgress_t(const CopyProgress_t& report) : report_(report) {}

protected:
    // What report answers is dropped as well, so it cannot stop a build. The callback is held by
    // reference and must outlive this object.
    void OnChange() override
    {
        if (!report_) return;
        try {
            report_(GetDone(), GetTotal());
        } catch (...) {
        }
    }

private:
    const CopyProgress_t& report_;
};

} // namespace

DriveSent_t SendMapsToDrive(const MapChoice_t& choice, const std::string& mountPoint, const thr::Event_t& terminate,
                            tui::MessageBoxIntf_t* messageBox, const CopyProgress_t& report,
                            const std::function<void(DriveSendStep_t)>& step)
{
    const ImageSizes_t sizes = EstimateImageSizes(choice);
    const std::string old = FindImage(mountPoint);
    // The old image's bytes count as room: 300 MB free and an old image of 200 MB give 500 MB. The
    // test for an empty path is needed because file_size throws for a path that does not exist.
    const std::uint64_t room = FreeSpace(mountPoint) + (old.empty() ? 0 : std::filesystem::file_size(old));
    if (room < sizes.withoutIndex)
        throw std::runtime_error(FormatSpaceShortage(sizes.withIndex, ClampToUint32(room), BuilderTexts()));
    const std::string staging = win::GetTempFolder();
    // The staged image carries the indexes, so the staging folder is measured against the larger
    // estimate.
    if (FreeSpace(staging) < sizes.withIndex)
        throw std::runtime_error(BuilderText(5747, {staging}));
    // The staged file has to last until CopyImageToDrive has read it, so it belongs to this
    // function and not to the build step.
    const win::SmartTempFile_t staged(staging, "img");
    ForwardedProgress_t building(report);
    if (step) step(DriveSendStep_t::kIndex);
    const MapImage_t image = BuildMapImage(choice, staged.GetName(), terminate, messageBox, building, 0, [&] {
        if (step) step(DriveSendStep_t::kImage);
    });
    if (step) step(DriveSendStep_t::kCopy);
    CopyImageToDrive(staged.GetName(), mountPoint, report);
    DriveSent_t sent;
    sent.maps = image.maps;
    sent.bytes = image.bytes;
    sent.withIndex = image.withIndex;
    // The path is looked up again after the copy, since old was found before it and is empty on a
    // drive that had no image.
    sent.image = FindImage(mountPoint);
    return sent;
}

} // namespace vdx
