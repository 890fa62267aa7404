// MPL_ImageLocation.cpp - map images opened through the image file system and served to the
// engine's file services.

#include "mpl/MPL_ImageLocation.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "dsk/DSK_Partition.h"
#include "mpl/MPL_Exception.h"
#include "mpl/MPL_FileMedia.h"
#include "thr/THR_Event.h"

#include <atomic>
#include <mutex>

namespace mpl {

namespace {

// Read when an image is opened from a path; a later change does not reach images already open.
std::atomic<dsk::MediaPrompterIntf_t*> g_mplMediaPrompter{nullptr};

} // namespace

dsk::MediaPrompterIntf_t* SetMediaPrompter(dsk::MediaPrompterIntf_t* prompter)
{
    // Returns the previous prompter, so a caller can put it back afterwards.
    return g_mplMediaPrompter.exchange(prompter);
}

dsk::MediaPrompterIntf_t* GetMediaPrompter()
{
    return g_mplMediaPrompter.load();
}

// The media, the disk and its root directory, shared by every copy of the location and every
// file the engine opens. The image file system keeps one position per medium, so every access
// to it holds the mutex.
class ImageLocation_t::Image_t : public MDB_map_image, public std::enable_shared_from_this<Image_t> {
public:
    // Each member is initialised from the one declared before it: event, media, disk, root. The
    // event is a duplicate owned by the image, so the raw pointer given to the media does not
    // depend on the lifetime of the caller's object.
    Image_t(const std::string& path, bool readOnly, const std::string& promptText, const thr::Event_t* cancel,
            std::uint32_t diskOption)
        : cancel_(cancel ? new thr::Event_t(cancel->Duplicate()) : nullptr),
          media_(new mpl::FileMedia_t(path, readOnly, promptText, GetMediaPrompter(), cancel_.get())),
          disk_(new dsk::Disk_t(*media_, diskOption)), root_(&disk_->GetPartition(0).GetRootDirectory())
    {
    }
    // Leaves cancel_ empty; the media keeps whatever event it was built with.
    Image_t(const glo::SmartPtr_t<mpl::FileMedia_t>& media, const glo::SmartPtr_t<dsk::Disk_t>& disk)
        : media_(media), disk_(disk), root_(&disk_->GetPartition(0).GetRootDirectory())
    {
    }
    ~Image_t() override
    {
        // The disk before the media it reads.
        disk_ = nullptr;
    }

    std::shared_ptr<const MDB_file_source> OpenFile(const std::string& name) const override;
    bool HasFile(const std::string& name) const override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dsk::FileBuffer_t* state = root_->Find(name);
        return state && !state->IsDirectory();
    }

    std::vector<std::string> Names() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::string> names;
        for (auto it = root_->Begin(); it != root_->End(); ++it)
            if (!it->GetName().empty() && !it->IsDirectory()) names.push_back(it->GetName());
        return names;
    }

    const std::string& Path() const { return media_->GetName(); }
    std::mutex& Mutex() const { return mutex_; }

private:
    // Mutable so that const lookups and reads can lock it. Open file sources refer to this same
    // mutex.
    mutable std::mutex mutex_;
    // Declared before media_, which polls it through a raw pointer, and so destroyed after media_
    // is released.
    std::unique_ptr<thr::Event_t> cancel_;
    glo::SmartPtr_t<mpl::FileMedia_t> media_;
    glo::SmartPtr_t<dsk::Disk_t> disk_;
    // Belongs to the partition of disk_, so it must not be used once disk_ is released.
    dsk::Directory_t* root_;
};

namespace {

// One open file of an image; keeps the image alive.
class ImageFileSource_t : public MDB_file_source {
public:
    // The caller must hold the mutex, as OpenFile does. Locking here as well would deadlock,
    // because std::mutex is not recursive.
    ImageFileSource_t(std::shared_ptr<const MDB_map_image> owner, std::mutex& mutex, dsk::FileBuffer_t& state)
        : owner_(std::move(owner)), mutex_(mutex), file_(new dsk::File_t(state, dsk::File_t::kRead)),
          size_(file_->GetSize())
    {
    }
    ~ImageFileSource_t() override
    {
        // Closing the file touches the image, hence the lock. owner_ is released only after this
        // body has ended, so the mutex still exists when the lock is given up.
        std::lock_guard<std::mutex> lock(mutex_);
        file_.reset();
    }

