/*
 * Builds temporary, cut-down copies of the installed search indexes, holding only the maps chosen
 * for a device image. FamilyMaps turns the chosen maps into index map ids grouped by product
 * family, and the IndexBuilder_t constructor then writes a trimmed index and its sort table for
 * each family that has an index. The files sit in a private folder owned by the builder and
 * disappear with it, so they must be used while the builder is alive. Cancelling is polled through
 * the terminate event and leaves as glo::Terminate_t.
 */
#include "VDX_IndexBuilder.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_Exceptions.h"
#include "dsk/DSK_File.h"
#include "glo/GLO_Exception.h"
#include "mdr/MDR_Exceptions.h"
#include "mdr/MDR_Trimmer.h"
#include "mpl/MPL_FileMedia.h"
#include "mpl/MPL_ImageLocation.h"
#include "mpl/MPL_MapDirectory.h"
#include "mpl/MPL_MapIndex.h"
#include "pal/PAL_File.h"
#include "pal/PAL_Error.h"
#include "tdb/TDB_Registry.h"
#include "thr/THR_Event.h"
#include "thr/THR_Progress.h"
#include "udb/UDB_Database.h"
#include "win/WIN_SmartTempFile.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vdx {

namespace {

constexpr const char* kIndexSource = "VDX_IndexBuilder";

// Carries the progress and the event through the untyped context pointer of the trim callback. It
// owns neither; both must outlive the Trim call.
struct TrimContext_t {
    thr::Progress_t* progress;
    const thr::Event_t* terminate;
};

// The family's entry of the installed products' files; a family the registry does not list has
// no search index (its maps go to the device without one).
const tdb::Registry_t::FamilyFiles_t* FamilyFiles(const tdb::Registry_t::FamilyFileTable_t& table, std::uint16_t family)
{
    const auto found = table.find(family);
    // The pointer leads into the caller's table and is valid only as long as that table is.
    return found == table.end() ? nullptr : &found->second;
}

// A folder no other build shares, under the process's private temporary folder.
std::string MakeBuildFolder()
{
    std::string pattern = win::GetTempFolder() + "indexXXXXXX";
    // mkdtemp creates the folder and writes the chosen name over the six X characters in place, so
    // pattern holds the real path afterwards. The slash added on return lets callers append file
    // names directly.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw win::TempFileError_t(kIndexSource, __LINE__, static_cast<std::uint32_t>(errno), pattern);
    return pattern + "/";
}

// Copies the file called name from the root folder of the index image to path on the host. If no
// entry matches, it returns without an error and adds nothing to files, so an index without a sort
// table is accepted.
void ExportSortTable(const std::string& indexImage, const std::string& name, const std::string& path,
                     std::vector<std::string>& files, const thr::Event_t& terminate)
{
    mpl::FileMedia_t media(indexImage, true, &terminate);
    dsk::Disk_t disk(media, 32);
    dsk::Directory_t& root = disk.GetPartition(0).GetRootDirectory();
    for (auto entry = root.Begin(); entry != root.End(); ++entry) {
        if (entry->IsDirectory() || entry->GetName() != name) continue;
        // Listed before it is created, so that the cleanup also removes a file whose writing broke
        // off halfway.
        files.push_back(path);
        dsk::File_t file(entry.GetBuffer(), dsk::File_t::kRead);
        std::vector<std::uint8_t> bytes(file.GetSize());
        if (!bytes.empty()) file.Read(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        // A file of the build's own folder, removed after the build: nothing to force to the disk.
        try {
            pal::File_t host(path, pal::kAccessWrite, pal::Disposition_t::CreateNew, pal::kShareNone);
            host.Write(bytes.data(), bytes.size());
            host.Close();
        } catch (const pal::SystemError_t&) {
            throw dsk::FileError_t(__FILE__, __LINE__, path);
        }
        return;
    }
}

// The families' files of registry, or of the process's catalogue.
tdb::Registry_t::FamilyFileTable_t FamilyFileTable(tdb::Registry_t* registry)
{
    return (registry ? *registry : tdb::Registry_t::Instance()).ReadProductFiles();
}

} // namespace

std::string EightDigitName(std::uint32_t number)
{
    char name[16];
    // Pads with zeros on the left, so 1234 becomes "00001234". Eight is a minimum width: the
    // largest 32-bit value prints ten digits, which still fits the buffer.
    std::snprintf(name, sizeof name, "%08u", number);
    return name;
}

MapChoice_t ChosenMaps(const udb::Database_t& database)
{
    MapChoice_t choice;
    choice.maps = database.GetMaps();
    choice.sets.push_back(database.GetMapSet());
    return choice;
}

FamilyMapIds_t FamilyMaps(const MapChoice_t& choice, const thr::Event_t& cancel, tdb::Registry_t* registry)
{
    FamilyMapIds_t result;
    const tdb::Registry_t::FamilyFileTable_t table = FamilyFileTable(registry);
    glo::Optional_t<std::uint16_t> current;
    std::vector<mpl::MapIndexRecord_t> entries;
    for (const udb::Map_t& map : choice.maps) {
        if (cancel.Wait(0)) throw glo::Terminate_t(kIndexSource, __LINE__);
        // The family is the upper half of the product id: 0x04D20001 gives 0x04D2, which is 1234.
        // Maps with family 0 are left out of the result.
        const auto family = static_cast<std::uint16_t>(map.productId >> 16);
        if (family == 0) continue;
        // The index is read again only when the family changes from one map to the next. Maps
        // grouped by family cost one read per family; a mixed order gives the same matches but
        // reads more often.
        if (!current.IsSet() || current.Get() != family) {
            current = family;
            entries.clear();
            const tdb::Registry_t::FamilyFiles_t* files = FamilyFiles(table, family);
            if (files != nullptr && files->idx.IsSet()) entries = mpl::ReadMapIndex(files->idx.Get());
        }
        // An entry names the index map id, the product and the map (the image file's number).
        for (const mpl::MapIndexRecord_t& e : entries)
            if (e.productKey == map.productId && e.imageNumber == map.mapId) result[family].push_back(e.mapId);
    }
    return result;
}

IndexBuilder_t::IndexBuilder_t(thr::Progress_t& progress, const thr::Event_t& terminate, const MapChoice_t& choice,
                               tdb::Registry_t* registry)
{
    const FamilyMapIds_t families = FamilyMaps(choice, terminate, registry);
    progress.SetTotal(100);
    progress.SetDone(0);
    // Without any match no folder is created and the file list stays empty, which leaves the
    // destructor nothing to remove.
    if (families.empty()) return;
    const tdb::Registry_t::FamilyFileTable_t table = FamilyFileTable(registry);
    folder_ = MakeBuildFolder();
    try {
        for (const auto& [family, ids] : families) {
            const tdb::Registry_t::FamilyFiles_t* files = FamilyFiles(table, family);
            if (files == nullptr || !files->mdr.IsSet()) continue;
            BuildFamily(family, files->mdr.Get(), ids, progress, terminate);
        }
    } catch (...) {
        // A constructor that throws never has its destructor run, so the files written so far have
        // to be removed here.
        RemoveFiles();
        throw;
    }
}

void IndexBuilder_t::BuildFamily(std::uint16_t family, const std::string& indexImage,
                                 const std::vector<std::uint32_t>& ids, thr::Progress_t& progress,
                                 const thr::Event_t& terminate)
{
    const mpl::ImageLocation_t image(indexImage, true, std::string(), &terminate, 32);
    // An index image can name several index files; only the first is trimmed, and the sort table
    // is looked up under that same name.
    const std::vector<std::string> indexes = image.MdrNames();
    if (indexes.empty())
        throw glo::Exception_t(kIndexSource, __LINE__, "The search index " + indexImage + " holds no index file.", {});
    const std::string base = folder_ + EightDigitName(family);
    {
        mpl::MapDirectory_t directory(image, indexes.front());
        mdr::Trimmer_t trimmer(*directory.Engine());
        // Entered in the list before trimming starts, so a cancelled or failed trim leaves no
        // partial file behind. For family 1234 the name is 00001234.MDR in the build folder.
        files_.push_back(base + ".MDR");
        TrimContext_t context{&progress, &terminate};
        try {
            trimmer.Trim(files_.back(), ids, &IndexBuilder_t::OnTrimProgress, &context);
        } catch (const mdr::Exception_t& e) {
            // Rewraps the trimmer's error as the general exception type, keeping its module, line
            // and text.
            throw glo::Exception_t(e.GetModule(), e.GetLine(), e.what(), {});
        }
    }
    ExportSortTable(indexImage, indexes.front() + ".SRT", base + ".SRT", files_, terminate);
}

IndexBuilder_t::~IndexBuilder_t() { RemoveFiles(); }

// The files go first because rmdir removes only an empty folder. Failures are ignored, as this
// runs during destruction and error handling. Clearing both members makes a second call do
// nothing.
void IndexBuilder_t::RemoveFiles() noexcept
{
    for (const std::string& path : files_) ::unlink(path.c_str());
    files_.clear();
    if (!folder_.empty()) ::rmdir(folder_.c_str());
    folder_.clear();
}

bool IndexBuilder_t::OnTrimProgress(std::uint32_t percent, void* context)
{
    glo::Assert(context != nullptr, kIndexSource, __LINE__);
    auto* c = static_cast<TrimContext_t*>(context);
    c->progress->SetDone(percent);
    // A cancel leaves by exception, not by the return value, which is always true.
    if (c->terminate->Wait(0)) throw glo::Terminate_t(kIndexSource, __LINE__);
    return true;
}

// Returns the sizes in the order of Files(), so the two lists can be walked side by side. A file
// that cannot be examined raises an error instead of being skipped, which would shift the later
// entries.
std::vector<std::uint32_t> IndexFileSizes(const IndexBuilder_t& builder)
{
    std::vector<std::uint32_t> sizes;
    for (const std::string& path : builder.Files()) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) throw glo::FileError_t(kIndexSource, __LINE__, path);
        // Checked before the narrowing cast, which would otherwise turn a file of 4294967296 bytes
        // into size 0.
        if (static_cast<std::uint64_t>(st.st_size) > 0xFFFFFFFFu) throw glo::OutOfRange_t(kIndexSource, __LINE__);
        sizes.push_back(static_cast<std::uint32_t>(st.st_size));
    }
    return sizes;
}

} // namespace vdx
