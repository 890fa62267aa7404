#ifndef TESTS_SUPPORT_SUP_MAPFILES_H
#define TESTS_SUPPORT_SUP_MAPFILES_H
// SUP_MapFiles.h - an in-memory map image for engine tests: named files of bytes served through
// the engine's file services, with a chosen peek block size and a failure switch that makes
// every read throw, as a removed medium does.

#include "mapengine/reading/MDB_Files.h"

#include <atomic>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace support {

using Bytes_t = std::vector<std::uint8_t>;

// What a read of a file of a vanished medium throws.
struct MediaGone_t : std::runtime_error {
    MediaGone_t() : std::runtime_error("medium not available") {}
};

class MemImage_t : public MDB_map_image {
public:
    explicit MemImage_t(std::uint32_t blockSize = 512) : blockSize_(blockSize) {}

    void Put(const std::string& name, Bytes_t bytes);
    void Remove(const std::string& name);
    Bytes_t* Find(const std::string& name);

    void SetBlockSize(std::uint32_t size) { blockSize_ = size; }
    // Files opened from now on let the engine keep read blocks of them (their bytes are then
    // not to be patched while they are open).
    void SetKeepsReadBlocks(bool keeps) { keepsReadBlocks_ = keeps; }
    // Reads made of the image's files so far.
    long Reads() const { return *reads_; }
    // After this many more reads (of any file), reads throw MediaGone_t; negative: never.
    void FailAfter(long reads) { *failAfter_ = reads; }

    std::shared_ptr<const MDB_file_source> OpenFile(const std::string& name) const override;

    // The location of this image, for MDB_open_map.
    static MDB_map_location Location(const std::shared_ptr<MemImage_t>& image);

private:
    class File_t;
    std::map<std::string, std::shared_ptr<const Bytes_t>> files_;
    std::uint32_t blockSize_;
    bool keepsReadBlocks_ = false;
    std::shared_ptr<std::atomic<long>> reads_ = std::make_shared<std::atomic<long>>(0);
    // Shared with the open files, which may outlive the image.
    std::shared_ptr<std::atomic<long>> failAfter_ = std::make_shared<std::atomic<long>>(-1);
};

} // namespace support

#endif