    std::uint32_t Size() const override { return size_; }

    bool ReadAt(std::uint32_t pos, void* dst, std::uint32_t n) const override
    {
        // Compares by subtraction because pos + n could wrap. With size 100 and pos 90, n = 10
        // passes and n = 11 is refused as a whole, with no partial read.
        if (pos > size_ || n > size_ - pos) return false;
        if (n == 0) return true;
        // Held across both seek and read, or another file's access could move the shared position
        // between them.
        std::lock_guard<std::mutex> lock(mutex_);
        file_->SeekAbsolute(pos);
        file_->Read(static_cast<std::uint8_t*>(dst), n);
        return true;
    }

    std::uint32_t BlockSize() const override { return 512; }
    bool KeepsReadBlocks() const override { return true; }

private:
    std::shared_ptr<const MDB_map_image> owner_;
    std::mutex& mutex_;
    std::unique_ptr<dsk::File_t> file_;
    std::uint32_t size_;
};

std::string MplStemOf(const std::string& name)
{
    // Cuts at the first dot: "A.B.TRE" gives "A" and ".TRE" gives an empty stem. Without a dot,
    // find returns npos and the whole name is kept.
    return name.substr(0, name.find('.'));
}

} // namespace

std::shared_ptr<const MDB_file_source> ImageLocation_t::Image_t::OpenFile(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    dsk::FileBuffer_t* state = root_->Find(name);
    if (!state || state->IsDirectory()) return nullptr;
    // shared_from_this needs an image owned by a shared_ptr, which both ImageLocation_t
    // constructors provide through make_shared. The lock taken above also covers the construction
    // of the source.
    return std::make_shared<ImageFileSource_t>(shared_from_this(), mutex_, *state);
}

ImageLocation_t::ImageLocation_t() = default;

ImageLocation_t::ImageLocation_t(const std::string& path, bool readOnly, const std::string& promptText,
                                 const thr::Event_t* cancel, std::uint32_t diskOption)
    : image_(std::make_shared<const Image_t>(path, readOnly, promptText, cancel, diskOption))
{
}

ImageLocation_t::ImageLocation_t(const glo::SmartPtr_t<FileMedia_t>& media, const glo::SmartPtr_t<dsk::Disk_t>& disk)
    : image_(std::make_shared<const Image_t>(media, disk))
{
}

ImageLocation_t::~ImageLocation_t() = default;
ImageLocation_t::ImageLocation_t(const ImageLocation_t&) = default;
ImageLocation_t& ImageLocation_t::operator=(const ImageLocation_t&) = default;

const std::string& ImageLocation_t::GetPath() const
{
    // Static, so the returned reference stays valid for a location without an image.
    static const std::string kNoPath;
    return image_ ? image_->Path() : kNoPath;
}

