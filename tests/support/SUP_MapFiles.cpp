/*
 * Keeps files in memory and serves them to the map engine as read-only sources. Names are
 * upper-cased on storing, removal, lookup and opening, so their case does not matter. An open
 * handle shares ownership of its bytes, so it can still read them after the file is replaced or
 * removed. Handles also share the image's read counter and its countdown to failure.
 */
#include "support/SUP_MapFiles.h"

#include <cctype>
#include <cstring>

namespace support {

namespace {

std::string Upper(std::string s)
{
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

} // namespace

class MemImage_t::File_t : public MDB_file_source {
public:
    File_t(std::shared_ptr<const Bytes_t> bytes, std::uint32_t blockSize, std::shared_ptr<std::atomic<long>> failAfter,
           bool keeps, std::shared_ptr<std::atomic<long>> reads)
        : bytes_(std::move(bytes)), blockSize_(blockSize), failAfter_(std::move(failAfter)), keeps_(keeps), reads_(std::move(reads))
    {
    }

    std::uint32_t Size() const override { return static_cast<std::uint32_t>(bytes_->size()); }

    bool ReadAt(std::uint32_t pos, void* dst, std::uint32_t n) const override
    {
        // Reads left before the medium fails: 2 lets two reads through and the third throws, while
        // a negative value never fails. Reads that turn out to be out of range use up the
        // countdown too.
        long left = failAfter_->load();
        if (left == 0) throw MediaGone_t();
        if (left > 0) failAfter_->store(left - 1);
        reads_->store(reads_->load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);  // no locked add: benchmarks read through here
        // Compares n with the bytes left instead of adding pos + n, which could wrap in 32 bits.
        if (pos > bytes_->size() || n > bytes_->size() - pos) return false;
        if (n) std::memcpy(dst, bytes_->data() + pos, n);
        return true;
    }

    std::uint32_t BlockSize() const override { return blockSize_; }
    bool KeepsReadBlocks() const override { return keeps_; }

private:
    std::shared_ptr<const Bytes_t> bytes_;
    std::uint32_t blockSize_;
    std::shared_ptr<std::atomic<long>> failAfter_;
    bool keeps_;
    std::shared_ptr<std::atomic<long>> reads_;
};

void MemImage_t::Put(const std::string& name, Bytes_t bytes)
{
    files_[Upper(name)] = std::make_shared<const Bytes_t>(std::move(bytes));
}

void MemImage_t::Remove(const std::string& name)
{
    files_.erase(Upper(name));
}

Bytes_t* MemImage_t::Find(const std::string& name)
{
    auto it = files_.find(Upper(name));
    // Files are shared with open handles as const; tests patch bytes before opening.
    return it == files_.end() ? nullptr : const_cast<Bytes_t*>(it->second.get());
}

std::shared_ptr<const MDB_file_source> MemImage_t::OpenFile(const std::string& name) const
{
    auto it = files_.find(Upper(name));
    if (it == files_.end()) return nullptr;
    return std::make_shared<File_t>(it->second, blockSize_, failAfter_, keepsReadBlocks_, reads_);
}

MDB_map_location MemImage_t::Location(const std::shared_ptr<MemImage_t>& image)
{
    MDB_map_location location;
    location.image = image;
    return location;
}

} // namespace support
