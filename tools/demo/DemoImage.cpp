// DemoImage.cpp - the engine's file sources over the files of an image.

#include "DemoImage.h"

#include "dsk/DSK_Directory.h"
#include "dsk/DSK_Disk.h"
#include "dsk/DSK_File.h"
#include "dsk/DSK_FileBuffer.h"
#include "mpl/MPL_FileMedia.h"

#include <memory>
#include <mutex>

namespace demo {

// The medium, the disk and its root directory, shared by every open file; reads are serialised
// since the file system keeps one position per medium.
struct ImageFiles_t::Shared_t {
    // Members are built in the order they are declared, so `media` exists before `disk` is built
    // on it and is destroyed after it.
    explicit Shared_t(const std::string& path) : media(path, true), disk(media, 64) {}
    std::mutex mutex;
    mpl::FileMedia_t media;
    dsk::Disk_t disk;
    dsk::Directory_t* root = nullptr;
};

class ImageFiles_t::Source_t : public MDB_file_source {
public:
    // Takes no lock itself: OpenFile holds the mutex while it constructs the source. `size_` is
    // declared after `file_` because it is read from it.
    Source_t(std::shared_ptr<Shared_t> shared, dsk::FileBuffer_t& state)
        : shared_(std::move(shared)), file_(std::make_unique<dsk::File_t>(state, dsk::File_t::kRead)),
          size_(file_->GetSize())
    {
    }
    ~Source_t() override
    {
        // The file is closed explicitly while the lock is held; left to member destruction, it
        // would close after the lock was released.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        file_.reset();
    }

    std::uint32_t Size() const override { return size_; }

    bool ReadAt(std::uint32_t pos, void* dst, std::uint32_t n) const override
    {
        // Subtracting avoids the wrap-around that `pos + n` could have. With size 1000 and pos
        // 900, n = 200 exceeds the 100 bytes left and is refused.
        if (pos > size_ || n > size_ - pos) return false;
        if (n == 0) return true;
        // One lock spans seek and read, so another open file cannot move the medium's position
        // between them.
        std::lock_guard<std::mutex> lock(shared_->mutex);
        file_->SeekAbsolute(pos);
        file_->Read(static_cast<std::uint8_t*>(dst), n);
        return true;
    }

    std::uint32_t BlockSize() const override { return 512; }
    bool KeepsReadBlocks() const override { return true; }

private:
    std::shared_ptr<Shared_t> shared_;
    std::unique_ptr<dsk::File_t> file_;
    std::uint32_t size_;
};

ImageFiles_t::ImageFiles_t(const std::string& path) : shared_(std::make_shared<Shared_t>(path))
{
    shared_->root = &shared_->disk.GetPartition(0).GetRootDirectory();
    for (auto it = shared_->root->Begin(); it != shared_->root->End(); ++it)
        if (!it->GetName().empty() && !it->IsDirectory()) names_.push_back(it->GetName());
}

ImageFiles_t::~ImageFiles_t() = default;

std::shared_ptr<const MDB_file_source> ImageFiles_t::OpenFile(const std::string& name) const
{
    std::lock_guard<std::mutex> lock(shared_->mutex);
    dsk::FileBuffer_t* state = shared_->root->Find(name);
    if (!state || state->IsDirectory()) return nullptr;
    return std::make_shared<Source_t>(shared_, *state);
}

std::vector<std::string> ImageFiles_t::NamesWith(const std::string& extension) const
{
    std::vector<std::string> out;
    for (const std::string& name : names_) {
        // The extension may stand anywhere in the name. With ".TRE", "ABC.TRE" gives "ABC", while
        // ".TRE" alone has an empty stem and is dropped.
        if (name.find(extension) == std::string::npos) continue;
        const std::string stem = name.substr(0, name.find('.'));
        if (!stem.empty()) out.push_back(stem);
    }
    return out;
}

} // namespace demo