std::string ImageLocation_t::GetImageName() const
{
    std::string name = GetPath();
    // The directory part goes first, so that a dot in it is not taken for the extension:
    // "/v1.2/gmap" gives "gmap". The extension is then cut at the last dot, unlike in MplStemOf,
    // so "/maps/a.b.img" gives "a.b".
    const std::size_t slash = name.find_last_of('/');
    if (slash != std::string::npos) name.erase(0, slash + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

std::vector<std::string> ImageLocation_t::FileNames() const
{
    return image_ ? image_->Names() : std::vector<std::string>();
}

bool ImageLocation_t::HasContainers() const
{
    // The directory is scanned at most once for this answer, and not at all if MapNames has
    // already stored it.
    if (!containers_.IsSet()) {
        bool found = false;
        for (const std::string& name : FileNames())
            if (name.find(".VMP") != std::string::npos && !MplStemOf(name).empty()) {
                found = true;
                break;
            }
        containers_.Assign(found);
    }
    return containers_.Get();
}

const std::vector<std::string>& ImageLocation_t::MapNames() const
{
    // Collects each map name once, in directory order, and keeps the list for later calls.
    if (!maps_.IsSet()) {
        std::vector<std::string> names;
        bool containers = false;
        for (const std::string& file : FileNames()) {
            const std::string stem = MplStemOf(file);
            const std::string ext = file.size() > stem.size() ? file.substr(stem.size()) : std::string();
            // The extension runs from the first dot and must match in full, so "A.TRE" counts
            // while "A.B.TRE", with extension ".B.TRE", is passed over.
            if (stem.empty() || (ext != ".TRE" && ext != ".VMP")) continue;
            if (ext == ".VMP") containers = true;
            bool seen = false;
            // One map may have several matching files: "A.TRE" and "A.VMP" together yield a single
            // "A".
            for (const std::string& n : names) seen = seen || n == stem;
            if (!seen) names.push_back(stem);
        }
        // Thrown before anything is stored, so the next call scans the directory again.
        if (names.empty())
            throw MapException_t(__FILE__, __LINE__, "No maps found in image.\nImage: " + GetPath() + "\n");
        // The same scan answers HasContainers, whose stored result is left alone if it is already
        // there.
        if (!containers_.IsSet()) containers_.Assign(containers);
        maps_.Assign(names);
    }
    return maps_.Get();
}

namespace {

// Returns one stem per matching file, repeats included, and an empty list when nothing matches,
// where MapNames would throw.
std::vector<std::string> MplNamesWith(const std::vector<std::string>& files, const char* part)
{
    std::vector<std::string> names;
    for (const std::string& file : files) {
        const std::string stem = MplStemOf(file);
        if (!stem.empty() && file.find(part) != std::string::npos) names.push_back(stem);
    }
    return names;
}

} // namespace

std::vector<std::string> ImageLocation_t::MdrNames() const
{
    return MplNamesWith(FileNames(), ".MDR");
}

std::vector<std::string> ImageLocation_t::SrtNames() const
{
    return MplNamesWith(FileNames(), ".SRT");
}

// Chooses between two level ranges for level r. A range that contains r beats one that does not;
// the remaining cases are settled by the bounds.
LevelRange_t ChooseLevelRange(std::uint8_t r, const LevelRange_t& c, const LevelRange_t& b)
{
    const bool inC = c.low <= r && r <= c.high;
    const bool inB = b.low <= r && r <= b.high;
    if (inC != inB) return inC ? c : b;
    // Both contain r, so the one reaching higher wins, and c on a tie: r = 5 with c 3-6 and b 4-8
    // gives b.
    if (inC) return b.high > c.high ? b : c;
    // Neither contains r from here on, so a range that is not below r lies above it.
    const bool cBelow = r > c.high, bBelow = r > b.high;
    // Both lie below r, and the higher upper bound is the nearer: r = 9 with c 1-4 and b 2-6 gives
    // b.
    if (cBelow && bBelow) return b.high > c.high ? b : c;
    // Both lie above r, so the smaller lower bound is the nearer; here a tie goes to b.
    if (!cBelow && !bBelow) return c.low < b.low ? c : b;
    // One on each side: the range above r is taken, however far off. With r = 5, c 1-3 and b 7-9
    // the result is b.
    return cBelow ? b : c;
}

MDB_map_location ImageLocation_t::EngineLocation() const
{
    MDB_map_location location;
    // Sharing image_ lets the engine go on using the image after this location is gone. A location
    // without an image passes on a null one.
    location.image = image_;
    return location;
}

bool IsPlainName(const std::string& name, std::size_t maxLength)
{
    if (name.empty() || name.size() > maxLength) return false;
    for (char c : name) {
        // Explicit ranges keep the result independent of the locale and of the sign of char,
        // unlike isalnum. "MAP_01" passes; "A.B" fails at the dot.
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!plain) return false;
    }
    return true;
}

} // namespace mpl
